// The workspace lists' environment over the application's services.
#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/threading/main_context_post.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

// Looked up anew on each call. The environment's functions below capture nothing and find their
// services through it when they run, so building the environment needs no service to be registered
// yet.
ServiceLocator& locator() {
  return ServiceLocator::instance();
}

// Unlike the notifier below, this is fetched without asking whether it is registered: the
// workspace use cases must be in the locator before an entry that uses them is called.
WorkspaceUseCases& workspaces() {
  return locator().get<WorkspaceUseCases>();
}

// Null when no notifier is registered; the three show_ entries then do nothing, so a message is
// lost rather than a missing service being asked for. The pointer is borrowed from the locator and
// used at once, not kept.
AppTooltipNotifier* notifier() {
  return locator().is_registered<AppTooltipNotifier>() ? &locator().get<AppTooltipNotifier>() : nullptr;
}

// Turns a call that answers a token pair into the Task<void> the environment promises. The task is
// taken by value, so the coroutine owns it until it finishes, and a failure is rethrown at the
// co_await to whoever awaits the result.
Task<void> drop_pair(Task<TokenPair> call) {
  TokenPair pair = co_await std::move(call);
  (void)pair;  // held by the workspace token manager already
}

// The same for calls that answer a message text: success is told by finishing, failure by the
// exception, and the server's wording reaches nobody.
Task<void> drop_text(Task<std::string> call) {
  std::string message = co_await std::move(call);
  (void)message;
}

BillingUseCases& billing() {
  return locator().get<BillingUseCases>();
}

// Keeps the rows of one page and drops the rest of the answer, so a caller cannot tell that more
// rows exist. With the limit of 200 that the member and plan listings pass, a 201st row would
// simply be absent.
template <typename T>
Task<std::vector<T>> items_of(Task<Paginated<T>> call) {
  Paginated<T> page = co_await std::move(call);
  co_return std::move(page.items);
}

Task<std::vector<WorkspaceInvite>> invites_of(Task<PaginatedInvites> call) {
  PaginatedInvites page = co_await std::move(call);
  co_return std::move(page.items);
}

Task<std::vector<BillingSubscription>> subscriptions_of(Task<SubscriptionsList> call) {
  SubscriptionsList list = co_await std::move(call);
  co_return std::move(list.items);
}

Task<void> drop_invoice(Task<BillingInvoice> call) {
  BillingInvoice paid = co_await std::move(call);
  (void)paid;  // the card reads the invoices again
}

// The role texts first, so the lists can name the roles they show.
Task<std::vector<AclRole>> ws_roles() {
  // Without a registered localizer the roles are still read, only without this preparation. With
  // one, a failure to load the texts ends the coroutine here and the roles are not requested.
  if (locator().is_registered<WsPermissionLocalizer>()) {
    auto load = locator().get<WsPermissionLocalizer>().ensure_loaded();
    co_await std::move(load);
  }
  // Requested only after the wait above has ended, which keeps the texts ahead of the roles.
  auto read = locator().get<InfoUseCases>().get_acl_ws_info();
  std::vector<AclRole> roles = co_await std::move(read);
  co_return roles;
}

Task<std::string> user_id() {
  auto read = locator().get<UserUseCases>().get_current_user();
  User user = co_await std::move(read);
  co_return user.id;
}

}  // namespace

