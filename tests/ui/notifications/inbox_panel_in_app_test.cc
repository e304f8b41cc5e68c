// The inbox panel opened from the bell of the running application lies
// inside the window, its "read all" action uncut, at a common desktop size
// and at the smallest landscape and portrait windows the runner allows; at
// the opening size and the smallest window, in English and Russian, each
// item's date line reads whole once scrolled to.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "quenlo/notifications.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/window_sizes.h"

namespace {

using test::WindowSize;

class InboxPanelFixture : public test::AppRoadTest {
 protected:
  InboxPanelFixture() : test::AppRoadTest(0) {
    quenlo::NotificationsListResponse inbox;
    for (int i = 1; i <= 6; ++i) {
      auto* n = inbox.add_notifications();
      n->set_id(fmt::format("n{}", i));
      n->set_type("admin_broadcast");
      n->set_title(fmt::format("Supply plan {} for the tower block was approved", i));
      n->set_body("The warehouse keeper of site 3 confirmed the delivery of rebar, cement and plywood.");
      // The last ones no longer concern anybody: their date line says so.
      n->set_is_active(i < 5);
      n->mutable_created_at()->set_seconds(1'760'000'000 + i);
    }
    reply_inbox(std::move(inbox));
  }

  // The frame of the screen shown (a user lands on the workspace list).
  app::Layout* layout() { return test::find_widget<app::Layout>(window); }

  void resize(int width, int height) {
    window.resize(width, height);
    EXPECT_TRUE(test::run_until([&] {
      app::Layout* frame = layout();
      return window.get_allocated_width() == width && window.get_allocated_height() == height && frame &&
             frame->form() == app::layout_form_for_width(frame->get_allocated_width());
    })) << "the window did not take "
        << width << " x " << height << " (it has " << window.get_allocated_width() << " x "
        << window.get_allocated_height() << ")";
    painted_twice();
  }

  // Opens the bell's panel of the frame shown and waits for its six items.
  app::NotificationsPopup* open_bell(app::NotificationsInboxPanel*& panel) {
    app::Layout* frame = layout();
    if (!frame) return nullptr;
    const bool wide = frame->form() == app::LayoutForm::wide;
    app::NotificationsPopup* bell =
        wide ? frame->top_bar().notifications_popup() : frame->app_bar().notifications_popup();
    if (!bell) return nullptr;
    bell->open();
    // The panel is built again when the inbox's answer arrives: found anew
    // once the window has painted what it shows.
    const auto shown = [&] {
      panel = test::find_widget<app::NotificationsInboxPanel>(window);
      return panel && panel->tiles().size() == 6 && panel->read_all_button().get_allocated_width() > 1;
    };
    if (!test::run_until(shown)) return nullptr;
    painted_twice();
    return test::run_until(shown) ? bell : nullptr;
  }

  // The widget's rectangle lies inside the window.
  ::testing::AssertionResult inside_window(Gtk::Widget& widget) {
    int x = 0;
    int y = 0;
    if (!widget.translate_coordinates(window, 0, 0, x, y))
      return ::testing::AssertionFailure() << "not shown";
    const int w = widget.get_allocated_width();
    const int h = widget.get_allocated_height();
    if (w > 1 && h > 1 && x >= 0 && y >= 0 && x + w <= window.get_allocated_width() &&
        y + h <= window.get_allocated_height())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << x << "," << y << " size " << w << "x" << h << " in a window of "
           << window.get_allocated_width() << "x" << window.get_allocated_height();
  }
};

class InboxPanelInApp : public InboxPanelFixture, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(InboxPanelInApp, TheBellsPanelLiesInsideTheWindowWithReadAllUncut) {
  const WindowSize size = GetParam();
  start_signed_in();
  ASSERT_FALSE(HasFatalFailure());
  // Someone without a role stays on the home screen, whose content narrows
  // to the smallest window.
  ASSERT_TRUE(test::run_until([&] { return layout() && layout()->get_mapped(); }));
  painted_twice();
  ASSERT_EQ(route(), "/");
  // The wide form's content holds the window wider than a small size until
  // the frame has taken its narrow form: narrowed in two steps, as by hand.
  if (size.width < 769) resize(760, size.height);
  resize(size.width, size.height);
  app::Layout* frame = layout();
  ASSERT_NE(frame, nullptr);
  const bool wide = frame->form() == app::LayoutForm::wide;
  app::NotificationsPopup* bell =
      wide ? frame->top_bar().notifications_popup() : frame->app_bar().notifications_popup();
  ASSERT_NE(bell, nullptr);

