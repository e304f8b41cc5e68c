/*
 * Builds the contents of small dialogs and passes them to show_modal, whose builder callback
 * receives a DialogHandle. In the plain dialogs, buttons and Enter handlers finish through that
 * handle: complete() gives an answer, dismiss() gives none. In the reactive one the confirm
 * handler gets a closer instead, so the dialog can stay up while the work runs;
 * ReactiveConfirmHost listens to the controller's updates and passes the busy state to set_busy.
 * Its cleanup object is kept apart from the content and released once the dialog has ended.
 */
#include "app/helpers/widgets/confirm_dialogs.h"

#include <gtkmm/box.h>

#include "app/helpers/widgets/my_spacing.h"

namespace app {
namespace {

// Only the minimum height differs between callers: 260 for both delete confirmations, 220 for an
// action, 200 for information.
FormModalOptions confirm_frame(UiText title, double min_height) {
  FormModalOptions o;
  o.title = std::move(title);
  o.sizing = FormModalSizing{.max_width = 380, .min_width = 320, .min_height = min_height};
  o.width_from_title = true;
  return o;
}

// The label is managed, so the box it is packed into owns it.
MyText* message_text(const UiText& message) {
  auto* text = Gtk::make_managed<MyText>(message, MyTextOptions{.type = MyTextType::bodyMedium});
  text->set_halign(Gtk::ALIGN_FILL);
  return text;
}

// A centred column 260 wide whose buttons fill it.
Gtk::Box* button_column() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  // -1 leaves the height to the buttons.
  column->set_size_request(260, -1);
  column->set_halign(Gtk::ALIGN_CENTER);
  return column;
}

UiText cancel_text() {
  return UiText::key("cancel");
}

}  // namespace

Task<std::optional<bool>> show_delete_confirm_dialog(Gtk::Widget& context, UiText title, UiText message,
                                                     std::optional<UiText> ok_label) {
  // The builder owns the texts, so it needs nothing from this call's parameters when it runs.
  return show_modal<bool>(context, [title = std::move(title), message = std::move(message),
                                    ok_label = std::move(ok_label)](DialogHandle<bool> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->pack_start(*message_text(message), Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
    auto* confirm = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.on_pressed = [dialog] { dialog.complete(true); },
                          .label = ok_label.value_or(UiText::key("delete")),
                          .color = CssColor(kit_color::red)});
    confirm->set_halign(Gtk::ALIGN_END);
    body->pack_start(*confirm, Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(10), Gtk::PACK_SHRINK);
    auto* cancel = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.complete(false); }, .label = cancel_text(), .width = 260});
    cancel->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*cancel, Gtk::PACK_SHRINK);
    body->show_all();
    // No FormSubmitScope: Enter must not delete.
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormModalTemplate>(*body, confirm_frame(title, 260)));
  });
}

namespace {

// The content of an action confirmation: a submit scope around the frame.
class ActionConfirmContent : public FormSubmitScope {
 public:
  ActionConfirmContent(DialogHandle<bool> dialog, const UiText& title, const UiText& message,
                       std::optional<UiText> ok_label)
      : FormSubmitScope([dialog] { dialog.complete(false); }) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->pack_start(*message_text(message), Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
    Gtk::Box* column = button_column();
    column->pack_start(*Gtk::make_managed<FormOutlinedButton>(
                           FormButtonOptions{.on_pressed = [dialog] { dialog.complete(true); },
                                             .label = ok_label.value_or(UiText::key("OK")),
                                             .color = CssColor(kit_color::blue),
                                             .border_width = 1}),
                       Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
                           .on_pressed = [dialog] { dialog.complete(false); }, .label = cancel_text()}),
                       Gtk::PACK_SHRINK);
    body->pack_start(*column, Gtk::PACK_SHRINK);
    body->show_all();
    // The frame belongs to this member, which is destroyed before the FormSubmitScope base that
    // shows it.
    frame_ = std::make_unique<FormModalTemplate>(*body, confirm_frame(title, 220));
    set_child(*frame_);
  }

 private:
  std::unique_ptr<FormModalTemplate> frame_;
};

