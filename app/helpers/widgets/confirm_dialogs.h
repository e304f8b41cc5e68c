// The confirmation and information dialogs: a plain delete confirmation, a
// confirmation of a non-delete action, an information message, and the
// reactive delete confirmation that stays open while the deletion runs and
// follows the busy state of a screen controller.
//
// All are small form dialogs (320 to 380 wide) in the window's modal layer.
// Closing one by its close cross, Escape or a click outside gives no result,
// which callers treat as cancel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/navigation/controller_registry.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/tracked.h"

namespace app {

// true: delete chosen; false: cancel; none: closed otherwise. Enter does
// nothing here.
Task<std::optional<bool>> show_delete_confirm_dialog(Gtk::Widget& context, UiText title, UiText message,
                                                     std::optional<UiText> ok_label = std::nullopt);

// true: OK chosen; false: cancel or Enter; none: closed otherwise.
Task<std::optional<bool>> show_action_confirm_dialog(Gtk::Widget& context, UiText title, UiText message,
                                                     std::optional<UiText> ok_label = std::nullopt);

// Completes when the dialog is closed (by OK, Enter, the close cross...).
Task<void> show_info_dialog(Gtk::Widget& context, UiText title, UiText message);

// The content of the reactive confirmation, built again on every change of
// the busy state.
struct DeleteConfirmContentOptions {
  UiText title;
  UiText message;
  bool is_busy = false;
  std::function<void()> on_confirm;
  std::function<void()> on_cancel;
  std::optional<UiText> confirm_label;  // default the translation of "delete"
  // Extra content under the warning (a managed widget, built per rebuild).
  std::function<Gtk::Widget*()> below_warning;
};

// A FormSubmitScope (Enter confirms unless busy) around the form template.
class DeleteConfirmContent : public FormSubmitScope {
 public:
  explicit DeleteConfirmContent(DeleteConfirmContentOptions options);

  // The busy state changed: the confirm action shows its ring and refuses
  // presses, cancel is disabled and Enter does nothing while busy. (The
  // close cross still closes the dialog.)
  void set_busy(bool busy);
  bool busy() const { return options_.is_busy; }

  FormTextActionButton& confirm_button() { return *confirm_; }
  FormPrimaryButton& cancel_button() { return *cancel_; }
  FormModalTemplate& frame() { return *frame_; }

 private:
  Gtk::Widget* build_body();

  DeleteConfirmContentOptions options_;
  FormTextActionButton* confirm_ = nullptr;
  FormPrimaryButton* cancel_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
};

// What the reactive confirmation is bound to, without the controller's type.
struct ReactiveConfirmBinding {
  Controller* controller = nullptr;
  std::string update_id;
  std::function<bool()> is_busy;
  // Called with the dialog's own closer; the caller closes the dialog after
  // its deletion succeeded, and leaves it open after a failure.
  std::function<void(DialogCloser)> on_confirm;
  UiText title;
  UiText message;
  std::optional<UiText> confirm_label;
  std::function<Gtk::Widget*()> below_warning;
  // Released when the dialog is over (removes a controller the dialog
  // registered), also when the dialog never opened.
  std::shared_ptr<void> cleanup;
};

Task<void> show_reactive_delete_confirm_dialog(Gtk::Widget& context, ReactiveConfirmBinding binding);

template <typename C>
struct ReactiveDeleteConfirmOptions {
  // Registered for the dialog's lifetime when no controller of type C (and
  // this tag) is registered.
  std::unique_ptr<C> init;
  std::string tag;
  std::optional<UiText> confirm_label;
  std::function<Gtk::Widget*()> below_warning;
};

// Binds the busy test and the confirm handler to `controller`; both do
// nothing once it is gone. Answers the tracker.
template <typename C>
std::shared_ptr<Tracked<C>> bind_reactive_confirm(ReactiveConfirmBinding& binding, C& controller,
                                                  std::function<bool(C&)> is_busy,
                                                  std::function<void(C&, DialogCloser)> on_confirm) {
  auto tracked = std::make_shared<Tracked<C>>(&controller);
  binding.controller = &controller;
  binding.is_busy = [tracked, is_busy = std::move(is_busy)] {
    return tracked->get() && is_busy && is_busy(*tracked->get());
  };
  binding.on_confirm = [tracked, on_confirm = std::move(on_confirm)](DialogCloser closer) {
    if (tracked->get() && on_confirm) on_confirm(*tracked->get(), std::move(closer));
  };
  return tracked;
}

// The confirmation bound to a controller the caller holds (a screen's own,
// whatever type it is registered under).
template <typename C>
Task<void> show_reactive_delete_confirm_dialog(Gtk::Widget& context, C& controller, std::string update_id,
                                               std::function<bool(C&)> is_busy,
                                               std::function<void(C&, DialogCloser)> on_confirm, UiText title,
                                               UiText message) {
  ReactiveConfirmBinding binding;
  binding.update_id = std::move(update_id);
  binding.title = std::move(title);
  binding.message = std::move(message);
  bind_reactive_confirm(binding, controller, std::move(is_busy), std::move(on_confirm));
  return show_reactive_delete_confirm_dialog(context, std::move(binding));
}

// The confirmation bound to the registered controller of type C (under
// `tag`), or to `init`, registered for as long as the dialog is open. Its
// content is rebuilt whenever the controller announces `update_id`; it shows
// the busy state through `is_busy`. The dialog never closes itself on
// confirmation: `on_confirm` gets the dialog's closer. Completes when the
// dialog closes. Throws std::logic_error when there is no such controller
// and no `init`.
template <typename C>
Task<void> show_reactive_delete_confirm_dialog(Gtk::Widget& context, ControllerRegistry& registry,
                                               std::string update_id, std::function<bool(C&)> is_busy,
                                               std::function<void(C&, DialogCloser)> on_confirm, UiText title,
                                               UiText message, ReactiveDeleteConfirmOptions<C> options = {}) {
  C* controller = registry.find<C>(options.tag);
  bool registered_here = false;
  if (!controller && options.init) {
    controller = &registry.put<C>(std::move(options.init), options.tag);
    registered_here = true;
  }
  ReactiveConfirmBinding binding;
  binding.update_id = std::move(update_id);
  binding.title = std::move(title);
  binding.message = std::move(message);
  binding.confirm_label = std::move(options.confirm_label);
  binding.below_warning = std::move(options.below_warning);
  if (controller) {
    auto tracked = bind_reactive_confirm(binding, *controller, std::move(is_busy), std::move(on_confirm));
    if (registered_here) {
      binding.cleanup = std::shared_ptr<void>(nullptr, [&registry, tracked, tag = options.tag](void*) {
        if (tracked->get()) registry.remove<C>(tag);
      });
    }
  }
  return show_reactive_delete_confirm_dialog(context, std::move(binding));
}

}  // namespace app
