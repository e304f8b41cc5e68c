// One broadcast shown read-only: its details and its four language texts,
// with the actions the caller allows: cancel a scheduled broadcast, purge
// chosen recipients' inbox entries of a sent one, and repeat it (the
// dialog's answer true, on which the caller opens the create dialog).
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/broadcast.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class BroadcastLocaleFields;

struct BroadcastViewCallbacks {
  // Each reports its own outcome; true closes the dialog. None: no action.
  std::function<Task<bool>()> cancel;
  std::function<Task<bool>()> purge;
};

class BroadcastViewDialogContent : public Gtk::Box {
 public:
  BroadcastViewDialogContent(NotificationBroadcast broadcast, BroadcastViewCallbacks callbacks,
                             DialogHandle<bool> dialog);
  ~BroadcastViewDialogContent() override;

  bool busy() const noexcept { return busy_; }
  // Null when the action is not offered.
  FormTextActionButton* cancel_button() { return cancel_.get(); }
  FormTextActionButton* purge_button() { return purge_.get(); }
  FormOutlinedButton& repeat_button() { return repeat_; }
  FormPrimaryButton& close_button() { return close_; }
  BroadcastLocaleFields& locale_fields() { return *fields_; }

  void cancel();
  void purge();

 private:
  void refresh();
  static Task<void> run_cancel(BroadcastViewDialogContent* self);
  static Task<void> run_purge(BroadcastViewDialogContent* self);
  static Task<void> run_callback(BroadcastViewDialogContent* self, std::function<Task<bool>()> callback);

  NotificationBroadcast broadcast_;
  BroadcastViewCallbacks callbacks_;
  DialogHandle<bool> dialog_;
  bool busy_ = false;
  BroadcastLocaleFields* fields_ = nullptr;
  std::unique_ptr<FormTextActionButton> cancel_;
  std::unique_ptr<FormTextActionButton> purge_;
  FormOutlinedButton repeat_;
  FormPrimaryButton close_;
  UiScope scope_;  // last: dies first
};

// True only when the dialog was closed by the repeat action.
Task<bool> show_broadcast_view_dialog(Gtk::Widget& context, NotificationBroadcast broadcast,
                                      BroadcastViewCallbacks callbacks);

}  // namespace app
