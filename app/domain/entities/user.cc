/*
 * Builds an edited copy of an account record, leaving the original untouched.
 */
#include "app/domain/entities/user.h"

namespace app {

User User::copy_with(const UserChanges& changes) const {
  User out = *this;
  if (changes.acl) out.acl = *changes.acl;
  if (changes.avatar_id) out.avatar_id = changes.avatar_id;
  // Must stay below the assignment: in the opposite order a supplied id would undo the clear.
  if (changes.clear_avatar_id) out.avatar_id.reset();
  if (changes.blocked) out.blocked = *changes.blocked;
  if (changes.blocked_at) out.blocked_at = changes.blocked_at;
  if (changes.clear_blocked_at) out.blocked_at.reset();
  if (changes.email) out.email = *changes.email;
  if (changes.name) out.name = *changes.name;
  return out;
}

}  // namespace app
