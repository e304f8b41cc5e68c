// The management card of one workspace: name and description, owner (with
// the way into the ownership transfer), status badges, plan (with the plan
// picker or, when plan changes are locked, an explanation), subscription,
// the administrators' refund mode, and the buttons that open the
// workspace's list dialogs. It calls no server: every action is the
// caller's, which reports its own success or failure.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/workspace.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

class SaveCancelButtons;

struct WorkspaceCardActions {
  // Answer true on success; `over` is the dialog to open further dialogs
  // over.
  using Transfer = std::function<Task<bool>(Gtk::Widget& over, std::string email)>;
  // Asked before a save that changes the plan (the user's refund
  // statement): whether the statement was accepted, or none to go no
  // further. Unset: nothing is asked.
  std::function<Task<std::optional<bool>>(Gtk::Widget& over, std::string plan_id)> confirm_plan;
  // Saves the name, the description and the plan picked, as one operation
  // of the controller (a card closed meanwhile does not cut it short).
  std::function<Task<bool>(Gtk::Widget& over, WorkspaceCardChange change)> save;
  // Each opens its dialog over the card.
  using Open = std::function<Task<void>(Gtk::Widget& card)>;
  Open show_members;
  Open show_invitations;
  Open show_events;
  Open show_subscriptions;
  Open show_invoices;
  Open show_transactions;
  Open admin_billing;  // none: no billing button
  // None: the owner row has no edit button.
  Transfer transfer_ownership;
  bool ask_admin_refund_mode = false;
  // Offers only active purchasable plans besides the selection, and honours
  // the plan-change lock.
  bool restrict_inactive_plans = false;
};

class WorkspaceEditCard : public Gtk::Box {
 public:
  WorkspaceEditCard(std::vector<BillingPlan> plans, WorkspaceDetail detail, WorkspaceCardActions actions,
                    DialogHandle<bool> dialog);

  void save();
  void pick_plan(std::string id);
  void set_refund_mode(std::string mode);
  void open_plan_picker();
  void open_transfer();

  QuenloTextField& name_field() { return *name_; }
  QuenloTextField& description_field() { return *description_; }
  FormPrimaryButton& save_button();
  const std::string& owner_email() const { return owner_email_; }
  const std::optional<std::string>& selected_plan_id() const { return selected_; }
  const std::string& refund_mode() const { return refund_mode_; }
  bool saving() const { return saving_; }
  bool plan_locked() const;
  bool refund_section_shown() const { return refund_shown_; }
  std::string plan_name_shown() const;
  // The list buttons, by their label keys.
  Gtk::Button* action_button(const std::string& key) const;
  Gtk::Button* plan_edit_button() const { return plan_edit_; }
  Gtk::Button* plan_lock_button() const { return plan_lock_; }
  Gtk::Button* owner_edit_button() const { return owner_edit_; }

 private:
  static Task<void> run_save(WorkspaceEditCard* self);
  static Task<void> run_open(WorkspaceEditCard* self, WorkspaceCardActions::Open open);
  static Task<void> run_picker(WorkspaceEditCard* self);
  static Task<void> run_transfer(WorkspaceEditCard* self);
  static Task<void> run_lock_info(WorkspaceEditCard* self);
  void build_owner();
  void build_plan();
  void refresh_saving();

  std::vector<BillingPlan> plans_;
  WorkspaceDetail detail_;
  WorkspaceCardActions actions_;
  DialogHandle<bool> dialog_;
  std::optional<std::string> selected_;
  std::optional<std::string> initial_;
  std::string refund_mode_ = "none";
  std::string owner_email_;
  bool saving_ = false;
  bool refund_shown_ = false;
  QuenloTextField* name_ = nullptr;
  QuenloTextField* description_ = nullptr;
  Gtk::Box owner_box_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box plan_box_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button* owner_edit_ = nullptr;
  Gtk::Button* plan_edit_ = nullptr;
  Gtk::Button* plan_lock_ = nullptr;
  MyText* plan_name_ = nullptr;
  std::vector<std::pair<std::string, Gtk::Button*>> buttons_;
  SaveCancelButtons* save_cancel_ = nullptr;
  UiScope scope_;  // last: dies first
};

// Completes when the card closes.
Task<void> show_workspace_admin_edit_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                            WorkspaceDetail detail, WorkspaceCardActions actions);

// The plan picked, or none when closed without a pick.
Task<std::optional<std::string>> show_plan_picker_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                                         std::optional<BillingPlan> current,
                                                         std::optional<std::string> selected_id,
                                                         bool restricted);

// The e-mail the ownership went to, or none.
Task<std::optional<std::string>> show_transfer_ownership_dialog(Gtk::Widget& context,
                                                                std::string current_email,
                                                                WorkspaceCardActions::Transfer transfer);

}  // namespace app
