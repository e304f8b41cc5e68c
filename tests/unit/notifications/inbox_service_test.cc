// The inbox service against a scripted inbox and a fake clock: polling
// intervals, folding of overlapping polls, publication rules, local reads,
// life-cycle reactions and the session's start and stop.
#include <gtest/gtest.h>

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

using namespace std::chrono_literals;
using app::AppLifecycleState;
using app::AppNotification;
using test::inbox_item;

// One call of os_sync_inbox, with the items reduced to their ids so that rows compare easily.
struct Sync {
  bool suppress;
  std::int64_t count;
  std::vector<std::string> ids;
};

// Wires the service to recording callbacks. The lambdas capture this, so the rig cannot be moved,
// and inbox is declared last so that it is destroyed first, while the clock, the repository and
// the logs it reaches are still there.
struct InboxRig {
  test::FakeClock clock;
  test::ScriptedInboxRepository repo;
  app::NotificationsUseCases use_cases{repo};
  bool signed_in = true;
  bool registered = true;
  std::vector<Sync> syncs;
  std::vector<std::string> calls;
  // The handler the service hands over when it binds the window events; a test calls it to play
  // the window being iconified.
  std::function<void()> iconified;
  int revisions = 0;
  std::unique_ptr<app::NotificationsInboxService> inbox;

  InboxRig() {
    app::NotificationsInboxEnvironment env;
    env.signed_in = [this] { return signed_in; };
    env.user_id = [] { return std::optional<std::string>("u1"); };
    env.use_cases = [this]() -> app::NotificationsUseCases* { return registered ? &use_cases : nullptr; };
    env.clock = &clock;
    env.observe_lifecycle = [this](bool on) { calls.push_back(on ? "observe" : "unobserve"); };
    env.bind_window_events = [this](std::function<void()> handler) {
      iconified = std::move(handler);
      calls.push_back("bind_window");
    };
    env.unbind_window_events = [this] { calls.push_back("unbind_window"); };
    env.os_bind_session = [this](std::string user) { return record("os_bind:" + user); };
    env.os_clear_session = [this] { return record("os_clear"); };
    env.push_bind_session = [this] { return record("push_bind"); };
    env.push_clear_session = [this] { return record("push_clear"); };
    env.os_sync_inbox = [this](bool suppress, std::int64_t count, std::vector<AppNotification> items) {
      Sync s{suppress, count, {}};
      for (const auto& i : items) s.ids.push_back(i.id);
      syncs.push_back(s);
      return record("sync");
    };
    env.push_active = [] { return false; };
    inbox = std::make_unique<app::NotificationsInboxService>(std::move(env));
    // Counts how often the revision changes, which is how the tests see a publication.
    inbox->revision().signal_changed().connect([this] { ++revisions; });
  }

  app::Task<void> record(std::string what) {
    calls.push_back(std::move(what));
    co_return;
  }
  // Runs a poll to its end. It does not suit a poll held on the fake clock, as nothing advances
  // that clock meanwhile; such tests spawn the poll and then advance the clock.
  void refresh(bool force = false) { test::run_task(inbox->refresh(force)); }
};

TEST(InboxService, PollsEveryTenSecondsAndEveryFiveWhileWatched) {
  InboxRig rig;
  rig.inbox->start();
  EXPECT_EQ(rig.repo.count_calls, 1);  // the start's own poll
  // Nine seconds are not enough; the one after them completes the ten.
  rig.clock.advance(9s);
  EXPECT_EQ(rig.repo.count_calls, 1);
  rig.clock.advance(1s);
  EXPECT_EQ(rig.repo.count_calls, 2);

  // Attaching a watcher polls immediately and shortens the interval, so the next poll is due after
  // five seconds.
  rig.inbox->attach_watcher(true);
  EXPECT_EQ(rig.repo.count_calls, 3);  // at once
  rig.clock.advance(5s);
  EXPECT_EQ(rig.repo.count_calls, 4);

  rig.inbox->detach_watcher(true);
  EXPECT_EQ(rig.repo.count_calls, 4);  // no extra poll
  // The last poll and the detach fall on the same instant, so with the interval back at ten
  // seconds the first five bring nothing and the next five bring one poll.
  rig.clock.advance(5s);
  EXPECT_EQ(rig.repo.count_calls, 4);
  rig.clock.advance(5s);
  EXPECT_EQ(rig.repo.count_calls, 5);
}

