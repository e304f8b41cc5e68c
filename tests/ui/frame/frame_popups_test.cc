// Every pop-up of the frame lies inside the window, at a common desktop
// size and at the smallest sizes the runner lets the window take, read from
// the widgets' allocations.
#include "app/view/layouts/frame_popups.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <algorithm>

#include "tests/support/main_loop.h"
#include "tests/ui/frame/frame_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using test::WindowSize;

// The inbox panel's shape (the panel itself is tested in the notifications
// views' tests): 360 wide where there is room, narrower as far as its wrapped
// lines allow, its read-all action at the right of the header and six long
// notifications below.
class InboxPanelShape : public Gtk::Box {
 public:
  InboxPanelShape() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
    set_border_width(12);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*Gtk::make_managed<Gtk::Label>("Notifications"), Gtk::PACK_SHRINK);
    header->pack_end(read_all, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    for (int i = 0; i < 6; ++i) {
      auto* tile = Gtk::make_managed<Gtk::Label>(
          fmt::format("Supply plan {} for the tower block was approved. The warehouse keeper of site 3 "
                      "confirmed the delivery of rebar, cement and plywood.",
                      i + 1));
      tile->set_line_wrap(true);
      tile->set_xalign(0);
      pack_start(*tile, Gtk::PACK_SHRINK);
    }
    pack_start(show_all_button, Gtk::PACK_SHRINK);
    show_all();
  }

  Gtk::Button read_all{"Read all"};
  Gtk::Button show_all_button{"Show all"};

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    natural = std::max(minimum, 360);
  }
};

class FramePopups : public test::FrameFixture, public ::testing::WithParamInterface<WindowSize> {
 protected:
  FramePopups() {
    frame->slots.notifications_bell = [](int) -> std::unique_ptr<Gtk::Widget> {
      return std::make_unique<Gtk::Label>("bell");
    };
    frame->slots.notifications_panel = [this](std::function<void()>) -> std::unique_ptr<Gtk::Widget> {
      auto panel = std::make_unique<InboxPanelShape>();
      inbox_panel = panel.get();
      return panel;
    };
  }

  // The widget's rectangle lies inside the window (the root overlay fills it).
  ::testing::AssertionResult inside_window(Gtk::Widget& widget) {
    int x = 0;
    int y = 0;
    if (!widget.translate_coordinates(*overlay, 0, 0, x, y))
      return ::testing::AssertionFailure() << "not in the window";
    const int w = widget.get_allocated_width();
    const int h = widget.get_allocated_height();
    const int width = overlay->get_allocated_width();
    const int height = overlay->get_allocated_height();
    if (w > 1 && h > 1 && x >= 0 && y >= 0 && x + w <= width && y + h <= height)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << "," << y << " size " << w << "x" << h
                                         << " in a window of " << width << "x" << height;
  }

  // The kit's pop-up: its frame inside the window and its content never
  // wider than the frame's inside (so nothing is cut or hidden sideways).
  void expect_menu_inside(app::CustomPopupMenu& popup, const std::string& shot) {
    popup.open();
    ASSERT_TRUE(popup.is_open()) << shot;
    auto* menu = dynamic_cast<Gtk::ScrolledWindow*>(popup.menu_frame());
    ASSERT_NE(menu, nullptr) << "placed in the window's overlay";
    ASSERT_TRUE(test::run_until([&] { return menu->get_mapped() && menu->get_allocated_width() > 1; }));
    screenshot(shot);
    EXPECT_TRUE(inside_window(*menu)) << shot;
    auto* viewport = dynamic_cast<Gtk::Bin*>(menu->get_child());
    ASSERT_TRUE(viewport && viewport->get_child());
    EXPECT_LE(viewport->get_child()->get_allocated_width(), viewport->get_allocated_width())
        << shot << ": cut sideways";
    popup.close();
  }

  InboxPanelShape* inbox_panel = nullptr;
};

TEST_P(FramePopups, EveryPopupLiesInsideTheWindow) {
  const WindowSize size = GetParam();
  // A screen whose own content narrows to the smallest window.
  open("/app/admin/tariffs");
  // The wide form's content holds the window wider than a small size until
  // the frame has taken its narrow form: narrowed in two steps, as by hand.
  if (size.width < 769) resize(760, size.height);
  resize(size.width, size.height);
  app::Layout* layout = current_layout();
  ASSERT_NE(layout, nullptr);
  const bool wide = layout->form() == app::LayoutForm::wide;
  const std::string name = std::string("popups_") + size.name;

  app::LanguagePopup* language =
      wide ? layout->top_bar().language_popup() : layout->app_bar().language_popup();
  ASSERT_NE(language, nullptr);
  expect_menu_inside(*language, name + "_language");

  app::NotificationsPopup* bell =
      wide ? layout->top_bar().notifications_popup() : layout->app_bar().notifications_popup();
  ASSERT_NE(bell, nullptr);
  bell->open();
  ASSERT_NE(inbox_panel, nullptr);
  // The header's action is what the window's edge used to cut.
  ASSERT_TRUE(test::run_until([&] { return inbox_panel->read_all.get_allocated_width() > 1; }));
  EXPECT_TRUE(inside_window(inbox_panel->read_all)) << "read all";
  bell->close();
  expect_menu_inside(*bell, name + "_inbox");

  if (wide) {
    layout->top_bar().account_button().clicked();
    ASSERT_TRUE(test::run_until(
        [&] { return layout->account_panel() && layout->account_panel()->get_allocated_width() > 1; }));
    screenshot(name + "_account");
    EXPECT_TRUE(inside_window(*layout->account_panel())) << "account panel";
    layout->close_account_panel();

    layout->open_right_bar();
    ASSERT_TRUE(test::run_until([&] {
      return layout->right_bar() && layout->right_bar()->get_mapped() &&
             layout->right_bar()->get_allocated_width() > 1;
    }));
    screenshot(name + "_right_bar");
    EXPECT_TRUE(inside_window(*layout->right_bar())) << "right bar";
    layout->close_right_bar();
  } else {
    expect_menu_inside(layout->app_bar().account_popup(), name + "_account");

    layout->open_drawer();
    ASSERT_TRUE(test::run_until([&] {
      return layout->drawer_bar() && layout->drawer_bar()->get_mapped() &&
             layout->drawer_bar()->get_allocated_width() > 1;
    }));
    screenshot(name + "_drawer");
    EXPECT_TRUE(inside_window(*layout->drawer_bar())) << "left drawer";
    layout->close_drawer();
  }

  notices.show({"The plan could not be saved",
                "The server refused the supply plan of the tower block because the warehouse "
                "of site 3 no longer exists; choose another warehouse and save the plan again.",
                app::SnackBarStyle::error, std::chrono::seconds(60)});
  app::SnackBarView& snack = overlay->notice_layer();
  ASSERT_TRUE(test::run_until([&] { return snack.get_child_revealed(); }));
  screenshot(name + "_snack_bar");
  EXPECT_TRUE(inside_window(snack)) << "snack bar";
  auto& message = const_cast<Gtk::Label&>(snack.message_label());
  EXPECT_TRUE(inside_window(message)) << "snack bar message";
  int lines_min = 0;
  int lines_natural = 0;
  message.get_preferred_height_for_width(message.get_allocated_width(), lines_min, lines_natural);
  EXPECT_GE(message.get_allocated_height(), lines_min) << "every line of the message shows";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FramePopups, ::testing::ValuesIn(test::kPopupWindowSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

}  // namespace
