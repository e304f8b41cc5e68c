/*
 * Turns window and media metrics into the sizes, insets and scroll positions a dialog needs, and
 * judges whether a press and release form a tap. The sizing functions share one keyboard height,
 * modal_keyboard_inset, and either subtract it from a base size or add it to the padding. They
 * keep no state. EmptyTapTracker does, and expects down, then moves and scrolls, then up or
 * cancel.
 */
#include "app/helpers/widgets/modal_geometry.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

double shortest_side(const Size& s) {
  return std::min(s.width, s.height);
}

// The largest bottom padding the view reports.
double bottom_padding(const ViewMetrics& v) {
  return std::max({v.view_padding.bottom, v.padding.bottom, v.gesture_insets.bottom});
}

}  // namespace

ModalMetrics ModalMetrics::desktop(double width, double height) {
  ModalMetrics m;
  m.view.size = {non_negative(width), non_negative(height)};
  m.media = MediaData{m.view.size, {}, {}};
  return m;
}

double modal_keyboard_inset(const ModalMetrics& m) {
  const double media = m.media ? m.media->view_insets.bottom : 0;
  return non_negative(std::max(m.view.view_insets.bottom, media));
}

Size modal_safe_size(const ModalMetrics& m) {
  const ViewMetrics& v = m.view;
  double width = v.size.width - (v.view_padding.left + v.view_padding.right);
  double height = v.size.height - v.view_padding.top;
  // The bottom is deducted only when the shortest side is 600 or more: an 800 by 1000 view with
  // top padding 24, bottom padding 34 and a keyboard of 300 leaves a height of 642.
  if (!(shortest_side(v.size) < 600)) height -= bottom_padding(v) + modal_keyboard_inset(m);
  return {non_negative(width), non_negative(height)};
}

Size modal_floating_safe_size(const ModalMetrics& m) {
  const Size base = m.media ? m.media->size : m.view.size;
  return {non_negative(base.width), non_negative(base.height - modal_keyboard_inset(m))};
}

double modal_floating_bottom_gap(Size media_size, Size view_size, double bottom_padding, double top_padding) {
  // With view height 800, media height 750, top 24 and bottom 34, covered is 26 and the remaining
  // gap is 8.
  const double covered = non_negative(view_size.height - media_size.height - top_padding);
  return non_negative(bottom_padding - covered);
}

EdgeInsets modal_floating_inset_padding(const ModalMetrics& m, double horizontal, double vertical) {
  const double media_inset = m.media ? m.media->view_insets.bottom : 0;
  // Equal insets give 0 and fall through to the padding gap, so keyboard and system padding are
  // not added together.
  double extra = non_negative(modal_keyboard_inset(m) - media_inset);
  if (!(extra > 0)) {
    const Size media_size = m.media ? m.media->size : m.view.size;
    extra =
        modal_floating_bottom_gap(media_size, m.view.size, bottom_padding(m.view), m.view.view_padding.top);
  }
  return EdgeInsets{horizontal, vertical, horizontal, extra + vertical};
}

double modal_content_bottom_inset(const ModalMetrics& m) {
  return modal_keyboard_inset(m);
}

bool modal_phone_portrait(const ModalMetrics& m) {
  return shortest_side(m.view.size) < 600 && m.view.size.height >= m.view.size.width;
}

bool modal_phone_keyboard_open(const ModalMetrics& m) {
  return modal_phone_portrait(m) && modal_keyboard_inset(m) > 24;
}

std::optional<double> keep_viewport_bottom_target(double old_position, double old_viewport,
                                                  double new_viewport, double max_extent) {
  // Shrinking from 500 to 300 at position 100 gives 300: the bottom edge stays at 600.
  const double delta = old_viewport - new_viewport;
  if (delta == 0 || std::abs(delta) <= 0.5 || std::isnan(delta)) return std::nullopt;
  return clamp_to(old_position + delta, 0, non_negative(max_extent));
}

void EmptyTapTracker::down(Offset at) {
  down_ = at;
  dragged_ = false;
}

void EmptyTapTracker::move(Offset to) {
  // Once set, the flag stays until the next down or cancel, so moving back to the start does not
  // restore the tap.
  if (down_ && std::hypot(to.x - down_->x, to.y - down_->y) > kSlop) dragged_ = true;
}

void EmptyTapTracker::scrolled(double delta, bool by_drag) {
  if (std::abs(delta) > 0.5 || by_drag) dragged_ = true;
}

void EmptyTapTracker::overscrolled() {
  dragged_ = true;
}

void EmptyTapTracker::cancel() {
  down_.reset();
  dragged_ = false;
}

bool EmptyTapTracker::up(Offset at) {
  // Both values are copied first because cancel() wipes them.
  const std::optional<Offset> start = down_;
  const bool dragged = dragged_;
  cancel();
  if (!start || dragged) return false;
  return std::hypot(at.x - start->x, at.y - start->y) <= kSlop;
}

}  // namespace app
