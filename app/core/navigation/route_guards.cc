/*
 * Maps session state to a pass or a redirect, asking the sources anew on every call and storing no
 * answer. Sign-in is tested first, so a signed-out user goes to the sign-in screen whichever guard
 * is asked. An unset sign-in or connection source counts as no.
 */
#include "app/core/navigation/route_guards.h"

namespace app {

std::optional<std::string> AuthGuard::redirect(const std::string&) const {
  if (signed_in_ && signed_in_()) return std::nullopt;
  return kLoginRoute;
}

std::optional<std::string> AclGuard::redirect(const std::string&) const {
  if (!signed_in_ || !signed_in_()) return kLoginRoute;
  const std::vector<int> all_of = all_of_ ? all_of_() : std::vector<int>{};
  const std::vector<int> any_of = any_of_ ? any_of_() : std::vector<int>{};
  const std::optional<Acl> acl = account_acl_ ? account_acl_() : std::nullopt;
  // An unknown role value fails every test that asks something.
  const bool all_ok = all_of.empty() || (acl && acl->has_all(all_of));
  // With both lists empty, a signed-in account passes even when its bits are unknown.
  const bool any_ok = any_of.empty() || (acl && acl->has_any(any_of));
  if (all_ok && any_ok) return std::nullopt;
  return kNotFoundRoute;
}

std::optional<std::string> WorkspaceSessionGuard::redirect(const std::string&) const {
  if (!signed_in_ || !signed_in_()) return kLoginRoute;
  if (connected_ && connected_()) return std::nullopt;
  return kWorkspaceListRoute;
}

}  // namespace app
