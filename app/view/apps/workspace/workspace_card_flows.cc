/*
 * Connects a workspace card to its controller: one coroutine per action, bound to the workspace
 * and handed to the card as callbacks. Opening a card loads the plans, builds the actions, waits
 * for the card to close and then reloads the list. The controller may go away while a flow waits
 * on a server or a dialog, so the flows share a tracked pointer to it and look it up again before
 * using it after an await. The widget passed as `over` gets no such check, so it must live until
 * the flow ends.
 */
#include "app/view/apps/workspace/workspace_card_flows.h"

#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/view/apps/workspace/workspace_people_dialogs.h"

namespace app {
namespace {

// Runs one controller operation for a dialog button or list, or gives T{} when the controller has
// gone: false for a bool, an empty vector for a list. The caller therefore can't tell a vanished
// controller from a refusal or an empty result. `call` is taken by value so that the callable and
// its captures stay in this coroutine's frame until its task ends.
template <typename T>
Task<T> or_default(TrackedWorkspaces controller, std::function<Task<T>(WorkspaceListController&)> call) {
  if (!controller->get()) co_return T{};
  auto run = call(*controller->get());
  T value = co_await std::move(run);
  co_return value;
}

// Runs long after the dialog offering the payment was opened, so it looks the controller up
// afresh; false covers both a payment not made and a controller that has gone.
Task<bool> pay_invoice(TrackedWorkspaces controller, std::string invoice_id) {
  if (!controller->get()) co_return false;
  auto pay = controller->get()->pay_workspace_invoice(std::move(invoice_id));
  const bool paid = co_await std::move(pay);
  co_return paid;
}

// The card's save, one operation of the controller; then, for a user's plan
// change, the payment of the invoice it left to pay (the change went ahead
// either way).
Task<bool> save_flow(Gtk::Widget* over, TrackedWorkspaces controller, Workspace workspace,
                     WorkspaceCardChange change) {
  // False here, or when the save gives no result, tells the card that nothing was saved.
  if (!controller->get()) co_return false;
  auto save = controller->get()->save_workspace_card(std::move(workspace), std::move(change));
  std::optional<WorkspaceCardSaved> saved = co_await std::move(save);
  if (!saved) co_return false;
  // By now the save is done. If the controller has gone meanwhile, the payment is skipped and the
  // answer is still true.
  if (saved->to_pay && controller->get()) {
    // A copy of the id goes into the pay callback, so the callback does not depend on `saved` in
    // this frame.
    const std::string id = saved->to_pay->id;
    auto pay = show_invoice_pay_dialog(*over, *saved->to_pay,
                                       [controller, id] { return pay_invoice(controller, id); });
    const bool paid = co_await std::move(pay);
    (void)paid;
  }
  // `paid` has no say in the result: reporting false for an unpaid invoice would make a completed
  // save look like a failure.
  co_return true;
}

// The refund statement before a user's plan change: whether it was
// accepted, or none when the user does not go on.
Task<std::optional<bool>> confirm_plan_flow(Gtk::Widget* over, TrackedWorkspaces controller,
                                            std::string workspace_id, std::string plan_id) {
  auto ask = ask_refund_statement(*over, controller, RefundStatementAction::plan_change,
                                  std::move(workspace_id), std::nullopt, std::move(plan_id));
  RefundStatementAnswer statement = co_await std::move(ask);
  std::optional<bool> accepted;
  // Three outcomes: going on with the statement accepted gives true, going on without accepting
  // gives false, and not going on leaves the optional empty. Test the optional itself first,
  // because a contained false still lets the save proceed.
  if (statement.proceed && controller->get()) accepted = statement.accepted;
  co_return accepted;
}

// Asks for the refund statement first and transfers only if the user goes on, passing along
// whether the statement was accepted. Administrators pass through the same question here, unlike
// on a plan change.
Task<bool> transfer_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string workspace_id,
                         std::string email) {
  // `workspace_id` and `email` are copied rather than moved into the question, because the
  // transfer below needs both again.
  auto ask =
      ask_refund_statement(*over, controller, RefundStatementAction::ownership_transfer, workspace_id, email);
  RefundStatementAnswer statement = co_await std::move(ask);
  if (!statement.proceed || !controller->get()) co_return false;
  auto transfer =
      controller->get()->transfer_ownership_for_workspace(workspace_id, email, statement.accepted);
  const bool done = co_await std::move(transfer);
  co_return done;
}

// Loads what a list dialog shows, then opens it over `over` unless the
// controller has gone meanwhile.
template <typename T>
Task<void> load_then_open(Gtk::Widget* over, TrackedWorkspaces controller,
                          std::function<Task<std::vector<T>>(WorkspaceListController&)> load,
                          std::function<Task<void>(Gtk::Widget&, std::vector<T>)> open) {
  // Checked twice: here because `load` takes the controller by reference, and again after the
  // load, which may have outlasted it.
  if (!controller->get()) co_return;
  auto read = load(*controller->get());
  std::vector<T> items = co_await std::move(read);
  if (!controller->get()) co_return;
  auto shown = open(*over, std::move(items));
  co_await std::move(shown);
}

// Two steps in one flow: the list is loaded first, and each payment started from the open dialog
// then goes through pay_invoice, which checks the controller for itself.
Task<void> invoices_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string workspace_id) {
  auto run = load_then_open<BillingInvoice>(
      over, controller,
      [workspace_id](WorkspaceListController& c) { return c.fetch_workspace_invoices(workspace_id); },
      [controller](Gtk::Widget& context, std::vector<BillingInvoice> invoices) {
        return show_workspace_invoices_dialog(
            context, std::move(invoices),
            [controller](BillingInvoice invoice) { return pay_invoice(controller, invoice.id); });
      });
  co_await std::move(run);
}

