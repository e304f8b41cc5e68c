// The desktop notifications service against a scripted runner channel, a
// scripted fallback and an in-memory preference store: what is shown when,
// what is remembered per user, and how a click opens an item.
#include <gtest/gtest.h>

#include <map>

#include "app/helpers/services/os_notifications/os_notifications_service.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

using app::AppNotification;
using test::inbox_item;

// Stands in for the fallback path the service takes when the runner channel does not show a
// notification. The two failures surface differently: init is a plain function and throws straight
// into its caller, while show is a coroutine, so its error is carried by the task to whoever
// awaits it.
struct FakeNotifier final : app::DesktopNotifier {
  bool fail = false;
  bool fail_init = false;
  std::vector<std::string> shown;
  int cancels = 0;
  std::function<void(std::string)> on_click;
  void init(std::function<void(std::string)> click) override {
    if (fail_init) throw std::runtime_error("no bus");
    on_click = std::move(click);
  }
  app::Task<void> show(std::int64_t, std::string title, std::string, std::string) override {
    if (fail) throw std::runtime_error("refused");
    shown.push_back(title);
    co_return;
  }
  app::Task<void> cancel_all() override {
    ++cancels;
    co_return;
  }
};

// Wires one service to recorders held in the same object. The callbacks capture `this`, so a rig
// must stay where it was built and must not be moved. `service` is declared last and is therefore
// destroyed first, while the state its callbacks use still exists.
struct OsRig {
  FakeNotifier notifier;
  std::map<std::string, std::vector<std::string>> prefs;
  std::string user = "u1";
  bool native_ok = true;
  std::vector<std::string> native;  // titles shown through the runner
  std::vector<std::string> payloads;
  std::vector<std::string> opened;
  int native_cancels = 0;
  std::vector<std::string> logs;
  std::unique_ptr<app::OsNotificationsService> service;

  // Answering false models a runner that did not show the notification, and it records nothing. On
  // success both lists grow together, so native[i] and payloads[i] belong to the same
  // notification.
  app::Task<bool> show_native(std::string title, std::string payload) {
    if (!native_ok) co_return false;
    native.push_back(title);
    payloads.push_back(payload);
    co_return true;
  }
  app::Task<void> save(std::string key, std::vector<std::string> list) {
    prefs[key] = std::move(list);
    co_return;
  }
  app::Task<void> nothing() { co_return; }
  app::Task<void> open(std::string payload) {
    opened.push_back(payload);
    co_return;
  }

  OsRig() {
    app::OsNotificationsEnvironment env;
    env.notifier = &notifier;
    env.user_id = [this] { return std::optional<std::string>(user); };
    // A missing key answers nullopt, which is distinct from a stored empty list. That lets the
    // service tell a user it has never saved anything for from one whose list was emptied.
    env.load_list = [this](const std::string& key) -> std::optional<std::vector<std::string>> {
      auto it = prefs.find(key);
      if (it == prefs.end()) return std::nullopt;
      return it->second;
    };
    env.save_list = [this](std::string key, std::vector<std::string> list) { return save(key, list); };
    // Only the payload and the title are kept, and they are passed on in swapped order. Both are
    // strings, so mixing them up would compile.
    env.show_native = [this](std::string, std::int64_t, std::string payload, std::string title) {
      return show_native(title, payload);
    };
    env.cancel_native = [this] {
      ++native_cancels;
      return nothing();
    };
    env.default_title = [] { return std::string("Notifications"); };
    env.next_frame = [this] { return nothing(); };
    env.open_payload = [this](std::string payload) { return open(payload); };
    env.log = [this](std::string line) { logs.push_back(line); };
    service = std::make_unique<app::OsNotificationsService>(std::move(env));
  }
  void sync(bool suppress, std::vector<AppNotification> items) {
    // The count is read before the move. Written inside the call below, it could be evaluated
    // after `items` had been emptied, since the order of arguments is not fixed. An empty list
    // thus means a count of zero.
    const auto count = static_cast<std::int64_t>(items.size());
    test::run_task(service->sync_inbox(suppress, count, std::move(items)));
  }
  // Looks up with operator[], which creates an empty list when nothing is saved. After such a call
  // load_list answers an empty list for u1 instead of nullopt, so take care where a test calls it
  // before a first sync.
  std::vector<std::string> stored() { return prefs["os_notif_seen_u1"]; }
};