// OK and Enter both dismiss, so the bool of the modal is never set here and await_info can drop
// the result.
class InfoContent : public FormSubmitScope {
 public:
  InfoContent(DialogHandle<bool> dialog, const UiText& title, const UiText& message)
      : FormSubmitScope([dialog] { dialog.dismiss(); }) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->pack_start(*message_text(message), Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
    auto* ok = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("OK"), .width = 260});
    ok->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*ok, Gtk::PACK_SHRINK);
    body->show_all();
    frame_ = std::make_unique<FormModalTemplate>(*body, confirm_frame(title, 200));
    set_child(*frame_);
  }

 private:
  std::unique_ptr<FormModalTemplate> frame_;
};

// Turns a task with an answer into one without. The task is taken by value so that it lives in the
// coroutine's frame for the whole wait.
Task<void> await_info(Task<std::optional<bool>> shown) {
  co_await std::move(shown);
}

}  // namespace

Task<std::optional<bool>> show_action_confirm_dialog(Gtk::Widget& context, UiText title, UiText message,
                                                     std::optional<UiText> ok_label) {
  return show_modal<bool>(context, [title = std::move(title), message = std::move(message),
                                    ok_label = std::move(ok_label)](DialogHandle<bool> dialog) {
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<ActionConfirmContent>(dialog, title, message, ok_label));
  });
}

Task<void> show_info_dialog(Gtk::Widget& context, UiText title, UiText message) {
  return await_info(show_modal<bool>(
      context, [title = std::move(title), message = std::move(message)](DialogHandle<bool> dialog) {
        return std::unique_ptr<Gtk::Widget>(std::make_unique<InfoContent>(dialog, title, message));
      }));
}

// The scope starts with an empty submit handler because options_ does not exist yet when the base
// is built. set_busy must come last: it uses the buttons that build_body creates and installs the
// real Enter handler.
DeleteConfirmContent::DeleteConfirmContent(DeleteConfirmContentOptions options)
    : FormSubmitScope(std::function<void()>{}), options_(std::move(options)) {
  frame_ = std::make_unique<FormModalTemplate>(*build_body(), confirm_frame(options_.title, 260));
  set_child(*frame_);
  set_busy(options_.is_busy);
}

Gtk::Widget* DeleteConfirmContent::build_body() {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*message_text(options_.message), Gtk::PACK_SHRINK);
  // Both an unset function and a null widget are accepted; the 12 px gap is then left out too.
  // This runs once per content, as set_busy does not build the body again.
  if (options_.below_warning) {
    if (Gtk::Widget* extra = options_.below_warning()) {
      body->pack_start(*MySpacing::height(12), Gtk::PACK_SHRINK);
      body->pack_start(*extra, Gtk::PACK_SHRINK);
    }
  }
  body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
  // confirm_ and cancel_ are plain pointers to managed widgets, valid while the body that holds
  // them exists.
  confirm_ = Gtk::make_managed<FormTextActionButton>(
      FormButtonOptions{.on_pressed = options_.on_confirm,
                        .label = options_.confirm_label.value_or(UiText::key("delete")),
                        .color = CssColor(kit_color::red)});
  confirm_->set_halign(Gtk::ALIGN_END);
  body->pack_start(*confirm_, Gtk::PACK_SHRINK);
  body->pack_start(*MySpacing::height(10), Gtk::PACK_SHRINK);
  cancel_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = options_.on_cancel, .label = cancel_text(), .width = 260});
  cancel_->set_halign(Gtk::ALIGN_CENTER);
  body->pack_start(*cancel_, Gtk::PACK_SHRINK);
  body->show_all();
  return body;
}

