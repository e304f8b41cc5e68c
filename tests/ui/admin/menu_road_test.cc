// Every entry of an administrator's left menu, clicked as a user does:
// twice in a row (the route replaced by itself), used, and once more, when
// the screen's floating button opens its dialog and Escape closes it while
// the server holds every call. The screens share nothing that a leaving
// screen may take away: no crash, no list left busy, and each list still
// asks the server when refreshed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/view/layouts/layout.h"
#include "app/view/layouts/left_bar.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using namespace std::chrono_literals;

class MenuRoad : public test::AdminInAppTest {
 protected:
  MenuRoad() { window.set_default_size(1280, 720); }  // the main window's opening size
  // The left bar of the screen shown.
  app::LeftBar* bar() {
    for (auto* found : test::find_all<app::LeftBar>(window))
      if (found->get_mapped()) return found;
    return nullptr;
  }
  // Clicks the entry's button and waits for a new screen of its route.
  void click_entry(std::size_t index, const std::string& wanted) {
    app::LeftBar* shown = nullptr;
    ASSERT_TRUE(
        test::run_until([&] { return (shown = bar()) && shown->entry_buttons().size() > index; }, 20s));
    app::RouteContent* before = root().navigator().current_content();
    shown->entry_buttons()[index]->clicked();
    ASSERT_TRUE(test::run_until(
        [&] {
          auto* now = root().navigator().current_content();
          auto* page = screen_as<Gtk::Widget>();
          return now && now != before && page && page->get_mapped() && route() == wanted;
        },
        20s))
        << "entry " << wanted << " shows " << route();
    painted_twice();
  }
  // Types a letter in the list's filter, clears it, and refreshes: the
  // refresh is offered again (nothing left busy) and reaches the server.
  void use_the_list(const std::string& name) {
    auto* page = screen_as<Gtk::Widget>();
    ASSERT_NE(page, nullptr);
    auto tables = test::find_all<app::GenericTable>(*page);
    if (tables.empty()) return;
    app::GenericTable& table = *tables.front();
    if (table.filter_entry().get_mapped()) {
      table.filter_entry().set_text("a");
      test::pump_for(100ms);
      table.filter_entry().set_text("");
    }
    if (!table.refresh_button().get_mapped()) return;
    ASSERT_TRUE(test::run_until([&] { return table.refresh_button().get_sensitive(); }, 20s))
        << name << ": the list stays busy";
    const std::size_t calls = server.call_count();
    table.refresh_button().clicked();
    EXPECT_TRUE(test::run_until([&] { return server.call_count() > calls; }, 20s)) << name << ": no call";
    EXPECT_TRUE(test::run_until([&] { return table.refresh_button().get_sensitive(); }, 20s))
        << name << ": busy after the refresh";
  }
  // The first button of the screen's floating area, if it has one.
  Gtk::Button* floating_button() {
    for (auto* layout : test::find_all<app::Layout>(window)) {
      if (!layout->get_mapped()) continue;
      for (auto* button : test::find_all<Gtk::Button>(layout->floating_area()))
        if (button->get_mapped() && button->get_sensitive()) return button;
    }
    return nullptr;
  }
  // Opens the screen's dialog from its floating button while the server
  // holds every call (what the dialog asks on opening stays unanswered),
  // closes it with Escape, lets the server answer again and uses the list.
  void escape_the_dialog(const std::string& name) {
    Gtk::Button* button = floating_button();
    if (!button) return;
    server.hold_all(true);
    button->clicked();
    if (test::run_until([&] { return !layer().empty(); }, 5s)) {
      painted_twice();
      escaped.push_back(name);
      test::press_key(window, GDK_KEY_Escape);
      EXPECT_TRUE(test::run_until([&] { return layer().empty(); }, 10s))
          << name << ": Escape left the dialog";
    }
    server.hold_all(false);
    use_the_list(name);
  }
  std::vector<std::string> escaped;  // the routes whose dialog was closed with Escape
};

TEST_F(MenuRoad, EveryEntryClickedTwiceUsedAndOnceMore) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  sign_in();
  ASSERT_TRUE(test::run_until([&] { return !route().empty() && route() != "/auth/login" && bar(); }, 20s));
  std::vector<std::string> routes;
  for (const auto* entry : bar()->menu().entries()) routes.push_back(entry->route);
  ASSERT_GE(routes.size(), 10u) << "the administrator's menu";

  for (std::size_t i = 0; i < routes.size(); ++i) {
    SCOPED_TRACE(routes[i]);
    for (int click = 0; click < 2; ++click) {
      click_entry(i, routes[i]);
      ASSERT_FALSE(HasFatalFailure());
    }
    use_the_list(routes[i]);
    ASSERT_FALSE(HasFatalFailure());
  }
  for (std::size_t i = 0; i < routes.size(); ++i) {
    SCOPED_TRACE(routes[i]);
    click_entry(i, routes[i]);
    ASSERT_FALSE(HasFatalFailure());
    use_the_list(routes[i]);
    ASSERT_FALSE(HasFatalFailure());
    escape_the_dialog(routes[i]);
  }
  EXPECT_GE(escaped.size(), 5u) << "the floating buttons of the lists open their dialogs";
  expect_no_not_found();
}

}  // namespace
