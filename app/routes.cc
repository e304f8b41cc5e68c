/*
 * Joins two tables by path: the fixed rules that say who may open a route, and the factories that
 * build its screen in a given frame. get_page_route() walks the rules, finds the factory of each
 * and turns the rule's demands into guards. The guards are given functions instead of values, so
 * the sign-in, the rights and the workspace connection are not read while the table is built.
 * MyApp builds the pages anew at every configuration, while the rules stay the same.
 */
#include "app/routes.h"

#include <map>

#include "app/core/navigation/route_guards.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/utils/acl/acl_role_bits.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "app/view/apps/admin/broadcast_list_screen.h"
#include "app/view/apps/admin/legal_bundle_list_screen.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "app/view/apps/admin/promo_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/apps/admin/user_audit_screen.h"
#include "app/view/apps/support/issues/issue_list_screen.h"
#include "app/view/apps/tools/ombrel_converter_screen.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "app/view/apps/workspace/products/ws_product_list_screen.h"
#include "app/view/apps/workspace/reference/ws_reference_screens.h"
#include "app/view/apps/workspace/reports/ws_reports_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "app/view/auth/auth_form_screens.h"
#include "app/view/auth/login_screen.h"
#include "app/view/auth/oauth_callback_screen.h"
#include "app/view/error_pages/error_404_screen.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "app/view/profile/account_deletion.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

using Roles = RouteRoles;

// Asks the service at each call, so a guard that holds this function follows later sign-ins and
// sign-outs.
bool signed_in() {
  return AuthService::instance().is_logged_in();
}

// An account whose ACL is not known gives no value, which stays distinct from a known ACL of 0.
std::optional<Acl> account_acl() {
  const auto& acl = AuthService::instance().current_user_acl();
  if (!acl) return std::nullopt;
  return Acl::from_int64(*acl);
}

bool workspace_connected() {
  return WorkspaceSessionService::instance().connected();
}

// Needs SystemInfoService in the locator. The object is made for each call, so the bits are looked
// up when a guard asks for them.
AclRoleBits role_bits() {
  return AclRoleBits(ServiceLocator::instance().get<SystemInfoService>());
}

// Fills the side of an AclGuard that a rule does not use: a root rule passes it as the last
// argument, a privileged rule as the third.
std::vector<int> no_bits() {
  return {};
}
std::vector<int> root_bit() {
  return {role_bits().root()};
}
std::vector<int> privileged_bits() {
  return role_bits().privileged();
}

template <typename Screen>
ScreenFactory screen_in(FrameContext& frame) {
  // Every call makes a new screen in a new WidgetRouteContent. The frame is captured by reference,
  // so it must outlive the factory and the pages that hold a copy of it.
  return [&frame]() -> std::unique_ptr<RouteContent> {
    return std::make_unique<WidgetRouteContent>(std::make_unique<Screen>(frame));
  };
}

ScreenFactory oauth_callback_in(FrameContext& frame, std::string provider) {
  // The provider is captured by value, since the parameter is gone by the time the factory runs.
  // One screen class thus serves both "yandex" and "vk".
  return [&frame, provider]() -> std::unique_ptr<RouteContent> {
    return std::make_unique<WidgetRouteContent>(std::make_unique<OAuthCallbackScreen>(frame, provider));
  };
}

// The screens that exist, by route. Each later screen adds its line here.
std::map<std::string, ScreenFactory> screen_factories(FrameContext& frame) {
  // A path has one factory, but a screen class may serve several paths: MemberListScreen stands
  // under "/app/contact/member_list" and "/app/ws/admin/users". A path must be spelled exactly as
  // in route_rules(), or get_page_route() leaves it out.
  return {
      {"/", screen_in<HomeScreen>(frame)},
      {"/auth/login", screen_in<LoginScreen>(frame)},
      {"/auth/oauth/yandex", oauth_callback_in(frame, "yandex")},
      {"/auth/oauth/vk", oauth_callback_in(frame, "vk")},
      {"/auth/forgot_password", screen_in<ForgotPasswordScreen>(frame)},
      {"/auth/verify_email", screen_in<VerifyEmailScreen>(frame)},
      {"/auth/register_account", screen_in<SignUpScreen>(frame)},
      {"/error/404", screen_in<Error404Screen>(frame)},
      {"/app/account-deletion", screen_in<AccountDeletionScreen>(frame)},
      {"/app/notifications", screen_in<NotificationsListScreen>(frame)},
      {"/app/issues/mine", screen_in<MyIssuesScreen>(frame)},
      {"/app/admin/issues", screen_in<AdminIssuesScreen>(frame)},
      {"/app/tools/ombrel-converter", screen_in<OmbrelConverterScreen>(frame)},
      {"/app/contact/org_list", screen_in<OrgListScreen>(frame)},
      {"/app/admin/unit_list", screen_in<UnitListScreen>(frame)},
      {"/app/contact/member_list", screen_in<MemberListScreen>(frame)},
      {"/app/ws/admin/users", screen_in<MemberListScreen>(frame)},
      {"/app/admin/user-audit", screen_in<UserAuditScreen>(frame)},
      {"/app/admin/broadcasts", screen_in<AdminBroadcastListScreen>(frame)},
      {"/app/admin/promo", screen_in<AdminPromoListScreen>(frame)},
      {"/app/admin/legal-bundles", screen_in<LegalBundleListScreen>(frame)},
      {"/app/admin/site-cookies", screen_in<AnonymousCookieListScreen>(frame)},
      {"/app/workspace/list", screen_in<WorkspaceListScreen>(frame)},
      {"/app/admin/workspace_list", screen_in<AdminWorkspaceListScreen>(frame)},
      {"/app/ws/warehouses", screen_in<WsStockListScreen>(frame)},
      {"/app/ws/units", screen_in<WsUnitListScreen>(frame)},
      {"/app/ws/orgs", screen_in<WsOrgListScreen>(frame)},
      {"/app/ws/users", screen_in<WsMembersScreen>(frame)},
      {"/app/ws/supply-plans", screen_in<WsSupplyPlanListScreen>(frame)},
      {"/app/ws/products", screen_in<WsProductListScreen>(frame)},
      {"/app/ws/reports", screen_in<WsReportsScreen>(frame)},
      {"/app/ws/journal", screen_in<WsJournalListScreen>(frame)},
      {"/app/ws/admin/billing", screen_in<Error404Screen>(frame)},
      {"/app/ws/admin/invitations", screen_in<Error404Screen>(frame)},
      {"/app/ws/admin/config", screen_in<Error404Screen>(frame)},
  };
}

}  // namespace

