/*
 * Collects a template's fields in a dialog, checks them and hands them to the caller's submit
 * callback. The form's saving flag drives the state: refresh() turns it into button states, save()
 * sets it and run_save() clears it when the write fails. A successful write completes the dialog
 * with true, while the cancel button dismisses it.
 */
#include "app/view/apps/admin/broadcast_template_edit_dialog.h"

#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/view/apps/admin/broadcast_content_fields.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {

// form_ is declared before name_ and so is initialised first, which the name controller needs
// because it starts from form_.name. refresh() comes last, since it uses fields_ and gives both
// buttons their handlers.
BroadcastTemplateEditDialogContent::BroadcastTemplateEditDialogContent(std::optional<BroadcastTemplate> found,
                                                                       BroadcastTemplateSubmit submit,
                                                                       DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14),
      submit_(std::move(submit)),
      dialog_(std::move(dialog)),
      form_(found),
      name_(std::make_shared<TextController>(form_.name)),
      save_(FormButtonOptions{.label = UiText::key("save"), .width = 260}),
      cancel_(FormButtonOptions{.label = UiText::key("cancel"), .width = 260}) {
  set_border_width(16);
  pack_start(*Gtk::make_managed<BroadcastTextField>(UiText::key("admin_broadcast_template_name"), name_),
             Gtk::PACK_SHRINK);
  // The empty audience (none) is a choice here.
  fields_ = Gtk::make_managed<BroadcastContentFields>(
      form_.initial, broadcast_target_options_for_account(true), form_, [this] { refresh(); });
  pack_start(*fields_, Gtk::PACK_SHRINK);
  auto* buttons = broadcast_dialog_buttons(save_, cancel_, 12);
  buttons->set_margin_top(6);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
  refresh();
}

BroadcastTemplateEditDialogContent::~BroadcastTemplateEditDialogContent() {
  scope_.cancel_all();
}

// While a save runs both buttons get empty handlers, so the dialog cannot be dismissed from its
// own cancel button halfway through a write.
void BroadcastTemplateEditDialogContent::refresh() {
  fields_->show_aim();
  save_.set_loading(form_.saving);
  save_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { save(); });
  cancel_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

void BroadcastTemplateEditDialogContent::save() {
  // Needed although the button is disabled during a save, because the dialog frame can also call
  // save() through the callback it was given.
  if (form_.saving) return;
  LocaleMap title = fields_->title();
  LocaleMap body = fields_->body();
  const std::string version = fields_->version().text();
  // The checked texts are the very ones passed on below, so nothing typed in between can slip past
  // the check.
  if (auto problem = form_.check(name_->text(), title, body, version, signed_in_user_root())) {
    show_broadcast_form_problem(*problem);
    return;
  }
  // Set before the coroutine starts, so that a second call already finds it.
  form_.saving = true;
  refresh();
  scope_.spawn(run_save(this, form_.build_input(name_->text(), std::move(title), std::move(body), version)));
}

Task<void> BroadcastTemplateEditDialogContent::run_save(BroadcastTemplateEditDialogContent* self,
                                                        BroadcastTemplateInput input) {
  auto call = self->submit_(std::move(input));
  const bool saved = co_await std::move(call);
  if (saved) {
    self->dialog_.complete(true);
    co_return;
  }
  // A false answer keeps the dialog open with its texts, ready for another try.
  self->form_.saving = false;
  self->refresh();
}

Task<void> show_broadcast_template_edit_dialog(Gtk::Widget& context, BroadcastTemplateSubmit submit,
                                               std::optional<BroadcastTemplate> found) {
  // Chosen before `found` is moved into the builder below, after which it could no longer tell an
  // edit from a new template.
  const char* title = found ? "admin_broadcast_template_edit_title" : "admin_broadcast_template_create_title";
  auto shown = show_broadcast_form_dialog(
      context, UiText::key(title),
      [found = std::move(found), submit = std::move(submit)](DialogHandle<bool> dialog) {
        auto* content =
            Gtk::make_managed<BroadcastTemplateEditDialogContent>(found, submit, std::move(dialog));
        return BroadcastDialogParts{content, [content] { content->save(); }};
      });
  co_await std::move(shown);
}

}  // namespace app
