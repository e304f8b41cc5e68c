// UserService: the signed-in user's own account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/avatar_model.h"
#include "app/data/models/user_model.h"
#include "app/domain/entities/self_deletion.h"

namespace app {

class UserApiClient {
 public:
  virtual ~UserApiClient() = default;

  virtual Task<UserModel> get_current_user(std::string token) = 0;
  virtual Task<void> update_name(std::string token, std::string name) = 0;
  // The language is sent as given.
  virtual Task<SelfDeletionChallenge> request_self_deletion(std::string token, std::string language) = 0;
  // The password is sent only when given and not empty.
  virtual Task<void> confirm_self_deletion(std::string token, std::string code,
                                           std::optional<std::string> password) = 0;
  virtual Task<void> cancel_self_deletion(std::string token) = 0;
  virtual Task<void> change_password(std::string token, std::string old_password, std::string new_password,
                                     std::string confirm_password) = 0;
  virtual Task<AvatarModel> upload_avatar(std::string token, std::vector<std::uint8_t> data,
                                          std::string filename) = 0;
  virtual Task<void> delete_avatar(std::string token) = 0;
  // Without a user id: the caller's own avatar.
  virtual Task<AvatarContentDto> download_avatar(std::string token, std::optional<std::string> user_id) = 0;
};

}  // namespace app
