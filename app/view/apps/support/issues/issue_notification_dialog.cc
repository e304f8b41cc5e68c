/*
 * Builds the form that turns a support issue into a broadcast and shows it as a modal dialog. The
 * field callbacks write each edit into form_, and refresh() carries form_ back to the widgets that
 * depend on it, so form_ holds the state and the widgets only mirror it. Saving checks the form,
 * passes the built input to the submit callback and closes the dialog only on a true answer. The
 * save and both pickers are coroutines in scope_, and while a save runs the save and cancel
 * buttons have no action.
 */
#include "app/view/apps/support/issues/issue_notification_dialog.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {
namespace {

// Drops the message when no notifier is registered, so the form also works without one.
void show_error_key(const std::string& key) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_text(tr(TrKey(key)));
}

}  // namespace

IssueNotificationDialogContent::IssueNotificationDialogContent(std::string issue_number, bool root,
                                                               IssueNotificationSubmit submit,
                                                               DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      form_(tr("issue_create_notification_default_title", {{"number", issue_number}})),
      submit_(std::move(submit)),
      dialog_(std::move(dialog)),
      save_(FormButtonOptions{.label = UiText::key("admin_broadcast_schedule")}),
      cancel_(FormButtonOptions{.label = UiText::key("cancel")}) {
  set_border_width(16);
  // The targets offered depend on a registered user picker, the same condition that pick_users()
  // tests again before it opens one.
  const bool with_ids = ServiceLocator::instance().is_registered<BroadcastUserPicker>();
  targets_ = broadcast_target_options(root, with_ids);

  pack_start(*broadcast_form_label(UiText::key("issue_create_notification_subject")), Gtk::PACK_SHRINK);
  // The subject needs no refresh(): no other widget depends on its text.
  subject_ = std::make_unique<QuenloTextField>(
      QuenloTextFieldOptions{.controller = std::make_shared<TextController>(form_.subject),
                             .on_changed = [this](const std::string& text) { form_.subject = text; }});
  pack_start(*subject_, Gtk::PACK_SHRINK);

  auto body = std::make_shared<TextController>(form_.body);
  // The listener holds a plain pointer because it is stored in the controller itself; a shared
  // pointer there would keep the controller alive for ever.
  body->add_listener([this, holder = body.get()] { form_.body = holder->text(); });
  body_ = std::make_unique<BroadcastMarkdownField>(UiText::key("issue_create_notification_body"), body);
  pack_start(*body_, Gtk::PACK_SHRINK);

  target_ =
      Gtk::make_managed<BroadcastSelectField>(UiText::key("admin_broadcast_target"), form_.target, targets_,
                                              broadcast_target_option_label, [this](const std::string& t) {
                                                form_.set_target(t);
                                                refresh();
                                              });
  pack_start(*target_, Gtk::PACK_SHRINK);
  users_.signal_clicked().connect([this] { scope_.spawn(pick_users()); });
  // Keeps the show_all() that ends the constructor from revealing the button; refresh() alone
  // decides whether it is visible. The send time button needs the same.
  users_.set_no_show_all(true);
  pack_start(users_, Gtk::PACK_SHRINK);

  schedule_ = Gtk::make_managed<BroadcastLabeledCheckbox>(form_.schedule, tr("admin_broadcast_schedule"),
                                                          [this](bool on) {
                                                            form_.schedule = on;
                                                            refresh();
                                                          });
  schedule_->set_halign(Gtk::ALIGN_START);
  pack_start(*schedule_, Gtk::PACK_SHRINK);
  send_at_.signal_clicked().connect([this] { scope_.spawn(pick_send_time()); });
  send_at_.set_no_show_all(true);
  pack_start(send_at_, Gtk::PACK_SHRINK);

  pack_start(save_, Gtk::PACK_SHRINK);
  pack_start(cancel_, Gtk::PACK_SHRINK);
  // Must come after target_ and schedule_ are created, since refresh() dereferences both.
  refresh();
  show_all();
}

IssueNotificationDialogContent::~IssueNotificationDialogContent() = default;

// Run after each change of form_ that a widget has to show. With the target "ids" and two users
// picked, for instance, the users button is visible and its label is given the count 2.
void IssueNotificationDialogContent::refresh() {
  target_->set_value(form_.target);
  schedule_->set_value(form_.schedule);
  users_.set_visible(form_.target == "ids");
  users_.set_label(
      tr("admin_broadcast_users_selected", {{"count", static_cast<std::int64_t>(form_.picked.size())}}));
  send_at_.set_visible(form_.schedule);
  // Unticking the schedule box leaves form_.send_at alone, so a time picked earlier is shown again
  // when the box is ticked once more.
  send_at_.set_label(form_.send_at ? format_issue_date(form_.send_at) : tr("admin_broadcast_send_at"));
  if (MyText* label = save_.label())
    label->set_value(UiText::key(form_.schedule ? "admin_broadcast_schedule" : "admin_broadcast_send_now"));
  save_.set_loading(form_.saving);
  // An empty handler stops a second save or a dismissal from these buttons during a save; the
  // refresh() after a refused save puts the actions back.
  save_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { save(); });
  cancel_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

// The dialog's own submit action calls this too, without passing through the save button, so the
// running save is tested here as well. A problem found by check() is a translation key, and
// nothing is sent.
void IssueNotificationDialogContent::save() {
  if (form_.saving) return;
  if (auto problem = form_.check()) {
    show_error_key(*problem);
    return;
  }
  scope_.spawn(run_save());
}

Task<void> IssueNotificationDialogContent::run_save() {
  form_.saving = true;
  refresh();
  auto call = submit_(form_.build_input());
  const bool created = co_await std::move(call);
  if (created) {
    // The saving flag stays set on success, so the form cannot be sent again while the dialog
    // closes.
    dialog_.complete(true);
    co_return;
  }
  // A refusal unlocks the form with its contents kept, ready for a correction.
  form_.saving = false;
  refresh();
}

Task<void> IssueNotificationDialogContent::pick_send_time() {
  auto pick = pick_broadcast_send_at(*this, form_.send_at);
  std::optional<DateTime> at = co_await std::move(pick);
  // No answer from the picker keeps the time chosen before.
  if (!at) co_return;
  form_.send_at = at;
  refresh();
}

Task<void> IssueNotificationDialogContent::pick_users() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<BroadcastUserPicker>()) co_return;
  auto pick = l.get<BroadcastUserPicker>().pick(*this, form_.picked);
  std::optional<std::vector<BroadcastPickedUser>> picked = co_await std::move(pick);
  // No answer keeps the earlier selection, while an empty list is an answer and clears it.
  if (!picked) co_return;
  form_.picked = std::move(*picked);
  refresh();
}

Task<void> show_issue_notification_dialog(Gtk::Widget& context, std::string issue_number,
                                          IssueNotificationSubmit submit) {
  const bool root = signed_in_user_root();
  // The builder captures copies, so it does not lean on this function's parameters.
  ModalBuilder<bool> build = [issue_number, root, submit](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<IssueNotificationDialogContent>(issue_number, root, submit, dialog);
    FormModalOptions options;
    options.title = UiText::key("issue_create_notification_title");
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(options), [content] { content->save(); }));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // The result is not needed: the submit callback has already done the work by the time the dialog
  // completes.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