// This list has no actions, so the dialog function itself serves as the `open` step, called with
// the widget and the loaded payments.
Task<void> payments_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string workspace_id) {
  auto run = load_then_open<BillingPayment>(
      over, controller,
      [workspace_id](WorkspaceListController& c) { return c.fetch_workspace_payments(workspace_id); },
      &show_workspace_payments_dialog);
  co_await std::move(run);
}

// Does not use load_then_open, which loads a single list, because this dialog needs subscriptions
// and plans together.
Task<void> subscriptions_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string workspace_id) {
  if (!controller->get()) co_return;
  // The plans name the subscriptions' plans.
  auto subscriptions_read = controller->get()->fetch_workspace_subscriptions(workspace_id);
  // Both reads are created before the first await, while the check above still holds. Moving this
  // call below an await would need another check before it.
  auto plans_read = controller->get()->fetch_all_plans(std::nullopt);
  std::vector<BillingSubscription> subscriptions = co_await std::move(subscriptions_read);
  std::vector<BillingPlan> plans = co_await std::move(plans_read);
  if (!controller->get()) co_return;
  auto shown = show_workspace_subscriptions_dialog(*over, std::move(plans), std::move(subscriptions));
  co_await std::move(shown);
}

Task<void> events_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string workspace_id) {
  auto run = load_then_open<WorkspaceAuditEvent>(
      over, controller,
      [workspace_id](WorkspaceListController& c) { return c.fetch_workspace_events(workspace_id); },
      &show_workspace_events_dialog);
  co_await std::move(run);
}

// Loads the roles once, before the dialog opens, and hands them over with the callbacks. The
// callbacks capture the tracked pointer and the workspace id by value, since they are called after
// the lines that build them have run.
Task<void> members_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string id) {
  if (!controller->get()) co_return;
  auto read = controller->get()->fetch_ws_acl_roles();
  std::vector<AclRole> roles = co_await std::move(read);
  if (!controller->get()) co_return;
  WorkspaceMemberActions actions;
  actions.roles = std::move(roles);
  actions.add = [controller, id](std::string email, std::int64_t acl) {
    return or_default<bool>(controller, [id, email, acl](WorkspaceListController& c) {
      return c.add_member_to_workspace(id, email, acl);
    });
  };
  // Without the controller this gives an empty list, which looks the same as a search that matched
  // nobody.
  actions.load = [controller, id](std::optional<std::string> search) {
    return or_default<std::vector<WorkspaceMember>>(controller, [id, search](WorkspaceListController& c) {
      return c.fetch_workspace_members(id, search);
    });
  };
  actions.remove = [controller, id](std::string user) {
    return or_default<bool>(controller, [id, user](WorkspaceListController& c) {
      return c.remove_member_from_workspace(id, user);
    });
  };
  actions.update_acl = [controller, id](std::string user, std::int64_t acl) {
    return or_default<bool>(controller, [id, user, acl](WorkspaceListController& c) {
      return c.update_member_acl_for_workspace(id, user, acl);
    });
  };
  auto shown = show_workspace_members_dialog(*over, std::move(actions));
  co_await std::move(shown);
}