TEST(InboxService, StartBindsInOrderAndStopClearsButKeepsRevision) {
  InboxRig rig;
  // Set before the start, because the start polls at once and would otherwise publish an empty
  // inbox.
  rig.repo.count = 2;
  rig.repo.items = {inbox_item("a"), inbox_item("b")};
  rig.inbox->start();
  // The sync comes last: the sessions are bound before the first poll publishes anything.
  EXPECT_EQ(rig.calls,
            (std::vector<std::string>{"observe", "bind_window", "os_bind:u1", "push_bind", "sync"}));
  EXPECT_EQ(rig.inbox->unread_count().value(), 2);
  rig.inbox->start();  // a started service only polls
  EXPECT_EQ(rig.repo.count_calls, 2);
  // Still five calls, since nothing is bound twice and the second poll found the same state, so it
  // did not sync again.
  EXPECT_EQ(rig.calls.size(), 5u);

  // Left attached on purpose, to see that stop resets the watcher count.
  rig.inbox->attach_watcher(true);
  rig.calls.clear();
  rig.inbox->stop();
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"unobserve", "unbind_window", "os_clear", "push_clear"}));
  EXPECT_EQ(rig.inbox->unread_count().value(), 0);
  EXPECT_TRUE(rig.inbox->preview().empty());
  // The single revision comes from the first poll; clearing the inbox on stop does not add one.
  EXPECT_EQ(rig.inbox->revision().value(), 1);
  EXPECT_EQ(rig.inbox->watchers(), 0);
  // A view that closes after the stop detaches late, and the count must not fall below zero.
  rig.inbox->detach_watcher(true);
  EXPECT_EQ(rig.inbox->watchers(), 0);
  rig.calls.clear();
  // Stopping a stopped service must not clear the sessions a second time.
  rig.inbox->stop();
  EXPECT_TRUE(rig.calls.empty());
  EXPECT_EQ(rig.clock.pending_timers(), 0u);
}

TEST(InboxService, OverlappingRequestsFoldIntoOneForcedPass) {
  InboxRig rig;
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  // Publishes the state once without a hold, so a second revision can only come from a forced
  // pass.
  rig.refresh();
  ASSERT_EQ(rig.revisions, 1);

  rig.repo.clock = &rig.clock;
  rig.repo.hold = 1s;
  app::UiScope scope;
  // This poll stays waiting on the fake clock, which makes the next two requests overlap it.
  scope.spawn(rig.inbox->refresh());
  test::run_task(rig.inbox->refresh());      // returns at once
  test::run_task(rig.inbox->refresh(true));  // returns at once, asks for force
  // One call from the first refresh and one from the held poll; the two requests in between have
  // not asked the server.
  EXPECT_EQ(rig.repo.count_calls, 2);
  // Lets the follow-up pass finish within the single advance below, without a second one.
  rig.repo.hold = 0ms;
  rig.clock.advance(1s);
  EXPECT_EQ(rig.repo.count_calls, 3);  // exactly one more pass
  EXPECT_EQ(rig.revisions, 2);         // the forced pass published the same state
}

// A poll runs in the service: a screen that awaited it and closed before
// the answer neither cuts it short nor keeps later polls from running.
TEST(InboxService, APollWhoseCallerLeftStillEndsAndLaterPollsRun) {
  InboxRig rig;
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  rig.repo.clock = &rig.clock;
  rig.repo.hold = 1s;
  {
    app::UiScope screen;  // a screen awaiting a poll, closed before the answer
    screen.spawn(rig.inbox->refresh());
    // Makes sure the request is really under way before the scope closes at the brace below.
    EXPECT_EQ(rig.repo.count_calls, 1);
  }
  rig.repo.hold = 0ms;
  rig.clock.advance(1s);
  EXPECT_EQ(rig.inbox->unread_count().value(), 1) << "the poll was cut short";
  rig.refresh();
  EXPECT_EQ(rig.repo.count_calls, 2) << "the next poll asks the server again";
}