  // The unread count's mark over the bell shows whole.
  auto* mark = test::find_widget<app::InboxCountBadge>(*bell);
  ASSERT_TRUE(mark && test::run_until([&] { return mark->get_mapped() && mark->count() == 6; }));
  int mark_x = 0;
  int mark_y = 0;
  ASSERT_TRUE(mark->translate_coordinates(window, 0, 0, mark_x, mark_y));
  // Its disc is centred 4 inside the icon's top-right corner, 16 across.
  EXPECT_GE(mark_y + 4 - 8, 0) << "the count's mark is cut by the window's top edge";
  EXPECT_LE(mark_x + mark->get_allocated_width() - 4 + 8, window.get_allocated_width());

  app::NotificationsInboxPanel* panel = nullptr;
  ASSERT_EQ(open_bell(panel), bell) << "the panel shows the six unread notifications";
  test::save_png(window, std::string("inbox_panel_in_app_") + size.name);
  EXPECT_TRUE(inside_window(*panel)) << "the panel";
  EXPECT_TRUE(inside_window(panel->read_all_button())) << "read all";
  EXPECT_TRUE(inside_window(panel->show_all_button())) << "show all";
  bell->close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, InboxPanelInApp, ::testing::ValuesIn(test::kPopupWindowSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

// The panel at the opening size and the smallest window, in a language.
using Look = std::tuple<WindowSize, const char*>;

class InboxPanelDates : public InboxPanelFixture, public ::testing::WithParamInterface<Look> {};

TEST_P(InboxPanelDates, EachItemsDateLineReadsWhole) {
  const auto [size, language] = GetParam();
  start_signed_in();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test::run_until([&] { return layout() && layout()->get_mapped(); }));
  if (std::string(language) != "en") {
    root().frame().actions.change_language(app::Language::from_code(language));
    ASSERT_TRUE(
        test::run_until([&] { return root().frame().customizer.current_language().code == language; }));
    // The bars are built again for the language on a later turn (the bell
    // and its panel with them): the new language menu names the language.
    ASSERT_TRUE(test::run_until([&] {
      app::LanguagePopup* menu = layout() ? layout()->top_bar().language_popup() : nullptr;
      return menu && menu->get_tooltip_text() == root().frame().customizer.current_language().language_name;
    }));
  }
  painted_twice();
  if (size.width < 769) resize(760, size.height);
  resize(size.width, size.height);
  app::NotificationsInboxPanel* panel = nullptr;
  app::NotificationsPopup* bell = open_bell(panel);
  ASSERT_NE(bell, nullptr) << "the panel shows the six unread notifications";
  test::save_png(window, std::string("inbox_panel_dates_") + size.name + "_" + language);
  Gtk::ScrolledWindow* list = nullptr;
  for (Gtk::Widget* up = panel->tiles().front(); up && !list; up = up->get_parent())
    list = dynamic_cast<Gtk::ScrolledWindow*>(up);
  ASSERT_NE(list, nullptr);
  const auto view_at = test::area_in(*list, window);
  ASSERT_TRUE(view_at);
  Gdk::Rectangle view = *view_at;
  // The date line: the last line of an item's column.
  const auto date_line = [](Gtk::Widget* tile) {
    auto* column = dynamic_cast<Gtk::Box*>(dynamic_cast<Gtk::Bin*>(tile)->get_child());
    return column ? column->get_children().back() : nullptr;
  };
  // As opened: an item that shows at all shows its date line whole, the
  // hint of an item no longer relevant included.
  std::size_t whole = 0;
  for (Gtk::Widget* tile : panel->tiles()) {
    Gtk::Widget* line = date_line(tile);
    ASSERT_NE(line, nullptr);
    auto at = test::area_in(*tile, window);
    ASSERT_TRUE(at);
    if (!at->intersects(view)) continue;
    EXPECT_EQ(test::hidden_part(*line), "") << "the date line of a tile shown";
    ++whole;
  }
  EXPECT_GE(whole, 1u) << "no item shows";
  // Scrolled to with the mouse wheel, each line reads whole, up to its end.
  for (Gtk::Widget* tile : panel->tiles()) {
    Gtk::Widget* line = date_line(tile);
    for (int i = 0; i < 40 && !test::hidden_part(*line).empty(); ++i) {
      test::scroll_down(*list);
      test::pump_for(std::chrono::milliseconds(20));
    }
    for (Gtk::Label* label : test::find_all<Gtk::Label>(*line)) {
      SCOPED_TRACE(label->get_text().raw());
      EXPECT_EQ(test::hidden_part(*label), "");
      int text_width = 0, text_height = 0;
      label->get_layout()->get_pixel_size(text_width, text_height);
      EXPECT_GE(label->get_allocated_width(), text_width) << "the line is cut at its end";
    }
  }
  bell->close();
}

INSTANTIATE_TEST_SUITE_P(Looks, InboxPanelDates,
                         ::testing::Combine(::testing::Values(test::kOpeningSize, test::kPopupWindowSizes[2]),
                                            ::testing::Values("en", "ru")),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
