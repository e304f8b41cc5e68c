// What the profile and account screens call for the signed-in user.
#pragma once

#include "app/domain/repositories/user_repository.h"

namespace app {

// Passes the signed-in user's profile, password, avatar and account deletion requests to the user
// repository. Each method makes one repository call and returns its task unawaited, so success and
// failure are seen where the caller awaits it. No user state is held here, so a change of name or
// avatar updates nothing in this object.
class UserUseCases {
 public:
  explicit UserUseCases(UserRepository& repository) : repository_(repository) {}

  Task<User> get_current_user() { return repository_.get_current_user(); }
  Task<User> update_name(std::string name) { return repository_.update_name(std::move(name)); }
  Task<void> change_password(std::string old_password, std::string new_password,
                             std::string confirm_password) {
    // The new password and its confirmation are both passed on; they aren't compared here.
    return repository_.change_password(std::move(old_password), std::move(new_password),
                                       std::move(confirm_password));
  }
  Task<UserAvatar> upload_avatar(std::vector<std::uint8_t> data, std::string filename) {
    return repository_.upload_avatar(std::move(data), std::move(filename));
  }
  Task<void> delete_avatar() { return repository_.delete_avatar(); }
  // Without a user id: the caller's own avatar.
  Task<std::vector<std::uint8_t>> download_avatar(std::string avatar_id,
                                                  std::optional<std::string> user_id = std::nullopt) {
    return repository_.download_avatar(std::move(avatar_id), std::move(user_id));
  }
  Task<SelfDeletionChallenge> request_self_deletion(std::string language) {
    return repository_.request_self_deletion(std::move(language));
  }
  Task<void> confirm_self_deletion(std::string code, std::optional<std::string> password = std::nullopt) {
    // Omitting the password passes an empty optional, which differs from passing an empty string.
    return repository_.confirm_self_deletion(std::move(code), std::move(password));
  }
  Task<void> cancel_self_deletion() { return repository_.cancel_self_deletion(); }

 private:
  // Must outlive this object.
  UserRepository& repository_;
};

}  // namespace app