// Same order as members_flow: roles first, then the callbacks, then the dialog, with the
// controller checked again once the roles have arrived.
Task<void> invitations_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string id) {
  if (!controller->get()) co_return;
  auto read = controller->get()->fetch_ws_acl_roles();
  std::vector<AclRole> roles = co_await std::move(read);
  if (!controller->get()) co_return;
  WorkspaceInviteActions actions;
  actions.roles = std::move(roles);
  actions.create = [controller, id](std::int64_t acl, std::optional<int> max_uses,
                                    std::optional<std::string> expires_at) {
    // The dialog passes max_uses before expires_at, while the controller takes expires_at first
    // and the workspace id last.
    return or_default<bool>(controller, [id, acl, max_uses, expires_at](WorkspaceListController& c) {
      return c.create_workspace_invite(acl, expires_at, max_uses, id);
    });
  };
  actions.deactivate = [controller, id](std::string invite) {
    // The invite id comes before the workspace id here, the reverse of the member calls. Keep to
    // this order, as both are strings and the compiler would not notice a swap.
    return or_default<bool>(controller, [id, invite](WorkspaceListController& c) {
      return c.deactivate_workspace_invite(invite, id);
    });
  };
  actions.load = [controller, id](std::optional<std::string> search) {
    return or_default<std::vector<WorkspaceInvite>>(controller, [id, search](WorkspaceListController& c) {
      return c.fetch_workspace_invites(id, search);
    });
  };
  auto shown = show_workspace_invitations_dialog(*over, std::move(actions));
  co_await std::move(shown);
}

Task<void> billing_hold_flow(Gtk::Widget* over, TrackedWorkspaces controller, std::string id) {
  if (!controller->get()) co_return;
  BillingHoldActions actions;
  // The dialog shows every failure itself: without the controller the
  // operations fail.
  auto need = [controller]() -> WorkspaceListController& {
    // Runs when the dialog calls an action, not while the actions are being built. The lambdas
    // below are not coroutines, so the exception leaves the call itself, before there is a task to
    // await.
    if (!controller->get()) throw std::runtime_error("closed");
    return *controller->get();
  };
  actions.lookup = [need](std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
    return need().lookup_admin_billing(user_no, workspace_no);
  };
  actions.hold = [need](std::string workspace, std::string comment) {
    return need().hold_admin_billing(std::move(workspace), std::move(comment));
  };
  actions.refund = [need](std::string workspace) {
    return need().refund_admin_billing(std::move(workspace));
  };
  actions.release = [need](std::string workspace) {
    return need().release_admin_billing(std::move(workspace));
  };
  // Nothing has been awaited since the check at the top, so the controller can be used directly
  // for the number.
  auto shown =
      show_admin_billing_hold_dialog(*over, controller->get()->public_number(id), std::move(actions));
  co_await std::move(shown);
}

}  // namespace

// Two awaits with a check between them: the controller's preview, then the user's answer. The
// preview may be empty and is passed on as it is, leaving that case to confirm_refund_statement.
// Callers must look at `proceed` before `accepted`.
Task<RefundStatementAnswer> ask_refund_statement(Gtk::Widget& over, TrackedWorkspaces controller,
                                                 RefundStatementAction action, std::string workspace_id,
                                                 std::optional<std::string> email,
                                                 std::optional<std::string> plan_id) {
  if (!controller->get()) co_return RefundStatementAnswer{};
  auto preview = controller->get()->preview_refund_statement(action, std::move(email),
                                                             std::move(workspace_id), std::move(plan_id));
  std::optional<RefundStatementPreview> answer = co_await std::move(preview);
  if (!controller->get()) co_return RefundStatementAnswer{};
  auto confirm = confirm_refund_statement(over, std::move(answer));
  RefundStatementAnswer statement = co_await std::move(confirm);
  co_return statement;
}

