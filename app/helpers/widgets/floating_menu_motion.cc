#include "app/helpers/widgets/floating_menu_motion.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

// One coordinate of the cubic through (0, 0), (a, .), (b, .) and (1, 1).
double cubic(double a, double b, double m) {
  return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}

}  // namespace

double floating_menu_value(double from, double to, double ms) {
  const double step = std::max(0.0, ms) / FloatingMenuMotion::kDurationMs;
  if (to >= from) return std::min(to, from + step);
  return std::max(to, from - step);
}

double ease_out(double t) {
  t = clamp01(t);
  if (t == 0 || t == 1) return t;
  // The parameter whose x is t, by halving (x grows with the parameter).
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double m = (lo + hi) / 2;
    if (cubic(0.0, 0.58, m) < t) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return cubic(0.0, 1.0, (lo + hi) / 2);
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
