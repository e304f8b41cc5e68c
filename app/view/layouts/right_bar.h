// RightBar: the settings drawer of the wide frame (dragged in from the
// right edge): the colour scheme as two switches, light and dark. A tap on
// a switch always sets that switch's mode, also the one already on.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>

#include "app/helpers/widgets/custom_switch.h"
#include "app/view/layouts/frame_context.h"

namespace app {

class RightBar : public Gtk::Box {
 public:
  static constexpr int kWidth = 280;

  // `close` closes the drawer (the header's cross).
  RightBar(FrameContext& frame, std::function<void()> close);

  void rebuild();

  CustomSwitch& light_switch() noexcept { return light_; }
  CustomSwitch& dark_switch() noexcept { return dark_; }
  Gtk::Button& close_button() noexcept { return close_; }

 private:
  Gtk::Box* switch_row(CustomSwitch& control, const char* key);

  FrameContext& frame_;
  std::function<void()> close_drawer_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button close_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  CustomSwitch light_;
  CustomSwitch dark_;
};

}  // namespace app
