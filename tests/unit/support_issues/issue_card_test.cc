// The issue card's live thread on a fake clock: the first load, the 3 s poll
// merging new comments, the 8 s interval after a rate-limit answer, the end
// of polling once the issue is closed, a missing issue, the composer and the
// viewer's rules.
#include <gtest/gtest.h>

#include "app/controller/apps/support/issues/issue_card_controller.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/support_issues/issue_server_repository.h"

namespace {

using namespace std::chrono_literals;
using app::IssueCardController;
using test::make_comment;
using test::make_issue;

// Holds a card controller together with all it depends on. The callbacks capture this rig's
// address, so it must not be copied or moved. A test scripts the repository, calls open(), then
// moves the clock and reads the counters.
struct CardRig {
  test::FakeClock clock;
  test::IssueServerRepository repo;
  app::IssuesUseCases issues{repo};
  app::IssuesListSync sync;
  int inbox_refreshes = 0;
  std::vector<std::string> errors, events, warnings;
  bool privileged = false, root = false, near_bottom = true;
  std::string user = "reporter";
  int closed = 0;
  std::vector<bool> scrolls;  // instant or animated
  // Declared last and so destroyed first, while the clock, repository and sync it points to still
  // exist.
  std::unique_ptr<IssueCardController> c;

  CardRig() {
    repo.clock = &clock;
    repo.issues = {make_issue("i1")};
  }
  // The view hooks are set before the controller opens, so the first load can already scroll or
  // close. Anything scripted for the first load or the first poll must therefore be in place
  // before this call.
  void open(std::optional<bool> admin_mode = false, std::optional<app::UserIssue> initial = std::nullopt) {
    app::IssueCardEnvironment env;
    env.issues = [this]() -> app::IssuesUseCases* { return &issues; };
    env.clock = &clock;
    env.sync = &sync;
    env.refresh_inbox = [this] { return refresh(); };
    env.privileged = [this] { return privileged; };
    env.root = [this] { return root; };
    env.user_id = [this] { return user; };
    env.show_error = [this](std::exception_ptr) { errors.push_back("error"); };
    env.show_event = [this](std::string key) { events.push_back(key); };
    // Only warnings are recorded; other notices are dropped.
    env.show_notice = [this](std::string key, bool warning) {
      if (warning) warnings.push_back(key);
    };
    c = std::make_unique<IssueCardController>(std::move(env), "i1", admin_mode, std::move(initial));
    IssueCardController::ViewHooks hooks;
    hooks.near_thread_bottom = [this] { return near_bottom; };
    hooks.scroll_to_end = [this](bool instant) { scrolls.push_back(instant); };
    hooks.close = [this] { ++closed; };
    c->set_view(std::move(hooks));
    c->open();
    settle();
  }
  app::Task<void> refresh() {
    ++inbox_refreshes;
    co_return;
  }
  int polls() const {
    // Counts the recorded calls that begin with "poll", since the log also holds loads, comments
    // and actions.
    return static_cast<int>(std::count_if(repo.calls.begin(), repo.calls.end(),
                                          [](const std::string& s) { return s.rfind("poll", 0) == 0; }));
  }
  // Runs the main loop briefly, so coroutines that became ready can go on.
  void settle() { test::pump_for(5ms); }
  // Moving the clock fires the timers, but the work they start may need the main loop before its
  // result can be checked.
  void advance(std::chrono::milliseconds d) {
    clock.advance(d);
    settle();
  }
  void run(app::Task<void> task) { test::run_task(std::move(task)); }
  void run(app::Work<void> work) { test::run_task(std::move(work)); }
};

TEST(IssueCard, PollsEveryThreeSecondsAndMergesNewComments) {
  CardRig rig;
  // Each queued function supplies the answer to one poll and may throw instead of returning.
  rig.repo.polls.push_back([] { return app::IssueCommentPoll{"open", false, {}}; });
  rig.open();
  ASSERT_TRUE(rig.c->issue());
  EXPECT_FALSE(rig.c->loading());
  EXPECT_EQ(rig.polls(), 1);  // one at once
  // The load is call 0 and the poll call 1. With no comments yet, the issue's own id serves as the
  // starting point.
  EXPECT_EQ(rig.repo.calls[1], "poll i1 after i1");
  EXPECT_TRUE(rig.c->timer_running());
  EXPECT_EQ(rig.c->timer_interval(), 3s);
  EXPECT_EQ(rig.inbox_refreshes, 1);  // the first poll refreshes the inbox once

  rig.advance(2900ms);
  EXPECT_EQ(rig.polls(), 1);
  rig.repo.polls.push_back([] {
    return app::IssueCommentPoll{"in_progress", true, {make_comment("c1", "admin"), make_comment("")}};
  });
  int sync_heard = 0;
  rig.sync.signal_changed().connect([&] { ++sync_heard; });
  // Completes the interval: 2900 + 100 ms = 3 s.
  rig.advance(100ms);
  EXPECT_EQ(rig.polls(), 2);
  ASSERT_EQ(rig.c->issue()->comments.size(), 1u);  // a comment without id is never added
  EXPECT_EQ(rig.c->issue()->status, "in_progress");
  EXPECT_EQ(rig.c->poll_after(), "c1");
  EXPECT_TRUE(rig.c->peer_open());
  EXPECT_EQ(sync_heard, 1);
  EXPECT_EQ(rig.inbox_refreshes, 2);
  EXPECT_EQ(rig.scrolls.back(), false);  // near the end: follows, animated

  // Nothing new: the same issue, no inbox refresh; a reader far above the
  // end keeps the position when comments arrive.
  rig.advance(3s);
  EXPECT_EQ(rig.polls(), 3);
  EXPECT_EQ(rig.inbox_refreshes, 2);
  rig.near_bottom = false;
  // Remembers the count, so that comments arriving for a reader far above the end can be shown to
  // cause no scroll.
  const auto scrolls = rig.scrolls.size();
  rig.repo.polls.push_back([] { return app::IssueCommentPoll{"in_progress", false, {make_comment("c2")}}; });
  rig.advance(3s);
  EXPECT_EQ(rig.c->issue()->comments.size(), 2u);
  EXPECT_EQ(rig.scrolls.size(), scrolls);
}

TEST(IssueCard, ARateLimitSlowsToEightSecondsUntilTheTimerIsRestarted) {
  CardRig rig;
  rig.open();
  // Rethrowing the stored error makes the poll fail as it would with a 429 answer.
  rig.repo.polls.push_back([]() -> app::IssueCommentPoll { std::rethrow_exception(test::api_error(429)); });
  rig.advance(3s);
  EXPECT_EQ(rig.c->timer_interval(), 8s);
  EXPECT_TRUE(rig.errors.empty());  // silent
  const int polls = rig.polls();
  // After 7 s nothing may have happened; the next second completes the interval of 8 s.
  rig.advance(7s);
  EXPECT_EQ(rig.polls(), polls);
  rig.advance(1s);
  EXPECT_EQ(rig.polls(), polls + 1);
  rig.advance(8s);  // later successful polls keep the slow beat
  EXPECT_EQ(rig.polls(), polls + 2);
  EXPECT_EQ(rig.c->timer_interval(), 8s);

  // An application code of the same kind slows too; the background stops
  // the thread and the return polls at once at 3 s again.
  rig.repo.polls.push_back(
      []() -> app::IssueCommentPoll { std::rethrow_exception(test::api_error(400, 11001)); });
  rig.advance(8s);
  // Leaving the foreground stops the timer, and coming back starts a new one, which is what resets
  // the interval.
  rig.c->did_change_app_lifecycle(false);
  EXPECT_FALSE(rig.c->timer_running());
  rig.advance(30s);
  const int paused = rig.polls();
  rig.c->did_change_app_lifecycle(true);
  rig.settle();
  EXPECT_EQ(rig.polls(), paused + 1);
  EXPECT_EQ(rig.c->timer_interval(), 3s);
}

TEST(IssueCard, AClosedIssueStopsPollingAndIsReloaded) {
  CardRig rig;
  rig.open();
  // The server's copy changes as well as the poll answer, because the poll carries only the
  // status. The resolution note can reach the card only through the reload.
  rig.repo.issues[0].status = "resolved";
  rig.repo.issues[0].resolution_note = "fixed";
  rig.repo.polls.push_back([] { return app::IssueCommentPoll{"resolved", false, {}}; });
  rig.advance(3s);
  EXPECT_FALSE(rig.c->timer_running());
  EXPECT_EQ(rig.repo.calls.back(), "get i1");
  EXPECT_EQ(rig.c->issue()->resolution_note, "fixed");
  EXPECT_FALSE(rig.c->can_comment());
  const int polls = rig.polls();
  rig.advance(30s);
  EXPECT_EQ(rig.polls(), polls);

  // One opened already closed polls nothing.
  CardRig closed;
  closed.repo.issues[0].status = "withdrawn";
  closed.open();
  EXPECT_EQ(closed.polls(), 0);
  EXPECT_FALSE(closed.c->timer_running());
}

TEST(IssueCard, AMissingIssueWarnsTellsTheListsAndCloses) {
  CardRig rig;
  // The card gets its issue up front here, so it is the poll that finds the issue missing, not the
  // first load.
  rig.open(true, make_issue("i1"));
  rig.repo.polls.push_back(
      []() -> app::IssueCommentPoll { std::rethrow_exception(test::api_error(0, 30005)); });
  rig.advance(3s);
  EXPECT_EQ(rig.warnings, (std::vector<std::string>{"issue_deleted"}));
  EXPECT_TRUE(rig.sync.is_removed("i1"));
  EXPECT_EQ(rig.closed, 1);
  EXPECT_FALSE(rig.c->timer_running());

  // Here the first load itself finds nothing, and the card must close as well.
  CardRig gone;
  gone.repo.issues.clear();  // 404 on the first load
  gone.open();
  EXPECT_EQ(gone.closed, 1);
}

TEST(IssueCard, SendingACommentAndItsFailure) {
  CardRig rig;
  rig.open();
  EXPECT_FALSE(rig.c->can_send_comment());
  rig.run(rig.c->send_comment());  // neither text nor files
  EXPECT_EQ(rig.errors.size(), 1u);

  rig.c->set_composer("  first  ");
  // The failure stays set until it is cleared below, so the same text can be sent again to show
  // that a retry works.
  rig.repo.comment_failure = test::api_error(500);
  rig.run(rig.c->send_comment());
  EXPECT_EQ(rig.c->composer(), "  first  ");  // kept after a failure
  EXPECT_FALSE(rig.c->sending());

  rig.repo.comment_failure = nullptr;
  rig.c->set_attachments({app::IssueAttachment{"a.txt", {'x'}, std::nullopt}});
  rig.run(rig.c->send_comment());
  // The text is sent trimmed, although the composer kept its blanks after the failure.
  EXPECT_EQ(rig.repo.calls.back(), "comment i1 first");
  EXPECT_EQ(rig.repo.comment_files.back().size(), 1u);
  EXPECT_TRUE(rig.c->composer().empty());
  EXPECT_TRUE(rig.c->attachments().empty());
  ASSERT_EQ(rig.c->issue()->comments.size(), 1u);
  // The poll point moves to the new comment, so the next poll does not bring it back as news.
  EXPECT_EQ(rig.c->poll_after(), rig.c->issue()->comments[0].id);
  EXPECT_EQ(rig.events.back(), "issues.commented");

  // Deleting the last comment moves the poll point back to the issue.
  rig.root = true;
  rig.run(rig.c->delete_comment(rig.c->issue()->comments[0].id));
  EXPECT_TRUE(rig.c->issue()->comments.empty());
  EXPECT_EQ(rig.c->poll_after(), "i1");
}

TEST(IssueCard, ActionsStopTheTimerAndAFailureStartsItAgain) {
  CardRig rig;
  rig.privileged = true;
  rig.open(true);
  // The repository holds the action for one second of fake time. It is started detached, so the
  // test can look at the busy state and then move the clock that releases it.
  rig.repo.action_hold = 1s;
  const auto changes_before = rig.sync.change_count();
  app::run_detached(*rig.c, rig.c->resolve({}, "  "));
  rig.settle();
  EXPECT_TRUE(rig.c->busy());
  EXPECT_FALSE(rig.c->timer_running());
  rig.advance(1s);
  // The blank note is not passed on as text.
  EXPECT_EQ(rig.repo.calls.back(), "resolve i1 -");
  EXPECT_EQ(rig.closed, 1);
  EXPECT_EQ(rig.sync.change_count(), changes_before)
      << "a resolve answered in the open card reloaded the lists";

  CardRig failing;
  failing.root = true;
  failing.privileged = true;
  failing.repo.issues[0].status = "resolved";
  failing.open(true);
  // Set only after open(), so the first load succeeds and the failure strikes during unresolve().
  failing.repo.get_failure = test::api_error(500);
  failing.run(failing.c->unresolve());
  EXPECT_FALSE(failing.c->busy());
  EXPECT_EQ(failing.errors.size(), 1u);
}

TEST(IssueCard, WhoMayDoWhat) {
  // The list the card was opened from decides between the two roles of a privileged reporter:
  // false offers withdrawing, true or unset offers resolving. Someone who is neither privileged
  // nor the reporter gets neither action.
  struct Case {
    bool privileged;
    std::string user;
    std::optional<bool> mode;
    bool resolve, withdraw;
  };
  const std::vector<Case> cases{
      {true, "reporter", false, false, true},         // privileged reporter from the own list
      {true, "reporter", true, true, false},          // from the administrators' list
      {true, "reporter", std::nullopt, true, false},  // mode unset
      {false, "reporter", std::nullopt, false, true}, {false, "someone", std::nullopt, false, false},
  };
  for (const auto& k : cases) {
    CardRig rig;
    rig.privileged = k.privileged;
    rig.user = k.user;
    rig.open(k.mode);
    EXPECT_EQ(rig.c->show_resolve(), k.resolve) << k.user << k.privileged;
    EXPECT_EQ(rig.c->show_withdraw(), k.withdraw) << k.user << k.privileged;
  }
  CardRig viewer;
  viewer.open(false);
  app::IssueComment admin = make_comment("c", "admin");
  admin.author_email = "support@example.com";
  // An ordinary viewer must not see the address of the administrator who answered.
  EXPECT_NE(viewer.c->comment_author(admin), "support@example.com");
  EXPECT_FALSE(viewer.c->own_side(admin));
}

}  // namespace
