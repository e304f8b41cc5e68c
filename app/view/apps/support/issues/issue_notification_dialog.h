// The notify action of an issue card: a form that collects a subject, a
// Markdown body, the audience (with picked users when a picker of users is
// registered) and the send time, and hands the broadcast to the caller's
// callback, which creates it. The dialog closes when the callback answers
// true and stays open for a correction when it answers false.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>

#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class QuenloTextField;
class BroadcastMarkdownField;
class BroadcastSelectField;
class BroadcastLabeledCheckbox;

using IssueNotificationSubmit = std::function<Task<bool>(CreateBroadcastInput input)>;

class IssueNotificationDialogContent : public Gtk::Box {
 public:
  IssueNotificationDialogContent(std::string issue_number, bool root, IssueNotificationSubmit submit,
                                 DialogHandle<bool> dialog);
  ~IssueNotificationDialogContent() override;

  IssueNotificationForm& form() noexcept { return form_; }
  QuenloTextField& subject_field() noexcept { return *subject_; }
  BroadcastMarkdownField& body_field() noexcept { return *body_; }
  BroadcastSelectField& target_field() noexcept { return *target_; }
  BroadcastLabeledCheckbox& schedule_box() noexcept { return *schedule_; }
  Gtk::Button& send_at_button() noexcept { return send_at_; }
  Gtk::Button& users_button() noexcept { return users_; }
  FormPrimaryButton& save_button() noexcept { return save_; }
  void save();

 private:
  void refresh();
  Task<void> run_save();
  Task<void> pick_send_time();
  Task<void> pick_users();

  IssueNotificationForm form_;
  IssueNotificationSubmit submit_;
  DialogHandle<bool> dialog_;
  std::vector<std::string> targets_;
  std::unique_ptr<QuenloTextField> subject_;
  std::unique_ptr<BroadcastMarkdownField> body_;
  BroadcastSelectField* target_ = nullptr;
  Gtk::Button users_;
  BroadcastLabeledCheckbox* schedule_ = nullptr;
  Gtk::Button send_at_;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
  UiScope scope_;  // last: dies first
};

Task<void> show_issue_notification_dialog(Gtk::Widget& context, std::string issue_number,
                                          IssueNotificationSubmit submit);

}  // namespace app
