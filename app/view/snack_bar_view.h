// The pop-up notices and snack bars of the window: the current bar of the
// one SnackBarQueue, floating at the bottom, coloured by its status, sliding
// in and out. Texts are set as plain text: they may come from the server.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include "app/core/navigation/snack_bar_queue.h"

namespace app {

class SnackBarView : public Gtk::Revealer {
 public:
  explicit SnackBarView(SnackBarQueue& queue);
  ~SnackBarView() override;

  const Gtk::Label& title_label() const { return title_; }
  const Gtk::Label& message_label() const { return message_; }
  // The style class of the shown bar ("quenlo-notice-error", ...).
  std::string style_class() const { return style_class_; }

  static const char* style_class_of(SnackBarStyle style);

 private:
  void refresh();

  SnackBarQueue& queue_;
  Gtk::EventBox frame_;
  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label title_;
  Gtk::Label message_;
  std::string style_class_;
  sigc::connection changed_;
};

}  // namespace app
