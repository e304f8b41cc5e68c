// The operations behind the workspace card: members, invitations, rename,
// ownership, plan change, invoices and the loaders of the card's dialogs;
// and the administrators' billing of a workspace.
#include <algorithm>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

// Both lists hold their own copy of a row, so the change is applied to each list that contains the
// id. It can therefore run twice for one call, or not at all when neither list knows the id, and
// should only set values rather than count or move anything out of its captures.
void WorkspaceListController::patch_row(const std::string& id,
                                        const std::function<void(WorkspaceDetail&)>& change) {
  for (auto* rows : {&all_, &visible_}) {
    auto it = std::find_if(rows->begin(), rows->end(),
                           [&id](const WorkspaceDetail& row) { return row.workspace.id == id; });
    if (it == rows->end()) continue;
    // The change works on a copy that replaces the row only once it has finished, so a change that
    // throws leaves the row as it was.
    WorkspaceDetail copy = *it;
    change(copy);
    *it = std::move(copy);
  }
  rows_changed_ = true;
}

// While a card is open this returns without setting the request flag or touching the table.
// Otherwise the flag is set first, so that update_table() already sees it.
void WorkspaceListController::reload_listed() {
  if (*open_cards_ > 0) return;
  reload_requested_ = true;
  update_table();
}

// Awaits a change and turns its outcome into a bool. An exception ends here: it is shown with
// fallback_key as the fallback and gives false, so callers test the answer instead of catching. A
// null info_key makes success silent.
Task<bool> WorkspaceListController::report(Task<void> call, const char* info_key, const char* fallback_key) {
  bool done = false;
  try {
    co_await std::move(call);
    if (info_key) show_info(info_key);
    // Set after the message, so an exception from show_info() also counts as a failure.
    done = true;
  } catch (...) {
    show_error(std::current_exception(), fallback_key);
  }
  co_return done;
}

// The reading counterpart of report(): a failed call gives an empty list, which the caller cannot
// tell from a listing that has no entries. With a null fallback_key the failure is not shown
// either.
template <typename T>
Task<std::vector<T>> WorkspaceListController::listing(Task<std::vector<T>> call, const char* fallback_key) {
  std::vector<T> items;
  try {
    items = co_await std::move(call);
  } catch (...) {
    items.clear();
    if (fallback_key) show_error(std::current_exception(), fallback_key);
  }
  co_return items;
}

// --- members -------------------------------------------------------------------

Work<bool> WorkspaceListController::add_member_to_workspace(std::string workspace_id, std::string email,
                                                            std::int64_t acl) {
  // changes() is awaited with the operation's own key before the request is made. The fetch
  // methods, which only read, go without it.
  co_await changes("change_workspace_member_add");
  // The request takes its arguments in another order than this method: the email comes before the
  // workspace id. Both are strings, so the compiler would not notice a swap.
  auto call = env_.add_member(acl, std::move(email), std::move(workspace_id));
  auto run = report(std::move(call), "workspace_member_added", "root.add_workspace_member.failed");
  const bool done = co_await std::move(run);
  // Only a successful change asks for the table to be reloaded; after a failure the listed rows
  // still hold.
  if (done) reload_listed();
  co_return done;
}

