/*
 * Computes where the report panel sits and how large it is, without touching widgets. A layout
 * class is derived from the window metrics first, and the other functions read it to decide what
 * is allowed: placement runs once, fitting may run again after any change, and drag, resize and
 * maximize alter the state in between. Offsets are relative to the safe area's origin, and 600 is
 * the width that separates narrow from desktop behaviour.
 */
#include "app/helpers/widgets/report_modal_geometry.h"

#include <algorithm>

namespace app {
namespace {

// The space inside the margin on both sides: a safe area of 1000 x 700 with margin 8 leaves 984 x
// 684.
struct Room {
  double margin;
  double width;
  double height;
};

Room room_of(const ReportModalClass& c) {
  return {c.margin, non_negative(c.safe.width - 2 * c.margin), non_negative(c.safe.height - 2 * c.margin)};
}

// A landscape view gets 88% of the available width, a portrait one the configured width, both held
// within limits. With the default sizing, 700 available in landscape gives 616; 380 in portrait
// lowers the minimum from 480 to 380 and gives 380. The offset stays zero because the template
// centres this layout itself.
void apply_compact_size(ReportModalState& s, const ReportModalSizing& sizing, const ModalMetrics& metrics,
                        double aw, double ah) {
  const double min_width = clamp_to(sizing.min_width, 0, aw);
  const Size view = metrics.view.size;
  const double target = view.width > view.height ? aw * 0.88 : sizing.width;
  s.size = {clamp_to(target, min_width, aw), clamp_to(sizing.height, 0, ah)};
  s.offset = {0, 0};
  s.maximized = false;
}

}  // namespace

ReportModalClass report_modal_class(const ModalMetrics& metrics, const ReportModalSizing& sizing) {
  ReportModalClass c;
  const Size view = metrics.view.size;
  c.phone_view = std::min(view.width, view.height) < 600;
  c.compact_phone = !sizing.fill_phone && c.phone_view;
  if (c.compact_phone) {
    // The compact layout starts from the full size, because report_modal_fit() takes the insets
    // off later.
    c.safe = metrics.media ? metrics.media->size : view;
    c.safe = {non_negative(c.safe.width), non_negative(c.safe.height)};
  } else {
    c.safe = sizing.fill_phone ? modal_safe_size(metrics) : modal_floating_safe_size(metrics);
  }
  if (metrics.media) c.safe_origin = {metrics.media->padding.left, metrics.media->padding.top};
  c.fills_phone = c.safe.width < 600 && sizing.fill_phone;
  // The 16 also covers a panel that is neither compact nor filling but has a safe width below 600.
  c.margin = c.fills_phone ? 0 : (!c.compact_phone && c.safe.width >= 600) ? 8 : 16;
  c.desktop = c.safe.width >= 600 && !c.compact_phone;
  c.compact_insets = modal_floating_inset_padding(metrics);
  return c;
}

void report_modal_place(ReportModalState& s, const ReportModalClass& c, const ReportModalSizing& sizing) {
  if (s.initialized) return;
  const Room r = room_of(c);
  if (c.fills_phone) {
    s.size = {r.width, r.height};
    s.offset = {r.margin, r.margin};
    s.maximized = true;
  } else {
    // The minimum is first lowered to the room, so it cannot exceed the upper limit. In a 1000 x
    // 700 safe area the default 800 x 560 fits and is centred at (100, 70).
    const double w = clamp_to(sizing.width, std::min(sizing.min_width, r.width), r.width);
    const double h = clamp_to(sizing.height, std::min(sizing.min_height, r.height), r.height);
    s.size = {w, h};
    s.offset = {non_negative((c.safe.width - w) / 2), non_negative((c.safe.height - h) / 2)};
  }
  s.initialized = true;
}

void report_modal_fit(ReportModalState& s, const ReportModalClass& c, const ReportModalSizing& sizing,
                      const ModalMetrics& metrics) {
  if (c.compact_phone) {
    const EdgeInsets insets = c.compact_insets;
    const double media_inset = metrics.media ? metrics.media->view_insets.bottom : 0;
    const double aw = non_negative(c.safe.width - insets.horizontal());
    const double ah = non_negative(c.safe.height - insets.vertical() - media_inset);
    apply_compact_size(s, sizing, metrics, aw, ah);
    return;
  }
  const Room r = room_of(c);
  // Recomputed from the current room, so a maximized panel follows the window as it grows or
  // shrinks.
  if (c.fills_phone || (s.maximized && c.desktop)) {
    s.size = {r.width, r.height};
    s.offset = {r.margin, r.margin};
    return;
  }
  // Size comes before offset, because the offset's limit depends on the new size. A panel 800 wide
  // at x 300 in a safe width cut to 900 keeps its width and moves to x 100.
  const double w = clamp_to(s.size.width, clamp_to(sizing.min_width, 0, r.width), r.width);
  const double h = clamp_to(s.size.height, clamp_to(sizing.min_height, 0, r.height), r.height);
  s.size = {w, h};
  s.offset = {clamp_to(s.offset.x, 0, non_negative(c.safe.width - w)),
              clamp_to(s.offset.y, 0, non_negative(c.safe.height - h))};
}

void report_modal_drag(ReportModalState& s, const ReportModalClass& c, Offset d) {
  if (s.maximized || c.safe.width < 600 || c.compact_phone) return;
  s.offset = {clamp_to(s.offset.x + d.x, 0, non_negative(c.safe.width - s.size.width)),
              clamp_to(s.offset.y + d.y, 0, non_negative(c.safe.height - s.size.height))};
}

void report_modal_toggle_maximize(ReportModalState& s, const ReportModalClass& c) {
  if (c.safe.width < 600 || c.compact_phone) return;
  const double m = c.margin;
  if (!s.maximized) {
    // Saved before the overwrite below, since the next toggle reads the pair back.
    s.restore_offset = s.offset;
    s.restore_size = s.size;
    s.offset = {m, m};
    s.size = {non_negative(c.safe.width - 2 * m), non_negative(c.safe.height - 2 * m)};
    s.maximized = true;
  } else {
    // A panel first placed as filling a phone is maximized with nothing saved; it then keeps its
    // present rectangle.
    s.offset = s.restore_offset.value_or(s.offset);
    s.size = s.restore_size.value_or(s.size);
    s.maximized = false;
  }
}

void report_modal_resize(ReportModalState& s, const ReportModalClass& c, const ReportModalSizing& sizing,
                         ReportResizeEdge edge, Offset d) {
  if (s.maximized || !c.desktop) return;
  const auto resize_width_right = [&] {
    s.size.width = clamp_to(s.size.width + d.x, sizing.min_width, c.safe.width - s.offset.x);
  };
  const auto resize_height = [&] {
    s.size.height = clamp_to(s.size.height + d.y, sizing.min_height, c.safe.height - s.offset.y);
  };
  switch (edge) {
    case ReportResizeEdge::left: {
      // The right edge is the anchor. From x 100 and width 800 (right edge 900), a move of 50
      // gives width 750 at x 150; a move of 400 stops at the minimum 480, at x 420. The upper
      // limit, right, keeps x from going below 0.
      const double right = s.offset.x + s.size.width;
      const double width = clamp_to(s.size.width - d.x, sizing.min_width, right);
      s.size.width = width;
      s.offset.x = right - width;
      break;
    }
    case ReportResizeEdge::right:
      resize_width_right();
      break;
    case ReportResizeEdge::bottom:
      resize_height();
      break;
    case ReportResizeEdge::corner:
      resize_width_right();
      resize_height();
      break;
  }
}

double report_modal_radius(const ReportModalClass& c) {
  return c.fills_phone ? 0 : 8;
}

EdgeInsets report_modal_content_padding(const ReportModalClass& c, const ModalMetrics& metrics) {
  // A panel filling the phone has no margin below it, so the bottom inset is added to the padding.
  if (c.fills_phone) return {6, 8, 6, modal_content_bottom_inset(metrics) + 10};
  if (c.compact_phone) return {12, 10, 12, 12};
  return {20, 12, 20, 20};
}

EdgeInsets report_modal_header_padding(const ReportModalClass& c) {
  // The same condition as c.desktop.
  if (c.safe.width >= 600 && !c.compact_phone) return {20, 12, 12, 12};
  return {12, 8, 4, 8};
}

}  // namespace app
