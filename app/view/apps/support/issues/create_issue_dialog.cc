/*
 * Shows a form whose fields write straight into a CreateIssueController and whose look is drawn
 * from it again. Each controller update goes through schedule_sync() to sync(), which sets the
 * whole visible state. The constructor connects the signal, draws once and then starts prepare().
 * Preparing and submitting run in the shared work scope if one is registered, so they can outlast
 * the dialog, while attaching files is tied to the dialog. A successful submit closes it with
 * true.
 */
#include "app/view/apps/support/issues/create_issue_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/spinner.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/support/issues/issue_files_dialog.h"
#include "app/view/apps/support/issues/issues_wiring.h"

namespace app {
namespace {

constexpr const char* kErrorColor = "#DC3545";

MyText* caption(UiText text, MyTextOptions options = {.font_weight = 600}) {
  auto* t = Gtk::make_managed<MyText>(std::move(text), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

// The shared pointer is taken by value, so the coroutine keeps the controller alive even if the
// dialog is gone before the work ends.
Task<void> run_prepare(std::shared_ptr<CreateIssueController> controller) {
  auto work = controller->prepare();
  co_await std::move(work);
}

// The files go through the issue files dialog; a cancelled dialog keeps
// the files held before it opened.
Task<void> run_attach(std::shared_ptr<CreateIssueController> controller, Gtk::Widget* context) {
  controller->set_attaching(true);
  auto ask = show_issue_attachments_dialog(*context, controller->attachments());
  std::optional<std::vector<IssueAttachment>> files = co_await std::move(ask);
  controller->set_attaching(false);
  // An empty list is still an answer and clears the attachments; only a missing one leaves them
  // alone.
  if (files) controller->set_attachments(std::move(*files));
}

Task<void> run_submit(std::shared_ptr<CreateIssueController> controller, DialogHandle<bool> dialog) {
  auto work = controller->submit();
  const bool created = co_await std::move(work);
  // After a failed submit the dialog stays open with the text still in it.
  if (created) dialog.complete(true);
}

}  // namespace

// The fields are built before sync() runs, since it uses them unchecked.
CreateIssueDialogContent::CreateIssueDialogContent(std::shared_ptr<CreateIssueController> controller,
                                                   DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      dialog_(std::move(dialog)),
      attach_(FormButtonOptions{.label = UiText::key("issue_attach_files"), .width = 260}),
      send_(FormButtonOptions{.label = UiText::key("send"), .width = 260}) {
  body_.set_border_width(16);

  body_.pack_start(*caption(UiText::key("issue_summary")), Gtk::PACK_SHRINK);
  summary_ = std::make_unique<QuenloTextField>(QuenloTextFieldOptions{
      .hint = UiText::key("issue_summary_hint"),
      .on_changed = [this](const std::string& text) { controller_->set_summary(text); },
      .autofocus = true});
  body_.pack_start(*summary_, Gtk::PACK_SHRINK);

  body_.pack_start(*caption(UiText::key("issue_description")), Gtk::PACK_SHRINK);
  description_ = std::make_unique<ShiftEnterTextField>(ShiftEnterTextFieldOptions{
      .on_submit = [this] { send(); },
      .min_lines = 4,
      .max_lines = 8,
      .on_changed = [this](const std::string& text) { controller_->set_description(text); },
      .hint = UiText::key("issue_description_hint")});
  body_.pack_start(*description_, Gtk::PACK_SHRINK);
  // The summary's Enter moves on to the description.
  summary_->entry().signal_activate().connect([this] { description_->text_view().grab_focus(); });

  body_.pack_start(log_state_, Gtk::PACK_SHRINK);
  body_.pack_start(*caption(UiText::key("issue_email_hint"), {.type = MyTextType::bodySmall, .muted = true}),
                   Gtk::PACK_SHRINK);

  consent_text_.pack_start(*caption(UiText::key("issue_log_consent"), {}), Gtk::PACK_SHRINK);
  consent_text_.pack_start(
      *caption(UiText::key("issue_log_secrets"), {.type = MyTextType::bodySmall, .muted = true}),
      Gtk::PACK_SHRINK);
  consent_.add(consent_text_);
  consent_.signal_toggled().connect([this] {
    // Setting the box from sync() also fires this signal. The flag keeps such a change from being
    // written back as if the user had made it.
    if (!syncing_) controller_->set_consent(consent_.get_active());
  });
  body_.pack_start(consent_, Gtk::PACK_SHRINK);

  attach_.set_on_pressed([this] { attach(); });
  send_.set_on_pressed([this] { send(); });
  buttons_.set_halign(Gtk::ALIGN_CENTER);
  buttons_.pack_start(attach_, Gtk::PACK_SHRINK);
  buttons_.pack_start(send_, Gtk::PACK_SHRINK);
  body_.pack_start(buttons_, Gtk::PACK_SHRINK);

  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(body_);
  ReportModalOptions options;
  options.title = UiText::key("issue_create_title");
  options.sizing =
      ReportModalSizing{.width = 560, .height = 640, .min_width = 320, .min_height = 360, .fill_phone = true};
  frame_ = std::make_unique<ReportModalTemplate>(scroll_, options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  // Connected before prepare() is spawned, so the updates it raises are not missed.
  updates_ = controller_->signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, CreateIssueController::kRegion)) schedule_sync();
  });
  sync();
  show_all();
  spawn(run_prepare(controller_));
}

// The waiting idle call captures `this` and must go. The signal is cut before detach(), so nothing
// raised there can schedule another redraw.
CreateIssueDialogContent::~CreateIssueDialogContent() {
  pending_sync_.disconnect();
  updates_.disconnect();
  controller_->detach();
}

// Work in the registered scope does not end with the dialog. Without that scope it falls back to
// scope_ and is cancelled when the dialog is destroyed. Tasks passed here must therefore not hold
// `this`.
void CreateIssueDialogContent::spawn(Task<void> work) {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<IssuesWorkScope>()) {
    locator.get<IssuesWorkScope>().scope.spawn(std::move(work));
  } else {
    scope_.spawn(std::move(work));
  }
}

