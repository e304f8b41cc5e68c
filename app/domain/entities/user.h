// The signed-in account and the other accounts administrators see. Distinct
// from the protocol message quenlo::User.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"
#include "app/utils/acl/acl.h"

namespace app {

// What User::copy_with changes; a field left empty keeps the current value.
// The clear flags win over the value given beside them.
struct UserChanges {
  std::optional<std::int64_t> acl;
  std::optional<std::string> avatar_id;
  std::optional<bool> blocked;
  std::optional<DateTime> blocked_at;
  bool clear_avatar_id = false;
  bool clear_blocked_at = false;
  std::optional<std::string> email;
  std::optional<std::string> name;
};

struct User {
  std::string id;
  std::string email;
  std::string name;
  // The role bit set as the server sends it (signed 64-bit).
  std::int64_t acl = 0;
  bool blocked = false;
  bool vemail = false;  // e-mail verified
  std::optional<DateTime> vemail_at;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::optional<DateTime> blocked_at;
  std::optional<DateTime> last_login_at;
  std::optional<std::string> avatar_id;
  bool has_password = false;
  std::optional<DateTime> deleted_at;
  std::optional<std::string> deletion_kind;
  std::optional<std::string> deleted_by;

  User copy_with(const UserChanges& changes) const;
  Acl permissions() const { return Acl::from_int64(acl); }
  // A bit outside 0..63 is never held.
  bool has_permission(int bit) const { return permissions().has(bit); }
  bool has_avatar() const { return avatar_id && !avatar_id->empty(); }

  bool operator==(const User&) const = default;
};

// The stored avatar after an upload.
struct UserAvatar {
  std::string id;
  bool operator==(const UserAvatar&) const = default;
};

}  // namespace app