// Changes the existing widgets in place. Cancel and Enter are switched off by giving them empty
// handlers and back on from options_, which therefore has to keep the originals. The confirm
// button keeps its handler and depends on set_loading to refuse presses.
void DeleteConfirmContent::set_busy(bool busy) {
  options_.is_busy = busy;
  confirm_->set_loading(busy);
  cancel_->set_on_pressed(busy ? std::function<void()>{} : options_.on_cancel);
  set_on_submit(busy ? std::function<void()>{} : options_.on_confirm);
}

namespace {

// The reactive confirmation's content: follows the controller's updates of
// its region and closes the dialog when the controller goes away.
class ReactiveConfirmHost : public DeleteConfirmContent {
 public:
  // The binding is read only during construction; whatever is needed later is copied. is_busy is
  // asked at once, so a dialog opened while the work already runs starts out busy, and an unset
  // is_busy counts as not busy.
  ReactiveConfirmHost(ReactiveConfirmBinding& binding, DialogHandle<bool> dialog)
      : DeleteConfirmContent(DeleteConfirmContentOptions{.title = binding.title,
                                                         .message = binding.message,
                                                         .is_busy = binding.is_busy && binding.is_busy(),
                                                         .on_confirm =
                                                             [on_confirm = binding.on_confirm, dialog] {
                                                               if (on_confirm) on_confirm(dialog.closer());
                                                             },
                                                         .on_cancel = [dialog] { dialog.dismiss(); },
                                                         .confirm_label = binding.confirm_label,
                                                         .below_warning = binding.below_warning}),
        controller_(binding.controller),
        is_busy_(binding.is_busy),
        dialog_(dialog) {
    if (Controller* c = controller_.get()) {
      // Subscribed after the base is built, since refresh touches its buttons. The id is captured
      // by value because the binding is not kept.
      update_ =
          c->signal_update().connect([this, id = binding.update_id](const std::vector<std::string>& ids) {
            if (Controller::targets(ids, id)) refresh();
          });
    }
  }
  // The slot captures this, so it must not stay connected to a controller that outlives the
  // dialog.
  ~ReactiveConfirmHost() override { update_.disconnect(); }

 private:
  void refresh() {
    if (!controller_) {
      dialog_.dismiss();
      return;
    }
    // Asks for the current state on each update: true when the deletion starts locks the dialog,
    // and false after a failure gives the buttons and Enter back.
    set_busy(is_busy_ && is_busy_());
  }

  Tracked<Controller> controller_;
  std::function<bool()> is_busy_;
  DialogHandle<bool> dialog_;
  sigc::connection update_;
};

// The co_return is never reached, but it makes this a coroutine, so the exception goes to the
// task's promise like any other failure of the dialog. The cleanup is released before the throw.
Task<void> fail_without_controller(std::shared_ptr<void> cleanup) {
  cleanup.reset();
  throw std::logic_error("the confirmation's controller is neither registered nor given");
  co_return;
}

// Holds the cleanup until the dialog is over. Should the wait throw, the reset is skipped and the
// cleanup goes with the coroutine's frame.
Task<void> run_reactive(Task<std::optional<bool>> shown, std::shared_ptr<void> cleanup) {
  co_await std::move(shown);
  cleanup.reset();
}

}  // namespace

Task<void> show_reactive_delete_confirm_dialog(Gtk::Widget& context, ReactiveConfirmBinding binding) {
  if (!binding.controller) return fail_without_controller(std::move(binding.cleanup));
  // Taken out before the binding becomes shared with the builder. Left inside, it would last until
  // the builder's last copy is gone, and the reset in run_reactive would not be what releases it.
  std::shared_ptr<void> cleanup = std::move(binding.cleanup);
  auto shared = std::make_shared<ReactiveConfirmBinding>(std::move(binding));
  return run_reactive(show_modal<bool>(context,
                                       [shared](DialogHandle<bool> dialog) {
                                         return std::unique_ptr<Gtk::Widget>(
                                             std::make_unique<ReactiveConfirmHost>(*shared, dialog));
                                       }),
                      std::move(cleanup));
}

}  // namespace app
