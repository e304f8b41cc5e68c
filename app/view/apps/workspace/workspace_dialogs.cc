/*
 * Builds the modal dialogs for workspaces and runs them as coroutines. The show functions give
 * show_modal a builder that makes a body widget and wraps it in a FormDialog, then wait for the
 * dialog to end and drop its answer, so a caller learns only that it is over. The text dialog
 * stays open while its submit action runs and completes on a true answer; the create dialog
 * completes first and starts the controller's work afterwards. Both reach the controller through
 * Tracked and check it for null before use.
 */
#include "app/view/apps/workspace/workspace_dialogs.h"

#include "app/core/navigation/navigation_service.h"
#include "app/di/service_locator.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

MyTextOptions label_options() {
  MyTextOptions o;
  o.font_weight = 600;
  return o;
}

// The two form dialogs share these widths and differ in the minimum height: 240 for the one-text
// dialog, 320 for the create dialog.
FormModalOptions form_options(UiText title, double min_height) {
  FormModalOptions options;
  options.title = std::move(title);
  options.sizing =
      FormModalSizing{.max_width = 500, .min_width = 420, .width = 420, .min_height = min_height};
  return options;
}

}  // namespace

// --- the one-text dialog -------------------------------------------------------

WorkspaceTextDialog::WorkspaceTextDialog(WorkspaceTextDialogTexts texts, Submit submit,
                                         DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      submit_(std::move(submit)),
      dialog_(dialog),
      label_(texts.label, label_options()) {
  label_.set_halign(Gtk::ALIGN_START);
  pack_start(label_, Gtk::PACK_SHRINK);
  field_ = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{
      .hint = texts.label, .on_changed = [this](const std::string&) { refresh(); }, .autofocus = true});
  field_->set_margin_top(8);
  pack_start(*field_, Gtk::PACK_SHRINK);
  ok_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{.label = texts.submit});
  cancel_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel")});
  buttons_ = Gtk::make_managed<TwoButtonRow>(*ok_, *cancel_);
  buttons_->set_margin_top(20);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  // Both buttons exist now, so this call gets past the guard in refresh() and brings them in step
  // with the field.
  refresh();
  show_all();
}

// Blanks do not count: a text of three spaces trims to nothing and gives false. A running submit
// gives false as well, which makes a second submit() return at once.
bool WorkspaceTextDialog::can_submit() const {
  return field_ && !submitting_ && !text::trim(field_->text()).empty();
}

void WorkspaceTextDialog::refresh() {
  if (!ok_ || !cancel_) return;  // still being built
  // The submit button is switched by giving it a handler or taking it away, while Cancel is
  // switched by its sensitivity.
  if (can_submit()) {
    ok_->set_on_pressed([this] { submit(); });
  } else {
    ok_->set_on_pressed({});
  }
  ok_->set_loading(submitting_);
  cancel_->set_sensitive(!submitting_);
}

// The FormDialog's callback calls this directly, past the button and its handler, so the check has
// to be repeated here.
void WorkspaceTextDialog::submit() {
  if (!can_submit()) return;
  // Set before the task is spawned, so that no second submit can slip in ahead of it; refresh()
  // then shows the loading state.
  submitting_ = true;
  refresh();
  scope_.spawn(run(this, text::trim(field_->text())));
}

