// The bell with its count badge and the inbox panel on a display, over an
// inbox service fed by a scripted inbox.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

using test::inbox_item;

struct InboxViews : ::testing::Test {
  test::FakeClock clock;
  test::ScriptedInboxRepository repo;
  // Built on repo, and the inbox service below reaches both this and clock, so all three are
  // declared before it and destroyed after it.
  app::NotificationsUseCases use_cases{repo};
  std::unique_ptr<app::NotificationsInboxService> inbox;
  std::vector<std::string> events;
  app::UiScope scope;
  Gtk::Window window;

  InboxViews() {
    app::NotificationsInboxEnvironment env;
    env.signed_in = [] { return true; };
    env.user_id = [] { return std::optional<std::string>("u"); };
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.clock = &clock;
    inbox = std::make_unique<app::NotificationsInboxService>(std::move(env));
  }
  ~InboxViews() override {
    // The window may already be empty here, when a test took its widget out or the widget was
    // destroyed with the test body.
    if (auto* child = window.get_child()) window.remove();
  }

  // count and items are set independently, since the unread total may exceed the items listed: 120
  // can go with a single item. The refresh runs to its end before this returns.
  void publish(std::int64_t count, std::vector<app::AppNotification> items) {
    repo.count = count;
    repo.items = std::move(items);
    test::run_task(inbox->refresh());
  }

  // Puts a real controller over the inbox service. Closing, routes, shown events and errors are
  // appended to one list in order, so comparing the whole list also catches an unexpected error.
  std::unique_ptr<app::NotificationsInboxPanel> panel() {
    app::InboxPanelEnvironment env;
    // Finishes without waiting for a turn of the main loop. The inner lambda captures nothing, so
    // its coroutine does not depend on the temporary lambda object.
    env.open.yield = [] { return app::Task<void>([]() -> app::Task<void> { co_return; }()); };
    env.open.mark_read = [this](std::string id) { return inbox->mark_read(std::move(id)); };
    env.open.spawn_quietly = [this](app::Task<void> work) { scope.spawn(std::move(work)); };
    env.open.show_error = [this](std::exception_ptr) { events.push_back("error"); };
    env.spawn = [this](app::Task<void> work) { scope.spawn(std::move(work)); };
    env.show_event = [this](std::string key) { events.push_back(key); };
    auto controller = std::make_unique<app::InboxPanelController>(*inbox, std::move(env));
    return std::make_unique<app::NotificationsInboxPanel>(
        std::move(controller), [this] { events.push_back("close"); },
        [this](std::string route) { events.push_back("go:" + route); });
  }
};

TEST_F(InboxViews, PanelShowsTheNewestUnreadItemsAndReadsAll) {
  auto view = panel();
  EXPECT_EQ(inbox->hiding_watchers(), 1);
  EXPECT_TRUE(view->tiles().empty());
  EXPECT_FALSE(view->read_all_button().has_action());

  publish(3, {inbox_item("a", "First"), inbox_item("b", "Second")});
  window.add(*view);
  test::show_window(window, 400, 500);
  ASSERT_EQ(view->tiles().size(), 2u);
  ASSERT_TRUE(view->read_all_button().has_action());

  // Set before the click, because the service asks the repository again after marking and takes
  // over whatever it then holds.
  repo.count = 0;  // the server's state after reading all
  repo.items.clear();
  test::click_button(view->read_all_button());
  ASSERT_TRUE(test::run_until([&] { return !events.empty(); }));
  EXPECT_EQ(repo.all_marked, 1);
  EXPECT_EQ(events, std::vector<std::string>{"notifications.read_all"});
  EXPECT_TRUE(view->tiles().empty());
  EXPECT_FALSE(view->read_all_button().has_action());
  EXPECT_EQ(repo.count_calls, 2);  // polled again after the server call

  events.clear();
  test::click_button(view->show_all_button());
  EXPECT_EQ(events, (std::vector<std::string>{"close", "go:/app/notifications"}));

  window.remove();
  // Destroying the panel has to release its watcher registrations; inbox is a fixture member and
  // is still there to count them.
  view.reset();
  EXPECT_EQ(inbox->watchers(), 0);
  EXPECT_EQ(inbox->hiding_watchers(), 0);
}

TEST_F(InboxViews, PanelIs360WideWhereThereIsRoomAndNarrowsOnASmallWindow) {
  auto item = inbox_item("a", "Supply plan 4 for the tower block was approved by the chief engineer");
  item.body = "The warehouse keeper of site 3 confirmed the delivery of rebar, cement and plywood.";
  publish(1, {item});
  auto view = panel();
  int minimum = 0;
  int natural = 0;
  // Measured without a window, so these are the widths the panel asks for and not an allocation.
  view->get_preferred_width(minimum, natural);
  EXPECT_EQ(natural, 360);
  // The smallest window is 300 wide and a pop-up keeps 8 from each edge.
  EXPECT_LE(minimum, 284);
}

TEST_F(InboxViews, OpeningAPlainItemClosesThePanelAndOnlyMarksItRead) {
  publish(1, {inbox_item("a", "Plain")});
  auto view = panel();
  window.add(*view);
  test::show_window(window, 400, 500);
  ASSERT_EQ(view->tiles().size(), 1u);
  test::click_center(*view->tiles()[0]);
  // The click only starts the work: the mark reaches the repository through a spawned task, so the
  // loop runs until it is recorded there.
  ASSERT_TRUE(test::run_until([&] { return !repo.marked.empty(); }));
  EXPECT_EQ(events.front(), "close");
  EXPECT_EQ(repo.marked, std::vector<std::string>{"a"});
}

TEST_F(InboxViews, BellBadgeFollowsTheUnreadCount) {
  app::NotificationsBellButton bell(*inbox, 20);
  window.add(bell);
  test::show_window(window, 200, 200);
  int min_w = 0, nat_w = 0;
  bell.get_preferred_width(min_w, nat_w);
  EXPECT_EQ(nat_w, 20);  // the icon alone, nothing reserved for the mark
  EXPECT_FALSE(bell.badge().get_visible());

  publish(3, {inbox_item("a")});
  EXPECT_TRUE(bell.badge().get_visible());
  EXPECT_TRUE(bell.rippling());
  // This ripple must have ended first, or the checks below could not tell a new one from it.
  ASSERT_TRUE(test::run_until([&] { return !bell.rippling(); }));
  // Only a rising count ripples: 3 to 2 does not, nor does 2 to 2 with another item, while 2 to
  // 120 does.
  publish(2, {inbox_item("a")});
  EXPECT_FALSE(bell.rippling());
  publish(2, {inbox_item("b")});
  EXPECT_FALSE(bell.rippling());
  publish(120, {inbox_item("a")});
  EXPECT_TRUE(bell.rippling());
  EXPECT_EQ(bell.count(), 120);
  bell.get_preferred_width(min_w, nat_w);
  EXPECT_EQ(nat_w, 20);
  window.remove();
}

}  // namespace
