// Plain geometry values of the kit, in logical pixels. Display-free, so the
// layout arithmetic of dialogs and menus is tested without a window.
#pragma once

#include <algorithm>
#include <cmath>

namespace app {

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Offset {
  double x = 0;
  double y = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

struct EdgeInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static EdgeInsets all(double v) { return {v, v, v, v}; }
  // Left and right.
  static EdgeInsets x(double v) { return {v, 0, v, 0}; }
  // Top and bottom.
  static EdgeInsets y(double v) { return {0, v, 0, v}; }
  static EdgeInsets xy(double x, double y) { return {x, y, x, y}; }
  static EdgeInsets only(double left = 0, double right = 0, double top = 0, double bottom = 0) {
    return {left, top, right, bottom};
  }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// `v` limited to lo..hi; when the range is empty (lo > hi) the upper bound
// wins, so a minimum that does not fit gives way to the room available. A
// value that is not a number gives lo (or hi for an empty range).
inline double clamp_to(double v, double lo, double hi) {
  if (lo > hi) return hi;
  if (std::isnan(v)) return lo;
  return std::min(std::max(v, lo), hi);
}

inline double non_negative(double v) {
  return std::isnan(v) ? 0 : std::max(0.0, v);
}

}  // namespace app
