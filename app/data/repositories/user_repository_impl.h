// UserRepositoryImpl: the signed-in user's own account over
// "authorizedClient", with the account-token check before every call and
// avatar bytes through the avatar cache.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/user_repository.h"
#include "app/helpers/services/avatar/avatar_cache.h"

namespace app {

class UserRepositoryImpl final : public UserRepository {
 public:
  UserRepositoryImpl(ApiClient& api, AuthTokenManager& tokens, AvatarCache& avatars)
      : api_(api), tokens_(tokens), avatars_(avatars) {}

  Task<User> get_current_user() override;
  Task<User> update_name(std::string name) override;
  Task<void> change_password(std::string old_password, std::string new_password,
                             std::string confirm_password) override;
  Task<UserAvatar> upload_avatar(std::vector<std::uint8_t> data, std::string filename) override;
  Task<void> delete_avatar() override;
  Task<std::vector<std::uint8_t>> download_avatar(std::string avatar_id,
                                                  std::optional<std::string> user_id) override;
  Task<SelfDeletionChallenge> request_self_deletion(std::string language) override;
  Task<void> confirm_self_deletion(std::string code, std::optional<std::string> password) override;
  Task<void> cancel_self_deletion() override;

 private:
  // The cache's loader: the token check happens only when bytes are fetched.
  Task<AvatarBytes> fetch_avatar(std::optional<std::string> user_id);

  ApiClient& api_;
  AuthTokenManager& tokens_;
  AvatarCache& avatars_;
};

}  // namespace app
