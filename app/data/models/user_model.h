// The account record as the wire carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class User;
class UserResponse;
class UsersListResponse;
}  // namespace quenlo

namespace app {

struct UserModel {
  std::string id;
  std::string email;
  std::string name;
  std::int64_t acl = 0;
  bool blocked = false;
  bool vemail = false;
  std::optional<DateTime> vemail_at;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::optional<DateTime> blocked_at;
  std::optional<DateTime> last_login_at;
  std::optional<std::string> avatar_id;  // none for ""
  bool has_password = false;
  std::optional<DateTime> deleted_at;
  std::optional<std::string> deletion_kind;  // none for ""
  std::optional<std::string> deleted_by;     // none for ""

  // The reply's `user`.
  static UserModel from_proto(const quenlo::UserResponse& reply);
  static UserModel from_proto_user(const quenlo::User& user);
  WireJson to_json() const;
  bool operator==(const UserModel&) const = default;
};

// A page of the administrators' user list, with every counter of the reply.
struct UsersListPaginatedDto {
  std::vector<UserModel> users;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static UsersListPaginatedDto from_proto(const quenlo::UsersListResponse& reply);
  // {"users", "page", "limit", "total", "total_pages"}, all always written.
  WireJson to_json() const;
  bool operator==(const UsersListPaginatedDto&) const = default;
};

}  // namespace app
