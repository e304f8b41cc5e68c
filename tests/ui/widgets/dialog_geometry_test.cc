// The dialog geometry as tables: input-method geometry, the form template's
// sizes and drag clamping, the report template's placement, refit, drag,
// resize limits, maximise and restore, and the markdown editor's split.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/helpers/widgets/form_modal_layout.h"
#include "app/helpers/widgets/markdown/markdown_editor_layout.h"
#include "app/helpers/widgets/modal_geometry.h"
#include "app/helpers/widgets/report_modal_geometry.h"

namespace app {
namespace {

ModalMetrics phone(double w, double h, double keyboard = 0) {
  ModalMetrics m = ModalMetrics::desktop(w, h);
  m.view.view_insets.bottom = keyboard;
  m.media->view_insets.bottom = keyboard;
  return m;
}

TEST(ModalGeometryTest, SafeSizes) {
  EXPECT_EQ(modal_keyboard_inset(ModalMetrics::desktop(1280, 720)), 0);
  EXPECT_EQ(modal_safe_size(ModalMetrics::desktop(1280, 720)), (Size{1280, 720}));

  ModalMetrics padded = ModalMetrics::desktop(1280, 720);
  padded.view.view_padding = {10, 30, 20, 15};
  padded.view.gesture_insets.bottom = 25;
  padded.view.view_insets.bottom = 100;
  // Not a phone: top padding, the largest bottom padding and the keyboard.
  EXPECT_EQ(modal_safe_size(padded), (Size{1250, 720 - 30 - 25 - 100}));
  // A phone: only the top padding.
  ModalMetrics p = padded;
  p.view.size = {390, 844};
  EXPECT_EQ(modal_safe_size(p), (Size{360, 814}));
  // Never negative.
  ModalMetrics tiny = ModalMetrics::desktop(10, 700);
  tiny.view.view_padding = {20, 0, 20, 0};
  EXPECT_EQ(modal_safe_size(tiny).width, 0);

  EXPECT_EQ(modal_floating_safe_size(phone(390, 844, 300)), (Size{390, 544}));
  ModalMetrics no_media = phone(390, 844, 300);
  no_media.media.reset();
  EXPECT_EQ(modal_floating_safe_size(no_media), (Size{390, 544}));
}

TEST(ModalGeometryTest, FloatingInsets) {
  // The media data already without the keyboard, the view reporting 300.
  ModalMetrics m = ModalMetrics::desktop(390, 844);
  m.view.view_insets.bottom = 300;
  EXPECT_EQ(modal_floating_inset_padding(m), (EdgeInsets{16, 12, 16, 312}));
  // Keyboard closed; the bottom padding is already out of the media size.
  ModalMetrics closed = ModalMetrics::desktop(390, 800);
  closed.view.view_padding.bottom = 20;
  closed.media->size = {390, 780};
  EXPECT_EQ(modal_floating_inset_padding(closed), (EdgeInsets{16, 12, 16, 12}));
  EXPECT_EQ(modal_floating_bottom_gap({390, 800}, {390, 800}, 20, 0), 20);
  EXPECT_EQ(modal_floating_bottom_gap({390, 780}, {390, 800}, 20, 0), 0);

  EXPECT_FALSE(modal_phone_keyboard_open(phone(390, 844, 24)));
  EXPECT_TRUE(modal_phone_keyboard_open(phone(390, 844, 25)));
  EXPECT_FALSE(modal_phone_keyboard_open(phone(844, 390, 300)));  // landscape
  EXPECT_EQ(modal_content_bottom_inset(phone(390, 844, 250)), 250);
}

TEST(ModalGeometryTest, KeepViewportBottom) {
  struct Case {
    double position, old_viewport, new_viewport, max_extent;
    std::optional<double> target;
  };
  for (const Case& c : std::vector<Case>{{100, 600, 350, 1000, 350},  // shrank by 250: down by 250
                                         {100, 600, 350, 300, 300},   // limited to the extent
                                         {400, 350, 600, 1000, 150},  // grew: up
                                         {10, 350, 600, 1000, 0},     // not above 0
                                         {100, 600, 599.6, 1000, std::nullopt},
                                         {100, 600, 600, 1000, std::nullopt}}) {
    EXPECT_EQ(keep_viewport_bottom_target(c.position, c.old_viewport, c.new_viewport, c.max_extent), c.target)
        << c.position << " " << c.old_viewport << " " << c.new_viewport;
  }
}

TEST(ModalGeometryTest, EmptyTaps) {
  EmptyTapTracker t;
  t.down({100, 100});
  EXPECT_TRUE(t.up({118, 100}));  // released 18 away: a tap
  t.down({100, 100});
  t.move({119, 100});  // moved 19 before release: a drag
  EXPECT_FALSE(t.up({100, 100}));
  t.down({100, 100});
  EXPECT_FALSE(t.up({113, 113}));  // 18.4 away
  t.down({0, 0});
  t.scrolled(0.6);  // a fling going on
  EXPECT_FALSE(t.up({0, 0}));
  t.down({0, 0});
  t.scrolled(0.4);
  EXPECT_TRUE(t.up({0, 0}));
  t.down({0, 0});
  t.overscrolled();
  EXPECT_FALSE(t.up({0, 0}));
  t.down({0, 0});
  t.cancel();
  EXPECT_FALSE(t.up({0, 0}));
  EXPECT_FALSE(t.up({0, 0}));  // no press
}

TEST(FormModalLayoutTest, SizesFromLimitsAndWindow) {
  struct Case {
    Size view;
    FormModalSizing sizing;
    bool floating;
    double margin, spacing, width, min_width, min_height, max_height;
  };
  const FormModalSizing form{.max_width = 600, .min_width = 440, .min_height = 460};
  const FormModalSizing card{.max_width = 760, .min_width = 640, .width = 720, .min_height = 500};
  const FormModalSizing crossed{.max_width = 480, .min_width = 520, .min_height = 200};
  for (const Case& c : std::vector<Case>{
           {{768, 700}, form, false, 28, 24, 440, 440, 460, 630},
           {{768, 700}, card, false, 28, 24, 712, 640, 500, 630},
           {{1280, 800}, crossed, false, 28, 24, 480, 480, 200, 720},
           {{760, 900}, form, true, 16, 16, 440, 0, 0, 810},
           {{1000, 560}, form, true, 28, 24, 440, 0, 0, 504},
           {{300, 500}, form, true, 16, 16, 268, 0, 0, 450},
           {{40, 40}, card, true, 16, 16, 8, 0, 0, 36},
           {{1280, 300}, form, true, 28, 24, 440, 0, 0, 270},
       }) {
    const FormModalLayout l = form_modal_layout(ModalMetrics::desktop(c.view.width, c.view.height), c.sizing);
    SCOPED_TRACE(testing::Message() << c.view.width << "x" << c.view.height);
    EXPECT_EQ(l.floating, c.floating);
    EXPECT_EQ(l.margin, c.margin);
    EXPECT_EQ(l.spacing, c.spacing);
    EXPECT_DOUBLE_EQ(l.width, c.width);
    EXPECT_DOUBLE_EQ(l.min_width, c.min_width);
    EXPECT_DOUBLE_EQ(l.min_height, c.min_height);
    EXPECT_DOUBLE_EQ(l.max_height, c.max_height);
  }
  // The floating placement of a wide phone keeps the desktop spacing and a
  // vertical inset of 24.
  const FormModalLayout wide = form_modal_layout(ModalMetrics::desktop(1000, 560), form);
  EXPECT_FALSE(wide.is_mobile);
  EXPECT_EQ(wide.floating_insets, (EdgeInsets{28, 24, 28, 24}));
  EXPECT_EQ(form_modal_layout(ModalMetrics::desktop(760, 900), form).floating_insets,
            (EdgeInsets{16, 12, 16, 12}));
}

TEST(FormModalLayoutTest, DragKeepsTheCardInside) {
  const Size safe{1280, 720};
  const Size card{440, 500};
  struct Case {
    Offset offset;
    Offset clamped;
  };
  for (const Case& c : std::vector<Case>{{{-2000, 0}, {-420, 0}},
                                         {{2000, 2000}, {420, 110}},
                                         {{100, -50}, {100, -50}},
                                         {{0, -111}, {0, -110}}}) {
    EXPECT_EQ(form_modal_clamp_offset(c.offset, safe, card), c.clamped);
  }
  // Not laid out yet: unchanged. A card larger than the area: centred.
  EXPECT_EQ(form_modal_clamp_offset({-2000, 5}, safe, std::nullopt), (Offset{-2000, 5}));
  EXPECT_EQ(form_modal_clamp_offset({30, 30}, {400, 400}, Size{500, 500}), (Offset{0, 0}));
}

ReportModalSizing operations() {
  return {.width = 860, .height = 740, .min_width = 600, .min_height = 520};
}

struct Report {
  ReportModalSizing sizing;
  ModalMetrics metrics;
  ReportModalClass cls;
  ReportModalState state;

