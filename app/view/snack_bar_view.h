// The pop-up notices and snack bars of the window: the current bar of the
// one SnackBarQueue, floating at the bottom, coloured by its status, fading
// in and out over the queue's animation time on an ease-out circular curve
// (drawn frame by frame from a tick callback). Nothing but its display time
// ends it. Texts are set as plain text: they may come from the server.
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
  // The ease-out circular curve: sqrt(1 - (t - 1)^2) for t in [0, 1].
  static double ease_out_circular(double t);
  // How far the bar is in: 0 out of sight, 1 fully shown.
  double shown_fraction() const noexcept { return shown_; }

 private:
  void refresh();
  // Starts the way to `target` (0 or 1) from where the bar is now.
  void animate_to(double target);
  bool on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock);
  void apply(double shown);

  SnackBarQueue& queue_;
  Gtk::EventBox frame_;
  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label title_;
  Gtk::Label message_;
  std::string style_class_;
  sigc::connection changed_;
  double shown_ = 0;
  double from_ = 0;
  double target_ = 0;
  gint64 started_ = -1;  // frame time of the animation's first tick; -1 before it
  guint tick_ = 0;
};

}  // namespace app
