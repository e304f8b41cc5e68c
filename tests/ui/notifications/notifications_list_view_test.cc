// The notifications page on a display: rows from the controller in the
// table, the count pill, and a click on a row opening its notification
// (never a click in the check-box column).
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

using test::inbox_item;

struct NotificationsListView : ::testing::Test {
  test::FakeClock clock;
  test::ScriptedInboxRepository repo;
  app::NotificationsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  std::unique_ptr<app::NotificationsInboxService> inbox;
  std::unique_ptr<app::NotificationsListController> controller;
  std::vector<app::AppNotification> rows;
  Gtk::Window window;

  // Every page answers the same rows of 42 in 3 pages; repeats are dropped.
  app::Task<app::PaginatedNotifications> answer(std::int32_t, std::int32_t page, bool) {
    co_return app::PaginatedNotifications{rows, 42, page, 3};
  }

  NotificationsListView() {
    repo.on_list = [this](std::int32_t limit, std::int32_t page, bool unread) {
      return answer(limit, page, unread);
    };
    app::NotificationsInboxEnvironment env;
    env.signed_in = [] { return true; };
    env.user_id = [] { return std::optional<std::string>("u"); };
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.clock = &clock;
    inbox = std::make_unique<app::NotificationsInboxService>(std::move(env));
    app::NotificationsListEnvironment list;
    list.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    list.load_unread_only = [] { return false; };
    controller = std::make_unique<app::NotificationsListController>(appearance, *inbox, std::move(list));
  }
  ~NotificationsListView() override {
    if (window.get_child()) window.remove();
  }
};

TEST_F(NotificationsListView, ShowsTheControllersRowsAndOpensAClickedRow) {
  repo.count = 7;
  rows = {inbox_item("a", "First"), inbox_item("b", "Second", true), inbox_item("c", "Third")};
  test::run_task(inbox->refresh());
  controller->on_init();

  std::vector<std::string> opened;
  app::NotificationsListPage page(*controller, [&](app::AppNotification item) { opened.push_back(item.id); });
  window.add(page);
  test::show_window(window, 900, 700);
  auto& table = page.table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 3 && table.grid_view().get_mapped(); }));
  EXPECT_EQ(*table.model().grid().row(1).key, "b");
  EXPECT_EQ(table.model().grid().row(1).text("status"), app::notification_status_label(rows[1]));
  EXPECT_EQ(page.table_box().counter_text(), "3 / 42");

  // The count pill: hidden at 0, the number in a 22-wide pill, "99+" from 100.
  EXPECT_TRUE(page.count_pill().get_visible());
  EXPECT_EQ(page.count_pill().get_text(), "7");
  int w = 0, h = 0;
  page.count_pill().get_size_request(w, h);
  EXPECT_EQ(w, 22);
  inbox->unread_count().set(120);
  EXPECT_EQ(page.count_pill().get_text(), "99+");
  inbox->unread_count().set(0);
  EXPECT_FALSE(page.count_pill().get_visible());

  // A click in the check-box column selects and does not open.
  test::click_table_cell(table, 1, 0);
  ASSERT_TRUE(test::run_until([&] { return controller->is_selected("b"); }));
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(page.mark_read_button().get_sensitive());  // only a read row is selected

  test::click_table_cell(table, 2, 1);
  ASSERT_TRUE(test::run_until([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{"c"});

  window.remove();
  controller->on_close();
}

}  // namespace
