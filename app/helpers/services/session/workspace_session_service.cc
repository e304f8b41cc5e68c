/*
 * Holds the state of the entered workspace and moves it through entering and leaving. Entering
 * calls load_acl_ws_info first, which drops the old rights and then fetches the role table and the
 * user's own bits, and set_connected after it. Leaving goes through disconnect, which tells the
 * server, clears the state with set_disconnected and then navigates. Failed loads are logged and
 * swallowed, so missing rights show up as unknown bits and not as exceptions. Listeners learn of
 * connecting and disconnecting through the session version.
 */
#include "app/helpers/services/session/workspace_session_service.h"

#include "app/core/navigation/navigation_service.h"
#include "app/core/navigation/route_guards.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/utils/acl/acl.h"

namespace app {

WorkspaceSessionService& WorkspaceSessionService::instance() {
  return ServiceLocator::instance().get<WorkspaceSessionService>();
}

Work<void> WorkspaceSessionService::load_acl_ws_info(std::string workspace_id) {
  // Copied, not moved, because the id is still needed for the member search below.
  workspace_id_ = workspace_id;
  // Whatever fails below, this workspace never runs with the rights of the
  // one entered before.
  member_acl_.reset();
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<WsAclInfoService>()) locator.get<WsAclInfoService>().set_acl_ws_list({});
  // The two loads run one after the other and each catches its own failure, so a missing role
  // table does not prevent the search for the member's bits.
  auto roles = load_role_table();
  co_await std::move(roles);
  auto member = load_member_acl(std::move(workspace_id));
  co_await std::move(member);
}

Task<void> WorkspaceSessionService::load_role_table() {
  std::exception_ptr failure;
  try {
    auto& locator = ServiceLocator::instance();
    auto read = locator.get<InfoUseCases>().get_acl_ws_info();
    AclRoleTable table = co_await std::move(read);
    // The table is published before the labels load, so a failure of the labels alone leaves the
    // roles in place.
    locator.get<WsAclInfoService>().set_acl_ws_list(std::move(table));
    auto labels = locator.get<WsPermissionLocalizer>().ensure_loaded();
    co_await std::move(labels);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    log_problem("WorkspaceSession", "workspace role table not loaded: " + describe_failure(failure));
}

Task<void> WorkspaceSessionService::load_member_acl(std::string workspace_id) {
  auto& locator = ServiceLocator::instance();
  // The member list belongs to the workspace family; without its gateway
  // the role bits stay unknown and the write gates refuse.
  if (!locator.is_registered<WorkspaceSessionGateway>()) co_return;
  std::exception_ptr failure;
  try {
    auto read_user = locator.get<UserUseCases>().get_current_user();
    const User user = co_await std::move(read_user);
    auto& gateway = locator.get<WorkspaceSessionGateway>();
    // Page after page while the page just read is lower than the page
    // count of its reply.
    for (int page = 1;; ++page) {
      auto list = gateway.list_members(workspace_id, page, kMemberPageSize);
      const WorkspaceMemberPage reply = co_await std::move(list);
      bool found = false;
      for (const auto& member : reply.members) {
        if (member.user_id == user.id) {
          // A member whose acl is 0 gets known bits with no right set, which differs from the
          // empty optional left when the user is not found.
          member_acl_ = member.acl;
          found = true;
          break;
        }
      }
      // The inner break leaves only the member loop, hence the found flag. With total_pages 3 and
      // no match, pages 1, 2 and 3 are read and 3 >= 3 ends the search; a reply of 0 pages ends it
      // after the first read.
      if (found || page >= reply.total_pages) break;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) log_problem("WorkspaceSession", "member role bits not loaded: " + describe_failure(failure));
}

// Sets neither the id nor the rights; load_acl_ws_info must have done that before. The version is
// raised last, so listeners already read the new name and flag.
void WorkspaceSessionService::set_connected(std::string workspace_name) {
  connected_ = true;
  workspace_name_ = std::move(workspace_name);
  session_version_.raise();
}

// Purely local, with no call to the server. Everything is cleared before the raise, so a listener
// never sees a disconnected session that still has an id or rights.
void WorkspaceSessionService::set_disconnected() {
  connected_ = false;
  workspace_name_.clear();
  workspace_id_.clear();
  member_acl_.reset();
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<WsAclInfoService>()) locator.get<WsAclInfoService>().set_acl_ws_list({});
  session_version_.raise();
}

Work<void> WorkspaceSessionService::disconnect() {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<WorkspaceSessionGateway>()) {
    std::exception_ptr failure;
    try {
      // The server is told while the workspace state is still held; set_disconnected below runs
      // whether or not this succeeds.
      auto leave = locator.get<WorkspaceSessionGateway>().disconnect();
      co_await std::move(leave);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure)
      log_problem("WorkspaceSession", "leaving on the server failed: " + describe_failure(failure));
  }
  set_disconnected();
  if (locator.is_registered<AppTooltipNotifier>()) {
    locator.get<AppTooltipNotifier>().show_resolved(
        {AppMessageStatus::info, tr("ws_disconnect"), std::nullopt});
  }
  // Navigation comes after the state is cleared, so route guards and menus that read this service
  // already find no workspace.
  if (locator.is_registered<NavigationService>()) {
    auto navigate = locator.get<NavigationService>().replace_all(kWorkspaceListRoute);
    co_await std::move(navigate);
  }
}

bool WorkspaceSessionService::has_ws_permissions_any_sync(const std::vector<int>& bits) const {
  // An empty requirement is answered before the rights are looked at, so it passes even while the
  // member's bits are unknown.
  if (bits.empty()) return true;
  if (!member_acl_) return false;
  return Acl::from_int64(*member_acl_).has_any(bits);
}

}  // namespace app
