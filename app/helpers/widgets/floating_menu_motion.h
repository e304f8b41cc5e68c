// The arithmetic of the floating button's menu: how far its run is after a
// given time, each action's own eased share of that run, and where an
// action is drawn for its value. No widgets: the view draws what it gives.
#pragma once

namespace app {

struct FloatingMenuMotion {
  // The whole run, opening or closing.
  static constexpr double kDurationMs = 250;
  // How far the main button's icon turns over the whole run, in radians.
  static constexpr double kTurn = 0.75;
  // How far an action slides per step of its position above the main button.
  static constexpr double kSlidePerPosition = 40;
};

// The run's value `ms` after it started from `from` towards `to` (0 closed,
// 1 open), at the run's speed; it stops at `to`.
double floating_menu_value(double from, double to, double ms);

// An action's value for the run's value `v`: its curve over the interval
// [begin, end] of the run, 0 before it and 1 after.
double floating_action_value(double v, double begin, double end);

// How an action is drawn for its value `v`: faded to `v`, scaled by `v`
// about its lower right corner and moved down by (1 - v) x position x 40.
struct FloatingActionLook {
  double opacity = 0;
  double scale = 0;
  double down = 0;
};
FloatingActionLook floating_action_look(double v, int position);

}  // namespace app
