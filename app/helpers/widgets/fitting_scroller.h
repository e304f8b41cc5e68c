// A scroller that scrolls up and down only and is as tall as its content at
// the width it is given, up to its maximum content height. GTK's own asks
// its content for a height at no width at all, which takes wrapped text for
// one long line: a dialog sized that way is too short for its body, and
// what ends the body (its buttons) falls below the fold.
#pragma once

#include <gtkmm/scrolledwindow.h>

namespace app {

class FittingScroller : public Gtk::ScrolledWindow {
 public:
  // `least`: the height it keeps of its content (the whole content when
  // shorter), however little room it is given.
  explicit FittingScroller(int least = 0);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  int least_;
};

}  // namespace app
