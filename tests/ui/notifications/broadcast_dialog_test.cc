// The broadcast dialog on a display: a broadcast with its text shows its
// title and body at once; one the server does not know ends in the
// not-found notice; the close button closes it; a link that fails to open
// is told.
#include <gtest/gtest.h>

#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/helpers/widgets/markdown/markdown_segment_view.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/notifications_wiring.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using app::AppNotification;

class BroadcastDialogView : public test::DialogWindowTest {
 protected:
  // Searches the card anew on each call and returns null while the layer is empty or the card
  // holds no such dialog, so run_until can poll it.
  app::BroadcastNotificationDialog* dialog() {
    if (layer().empty()) return nullptr;
    auto found = test::find_all<app::BroadcastNotificationDialog>(card());
    return found.empty() ? nullptr : found.front();
  }
  // Suspends for 50 ms before it answers, which leaves the loading state visible to a test before
  // the lookup comes back empty.
  app::Task<std::optional<AppNotification>> hold_then_nothing() {
    co_await app::sleep_for(std::chrono::milliseconds(50));
    co_return std::nullopt;
  }
  app::BroadcastDialogEnvironment env() {
    app::BroadcastDialogEnvironment e;
    e.preview = [] { return std::vector<AppNotification>{}; };
    // This lookup finds nothing whatever the id, so a title or body on display must come from the
    // item the test passed in.
    e.find_by_id = [this](std::string) { return hold_then_nothing(); };
    e.mark_read = [this](std::string id) { marked.push_back(id); };
    return e;
  }
  std::vector<std::string> marked;
};

TEST_F(BroadcastDialogView, ShowsTheGivenBroadcastAndCloses) {
  AppNotification item;
  item.id = "b1";
  item.title = "Maintenance";
  item.body = "**Tonight** at 22:00";
  item.created_at = app::DateTime::local(1'700'000'000'000'000);
  bool done = false;
  scope_.spawn(test::collect_void(app::show_broadcast_notification_dialog(layer(), item, env()), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() != nullptr; }));
  EXPECT_EQ(dialog()->shown_title(), "Maintenance");
  EXPECT_EQ(test::find_all<app::BroadcastMarkdownBody>(dialog()->region()).size(), 1u);
  EXPECT_EQ(marked, std::vector<std::string>{"b1"});
  // GTK gives a widget a 1 by 1 allocation until it is laid out, so a larger width means the
  // button has a real area to click.
  ASSERT_TRUE(test::run_until([&] { return dialog()->close_button().get_allocated_width() > 1; }));
  test::click_button(dialog()->close_button());
  ASSERT_TRUE(test::run_until([&] { return done; }));
}

TEST_F(BroadcastDialogView, AnUnknownBroadcastEndsInTheNotFoundNotice) {
  AppNotification item;
  // With only an id set there is no text to show, so the dialog has to go through the lookup.
  item.id = "gone";
  bool done = false;
  scope_.spawn(test::collect_void(app::show_broadcast_notification_dialog(layer(), item, env()), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() != nullptr; }));
  EXPECT_TRUE(dialog()->controller().loading());
  ASSERT_TRUE(test::run_until([&] { return dialog()->controller().missing(); }));
  EXPECT_FALSE(dialog()->controller().loading());
  EXPECT_TRUE(test::find_all<app::BroadcastMarkdownBody>(dialog()->region()).empty());
  EXPECT_EQ(test::find_all<app::MyText>(dialog()->region()).size(), 1u);
  EXPECT_TRUE(marked.empty());
  escape();
  ASSERT_TRUE(test::run_until([&] { return done; }));
}

// The body's links open in the notifications' own scope, which drops
// nothing: a link the desktop fails to open reaches the default handler.
TEST_F(BroadcastDialogView, ALinkThatFailsToOpenIsTold) {
  std::vector<std::string> told;
  app::UiScope::set_default_error_handler([&told](std::exception_ptr) { told.push_back("told"); });
  auto& l = app::ServiceLocator::instance();
  l.register_lazy<app::NotificationsWorkScope>([] { return std::make_shared<app::NotificationsWorkScope>(); });
  l.register_instance<app::UrlService>(std::make_shared<app::UrlService>(
      "https://quenlo.test", [](std::string, app::UrlLaunchMode) -> app::Task<bool> {
        throw std::runtime_error("no browser");
        // Never reached, but a co_return makes the lambda a coroutine: the exception is then
        // carried by the returned task to whoever awaits it, instead of leaving the call itself.
        co_return false;
      }));
  AppNotification item;
  item.id = "b1";
  item.title = "Maintenance";
  item.body = "[The plan](https://quenlo.test/plan)";
  bool done = false;
  scope_.spawn(test::collect_void(app::show_broadcast_notification_dialog(layer(), item, env()), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() != nullptr; }));
  auto segments = test::find_all<app::MarkdownSegmentView>(dialog()->region());
  ASSERT_EQ(segments.size(), 1u);
  // The link is the whole body, so offset 1 lies within it. The call returns true although the
  // launch fails; the failure shows up in told.
  ASSERT_TRUE(segments[0]->open_link_at(segments[0]->get_buffer()->get_iter_at_offset(1)));
  // The test runs no main loop between the call above and this check, so the failure must already
  // have been handed over.
  EXPECT_EQ(told, std::vector<std::string>{"told"});
  escape();
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // The handler refers to told, a local of this test, so it is cleared while told still exists.
  // The locator is reset to keep the registrations above from later tests.
  app::UiScope::set_default_error_handler({});
  l.reset();
}

}  // namespace
