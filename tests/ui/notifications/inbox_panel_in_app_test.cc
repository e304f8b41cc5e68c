// The inbox panel opened from the bell of the running application lies
// inside the window, its "read all" action uncut, at a common desktop size
// and at the smallest landscape and portrait windows the runner allows.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "quenlo/notifications.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using test::WindowSize;

class InboxPanelInApp : public test::AppRoadTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  InboxPanelInApp() : test::AppRoadTest(0) {
    quenlo::NotificationsListResponse inbox;
    for (int i = 1; i <= 6; ++i) {
      auto* n = inbox.add_notifications();
      n->set_id(fmt::format("n{}", i));
      n->set_type("admin_broadcast");
      n->set_title(fmt::format("Supply plan {} for the tower block was approved", i));
      n->set_body("The warehouse keeper of site 3 confirmed the delivery of rebar, cement and plywood.");
      n->set_is_active(true);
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

  bell->open();
  // The panel is built again when the inbox's answer arrives: found anew
  // once the window has painted what it shows.
  app::NotificationsInboxPanel* panel = nullptr;
  const auto shown = [&] {
    panel = test::find_widget<app::NotificationsInboxPanel>(window);
    return panel && panel->tiles().size() == 6 && panel->read_all_button().get_allocated_width() > 1;
  };
  ASSERT_TRUE(test::run_until(shown)) << "the panel shows the six unread notifications";
  painted_twice();
  ASSERT_TRUE(test::run_until(shown));
  test::save_png(window, std::string("inbox_panel_in_app_") + size.name);
  EXPECT_TRUE(inside_window(*panel)) << "the panel";
  EXPECT_TRUE(inside_window(panel->read_all_button())) << "read all";
  EXPECT_TRUE(inside_window(panel->show_all_button())) << "show all";
  bell->close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, InboxPanelInApp, ::testing::ValuesIn(test::kPopupWindowSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

}  // namespace