const std::vector<RouteRule>& route_rules() {
  // The values after the path are, in order, the sign-in, the role and the workspace demand; those
  // left out keep their defaults. The list is built at the first call and shared from then on, so
  // the returned reference stays valid. Its order becomes the order of the pages.
  static const std::vector<RouteRule> rules{
      {"/auth/login"},
      {"/auth/oauth/yandex"},
      {"/auth/oauth/vk"},
      {"/auth/forgot_password"},
      {"/auth/verify_email"},
      {"/auth/register_account"},
      {"/app/account-deletion", true},
      {"/", true},
      {"/error/404"},
      {"/app/admin/user-audit", true, Roles::root},
      {"/app/contact/member_list", true, Roles::privileged},
      {"/app/contact/org_list", true, Roles::privileged},
      {"/app/admin/unit_list", true, Roles::privileged},
      {"/app/admin/workspace_list", true, Roles::privileged},
      {"/app/admin/tariffs", true, Roles::privileged},
      {"/app/admin/promo", true, Roles::root},
      {"/app/workspace/list", true},
      {"/app/tools/ombrel-converter", true},
      {"/app/notifications", true},
      {"/app/issues/mine", true},
      {"/app/admin/issues", true, Roles::privileged},
      {"/app/admin/broadcasts", true, Roles::privileged},
      {"/app/admin/broadcast-templates", true, Roles::privileged},
      {"/app/admin/inbox", true, Roles::root},
      {"/app/admin/site-cookies", true, Roles::privileged},
      {"/app/admin/legal-bundles", true, Roles::root},
      {"/app/ws/users", false, Roles::none, true},
      {"/app/ws/orgs", false, Roles::none, true},
      {"/app/ws/units", false, Roles::none, true},
      {"/app/ws/products", false, Roles::none, true},
      {"/app/ws/warehouses", false, Roles::none, true},
      {"/app/ws/supply-plans", false, Roles::none, true},
      {"/app/ws/reports", false, Roles::none, true},
      {"/app/ws/journal", false, Roles::none, true},
      // The administrators' member list: the guards of
      // "/app/contact/member_list" as well as the workspace guard.
      {"/app/ws/admin/users", true, Roles::privileged, true},
      {"/app/ws/admin/billing", false, Roles::none, true},
      {"/app/ws/admin/invitations", false, Roles::none, true},
      {"/app/ws/admin/config", false, Roles::none, true},
  };
  return rules;
}

// Adds the guards in a fixed order: sign-in, role, workspace. The rule for "/app/ws/admin/users"
// sets all three demands and gets AuthGuard, AclGuard and WorkspaceSessionGuard; the one for
// "/app/ws/units" gets the last alone.
std::vector<std::shared_ptr<const RouteGuard>> route_guards(const RouteRule& rule) {
  std::vector<std::shared_ptr<const RouteGuard>> guards;
  if (rule.signed_in) guards.push_back(std::make_shared<AuthGuard>(signed_in));
  if (rule.roles == Roles::root) {
    guards.push_back(std::make_shared<AclGuard>(signed_in, account_acl, root_bit, no_bits));
  } else if (rule.roles == Roles::privileged) {
    guards.push_back(std::make_shared<AclGuard>(signed_in, account_acl, no_bits, privileged_bits));
  }
  // Most workspace rules do not ask for an AuthGuard, so this guard is given the sign-in check as
  // well as the connection check.
  if (rule.workspace)
    guards.push_back(std::make_shared<WorkspaceSessionGuard>(signed_in, workspace_connected));
  return guards;
}

std::vector<RoutePage> get_page_route(FrameContext& frame) {
  auto screens = screen_factories(frame);
  std::vector<RoutePage> pages;
  for (const auto& rule : route_rules()) {
    auto screen = screens.find(rule.path);
    // A rule may have no screen: "/app/admin/tariffs" has no factory, so it yields no page and the
    // navigator does not learn of the path.
    if (screen == screens.end()) continue;
    // The factory is copied, because `screens` ends with this call while the pages go on to the
    // navigator.
    pages.push_back(RoutePage{rule.path, screen->second, route_guards(rule)});
  }
  return pages;
}

}  // namespace app
