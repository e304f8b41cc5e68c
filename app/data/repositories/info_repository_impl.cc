/*
 * Reads two role tables, one client call each, and maps them with the same list mapper; the
 * methods differ only in the client operation they use.
 */
#include "app/data/repositories/info_repository_impl.h"

#include "app/data/mappers/account_mappers.h"

namespace app {

Task<std::vector<AclRole>> InfoRepositoryImpl::get_acl_info() {
  auto call = api_.get_acl_info();
  const std::vector<AclRoleModel> roles = co_await std::move(call);
  co_return to_domain_list(roles);
}

Task<std::vector<AclRole>> InfoRepositoryImpl::get_acl_ws_info() {
  auto call = api_.get_acl_ws_info();
  const std::vector<AclRoleModel> roles = co_await std::move(call);
  co_return to_domain_list(roles);
}

}  // namespace app