TEST(InboxService, PublishesOnlyChanges) {
  InboxRig rig;
  rig.repo.count = 2;
  rig.repo.items = {inbox_item("a"), inbox_item("b")};
  rig.refresh();
  // The same answer a second time publishes nothing, so the revision stays at 1.
  rig.refresh();
  EXPECT_EQ(rig.revisions, 1);
  // The same two items in another order count as a change.
  rig.repo.items = {inbox_item("b"), inbox_item("a")};
  rig.refresh();
  EXPECT_EQ(rig.revisions, 2);
  rig.repo.items.push_back(inbox_item("r", "t", true));  // a read item never enters the preview
  rig.refresh();
  EXPECT_EQ(rig.revisions, 2);
  // A failed poll leaves the last published state alone, so the count is still 2 further down.
  rig.repo.fail = true;
  rig.refresh();
  EXPECT_EQ(rig.revisions, 2);
  EXPECT_EQ(rig.inbox->unread_count().value(), 2);
  rig.repo.fail = false;
  rig.signed_in = false;
  rig.refresh();
  rig.registered = false;
  rig.signed_in = true;
  rig.refresh();
  // The first five refreshes asked the server, the failed one included; the last two, signed out
  // and then without use cases, did not.
  EXPECT_EQ(rig.repo.count_calls, 5);
}

TEST(InboxService, LocalReads) {
  struct Case {
    std::int64_t count;
    std::vector<std::string> preview;
    std::string id;
    std::int64_t count_after;
    std::vector<std::string> preview_after;
    bool publishes;
  };
  // An id outside the preview still lowers the count, 3 to 2, since the preview need not hold each
  // unread item. A count of 0 stays at 0 and publishes nothing, and an empty id changes nothing.
  const std::vector<Case> cases = {
      {3, {"a", "b"}, "a", 2, {"b"}, true},
      {3, {"a", "b"}, "zz", 2, {"a", "b"}, true},
      {0, {}, "zz", 0, {}, false},
      {3, {"a"}, "", 3, {"a"}, false},
  };
  for (const auto& c : cases) {
    InboxRig rig;
    rig.repo.count = c.count;
    for (const auto& id : c.preview) rig.repo.items.push_back(inbox_item(id));
    rig.refresh();
    // Taken after the poll, because that may already have raised the revision.
    const int before = rig.revisions;
    rig.inbox->apply_local_read(c.id);
    std::vector<std::string> ids;
    for (const auto& i : rig.inbox->preview()) ids.push_back(i.id);
    EXPECT_EQ(rig.inbox->unread_count().value(), c.count_after) << c.id;
    EXPECT_EQ(ids, c.preview_after) << c.id;
    EXPECT_EQ(rig.revisions > before, c.publishes) << c.id;
    // The id is remembered even where nothing was published, as with "zz" at a count of 0; only
    // the empty id is not.
    EXPECT_EQ(rig.inbox->was_marked_read(c.id), !c.id.empty()) << c.id;
  }
}

// Every marking reaches the server, also of an item read here already; a
// refused one reaches the caller, leaves the local read applied and polls
// nothing (the next poll brings the server's state).
TEST(InboxService, MarkingReadCallsTheServerAndFailuresReachTheCaller) {
  InboxRig rig;
  rig.inbox->start();
  rig.repo.count = 2;
  rig.repo.items = {inbox_item("a"), inbox_item("b")};
  rig.refresh();
  rig.inbox->apply_local_read("a");  // the opener marked it first
  int polls = rig.repo.count_calls;
  // The item is already read locally, but that must not be taken as a sign that the server knows.
  test::run_task(rig.inbox->mark_read("a"));
  EXPECT_EQ(rig.repo.marked, std::vector<std::string>{"a"}) << "an item read here was not marked";
  EXPECT_GT(rig.repo.count_calls, polls) << "no poll after the marking";

  struct Case {
    const char* what;
    bool all;
  };
  // Both rows share the rig, so their order matters. The poll after marking "a" brought the count
  // back to 2, the refused marking of "b" lowers it to 1, and the refused read-all then takes it
  // to 0.
  for (const Case c : {Case{"one", false}, Case{"all", true}}) {
    SCOPED_TRACE(c.what);
    rig.repo.fail_marks = true;
    polls = rig.repo.count_calls;
    // The conditional evaluates only the chosen call, so just one marking is started in each
    // round.
    EXPECT_THROW(test::run_task(c.all ? rig.inbox->mark_all_read() : rig.inbox->mark_read("b")),
                 std::runtime_error);
    // Gives a poll that should not happen the time to show up.
    test::pump_for(5ms);
    EXPECT_EQ(rig.repo.count_calls, polls) << "a refused marking polled";
    if (!c.all) EXPECT_TRUE(rig.inbox->was_marked_read("b")) << "the local read was undone";
    EXPECT_EQ(rig.inbox->unread_count().value(), c.all ? 0 : 1);
  }
}

