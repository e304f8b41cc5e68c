#include "app/controller/notifications/inbox_badge_model.h"

#include <algorithm>

namespace app {

std::string badge_label(std::int64_t count) {
  return count >= 100 ? std::string("99+") : std::to_string(count);
}

double ease_out(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // x(s) = 3(1-s)s^2 * 0.58 + s^3 ... solved for s by bisection.
  constexpr double x1 = 0, x2 = 0.58, y1 = 0, y2 = 1;
  auto bezier = [](double s, double a, double b) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    if (bezier(mid, x1, x2) < x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return bezier((lo + hi) / 2, y1, y2);
}

double badge_pulse(double t) {
  if (t <= 0 || t >= 1) return 1;
  if (t < 0.28) return 1 + 0.28 * ease_out(t / 0.28);
  return 1 + 0.28 * (1 - ease_out((t - 0.28) / 0.72));
}

std::vector<BadgeRing> badge_rings(double t) {
  std::vector<BadgeRing> rings;
  if (t <= 0) return rings;
  for (int i = 0; i < 3; ++i) {
    const double u = std::clamp((t - 0.16 * i) / 0.72, 0.0, 1.0);
    if (u <= 0 || u >= 1) continue;
    rings.push_back(BadgeRing{8 + 14 * u, 2.2 * (1 - 0.55 * u), 0.55 * (1 - u)});
  }
  return rings;
}

}  // namespace app
