/*
 * Three pure steps that feed each other: elapsed time gives the run's value, that gives an
 * action's value, and that gives how the action is drawn.
 */
#include "app/helpers/widgets/floating_menu_motion.h"

#include <algorithm>
#include <cmath>

#include "app/utils/motion/ease_out.h"

namespace app {
namespace {

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

}  // namespace

double floating_menu_value(double from, double to, double ms) {
  // A run reversed at 0.4 takes 0.4 x 250 = 100 ms back to 0.
  const double step = std::max(0.0, ms) / FloatingMenuMotion::kDurationMs;
  if (to >= from) return std::min(to, from + step);
  return std::max(to, from - step);
}

double floating_action_value(double v, double begin, double end) {
  if (end <= begin) return v >= end ? 1.0 : 0.0;
  return ease_out((clamp01(v) - begin) / (end - begin));
}

FloatingActionLook floating_action_look(double v, int position) {
  v = clamp01(v);
  return {v, v, (1 - v) * position * FloatingMenuMotion::kSlidePerPosition};
}

}  // namespace app
