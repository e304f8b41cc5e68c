// The workspace lists' environment over the application's services.
#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/threading/main_context_post.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

ServiceLocator& locator() {
  return ServiceLocator::instance();
}

WorkspaceUseCases& workspaces() {
  return locator().get<WorkspaceUseCases>();
}

AppTooltipNotifier* notifier() {
  return locator().is_registered<AppTooltipNotifier>() ? &locator().get<AppTooltipNotifier>() : nullptr;
}

Task<void> drop_pair(Task<TokenPair> call) {
  TokenPair pair = co_await std::move(call);
  (void)pair;  // held by the workspace token manager already
}

Task<void> drop_text(Task<std::string> call) {
  std::string message = co_await std::move(call);
  (void)message;
}

Task<std::string> user_id() {
  auto read = locator().get<UserUseCases>().get_current_user();
  User user = co_await std::move(read);
  co_return user.id;
}

}  // namespace

WorkspaceListEnvironment workspace_list_environment() {
  WorkspaceListEnvironment env;
  env.list_page = [](bool admin, std::int64_t page, std::optional<std::string> search) {
    return admin ? workspaces().list_workspaces_paginated_root(page, std::move(search))
                 : workspaces().list_workspaces_paginated(page, std::move(search));
  };
  env.list_all_ids = [] { return workspaces().list_all_workspace_ids(); };
  env.current_user_id = [] { return user_id(); };
  env.billing_numbers = [](std::vector<std::string> ids) {
    return locator().get<BillingUseCases>().my_billing_numbers(std::move(ids));
  };
  env.connect = [](std::string id) { return drop_pair(workspaces().connect(std::move(id))); };
  env.connect_by_invite = [](std::string token) {
    return drop_pair(workspaces().connect_by_invite(std::move(token)));
  };
  env.create_and_connect = [](std::string description, std::string name) {
    return drop_pair(workspaces().create_and_connect(std::move(description), std::move(name)));
  };
  env.set_delete = [](bool accepted, std::string id) {
    return drop_text(workspaces().set_delete_workspace(accepted, std::move(id)));
  };
  env.un_delete = [](std::string reason, std::string id) {
    return drop_text(workspaces().un_delete_workspace(std::move(reason), std::move(id)));
  };
  env.hard_delete = [](std::string id) { return drop_text(workspaces().delete_workspace(std::move(id))); };
  env.preview_refund = [](RefundStatementAction action, std::optional<std::string> email,
                          std::optional<std::string> plan_id, std::string id) {
    return locator().get<BillingUseCases>().preview_refund_statement(action, std::move(email),
                                                                     std::move(plan_id), std::move(id));
  };
  env.load_rights = [](std::string id) {
    return WorkspaceSessionService::instance().load_acl_ws_info(std::move(id));
  };
  // Leaving the previous workspace's state also drops its rights and role
  // table; set_connected then marks the new one.
  env.clear_rights = [] { WorkspaceSessionService::instance().set_disconnected(); };
  env.set_connected = [](std::string name) {
    WorkspaceSessionService::instance().set_connected(std::move(name));
  };
  env.replace_route = [](std::string route) {
    // On a later turn, outside the controller: the navigation removes the
    // list's route and with it the controller.
    post_to_main_context(g_main_context_default(), [route] {
      auto& l = locator();
      if (!l.is_registered<NavigationService>()) return;
      if (Navigator* navigator = l.get<NavigationService>().navigator()) navigator->off_all(route);
    });
  };
  env.owner_bit = [] {
    if (!locator().is_registered<WsAclInfoService>()) return WsAclRoleBits::kDefaultOwner;
    return WsAclRoleBits(locator().get<WsAclInfoService>()).owner();
  };
  env.show_error = [](std::exception_ptr error, std::string fallback) {
    if (auto* n = notifier()) n->show_error_from_exception(error, fallback);
  };
  env.show_error_key = [](std::string key) {
    if (auto* n = notifier()) n->show_error_text(tr(TrKey(key)));
  };
  env.show_info_key = [](std::string key) {
    if (auto* n = notifier()) n->show_resolved({AppMessageStatus::info, tr(TrKey(key)), key});
  };
  return env;
}

}  // namespace app