// The mode and the ownership are read once, here, and decide which callbacks are set; an unset one
// switches its feature off in the card. If the controller has already gone, the result is that of
// a user who is not the owner.
WorkspaceCardActions workspace_card_actions(TrackedWorkspaces controller, const Workspace& workspace) {
  WorkspaceCardActions actions;
  const bool admin = controller->get() && controller->get()->admin_mode();
  const std::string id = workspace.id;
  // The lambdas in this function only start a coroutine that takes its arguments by value. Were
  // they coroutines themselves, they would read their captures through the closure and break if it
  // were destroyed before they finished.
  actions.save = [controller, workspace](Gtk::Widget& over, WorkspaceCardChange change) {
    return save_flow(&over, controller, workspace, std::move(change));
  };
  if (!admin) {
    actions.confirm_plan = [controller, id](Gtk::Widget& over, std::string plan) {
      return confirm_plan_flow(&over, controller, id, std::move(plan));
    };
  }
  // Turns a flow into the card's Open callback. The function pointer type requires the same three
  // parameters of each flow, so one that needs more cannot be bound this way.
  auto bind = [controller, id](Task<void> (*flow)(Gtk::Widget*, TrackedWorkspaces, std::string)) {
    return [controller, id, flow](Gtk::Widget& over) { return flow(&over, controller, id); };
  };
  actions.show_members = bind(&members_flow);
  actions.show_invitations = bind(&invitations_flow);
  actions.show_events = bind(&events_flow);
  actions.show_subscriptions = bind(&subscriptions_flow);
  actions.show_invoices = bind(&invoices_flow);
  actions.show_transactions = bind(&payments_flow);
  // Only the owner himself may give the workspace away; administrators
  // always may.
  if (admin || (controller->get() && controller->get()->is_owner(workspace))) {
    actions.transfer_ownership = [controller, id](Gtk::Widget& over, std::string email) {
      return transfer_flow(&over, controller, id, std::move(email));
    };
  }
  if (admin) {
    actions.admin_billing = bind(&billing_hold_flow);
    actions.ask_admin_refund_mode = true;
  } else {
    actions.restrict_inactive_plans = true;
  }
  return actions;
}

Task<void> open_workspace_card(Gtk::Widget& context, WorkspaceListController& controller,
                               Workspace workspace) {
  // Shared by this flow and the callbacks it builds, so that all of them see the controller go.
  auto tracked = std::make_shared<Tracked<WorkspaceListController>>(&controller);
  WorkspaceDetail row;
  // The row is copied, so no pointer into the controller's data is held across the load below.
  if (const WorkspaceDetail* found = controller.find_detail(workspace.id)) {
    row = *found;
  } else {
    row.workspace = workspace;  // no owner e-mail, members, plan or rights
  }
  // The user's card offers the plans of this workspace, the
  // administrators' every plan.
  std::optional<std::string> plans_for;
  if (!controller.admin_mode()) plans_for = workspace.id;
  auto read = fetch_before_dialog<std::vector<BillingPlan>>(row_place_below(context, workspace.id),
                                                            controller.fetch_all_plans(plans_for));
  std::optional<std::vector<BillingPlan>> plans = co_await std::move(read);
  // No plans means no card and no reload. Past this check `controller` may be used directly until
  // the next await.
  if (!plans || !tracked->get()) co_return;
  auto card = show_workspace_admin_edit_dialog(context, std::move(*plans), row,
                                               workspace_card_actions(tracked, row.workspace));
  {
    // `open` lives exactly as long as the wait for the card: the inner braces destroy it before
    // the list reloads.
    const WorkspaceListController::OpenCard open = controller.card_opened();
    co_await std::move(card);
  }
  // The card may have outlived the controller, so the reference is not used again here. The reload
  // happens whether or not anything was saved.
  if (auto* c = tracked->get()) c->start_load();
}

}  // namespace app
