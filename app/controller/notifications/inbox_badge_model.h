// The count badge's numbers: the label, when it ripples, how the mark
// pulses and where the rings are drawn at a point of the 1100 ms ripple.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

inline constexpr int kBadgeRippleMillis = 1100;
inline constexpr double kBadgeArea = 36;
inline constexpr double kBadgeMark = 16;

// "99+" from 100 on.
std::string badge_label(std::int64_t count);
// Only a growing count ripples.
inline bool badge_ripples(std::int64_t previous, std::int64_t current) {
  return current > previous;
}
// The mark's scale at progress t: up to 1.28 in the first 28 percent, back
// to 1 by the end.
double badge_pulse(double t);

struct BadgeRing {
  double radius;
  double line_width;
  double opacity;
};
// The rings to draw at progress t (none at or below 0).
std::vector<BadgeRing> badge_rings(double t);

}  // namespace app
