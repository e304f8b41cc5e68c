// The real pointer, moved and clicked through XTEST as a hand does it: the
// click lands wherever X and GTK send it, on whatever lies on top there.
// Link tests/ui/runner/x_input.cc beside the test that includes this.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <chrono>
#include <utility>

#include "tests/support/main_loop.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/runner/x_input.h"

namespace test {

// Where the real pointer is, on the screen.
inline std::pair<int, int> pointer_at() {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  int x = -1, y = -1;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

// A point of `w` (in its own coordinates) on the screen.
inline std::pair<int, int> root_point(Gtk::Window& window, Gtk::Widget& w, int x, int y) {
  int wx = 0, wy = 0;
  w.translate_coordinates(window, x, y, wx, wy);
  int ox = 0, oy = 0;
  window.get_window()->get_origin(ox, oy);
  return {ox + wx, oy + wy};
}

// The real pointer goes there in steps, as a hand moves it, and clicks,
// the button held down a moment as a hand holds it (what the press sets
// off is seen before the release).
inline void real_click(Gtk::Window& window, std::pair<int, int> to) {
  using namespace std::chrono_literals;
  GtkWidget* any = GTK_WIDGET(window.gobj());
  const auto from = pointer_at();
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    const std::pair<int, int> at{from.first + (to.first - from.first) * i / kSteps,
                                 from.second + (to.second - from.second) * i / kSteps};
    x_move_pointer(any, at.first, at.second);
    ASSERT_TRUE(run_until([&] { return pointer_at() == at; }, kComesWithin));
  }
  x_button(any, true);
  pump_for(150ms);
  x_button(any, false);
}

}  // namespace test
