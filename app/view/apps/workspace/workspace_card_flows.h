// The workspace card of either list wired to its controller: the plans
// loaded first, the card's actions bound to the workspace (with the refund
// statement before a plan change or an ownership transfer, and the payment
// of the invoice a plan change produces), the list dialogs loaded before
// they open, and for administrators the refund mode and the billing hold.
#pragma once

#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/task.h"
#include "app/helpers/widgets/tracked.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"

namespace app {

using TrackedWorkspaces = std::shared_ptr<Tracked<WorkspaceListController>>;

// Asks the controller for the preview, then the user when a statement is
// required. Nothing goes on when the controller has gone.
Task<RefundStatementAnswer> ask_refund_statement(Gtk::Widget& over, TrackedWorkspaces controller,
                                                 RefundStatementAction action, std::string workspace_id,
                                                 std::optional<std::string> email = std::nullopt,
                                                 std::optional<std::string> plan_id = std::nullopt);

// The card's actions for `workspace` in the controller's mode.
WorkspaceCardActions workspace_card_actions(TrackedWorkspaces controller, const Workspace& workspace);

// Completes when the card closes; the list then reloads from its first page.
Task<void> open_workspace_card(Gtk::Widget& context, WorkspaceListController& controller,
                               Workspace workspace);

}  // namespace app
