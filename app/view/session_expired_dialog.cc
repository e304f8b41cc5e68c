/*
 * Builds the session-ended alert as a modal card and turns its result into a plain completion. The
 * button completes the dialog handle, which lets the awaiting wrapper finish and so resumes
 * whoever awaits the returned task. Barrier dismissal is off and the card's own close button is
 * hidden, leaving the OK button to end the wait.
 */
#include "app/view/session_expired_dialog.h"

#include <gtkmm/box.h>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_spacing.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

std::unique_ptr<Gtk::Widget> expired_content(DialogHandle<bool> dialog) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* message = Gtk::make_managed<MyText>(UiText::key("session_expired_message"),
                                            MyTextOptions{.type = MyTextType::bodyMedium});
  message->set_halign(Gtk::ALIGN_FILL);
  body->pack_start(*message, Gtk::PACK_SHRINK);
  body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
  auto* ok = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
      .on_pressed = [dialog] { dialog.complete(true); }, .label = UiText::key("ok"), .width = 260});
  ok->set_halign(Gtk::ALIGN_CENTER);
  body->pack_start(*ok, Gtk::PACK_SHRINK);
  body->show_all();
  FormModalOptions options;
  options.title = UiText::key("session_expired");
  options.sizing = FormModalSizing{.max_width = 380, .min_width = 320, .min_height = 200};
  auto frame = std::make_unique<FormModalTemplate>(*body, options);
  // The one way out is the button.
  frame->close_button().set_no_show_all(true);
  // Hiding alone would be undone by a later show_all on the card or a parent; the no-show-all flag
  // set just before prevents that.
  frame->close_button().hide();
  return frame;
}

// Takes the task by value so that the coroutine owns it until the dialog closes, then drops the
// optional result: callers learn when it closed, not how.
Task<void> await_closed(Task<std::optional<bool>> shown) {
  co_await std::move(shown);
}

}  // namespace

Task<void> show_session_expired_dialog(Gtk::Widget& context) {
  return await_closed(show_modal<bool>(context, expired_content, ModalOptions{.barrier_dismissible = false}));
}

}  // namespace app