// A refused marking whose caller went (the panel closed before the answer)
// is told by the default handler: the inbox drops only a poll's failure.
TEST(InboxService, ARefusedMarkingWhoseCallerWentIsToldNotDropped) {
  std::vector<std::string> told;
  // This handler is shared by all scopes and refers to a local vector, so it has to be reset
  // before the test ends.
  app::UiScope::set_default_error_handler([&told](std::exception_ptr) { told.push_back("told"); });
  InboxRig rig;
  rig.inbox->start();
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  rig.refresh();
  rig.repo.clock = &rig.clock;
  // Keeps the marking unanswered until the panel's scope has closed.
  rig.repo.mark_hold = 100ms;
  rig.repo.fail_marks = true;
  {
    app::UiScope panel;
    panel.spawn(rig.inbox->mark_read("a"));
  }  // closed before the answer
  rig.clock.advance(100ms);
  test::pump_for(5ms);
  rig.repo.fail = true;  // a failing poll is dropped
  rig.refresh();
  // One entry exactly: the refused marking was told and the failed poll added nothing.
  EXPECT_EQ(told, std::vector<std::string>{"told"});
  app::UiScope::set_default_error_handler({});
}

// "Read all" covers the items there were: one that arrives later is marked
// on the server like any other.
TEST(InboxService, AfterReadAllALaterNotificationIsMarkedOnTheServer) {
  InboxRig rig;
  rig.inbox->start();
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  rig.refresh();
  test::run_task(rig.inbox->mark_all_read());
  EXPECT_EQ(rig.repo.all_marked, 1);
  // Replaces the item the read-all covered, while the server's count stays at 1.
  rig.repo.items = {inbox_item("b")};
  rig.refresh();
  // Read-all must not leave a state behind that covers ids it never saw; otherwise the marking
  // below could be skipped.
  EXPECT_FALSE(rig.inbox->was_marked_read("b")) << "the new notification counts as read already";
  EXPECT_EQ(rig.inbox->unread_count().value(), 1);
  test::run_task(rig.inbox->mark_read("b"));
  EXPECT_EQ(rig.repo.marked, std::vector<std::string>{"b"}) << "no mark reached the server";
}

// A poll publishes the server's answer, also one asked before a read was
// marked here: the lists keep such a row read themselves.
TEST(InboxService, APollOlderThanALocalReadPublishesTheServersAnswer) {
  InboxRig rig;
  rig.repo.count = 2;
  rig.repo.items = {inbox_item("a"), inbox_item("b")};
  rig.refresh();
  rig.repo.clock = &rig.clock;
  rig.repo.hold = 100ms;
  app::UiScope screen;
  // Asked before the local read but answered after it, so the answer still counts "a" as unread.
  screen.spawn(rig.inbox->refresh());
  rig.inbox->apply_local_read("a");
  EXPECT_EQ(rig.inbox->unread_count().value(), 1);
  rig.clock.advance(100ms);
  std::vector<std::string> ids;
  for (const auto& i : rig.inbox->preview()) ids.push_back(i.id);
  // The count went from 2 to 1 by the local read and returns to 2 with the answer. Only
  // was_marked_read still knows that "a" was read here.
  EXPECT_EQ(rig.inbox->unread_count().value(), 2) << "the server's count was not published";
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(rig.inbox->was_marked_read("a"));
}

