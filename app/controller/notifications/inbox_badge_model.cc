/*
 * Turns a count into a short label, and ripple progress into the mark's scale and ring shapes,
 * without keeping state.
 */
#include "app/controller/notifications/inbox_badge_model.h"

#include <algorithm>

#include "app/utils/motion/ease_out.h"

namespace app {

std::string badge_label(std::int64_t count) {
  return count >= 100 ? std::string("99+") : std::to_string(count);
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
    // Ring i starts at 0.16 * i and lasts 0.72: at t = 0.5 the third has u = 0.18 / 0.72 = 0.25.
    const double u = std::clamp((t - 0.16 * i) / 0.72, 0.0, 1.0);
    if (u <= 0 || u >= 1) continue;
    rings.push_back(BadgeRing{8 + 14 * u, 2.2 * (1 - 0.55 * u), 0.55 * (1 - u)});
  }
  return rings;
}

}  // namespace app
