// The create-issue dialog: summary, description, the state of the support-log
// archive, the consent to send it, the button that opens the files to
// attach in the issue files dialog, and the send button. It
// renders CreateIssueController and closes with true once the issue exists.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

#include "app/controller/apps/support/issues/create_issue_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

class QuenloTextField;
class ReportModalTemplate;
class ShiftEnterTextField;

class CreateIssueDialogContent : public Gtk::Box {
 public:
  CreateIssueDialogContent(std::shared_ptr<CreateIssueController> controller, DialogHandle<bool> dialog);
  ~CreateIssueDialogContent() override;

  CreateIssueController& controller() { return *controller_; }
  QuenloTextField& summary_field() { return *summary_; }
  ShiftEnterTextField& description_field() { return *description_; }
  Gtk::CheckButton& consent_box() { return consent_; }
  FormOutlinedButton& attach_button() { return attach_; }
  FormPrimaryButton& send_button() { return send_; }
  // The progress indicator while the archive is built, else the warning
  // when it cannot be sent; empty otherwise.
  Gtk::Box& log_state() { return log_state_; }

  // What the attach button does: the files in the issue files dialog.
  void attach();
  // What the send button and Enter in the description do.
  void send();

 private:
  void sync();
  void schedule_sync();
  void spawn(Task<void> work);

  std::shared_ptr<CreateIssueController> controller_;
  DialogHandle<bool> dialog_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  std::unique_ptr<QuenloTextField> summary_;
  std::unique_ptr<ShiftEnterTextField> description_;
  Gtk::Box log_state_{Gtk::ORIENTATION_VERTICAL};
  Gtk::CheckButton consent_;
  Gtk::Box consent_text_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Box buttons_{Gtk::ORIENTATION_VERTICAL, 8};
  FormOutlinedButton attach_;
  FormPrimaryButton send_;
  std::unique_ptr<ReportModalTemplate> frame_;
  bool syncing_ = false;
  sigc::connection updates_;
  sigc::connection pending_sync_;
  UiScope scope_;  // last: dies first
};

// Opens the dialog over `context`; completes when it closes.
Task<void> show_create_issue_dialog(Gtk::Widget& context);
// With a controller of the caller's (tests).
Task<void> show_create_issue_dialog_with(Gtk::Widget& context,
                                         std::shared_ptr<CreateIssueController> controller);

}  // namespace app