void CreateIssueDialogContent::attach() {
  if (!controller_->can_attach()) return;
  // Uses scope_ directly, because run_attach() holds this dialog as a plain pointer and must not
  // outlive it.
  scope_.spawn(run_attach(controller_, this));
}

// The check is repeated here because Enter in the description calls this method whatever state the
// button is in.
void CreateIssueDialogContent::send() {
  if (!controller_->can_submit()) return;
  spawn(run_submit(controller_, dialog_));
}

// The dialog follows the controller on a later main-loop turn, once the
// handler that changed it has returned.
void CreateIssueDialogContent::schedule_sync() {
  // One waiting call is enough: three updates in the same turn lead to one sync(), which reads the
  // state as it is by then.
  if (pending_sync_.connected()) return;
  pending_sync_ = Glib::signal_idle().connect([this] {
    sync();
    // Returning false removes the idle handler, so the next update can schedule a new one.
    return false;
  });
}

// Can run at any time, since it derives everything from the controller. The text of the two fields
// is not written back, so typing is not disturbed.
void CreateIssueDialogContent::sync() {
  const auto& c = *controller_;
  syncing_ = true;
  const bool submitting = c.submitting();
  summary_->set_sensitive(!submitting);
  description_->set_enabled(!submitting);
  consent_.set_active(c.consent());
  consent_.set_sensitive(!submitting);
  syncing_ = false;

  // The row is emptied and filled anew. Preparing takes precedence over the warning, and with
  // neither the row stays empty.
  for (Gtk::Widget* child : log_state_.get_children()) log_state_.remove(*child);
  if (c.preparing()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(18, 18);
    spinner->set_halign(Gtk::ALIGN_START);
    spinner->start();
    log_state_.pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (c.shows_log_warning()) {
    log_state_.pack_start(*caption(UiText::key("issue_log_warning"), {.color = CssColor(kErrorColor)}),
                          Gtk::PACK_SHRINK);
  }
  log_state_.show_all();

  if (auto* label = attach_.label()) label->set_value(issue_attach_label(c.attachments().size()));
  // While attaching is not allowed the button gets an empty handler, and attach() makes the same
  // check itself.
  attach_.set_on_pressed(c.can_attach() ? std::function<void()>([this] { attach(); })
                                        : std::function<void()>());
  attach_.set_loading(c.attaching());
  send_.set_loading(submitting);
  // The handler is kept during a submit as well. A press then reaches send(), which returns if
  // can_submit() is false, so no second submit starts.
  send_.set_on_pressed(c.can_submit() || submitting ? std::function<void()>([this] { send(); })
                                                    : std::function<void()>());
}

// The builder holds its own share of the controller. The dialog's result is dropped; callers learn
// only that it closed.
Task<void> show_create_issue_dialog_with(Gtk::Widget& context,
                                         std::shared_ptr<CreateIssueController> controller) {
  ModalBuilder<bool> build = [controller](DialogHandle<bool> dialog) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<CreateIssueDialogContent>(controller, dialog));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

Task<void> show_create_issue_dialog(Gtk::Widget& context) {
  // Each call makes a new controller, so a draft is not carried over from an earlier dialog.
  auto controller = std::make_shared<CreateIssueController>(CreateIssueController::default_environment());
  auto shown = show_create_issue_dialog_with(context, std::move(controller));
  co_await std::move(shown);
}

}  // namespace app
