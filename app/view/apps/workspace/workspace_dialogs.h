// The dialogs of the workspace lists: the one-text dialog that serves the
// join (an invitation link or token) and the unblock reason, the create
// dialog and the seat-limit notice.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/tracked.h"
#include "app/helpers/widgets/two_button_row.h"
#include "app/view/layouts/idle_once.h"

namespace app {

class ShiftEnterTextField;

struct WorkspaceTextDialogTexts {
  UiText title;
  UiText label;  // also the field's hint
  UiText submit;
};

// The body of the one-text dialog: a labelled field and the submit and
// cancel buttons. Submit is enabled while the trimmed text is not empty and
// no submit runs; the submit action gets the trimmed text and answers
// whether the dialog may close.
class WorkspaceTextDialog : public Gtk::Box {
 public:
  using Submit = std::function<Task<bool>(std::string text)>;

  WorkspaceTextDialog(WorkspaceTextDialogTexts texts, Submit submit, DialogHandle<bool> dialog);

  bool can_submit() const;
  void submit();
  bool submitting() const noexcept { return submitting_; }
  QuenloTextField& field() noexcept { return *field_; }
  FormPrimaryButton& submit_button() noexcept { return *ok_; }
  FormOutlinedButton& cancel_button() noexcept { return *cancel_; }
  TwoButtonRow& buttons() noexcept { return *buttons_; }

 private:
  static Task<void> run(WorkspaceTextDialog* self, std::string text);
  void refresh();

  Submit submit_;
  DialogHandle<bool> dialog_;
  bool submitting_ = false;
  MyText label_;
  QuenloTextField* field_ = nullptr;
  FormPrimaryButton* ok_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  TwoButtonRow* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

// Completes when the dialog closes.
Task<void> show_workspace_text_dialog(Gtk::Widget& context, WorkspaceTextDialogTexts texts,
                                      WorkspaceTextDialog::Submit submit);

// The join dialog over the controller's join.
Task<void> show_workspace_join_dialog(Gtk::Widget& context, WorkspaceListController& controller);

// The texts of the reason dialog of restoring a soft-deleted workspace.
WorkspaceTextDialogTexts workspace_unblock_texts();

// The create dialog: name and description. Saving closes the dialog, then
// starts the controller's create, which checks the name (a blank one is
// told after the dialog has closed).
class WorkspaceCreateDialog : public Gtk::Box {
 public:
  WorkspaceCreateDialog(WorkspaceListController& controller, DialogHandle<bool> dialog);

  void save();
  QuenloTextField& name_field() noexcept { return *name_; }
  ShiftEnterTextField& description_field() noexcept { return *description_; }
  FormPrimaryButton& save_button() noexcept { return *save_; }
  TwoButtonRow& buttons() noexcept { return *buttons_; }

 private:
  Tracked<WorkspaceListController> controller_;
  DialogHandle<bool> dialog_;
  MyText name_label_;
  MyText description_label_;
  QuenloTextField* name_ = nullptr;
  ShiftEnterTextField* description_ = nullptr;
  FormPrimaryButton* save_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  TwoButtonRow* buttons_ = nullptr;
  bool opened_ = false;
  IdleOnce focus_name_;
};

Task<void> show_workspace_create_dialog(Gtk::Widget& context, WorkspaceListController& controller);

// The notice that the workspace has no free seat left.
Task<void> show_workspace_seat_limit_notice(Gtk::Widget& context);
// The same over the page shown now, for callers without a widget; nothing
// when no page is shown.
Task<void> show_workspace_seat_limit_notice_in_window();

}  // namespace app