// Unlike adding or removing a member, a change of roles asks for no reload of the workspace table.
Work<bool> WorkspaceListController::update_member_acl_for_workspace(std::string workspace_id,
                                                                    std::string member_id, std::int64_t acl) {
  co_await changes("change_workspace_member_roles");
  auto call = env_.update_member_acl(std::move(member_id), acl, std::move(workspace_id));
  auto run = report(std::move(call), "workspace_member_acl_updated", "root.update_member_acl.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> WorkspaceListController::remove_member_from_workspace(std::string workspace_id,
                                                                 std::string member_id) {
  co_await changes("change_workspace_member_remove");
  // The member id goes first here, although this method receives the workspace id first; both are
  // strings.
  auto call = env_.remove_member(std::move(member_id), std::move(workspace_id));
  auto run = report(std::move(call), "workspace_member_removed", "root.remove_workspace_member.failed");
  const bool done = co_await std::move(run);
  if (done) reload_listed();
  co_return done;
}

namespace {

// An empty search becomes no search at all, so a cleared search field lists everything instead of
// sending "". Text of blanks only is not empty and is passed on as it is.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

// A failure is shown by listing() and gives an empty list, as in the other fetch methods that pass
// it an error key.
Work<std::vector<WorkspaceMember>> WorkspaceListController::fetch_workspace_members(
    std::string workspace_id, std::optional<std::string> search) {
  auto call = env_.list_members(std::move(workspace_id), non_empty(std::move(search)));
  auto run = listing(std::move(call), "root.list_members.failed");
  auto items = co_await std::move(run);
  co_return items;
}

// --- invoices --------------------------------------------------------------------

Work<std::vector<BillingInvoice>> WorkspaceListController::fetch_workspace_invoices(
    std::string workspace_id) {
  auto call = env_.list_invoices(std::move(workspace_id));
  auto run = listing(std::move(call), "root.list_transactions.failed");
  auto items = co_await std::move(run);
  co_return items;
}

// The answer tells only whether the payment call succeeded; the invoice held by the caller is not
// changed here.
Work<bool> WorkspaceListController::pay_workspace_invoice(std::string invoice_id) {
  co_await changes("change_invoice_pay");
  auto call = env_.pay_invoice(std::move(invoice_id));
  auto run = report(std::move(call), "invoice_pay_success", "billing.pay_invoice.failed");
  const bool done = co_await std::move(run);
  // The plan paid for may start now.
  if (done) reload_listed();
  co_return done;
}

// Takes the first invoice awaiting payment in the order the listing gives; nothing is sorted here.
// A failed listing has already been shown by fetch_workspace_invoices() and ends as no invoice,
// because the list is then empty.
Work<std::optional<BillingInvoice>> WorkspaceListController::latest_open_invoice(std::string workspace_id) {
  auto read = fetch_workspace_invoices(std::move(workspace_id));
  std::vector<BillingInvoice> invoices = co_await std::move(read);
  for (auto& invoice : invoices) {
    if (invoice.awaits_payment()) co_return std::move(invoice);
  }
  co_return std::nullopt;
}

// --- plan, rename, ownership -----------------------------------------------------

Task<void> WorkspaceListController::refresh_plan_detail(std::string workspace_id, std::string plan_id,
                                                        std::optional<BillingSubscription> subscription) {
  // Stays empty when the read fails, which tells the patch below to leave the row's plan alone.
  // The subscription is still stored in that case.
  std::optional<BillingPlan> plan;
  // The plan change has already gone through when this runs. Letting a failed read escape would
  // make the caller report the whole change as failed.
  try {
    auto read = env_.get_plan(std::move(plan_id));
    BillingPlan fresh = co_await std::move(read);
    plan = std::move(fresh);
  } catch (...) {
    // The row keeps its old plan.
  }
  // The captures by reference are sound because patch_row() runs the change before it returns and
  // does not keep it.
  patch_row(workspace_id, [&](WorkspaceDetail& row) {
    if (plan) row.plan = plan;
    if (subscription) row.subscription = subscription;
  });
  update_all();
}

// Gives nothing both when the workspace is busy, which is silent, and when the change failed,
// which is shown. If the answer carries an invoice awaiting payment, the row stays as it is and no
// success text appears: the caller gets the invoice in the result and has to act on it.
Work<std::optional<PlanChangeResult>> WorkspaceListController::change_workspace_plan(
    Workspace workspace, std::string plan_id, bool refund_statement_accepted) {
  co_await changes("change_workspace_plan");
  const std::string id = workspace.id;
  // No co_await stands between this check and begin_busy(), so two operations running on the same
  // thread cannot both get past it for one workspace.
  if (is_busy(id)) co_return std::nullopt;
  begin_busy(id);
  std::optional<PlanChangeResult> result;
  try {
    // The plan id and the workspace id are passed without a move because the refresh below needs
    // them again.
    auto call = env_.change_plan(plan_id, refund_statement_accepted, id);
    PlanChangeResult answer = co_await std::move(call);
    result = answer;
    const bool to_pay = answer.invoice && answer.invoice->awaits_payment();
    if (!to_pay) {
      auto refresh = refresh_plan_detail(id, plan_id, answer.subscription);
      co_await std::move(refresh);
      show_info("workspace_plan_assigned");
    }
  } catch (...) {
    show_error(std::current_exception(), "root.set_workspace_plan.failed");
    // The result may already be filled if the failure came after the server's answer, from the
    // refresh or the message. It is emptied so that a change reported as failed is not also
    // returned as done.
    result.reset();
  }
  // Reached after success and failure alike, since the catch above lets nothing through. A return
  // added inside the try block would leave the workspace busy.
  end_busy(id);
  co_return result;
}

// The description comes before the name, and both are plain strings, so callers must mind the
// order. A name of blanks only is refused before any request; otherwise both texts are sent and
// stored trimmed, so "  Depot " is saved as "Depot".
Work<bool> WorkspaceListController::edit_workspace(std::string description, std::string name,
                                                   Workspace workspace) {
  co_await changes("change_workspace_save");
  const std::string trimmed = text::trim(name);
  if (trimmed.empty()) {
    // The callback may be unset; the edit is refused either way.
    if (env_.show_error_key) env_.show_error_key("workspace_name_required");
    co_return false;
  }
  const std::string id = workspace.id;
  if (is_busy(id)) co_return false;
  begin_busy(id);
  bool done = false;
  try {
    const std::string about = text::trim(description);
    auto call = env_.update_workspace(about, trimmed, id);
    co_await std::move(call);
    // The time comes from the local clock, not from the server's answer, and stands in the row
    // until the list is read again. It is taken once so that both copies of the row get the same
    // value.
    const auto now = DateTime::from_time_point(std::chrono::system_clock::now());
    patch_row(id, [&](WorkspaceDetail& row) {
      row.workspace.name = trimmed;
      row.workspace.description = about;
      row.workspace.updated_at = now;
    });
    show_info("workspace_updated");
    done = true;
  } catch (...) {
    show_error(std::current_exception(), "root.update_workspace.failed");
  }
  end_busy(id);
  co_return done;
}

// Saves the texts first and changes the plan only if that worked. An empty answer means that some
// step failed or was refused, but the name and description may already be saved by then. A filled
// one carries to_pay when an invoice still has to be paid.
Work<std::optional<WorkspaceCardSaved>> WorkspaceListController::save_workspace_card(
    Workspace workspace, WorkspaceCardChange change) {
  co_await changes("change_workspace_save");
  // The workspace is copied here, not moved, because the plan step below still needs it.
  auto edit = edit_workspace(std::move(change.description), std::move(change.name), workspace);
  // The edit has to finish before the plan step starts: both mark the same workspace busy, and the
  // second would be refused while the first is running.
  const bool saved = co_await std::move(edit);
  std::optional<WorkspaceCardSaved> done;
  if (!saved) co_return done;
  if (!change.plan_id) {
    done.emplace();
    co_return done;
  }
  // Administrators assign the plan directly. This path looks for no invoice, so to_pay stays
  // empty.
  if (admin_mode_) {
    // An empty refund mode is sent as "none".
    const std::string mode = change.refund_mode.empty() ? std::string("none") : std::move(change.refund_mode);
    auto assign = admin_set_workspace_plan(std::move(workspace), *change.plan_id, mode);
    const bool assigned = co_await std::move(assign);
    if (assigned) done.emplace();
    co_return done;
  }
  // Copied before the workspace is moved into the plan change, since the search for an open
  // invoice needs it afterwards.
  const std::string id = workspace.id;
  auto plan = change_workspace_plan(std::move(workspace), *change.plan_id, change.refund_statement_accepted);
  std::optional<PlanChangeResult> result = co_await std::move(plan);
  if (!result) co_return done;
  // The invoice the change produced, else the workspace's open one.
  std::optional<BillingInvoice> invoice = result->invoice;
  // An invoice that came with the change but no longer awaits payment also leads to the search. If
  // that listing fails, its error is shown, yet the save still counts as done, without anything to
  // pay.
  if (!invoice || !invoice->awaits_payment()) {
    auto open = latest_open_invoice(id);
    invoice = co_await std::move(open);
  }
  done.emplace();
  if (invoice && invoice->awaits_payment()) done->to_pay = std::move(invoice);
  co_return done;
}

// The row is not patched on success; the new owner shows up in the table through the reload.
Work<bool> WorkspaceListController::transfer_ownership_for_workspace(std::string workspace_id,
                                                                     std::string email,
                                                                     bool refund_statement_accepted) {
  co_await changes("change_workspace_owner");
  auto call = env_.transfer_ownership(std::move(email), refund_statement_accepted, std::move(workspace_id));
  auto run = report(std::move(call), "workspace_transfer_owner_success", "root.transfer_ownership.failed");
  const bool done = co_await std::move(run);
  if (done) reload_listed();
  co_return done;
}

// --- loaders of the card's dialogs -------------------------------------------------

Work<std::vector<BillingPlan>> WorkspaceListController::fetch_all_plans(
    std::optional<std::string> workspace_id) {
  // With no error key a failed listing stays silent, and the dialog simply receives no plans.
  auto call = env_.list_plans(std::move(workspace_id));
  auto run = listing(std::move(call), nullptr);
  auto items = co_await std::move(run);
  co_return items;
}

Work<std::vector<BillingPayment>> WorkspaceListController::fetch_workspace_payments(
    std::string workspace_id) {
  auto call = env_.list_payments(std::move(workspace_id));
  // Payments and invoices share this error key, so their failures use the same fallback.
  auto run = listing(std::move(call), "root.list_transactions.failed");
  auto items = co_await std::move(run);
  co_return items;
}

Work<std::vector<BillingSubscription>> WorkspaceListController::fetch_workspace_subscriptions(
    std::string workspace_id) {
  auto call = env_.list_subscriptions(std::move(workspace_id));
  auto run = listing(std::move(call), "root.list_subscriptions.failed");
  auto items = co_await std::move(run);
  co_return items;
}

Work<std::vector<WorkspaceAuditEvent>> WorkspaceListController::fetch_workspace_events(
    std::string workspace_id) {
  auto call = env_.list_events(std::move(workspace_id));
  auto run = listing(std::move(call), "root.list_activity_journal.failed");
  auto items = co_await std::move(run);
  co_return items;
}

Work<std::vector<AclRole>> WorkspaceListController::fetch_ws_acl_roles() {
  // Read silently, like the plans: on failure the caller gets no roles and no message is shown.
  auto call = env_.ws_roles();
  auto run = listing(std::move(call), nullptr);
  auto items = co_await std::move(run);
  co_return items;
}

Work<bool> WorkspaceListController::create_workspace_invite(std::int64_t acl,
                                                            std::optional<std::string> expires_at,
                                                            std::optional<int> max_uses,
                                                            std::string workspace_id) {
  // Neither creating nor deactivating an invitation asks for a reload of the workspace table.
  co_await changes("change_workspace_invite_create");
  auto call = env_.create_invite(acl, std::move(expires_at), max_uses, std::move(workspace_id));
  auto run = report(std::move(call), "workspace_invite_created", "root.create_invite.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> WorkspaceListController::deactivate_workspace_invite(std::string invite_id,
                                                                std::string workspace_id) {
  co_await changes("change_workspace_invite_deactivate");
  auto call = env_.deactivate_invite(std::move(invite_id), std::move(workspace_id));
  auto run = report(std::move(call), "workspace_invite_deactivated", "root.deactivate_invite.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Work<std::vector<WorkspaceInvite>> WorkspaceListController::fetch_workspace_invites(
    std::string workspace_id, std::optional<std::string> search) {
  auto call = env_.list_invites(std::move(workspace_id), non_empty(std::move(search)));
  auto run = listing(std::move(call), "root.list_invites.failed");
  auto items = co_await std::move(run);
  co_return items;
}

// --- administrators' billing -------------------------------------------------------

Task<bool> WorkspaceListController::switch_active(Workspace workspace, bool active, std::string reason) {
  // The common part of activating and blocking. The id is copied first because it is needed for
  // the busy mark, the request and the row. A busy workspace gives false without a message.
  const std::string id = workspace.id;
  if (is_busy(id)) co_return false;
  begin_busy(id);
  bool done = false;
  try {
    auto call = env_.set_active(active, std::move(reason), id);
    co_await std::move(call);
    const auto now = DateTime::from_time_point(std::chrono::system_clock::now());
    patch_row(id, [&](WorkspaceDetail& row) {
      row.workspace.is_active = active;
      row.workspace.updated_at = now;
    });
    // Has to follow the patch: the visible rows are chosen anew from all_, which must already hold
    // the new is_active value.
    visible_ = visible_of(all_);
    show_info(active ? "workspace_billing_activated" : "workspace_billing_blocked");
    done = true;
  } catch (...) {
    show_error(std::current_exception(),
               active ? "root.billing_activate_workspace.failed" : "root.billing_block_workspace.failed");
  }
  end_busy(id);
  co_return done;
}

// This method and its counterpart below differ only in the change key and the flag they hand to
// switch_active(), which shows the outcome itself.
Work<bool> WorkspaceListController::activate_billing_workspace(Workspace workspace, std::string reason) {
  co_await changes("change_billing_activate");
  auto run = switch_active(std::move(workspace), true, std::move(reason));
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> WorkspaceListController::deactivate_billing_workspace(Workspace workspace, std::string reason) {
  co_await changes("change_billing_deactivate");
  auto run = switch_active(std::move(workspace), false, std::move(reason));
  const bool done = co_await std::move(run);
  co_return done;
}

// Also the administrators' plan step of save_workspace_card(). The refund mode is passed on
// unchecked, and false stands for a busy workspace (silent) as well as for a failure (shown).
Work<bool> WorkspaceListController::admin_set_workspace_plan(Workspace workspace, std::string plan_id,
                                                             std::string refund_mode) {
  co_await changes("change_workspace_admin_plan");
  const std::string id = workspace.id;
  if (is_busy(id)) co_return false;
  begin_busy(id);
  bool done = false;
  try {
    auto call = env_.admin_set_plan(plan_id, std::move(refund_mode), id);
    co_await std::move(call);
    // This call returns no subscription to store, so the row keeps the one it has and only its
    // plan is read anew.
    auto refresh = refresh_plan_detail(id, plan_id, std::nullopt);
    co_await std::move(refresh);
    show_info("workspace_plan_assigned");
    done = true;
  } catch (...) {
    show_error(std::current_exception(), "root.set_workspace_plan.failed");
  }
  end_busy(id);
  co_return done;
}

// The billing card operations from here on catch nothing: a failure reaches the caller as an
// exception, which must be handled there. They show no message on success and leave the workspace
// rows untouched.
Work<AdminBillingCard> WorkspaceListController::hold_admin_billing(std::string workspace_id,
                                                                   std::string comment) {
  co_await changes("change_billing_hold");
  auto call = env_.hold_billing(std::move(comment), std::move(workspace_id));
  AdminBillingCard card = co_await std::move(call);
  co_return card;
}

Work<AdminBillingCard> WorkspaceListController::refund_admin_billing(std::string workspace_id) {
  co_await changes("change_billing_refund");
  auto call = env_.refund_billing(std::move(workspace_id));
  AdminBillingCard card = co_await std::move(call);
  co_return card;
}

Work<AdminBillingCard> WorkspaceListController::release_admin_billing(std::string workspace_id) {
  co_await changes("change_billing_release");
  auto call = env_.release_billing(std::move(workspace_id));
  AdminBillingCard card = co_await std::move(call);
  co_return card;
}

// Both numbers are optional and passed on as given, even if neither is set. Because failures are
// thrown, an empty list here means that the lookup succeeded and found nothing, unlike the lists
// that come from listing().
Work<std::vector<AdminBillingCard>> WorkspaceListController::lookup_admin_billing(
    std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
  auto call = env_.lookup_billing(user_no, workspace_no);
  std::vector<AdminBillingCard> cards = co_await std::move(call);
  co_return cards;
}

}  // namespace app