Task<void> WorkspaceTextDialog::run(WorkspaceTextDialog* self, std::string text) {
  // The scope is the dialog's: closing the dialog ends this here.
  bool close = false;
  // The failure is kept and rethrown later, so that success and failure share the lines that end
  // the submitting state. After a failure the dialog is still open with the typed text, and the
  // button works again.
  std::exception_ptr failure;
  try {
    // Called inside the try, so an exception thrown while the task is being made is handled like
    // one thrown while it runs.
    auto call = self->submit_(std::move(text));
    close = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  self->submitting_ = false;
  self->refresh();
  if (failure) std::rethrow_exception(failure);
  // Last on purpose: completing closes the dialog, and self may go with it. A false answer leaves
  // the dialog open for another try.
  if (close) self->dialog_.complete(true);
}

Task<void> show_workspace_text_dialog(Gtk::Widget& context, WorkspaceTextDialogTexts texts,
                                      WorkspaceTextDialog::Submit submit) {
  // The builder holds its own copies of the texts and the action. The body is a managed widget,
  // owned by the container it is put in.
  ModalBuilder<bool> build = [texts, submit](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<WorkspaceTextDialog>(texts, submit, dialog);
    return std::make_unique<FormDialog>(*body, form_options(texts.title, 240), [body] { body->submit(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

namespace {

// The tracker comes in as a parameter, so the coroutine's frame keeps it alive across the wait; a
// lambda's captures would live in the lambda instead. With the controller gone the answer is
// false, and the dialog stays open.
Task<bool> join_through(std::shared_ptr<Tracked<WorkspaceListController>> controller, std::string text) {
  if (!controller->get()) co_return false;
  auto join = controller->get()->join_workspace_by_invite(std::move(text));
  const bool joined = co_await std::move(join);
  co_return joined;
}

}  // namespace

Task<void> show_workspace_join_dialog(Gtk::Widget& context, WorkspaceListController& controller) {
  // Shared, so that copies of the submit function all look at one tracker.
  auto tracked = std::make_shared<Tracked<WorkspaceListController>>(&controller);
  WorkspaceTextDialogTexts texts{UiText::key("workspace_join_title"),
                                 UiText::key("workspace_join_invite_link"),
                                 UiText::key("workspace_join_btn")};
  auto shown = show_workspace_text_dialog(context, std::move(texts), [tracked](std::string text) {
    return join_through(tracked, std::move(text));
  });
  co_await std::move(shown);
}

WorkspaceTextDialogTexts workspace_unblock_texts() {
  return {UiText::key("workspace_unblock_title"), UiText::key("workspace_unblock_reason"),
          UiText::key("workspace_unblock_btn")};
}

// --- the create dialog ---------------------------------------------------------

WorkspaceCreateDialog::WorkspaceCreateDialog(WorkspaceListController& controller, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(&controller),
      dialog_(dialog),
      name_label_(UiText::key("workspace_name"), label_options()),
      description_label_(UiText::key("workspace_description"), label_options()) {
  name_label_.set_halign(Gtk::ALIGN_START);
  description_label_.set_halign(Gtk::ALIGN_START);
  name_ = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("workspace_name"), .autofocus = true});
  // Up to three lines; Enter is the field's "done" (the dialog's save),
  // Shift+Enter breaks the line.
  description_ = Gtk::make_managed<ShiftEnterTextField>(
      ShiftEnterTextFieldOptions{.on_submit = [this] { save(); },
                                 .min_lines = 1,
                                 .max_lines = 3,
                                 .hint = UiText::key("workspace_description")});
  name_->set_margin_top(8);
  description_label_.set_margin_top(12);
  description_->set_margin_top(8);
  pack_start(name_label_, Gtk::PACK_SHRINK);
  pack_start(*name_, Gtk::PACK_SHRINK);
  pack_start(description_label_, Gtk::PACK_SHRINK);
  pack_start(*description_, Gtk::PACK_SHRINK);
  // Save has its handler from the start and does not depend on the name field, unlike the submit
  // button of the one-text dialog.
  save_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { save(); }, .label = UiText::key("save")});
  cancel_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel")});
  buttons_ = Gtk::make_managed<TwoButtonRow>(*save_, *cancel_);
  buttons_->set_margin_top(20);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  show_all();
  // The dialog layer gives an opening dialog its first focus as it shows
  // it; the cursor then goes to Name, once, on the next turn.
  signal_map().connect([this] {
    // A widget is mapped again when it is hidden and shown; the flag keeps a later mapping from
    // pulling the cursor back to Name.
    if (opened_) return;
    opened_ = true;
    focus_name_.post([this] { name_->entry().grab_focus(); });
  });
}

// Reached from the Save button, from Enter in the description and from the FormDialog's callback.
// While another create runs, or once the controller is gone, it does nothing and the dialog stays
// open.
void WorkspaceCreateDialog::save() {
  WorkspaceListController* controller = controller_.get();
  if (!controller || controller->create_submitting()) return;
  // Both texts are copied out before the dialog completes, because the fields may go away with it.
  // The controller pointer is a local for the same reason.
  const std::string name = name_->text();
  const std::string description = description_->controller()->text();
  dialog_.complete(true);
  // The description goes first and the name second; both are strings, so swapping them would still
  // compile.
  controller->start_create(description, name);
}

Task<void> show_workspace_create_dialog(Gtk::Widget& context, WorkspaceListController& controller) {
  WorkspaceListController* shared = &controller;
  ModalBuilder<bool> build = [shared](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<WorkspaceCreateDialog>(*shared, dialog);
    return std::make_unique<FormDialog>(*body, form_options(UiText::key("workspace_create_title"), 320),
                                        [body] { body->save(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

Task<void> show_workspace_seat_limit_notice(Gtk::Widget& context) {
  ModalBuilder<bool> build = [](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    body->pack_start(*Gtk::make_managed<MyText>(UiText::key("workspace_seat_limit_body")), Gtk::PACK_SHRINK);
    auto* ok = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("ok")});
    ok->set_halign(Gtk::ALIGN_FILL);
    body->pack_start(*ok, Gtk::PACK_SHRINK);
    body->show_all();
    FormModalOptions options;
    options.title = UiText::key("workspace_seat_limit_title");
    options.sizing = FormModalSizing{.max_width = 480, .min_width = 320, .width = 520, .min_height = 200};
    // There is nothing to decide here, so the dialog's own callback dismisses it just as the OK
    // button does.
    return std::make_unique<FormDialog>(*body, std::move(options), [dialog] { dialog.dismiss(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

Task<void> show_workspace_seat_limit_notice_in_window() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<NavigationService>()) co_return;
  Navigator* navigator = locator.get<NavigationService>().navigator();
  // A null navigator and a page whose content is of another type both end as a null pointer here,
  // and the notice is then skipped without an error.
  auto* content = navigator ? dynamic_cast<WidgetRouteContent*>(navigator->current_content()) : nullptr;
  if (!content) co_return;
  auto shown = show_workspace_seat_limit_notice(content->widget());
  co_await std::move(shown);
}

}  // namespace app
