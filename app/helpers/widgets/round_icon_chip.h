// A round icon action: a circle filled with its colour at alpha 26, an
// icon in that colour, its text as the tooltip. While busy a small ring in
// its colour takes the icon's place and presses are refused.
#pragma once

#include <gtkmm/image.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <functional>
#include <string>

#include "app/helpers/widgets/my_button.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

struct RoundIconChipOptions {
  std::string icon;
  std::string color;  // "#RRGGBB"
  UiText tooltip;
  std::function<void()> on_pressed;
  int size = 36;
  int icon_size = 18;
  int ring_size = 16;
};

class RoundIconChip : public MyButton {
 public:
  explicit RoundIconChip(RoundIconChipOptions options);

  void set_busy(bool busy);
  bool busy() const noexcept { return busy_; }
  const Gtk::Spinner& ring() const { return ring_; }

  static std::string style_for(const std::string& color, int size);

 private:
  RoundIconChipOptions options_;
  Gtk::Stack face_;
  Gtk::Image icon_;
  Gtk::Spinner ring_;
  bool busy_ = false;
};

}  // namespace app