// Each entry takes its arguments by value and moves them on, because the task it returns may
// outlive the call that made it. The functions hold no state, so the environment can be copied
// freely and outlive the screen that asked for it.
WorkspaceListEnvironment workspace_list_environment() {
  WorkspaceListEnvironment env;
  // Both branches move the search, but only the chosen one is evaluated, so it is moved once.
  env.list_page = [](bool admin, std::int64_t page, std::optional<std::string> search) {
    return admin ? workspaces().list_workspaces_paginated_root(page, std::move(search))
                 : workspaces().list_workspaces_paginated(page, std::move(search));
  };
  env.list_all_ids = [] { return workspaces().list_all_workspace_ids(); };
  env.current_user_id = [] { return user_id(); };
  env.billing_numbers = [](std::vector<std::string> ids) {
    return locator().get<BillingUseCases>().my_billing_numbers(std::move(ids));
  };
  // Covers the token pair only: the rights and the connected mark are separate entries
  // (load_rights, set_connected) that the controller calls after it.
  env.connect = [](std::string id) { return drop_pair(workspaces().connect(std::move(id))); };
  env.connect_by_invite = [](std::string token) {
    return drop_pair(workspaces().connect_by_invite(std::move(token)));
  };
  // The description comes before the name, here and in the use case. Both are strings, so swapping
  // them would compile and store each in the other's place.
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
  // The closure owns a copy of the route and refers to nothing of the controller, which may be
  // gone by the time it runs.
  env.replace_route = [](std::string route) {
    // On a later turn, outside the controller: the navigation removes the
    // list's route and with it the controller.
    post_to_main_context(g_main_context_default(), [route] {
      auto& l = locator();
      // Asked when the turn comes, not when it was posted, since the application may have changed
      // in between. Without the service, or without a navigator in it, the request is dropped
      // silently.
      if (!l.is_registered<NavigationService>()) return;
      if (Navigator* navigator = l.get<NavigationService>().navigator()) navigator->off_all(route);
    });
  };
  env.owner_bit = [] {
    // Falls back to the built-in bit while no role table is registered. The choice is made on each
    // call, so a table registered later takes effect without building the environment again.
    if (!locator().is_registered<WsAclInfoService>()) return WsAclRoleBits::kDefaultOwner;
    return WsAclRoleBits(locator().get<WsAclInfoService>()).owner();
  };
  env.add_member = [](std::int64_t acl, std::string email, std::string id) {
    return drop_text(workspaces().add_member_by_email(acl, std::move(email), std::move(id)));
  };
  // The member's id and the workspace's id are both strings with the rights between them; keep the
  // order when calling.
  env.update_member_acl = [](std::string member, std::int64_t acl, std::string id) {
    return drop_text(workspaces().update_member_acl(std::move(member), acl, std::move(id)));
  };
  env.remove_member = [](std::string member, std::string id) {
    return drop_text(workspaces().remove_member(std::move(member), std::move(id)));
  };
  // The id and the search change places with the fixed limit and an argument left unset, so this
  // listing offers no way to ask for a further page.
  env.list_members = [](std::string id, std::optional<std::string> search) {
    return items_of(workspaces().list_members(WorkspaceListController::kMemberLimit, std::move(id),
                                              std::nullopt, std::move(search)));
  };
  env.update_workspace = [](std::string description, std::string name, std::string id) {
    return drop_text(workspaces().update_workspace(std::move(description), std::move(name), std::move(id)));
  };
  env.transfer_ownership = [](std::string email, bool accepted, std::string id) {
    return drop_text(workspaces().transfer_ownership(std::move(email), accepted, std::move(id)));
  };
  env.list_invoices = [](std::string id) { return billing().list_invoices(std::move(id)); };
  env.pay_invoice = [](std::string invoice) {
    return drop_invoice(billing().pay_invoice(std::move(invoice)));
  };
  env.change_plan = [](std::string plan, bool accepted, std::string id) {
    return billing().change_plan(std::move(plan), accepted, std::move(id));
  };
  env.get_plan = [](std::string plan) { return billing().get_plan(std::move(plan)); };
  env.list_plans = [](std::optional<std::string> id) {
    // Without a workspace the server is asked with an empty id.
    return items_of(billing().list_plans(WorkspaceListController::kPlanLimit, std::nullopt, std::nullopt,
                                         id.value_or(std::string())));
  };
  env.list_payments = [](std::string id) { return billing().list_payments(std::move(id)); };
  env.list_subscriptions = [](std::string id) {
    return subscriptions_of(billing().list_subscriptions(std::move(id)));
  };
  env.list_events = [](std::string id) { return workspaces().list_activity_journal(std::move(id)); };
  env.ws_roles = [] { return ws_roles(); };
  env.create_invite = [](std::int64_t acl, std::optional<std::string> expires_at, std::optional<int> max_uses,
                         std::string id) {
    return drop_text(workspaces().create_invite(acl, std::move(expires_at), max_uses, std::move(id)));
  };
  env.deactivate_invite = [](std::string invite, std::string id) {
    return drop_text(workspaces().deactivate_invite(std::move(invite), std::move(id)));
  };
  // The use case takes the search first and the workspace second, the reverse of this entry.
  env.list_invites = [](std::string id, std::optional<std::string> search) {
    return invites_of(workspaces().list_invites(std::move(search), std::move(id)));
  };
  // One flag picks between two server calls, and the same reason goes to either. Only the chosen
  // branch runs, so the strings are moved once.
  env.set_active = [](bool active, std::string reason, std::string id) {
    return drop_text(active ? workspaces().activate_workspace(std::move(reason), std::move(id))
                            : workspaces().de_activate_workspace(std::move(reason), std::move(id)));
  };
  env.admin_set_plan = [](std::string plan, std::string mode, std::string id) {
    return drop_text(billing().admin_set_plan(std::move(plan), std::move(mode), std::move(id)));
  };
  env.lookup_billing = [](std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
    return billing().lookup_admin_billing(user_no, workspace_no);
  };
  // The hold, refund and release entries pass the billing card through instead of dropping the
  // answer, because their callers receive it from the controller.
  env.hold_billing = [](std::string comment, std::string id) {
    return billing().admin_hold_workspace(std::move(comment), std::move(id));
  };
  env.refund_billing = [](std::string id) { return billing().admin_refund_frozen(std::move(id)); };
  env.release_billing = [](std::string id) { return billing().admin_release_hold(std::move(id)); };
  // The exception and the fallback key go to the notifier together; the choice of wording is left
  // to it.
  env.show_error = [](std::exception_ptr error, std::string fallback) {
    if (auto* n = notifier()) n->show_error_from_exception(error, fallback);
  };
  // The key is translated when the message is shown, not when the environment is built.
  env.show_error_key = [](std::string key) {
    if (auto* n = notifier()) n->show_error_text(tr(TrKey(key)));
  };
  // Passes the key along with the translated text, unlike the error entry above.
  env.show_info_key = [](std::string key) {
    if (auto* n = notifier()) n->show_resolved({AppMessageStatus::info, tr(TrKey(key)), key});
  };
  // show_seat_limit is the one entry still empty here. Calling an empty std::function throws
  // std::bad_function_call, so it must be set before the controller can meet a seat limit.
  return env;
}

}  // namespace app
