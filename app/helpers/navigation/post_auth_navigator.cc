/*
 * Chooses the page to open after sign-in, opens it, and remembers the last page per user.
 * open_landing awaits landing_route and replaces the navigation with its answer; remember_route
 * stores a route under the user's id, which landing_route later reads back. Services are looked up
 * in the locator at the time of use, and where registration is checked first, a missing one skips
 * that step.
 */
#include "app/helpers/navigation/post_auth_navigator.h"

#include "app/core/navigation/navigation_service.h"
#include "app/di/service_locator.h"
#include "app/helpers/navigation/post_auth_routes.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/utils/acl/acl_role_bits.h"
#include "app/utils/text/ascii_text.h"

namespace app {

PostAuthNavigator& PostAuthNavigator::instance() {
  return ServiceLocator::instance().get<PostAuthNavigator>();
}

Work<std::string> PostAuthNavigator::landing_route(std::optional<std::string> explicit_next) {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<SessionHooks>()) {
    auto& hooks = locator.get<SessionHooks>();
    // Tested for being set before the call, since an empty hook can't be called. This check comes
    // first, so it wins over an explicit next route.
    if (hooks.take_account_deletion_reauth && hooks.take_account_deletion_reauth()) {
      co_return "/app/account-deletion";
    }
  }
  if (explicit_next) {
    std::string next = trim_ascii(*explicit_next);
    // " / " trims to "/" and counts as no request, so the choice falls through to the roles and
    // the stored route.
    if (!next.empty() && next != "/") co_return next;
  }
  auto& auth = AuthService::instance();
  auto& system_info = locator.get<SystemInfoService>();
  // The role bits below are built from this information, so it has to be loaded before them.
  if (!system_info.has_acl_info()) {
    auto load = auth.get_acl_info();
    co_await std::move(load);
  }
  const AclRoleBits bits(system_info);
  const bool user = auth.has_permission_sync(bits.user());
  const bool privileged = auth.has_permissions_any_sync(bits.privileged());
  const bool root = auth.has_permission_sync(bits.root());
  std::optional<std::string> last;
  // Stored routes are per user; without a user or storage `last` stays empty.
  if (auth.current_user_id() && locator.is_registered<LocalStorage>()) {
    last = locator.get<LocalStorage>().get_last_app_route(*auth.current_user_id());
  }
  co_return resolve_post_auth_route(privileged, user, last, root);
}

Work<void> PostAuthNavigator::open_landing(std::optional<std::string> explicit_next) {
  auto choose = landing_route(std::move(explicit_next));
  const std::string target = co_await std::move(choose);
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<NavigationService>()) co_return;
  auto& navigation = locator.get<NavigationService>();
  if (navigation.current_route() == target) co_return;
  auto go = navigation.replace_all(target);
  co_await std::move(go);
}

void PostAuthNavigator::remember_route(const std::optional<std::string>& route) {
  if (!route || !should_remember_app_route(*route)) return;
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<AuthService>() || !locator.is_registered<LocalStorage>()) return;
  const auto& user_id = AuthService::instance().current_user_id();
  if (!user_id || user_id->empty()) return;
  // store_route takes both strings by value, so the spawned task doesn't depend on the locals
  // here.
  scope_.spawn(store_route(normalize_app_route(*route), *user_id));
}

Task<void> PostAuthNavigator::store_route(std::string route, std::string user_id) {
  std::exception_ptr failure;
  try {
    auto store = ServiceLocator::instance().get<LocalStorage>().set_last_app_route(route, user_id);
    co_await std::move(store);
  } catch (...) {
    // A storage failure ends here: it's logged below and not rethrown, so the caller of
    // remember_route never sees it.
    failure = std::current_exception();
  }
  if (failure) log_problem("PostAuthNavigator", "the last page was not stored");
}

}  // namespace app
