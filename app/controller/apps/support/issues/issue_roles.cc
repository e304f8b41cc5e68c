/*
 * Resolves the role bits from the role table on each call and asks the auth service whether the
 * signed-in user holds one of them.
 */
#include "app/controller/apps/support/issues/issue_roles.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

bool holds_bits(bool root_only) {
  auto& l = ServiceLocator::instance();
  // Until SystemInfoService is registered there are no bits to resolve, so both questions answer
  // false.
  if (!l.is_registered<SystemInfoService>()) return false;
  const AclRoleBits bits(l.get<SystemInfoService>());
  return AuthService::instance().has_permissions_any_sync(root_only ? std::vector<int>{bits.root()}
                                                                    : bits.privileged());
}

}  // namespace

bool signed_in_user_privileged() {
  return holds_bits(false);
}

bool signed_in_user_root() {
  return holds_bits(true);
}

}  // namespace app