  Report(ReportModalSizing s, double w, double h) : sizing(s), metrics(ModalMetrics::desktop(w, h)) {
    cls = report_modal_class(metrics, sizing);
    report_modal_place(state, cls, sizing);
    report_modal_fit(state, cls, sizing, metrics);
  }
  void window(double w, double h) {
    metrics = ModalMetrics::desktop(w, h);
    cls = report_modal_class(metrics, sizing);
    report_modal_fit(state, cls, sizing, metrics);
  }
};

TEST(ReportModalGeometryTest, FirstPlacementAndMaximize) {
  Report r(operations(), 1280, 720);
  EXPECT_EQ(r.cls.margin, 8);
  EXPECT_TRUE(r.cls.desktop);
  EXPECT_EQ(r.state.size, (Size{860, 704}));
  EXPECT_EQ(r.state.offset, (Offset{210, 8}));

  const ReportModalState before = r.state;
  report_modal_toggle_maximize(r.state, r.cls);
  EXPECT_TRUE(r.state.maximized);
  EXPECT_EQ(r.state.offset, (Offset{8, 8}));
  EXPECT_EQ(r.state.size, (Size{1264, 704}));
  // Drags and resizes do nothing while maximised.
  report_modal_drag(r.state, r.cls, {-50, 0});
  report_modal_resize(r.state, r.cls, r.sizing, ReportResizeEdge::corner, {-50, -50});
  EXPECT_EQ(r.state.size, (Size{1264, 704}));
  report_modal_toggle_maximize(r.state, r.cls);
  EXPECT_FALSE(r.state.maximized);
  EXPECT_EQ(r.state.offset, before.offset);
  EXPECT_EQ(r.state.size, before.size);
  EXPECT_EQ(r.state.restore_size, before.size);  // the restore values stay
}

TEST(ReportModalGeometryTest, RefitIntoASmallerWindow) {
  Report r(operations(), 1280, 720);
  report_modal_drag(r.state, r.cls, {300, 0});  // to the right edge
  EXPECT_EQ(r.state.offset, (Offset{420, 8}));
  r.window(900, 600);
  // Room 884 x 584: the width fits and the panel moves in; the height shrinks.
  EXPECT_EQ(r.state.size, (Size{860, 584}));
  EXPECT_EQ(r.state.offset, (Offset{40, 8}));
  r.window(700, 500);  // room smaller than the minimum height: the room wins
  EXPECT_EQ(r.state.size, (Size{684, 484}));
  EXPECT_EQ(r.state.offset, (Offset{16, 8}));
  // A maximised panel follows the window.
  report_modal_toggle_maximize(r.state, r.cls);
  r.window(1000, 650);
  EXPECT_EQ(r.state.size, (Size{984, 634}));
  EXPECT_EQ(r.state.offset, (Offset{8, 8}));
}

TEST(ReportModalGeometryTest, DragStopsAtTheEdges) {
  Report r(operations(), 1280, 720);
  struct Case {
    Offset delta;
    Offset after;
  };
  for (const Case& c : std::vector<Case>{
           {{5000, 0}, {420, 8}}, {{-5000, -5000}, {0, 0}}, {{100, 10}, {100, 10}}, {{0, 5000}, {100, 16}}}) {
    report_modal_drag(r.state, r.cls, c.delta);
    EXPECT_EQ(r.state.offset, c.after) << c.delta.x << "," << c.delta.y;
  }
}

TEST(ReportModalGeometryTest, ResizeLimits) {
  struct Case {
    ReportResizeEdge edge;
    Offset delta;
    Offset offset;
    Size size;
  };
  // From 860 x 704 at (210, 8) in 1280 x 720; minimum 600 x 520.
  for (const Case& c : std::vector<Case>{
           {ReportResizeEdge::left, {100, 0}, {310, 8}, {760, 704}},
           {ReportResizeEdge::left, {500, 0}, {470, 8}, {600, 704}},  // stops at the minimum, right edge kept
           {ReportResizeEdge::left, {-500, 0}, {0, 8}, {1070, 704}},  // stops at the window's left edge
           {ReportResizeEdge::right, {500, 0}, {210, 8}, {1070, 704}},   // stops at the right edge
           {ReportResizeEdge::right, {-500, 0}, {210, 8}, {600, 704}},   // the minimum
           {ReportResizeEdge::bottom, {0, -300}, {210, 8}, {860, 520}},  // the minimum
           {ReportResizeEdge::bottom, {0, 300}, {210, 8}, {860, 712}},   // the window's bottom
           {ReportResizeEdge::corner, {-50, -50}, {210, 8}, {810, 654}},
       }) {
    Report r(operations(), 1280, 720);
    report_modal_resize(r.state, r.cls, r.sizing, c.edge, c.delta);
    EXPECT_EQ(r.state.offset, c.offset) << static_cast<int>(c.edge) << " " << c.delta.x << "," << c.delta.y;
    EXPECT_EQ(r.state.size, c.size) << static_cast<int>(c.edge) << " " << c.delta.x << "," << c.delta.y;
  }
  // A minimum larger than the room gives way to the room.
  Report wide({.width = 700, .height = 400, .min_width = 900, .min_height = 300}, 800, 600);
  EXPECT_EQ(wide.state.size.width, 784);
  report_modal_resize(wide.state, wide.cls, wide.sizing, ReportResizeEdge::right, {10, 0});
  EXPECT_EQ(wide.state.size.width, 800 - wide.state.offset.x);
}

TEST(ReportModalGeometryTest, NarrowWindowsAndPhones) {
  // Narrower than 600 with fill_phone: the whole area, no margin, inert.
  Report r(operations(), 1280, 720);
  r.window(580, 700);
  EXPECT_TRUE(r.cls.fills_phone);
  EXPECT_FALSE(r.cls.desktop);
  EXPECT_EQ(r.state.size, (Size{580, 700}));
  EXPECT_EQ(r.state.offset, (Offset{0, 0}));
  EXPECT_EQ(report_modal_radius(r.cls), 0);
  const ReportModalState before = r.state;
  report_modal_toggle_maximize(r.state, r.cls);
  report_modal_drag(r.state, r.cls, {10, 10});
  EXPECT_EQ(r.state, before);

  // The issue composer on an upright phone: compact, width limited to the
  // room between the 16 px insets; in landscape 0.88 of it.
  const ReportModalSizing composer{
      .width = 560, .height = 380, .min_width = 320, .min_height = 260, .fill_phone = false};
  Report upright(composer, 390, 844);
  EXPECT_TRUE(upright.cls.compact_phone);
  EXPECT_EQ(upright.state.size, (Size{358, 380}));
  EXPECT_EQ(upright.cls.compact_insets, (EdgeInsets{16, 12, 16, 12}));
  Report landscape(composer, 844, 390);
  EXPECT_DOUBLE_EQ(landscape.state.size.width, 812 * 0.88);
  EXPECT_EQ(landscape.state.size.height, 366);
  EXPECT_EQ(report_modal_content_padding(upright.cls, upright.metrics), (EdgeInsets{12, 10, 12, 12}));
  EXPECT_EQ(report_modal_header_padding(upright.cls), (EdgeInsets{12, 8, 4, 8}));
  EXPECT_EQ(report_modal_header_padding(r.cls), (EdgeInsets{12, 8, 4, 8}));

  Report desktop(operations(), 1280, 720);
  EXPECT_EQ(report_modal_content_padding(desktop.cls, desktop.metrics), (EdgeInsets{20, 12, 20, 20}));
  EXPECT_EQ(report_modal_header_padding(desktop.cls), (EdgeInsets{20, 12, 12, 12}));
}

TEST(MarkdownEditorLayoutTest, SplitHeightsAndHandleDrag) {
  EXPECT_EQ(markdown_split_heights(600, 0.5), (MarkdownSplitHeights{296, 296}));
  EXPECT_EQ(markdown_split_heights(std::numeric_limits<double>::infinity(), 0.5).preview, 196);
  EXPECT_EQ(markdown_split_heights(std::nan(""), 0.5).preview, 196);
  EXPECT_EQ(markdown_split_heights(4, 0.5), (MarkdownSplitHeights{0, 0}));
  const double up = markdown_split_drag(0.5, -100, 592);
  EXPECT_NEAR(markdown_split_heights(600, up).preview, 196, 1e-9);
  EXPECT_DOUBLE_EQ(markdown_split_drag(0.5, -5000, 592), 0.2);
  EXPECT_DOUBLE_EQ(markdown_split_drag(0.5, 5000, 592), 0.8);
  EXPECT_NEAR(markdown_split_heights(600, 0.2).preview, 118.4, 1e-9);
  EXPECT_NEAR(markdown_split_heights(600, 0.9).preview, 473.6, 1e-9);  // a stored ratio is limited too
  EXPECT_DOUBLE_EQ(markdown_split_drag(0.5, 100, 0), 0.5);             // no room: no change
}

}  // namespace
}  // namespace app