TEST(OsNotifications, FirstSyncIsABaselineShowingOnlyTheFirstItem) {
  OsRig rig;
  test::run_task(rig.service->bind_session("u1"));
  // Of two unread items only "Second", the head of the list, is shown, yet both ids are
  // remembered. The saved list comes out sorted, a before b, although the inbox had b first.
  rig.sync(false, {inbox_item("b", "Second"), inbox_item("a", "First")});
  EXPECT_EQ(rig.native, std::vector<std::string>{"Second"});
  EXPECT_EQ(rig.stored(), (std::vector<std::string>{"a", "b"}));
  rig.sync(false, {inbox_item("b", "Second"), inbox_item("a", "First")});
  EXPECT_EQ(rig.native.size(), 1u);

  // Two new items show in list order; one failing on both paths comes again.
  rig.native_ok = false;
  // With both paths refusing, c and d each leave one log line and stay out of the saved list, so
  // the next sync treats them as new. The runner still refuses then, which is why they arrive
  // through the fallback. Id b is no longer in the inbox but stays remembered.
  rig.notifier.fail = true;
  rig.sync(false, {inbox_item("d", "Fourth"), inbox_item("c", "Third"), inbox_item("a", "First")});
  EXPECT_EQ(rig.stored(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rig.logs.size(), 2u);
  rig.notifier.fail = false;
  rig.sync(false, {inbox_item("d", "Fourth"), inbox_item("c", "Third"), inbox_item("a", "First")});
  EXPECT_EQ(rig.notifier.shown, (std::vector<std::string>{"Fourth", "Third"}));  // through the fallback
  EXPECT_EQ(rig.stored(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(OsNotifications, SuppressedBaselineAndZeroCount) {
  OsRig rig;
  rig.sync(true, {inbox_item("a"), inbox_item(" a "), inbox_item("  ")});
  EXPECT_TRUE(rig.native.empty());
  EXPECT_EQ(rig.stored(), std::vector<std::string>{"a"});  // spaces share a key; blank ids never enter

  // This is no longer the baseline, so suppression only postpones: n is neither shown nor saved.
  // Had it been saved here, the unsuppressed sync below would show nothing.
  rig.sync(true, {inbox_item("n"), inbox_item("a")});
  EXPECT_TRUE(rig.native.empty());
  EXPECT_EQ(rig.stored(), std::vector<std::string>{"a"});  // new items stay new
  rig.sync(false, {inbox_item("n", "New"), inbox_item("a")});
  EXPECT_EQ(rig.native, std::vector<std::string>{"New"});

  // A count of zero clears notifications on both paths, since either may have shown some. The seen
  // list survives, so a and n would not be announced again.
  rig.sync(false, {});
  EXPECT_EQ(rig.native_cancels, 1);
  EXPECT_EQ(rig.notifier.cancels, 1);
  EXPECT_EQ(rig.stored(), (std::vector<std::string>{"a", "n"}));
}

TEST(OsNotifications, SignOutForgetsTheSeenListSoTheNextSignInIsABaseline) {
  OsRig rig;
  test::run_task(rig.service->init());
  rig.sync(false, {inbox_item("a", "A")});
  // Both copies must go, the saved list and the set in memory. The rig offers no way to erase a
  // key, so forgetting means saving an empty list. If either copy kept a, the second "A" at the
  // end would not appear.
  test::run_task(rig.service->clear_session());
  EXPECT_TRUE(rig.stored().empty());
  EXPECT_TRUE(rig.service->seen().empty());
  test::run_task(rig.service->bind_session("u1"));
  rig.sync(false, {inbox_item("a", "A")});
  EXPECT_EQ(rig.native, (std::vector<std::string>{"A", "A"}));
}

TEST(OsNotifications, ClicksOpenNonEmptyPayloadsAndTitlesFallBack) {
  OsRig rig;
  test::run_task(rig.service->init());
  ASSERT_TRUE(rig.service->initialised());
  // The empty click goes first, so a wrongly opened one would be caught by the exact comparison
  // below. The click callback returns nothing to await, hence the wait on the main loop until
  // something has been opened.
  rig.notifier.on_click("");
  rig.notifier.on_click(R"({"id":"a"})");
  ASSERT_TRUE(test::run_until([&] { return !rig.opened.empty(); }));
  EXPECT_EQ(rig.opened, std::vector<std::string>{R"({"id":"a"})"});

  rig.sync(false, {inbox_item("x", "   ")});
  EXPECT_EQ(rig.native, std::vector<std::string>{"Notifications"});
  // rfind with position 0 is a prefix test: the payload must begin with the id, and what follows
  // is left open. The number checks below require a stable value from 0 to 2^31 - 1, which fits a
  // signed 32-bit integer.
  EXPECT_EQ(rig.payloads[0].rfind(R"({"id":"x",)", 0), 0u);
  EXPECT_EQ(app::os_notification_number("x"), app::os_notification_number("x"));
  EXPECT_GE(app::os_notification_number("x"), 0);
  EXPECT_LT(app::os_notification_number("x"), std::int64_t{1} << 31);
}

TEST(OsNotifications, AFailedInitIsLoggedAndTriedAgain) {
  OsRig rig;
  rig.notifier.fail_init = true;
  // The error from the notifier must not escape init, or run_task would fail the test here. It
  // leaves one log line and initialised() false, and that state has to allow the second call to
  // try again.
  test::run_task(rig.service->init());
  EXPECT_FALSE(rig.service->initialised());
  EXPECT_EQ(rig.logs.size(), 1u);
  rig.notifier.fail_init = false;
  test::run_task(rig.service->init());
  EXPECT_TRUE(rig.service->initialised());
}

TEST(OsNotifications, SeenAfterShowAttempts) {
  // With the flag true the result is the current items minus failed attempts: b was tried and not
  // shown, so a and c remain and the old s goes. With false it is the old set plus what was shown,
  // s then a, and c stays new because it was never tried.
  const app::SeenSet attempted({"a", "b"}), shown({"a"}), seen({"s"}), current({"a", "b", "c"});
  EXPECT_EQ(app::seen_ids_after_show_attempts(attempted, true, seen, shown, current).keys(),
            (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(app::seen_ids_after_show_attempts(attempted, false, seen, shown, current).keys(),
            (std::vector<std::string>{"s", "a"}));
}

}  // namespace