// A poll still on its way when the session ends belongs to that session:
// its answer must not show in the next one.
TEST(InboxService, AnAnswerArrivingAfterSignOutPublishesNothing) {
  InboxRig rig;
  rig.repo.count = 3;
  rig.repo.items = {inbox_item("a")};
  // The hold is in place before the start, so it is the start's own poll that is still open when
  // the session stops.
  rig.repo.clock = &rig.clock;
  rig.repo.hold = 100ms;
  rig.inbox->start();
  test::pump_for(5ms);
  // Read before the stop, so the last check covers both the stop and the late answer.
  const auto revision = rig.inbox->revision().value();
  rig.inbox->stop();
  rig.clock.advance(100ms);
  test::pump_for(5ms);
  EXPECT_EQ(rig.inbox->unread_count().value(), 0);
  EXPECT_TRUE(rig.inbox->preview().empty());
  EXPECT_EQ(rig.inbox->revision().value(), revision);
}

TEST(InboxService, LifecycleChanges) {
  InboxRig rig;
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  rig.inbox->start();
  // With a hiding view open, pop-ups would be held in the foreground; this makes the unsuppressed
  // sync on hiding meaningful.
  rig.inbox->attach_watcher(true);
  // Drops what the start and the watcher caused, so that only the life-cycle reactions are
  // counted.
  rig.syncs.clear();
  const int polls = rig.repo.count_calls;

  // Hiding syncs the current preview again although nothing changed, now without suppression, and
  // polls once. That poll finds the same state, so it adds no second sync.
  rig.inbox->did_change_app_lifecycle_state(AppLifecycleState::hidden);
  ASSERT_EQ(rig.syncs.size(), 1u);
  EXPECT_FALSE(rig.syncs[0].suppress);
  EXPECT_EQ(rig.syncs[0].ids, std::vector<std::string>{"a"});
  EXPECT_EQ(rig.repo.count_calls, polls + 1);

  // Detaching neither polls nor syncs.
  rig.inbox->did_change_app_lifecycle_state(AppLifecycleState::detached);
  EXPECT_EQ(rig.repo.count_calls, polls + 1);
  EXPECT_EQ(rig.syncs.size(), 1u);

  rig.inbox->did_change_app_lifecycle_state(AppLifecycleState::resumed);
  EXPECT_EQ(rig.repo.count_calls, polls + 2);
  // A resume while signed out does not poll, yet the one pending timer stays.
  rig.signed_in = false;
  rig.inbox->did_change_app_lifecycle_state(AppLifecycleState::resumed);
  EXPECT_EQ(rig.repo.count_calls, polls + 2);
  EXPECT_EQ(rig.clock.pending_timers(), 1u);

  rig.signed_in = true;
  // Iconifying acts like hiding: one more sync and one more poll, the third after those of hidden
  // and the first resume.
  rig.iconified();
  EXPECT_EQ(rig.syncs.size(), 2u);
  EXPECT_EQ(rig.repo.count_calls, polls + 3);
}

TEST(InboxService, PublicationsHoldPopUpsWhileAHidingViewIsOpenInTheForeground) {
  InboxRig rig;
  rig.inbox->attach_watcher(true);
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("a")};
  rig.refresh();
  ASSERT_EQ(rig.syncs.size(), 1u);
  EXPECT_TRUE(rig.syncs[0].suppress);

  struct Case {
    AppLifecycleState state;
    bool push;
    int hiding;
    bool suppress;
  };
  // An open hiding view holds pop-ups only while the app is resumed. An active push holds them
  // when the app is paused, even with no such view, but not when it is resumed.
  for (const Case& c : std::vector<Case>{{AppLifecycleState::resumed, false, 1, true},
                                         {AppLifecycleState::resumed, false, 0, false},
                                         {AppLifecycleState::hidden, false, 1, false},
                                         {AppLifecycleState::paused, true, 0, true},
                                         {AppLifecycleState::resumed, true, 0, false}}) {
    EXPECT_EQ(app::suppress_os_inbox_popup(c.state, c.push, c.hiding), c.suppress);
  }
}

}  // namespace
