// The signed-in user's own account: profile, password, avatar and
// self-deletion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/self_deletion.h"
#include "app/domain/entities/user.h"

namespace app {

class UserRepository {
 public:
  virtual ~UserRepository() = default;

  virtual Task<User> get_current_user() = 0;
  // Changes the name and reads the user again.
  virtual Task<User> update_name(std::string name) = 0;
  virtual Task<void> change_password(std::string old_password, std::string new_password,
                                     std::string confirm_password) = 0;
  // Uploads, then keeps the bytes in the avatar cache under the new id.
  virtual Task<UserAvatar> upload_avatar(std::vector<std::uint8_t> data, std::string filename) = 0;
  virtual Task<void> delete_avatar() = 0;
  // From the avatar cache, else downloaded (the caller's own avatar when no
  // user id is given).
  virtual Task<std::vector<std::uint8_t>> download_avatar(std::string avatar_id,
                                                          std::optional<std::string> user_id) = 0;
  virtual Task<SelfDeletionChallenge> request_self_deletion(std::string language) = 0;
  // The password is sent only when not empty.
  virtual Task<void> confirm_self_deletion(std::string code, std::optional<std::string> password) = 0;
  virtual Task<void> cancel_self_deletion() = 0;
};

}  // namespace app
