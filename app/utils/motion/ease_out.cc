#include "app/utils/motion/ease_out.h"

namespace app {
namespace {

// One coordinate of the cubic through (0, 0), (a, .), (b, .) and (1, 1).
double cubic(double a, double b, double m) {
  return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}

}  // namespace

double ease_out(double t) {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // The parameter whose x is t, by halving (x grows with the parameter).
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double m = (lo + hi) / 2;
    if (cubic(0.0, 0.58, m) < t) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return cubic(0.0, 1.0, (lo + hi) / 2);
}

}  // namespace app
