// The dialog of one broadcast: its title, time and Markdown body; a progress
// indicator while it is fetched; a notice when it cannot be found.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>

#include "app/controller/notifications/broadcast_dialog_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class ReportModalTemplate;

class BroadcastNotificationDialog : public Gtk::Box {
 public:
  BroadcastNotificationDialog(std::unique_ptr<BroadcastDialogController> controller, AppNotification item,
                              DialogHandle<bool> dialog);
  ~BroadcastNotificationDialog() override;

  BroadcastDialogController& controller() { return *controller_; }
  // The body region (progress, text or the not-found notice).
  Gtk::Box& region() { return region_; }
  FormPrimaryButton& close_button() { return close_; }
  // The title the dialog shows now.
  std::string shown_title() const;
  void set_frame(ReportModalTemplate* frame);

 private:
  void rebuild();

  std::unique_ptr<BroadcastDialogController> controller_;
  DialogHandle<bool> dialog_;
  ReportModalTemplate* frame_ = nullptr;
  Gtk::Box region_{Gtk::ORIENTATION_VERTICAL, 0};
  FormPrimaryButton close_;
  sigc::connection changed_;
  UiScope scope_;  // last: dies first
};

// The dialog's environment over the inbox and the notification use cases.
BroadcastDialogEnvironment broadcast_dialog_environment();

// Shows the dialog over the modal layer of `context`; completes when it
// closes. The keyboard focus is given up first.
Task<void> show_broadcast_notification_dialog(Gtk::Widget& context, AppNotification item,
                                              BroadcastDialogEnvironment env);

// In `context`, else over the navigator's current page; without either,
// the notifications list is opened instead.
Task<void> open_broadcast_notification(AppNotification item, Gtk::Widget* context = nullptr);

}  // namespace app
