// The issues' shared pieces: the change notifier with its removal marks, the
// labels, the attention rule, the thread rules and the administrators'
// badge service on a fake clock.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"
#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_thread_rules.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/support_issues/scripted_issues_repository.h"

namespace {

using namespace std::chrono_literals;

// A removal is both a mark on an id and a change: it moves the counter and hides the id from lists
// until an acknowledged server list no longer contains it.
TEST(IssuesListSyncTest, ChangesRemovalsAndAcknowledgements) {
  app::IssuesListSync sync;
  std::vector<int> calls;
  sync.signal_changed().connect([&] { calls.push_back(1); });
  sync.signal_changed().connect([&] { calls.push_back(2); });

  // An id that is blank after trimming is ignored altogether: no mark, no signal, no count.
  sync.notify_removed("   ");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(sync.change_count(), 0u);

  sync.notify_changed();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  sync.notify_removed(" b ");
  sync.notify_removed("a");
  // One plain change and two removals make 3. The ids are stored trimmed, " b " as "b", in the
  // order of removal.
  EXPECT_EQ(sync.change_count(), 3u);
  EXPECT_EQ(sync.removed_ids(), (std::vector<std::string>{"b", "a"}));

  const std::vector<std::string> items{"a", "x", "b", "y"};
  auto same = [](const std::string& s) { return s; };
  // The second argument gets the id out of an item; here the items are their own ids. The
  // remaining items keep their order.
  EXPECT_EQ(sync.without_removed(items, same), (std::vector<std::string>{"x", "y"}));

  // The argument is what the server returned. "a" is missing from it, so its mark has done its
  // work and goes; "b" is still there and must stay hidden. "x" was never marked and gains no
  // mark.
  sync.ack_gone_from({"b", "x"});  // the server still returns b
  EXPECT_EQ(sync.removed_ids(), (std::vector<std::string>{"b"}));
  // An empty server list holds none of the marked ids, so the last mark goes and the filter lets
  // everything through again.
  sync.ack_gone_from({});
  EXPECT_TRUE(sync.removed_ids().empty());
  EXPECT_EQ(sync.without_removed(items, same), items);
}

// The unit is chosen from the exact byte count, before rounding. So 1048575, one byte short of a
// megabyte, stays in KB and rounds up to "1024.0 KB", while 1048576 gives "1.0 MB". Anything below
// 1024, negative numbers included, is printed as whole bytes.
TEST(IssueLabelsTest, ByteSizes) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {-5, "-5 B"},           {0, "0 B"},          {512, "512 B"},
      {1023, "1023 B"},       {1024, "1.0 KB"},    {1536, "1.5 KB"},
      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {26214400, "25.0 MB"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(app::format_byte_size(n), text) << n;
}

// A process under a Russian locale writes decimal commas with printf; the
// sizes keep their point.
TEST(IssueLabelsTest, ByteSizesIgnoreTheProcessLocale) {
  test::TempDir dir;
  const std::string path = (dir.path() / "locales").string();
  const std::string make = "localedef -i ru_RU -f UTF-8 " + path + "/ru_RU.UTF-8 >/dev/null 2>&1";
  // An installed locale is used as it is. Otherwise one is compiled into the temporary directory
  // and LOCPATH points the C library there, which has to happen before the second setlocale looks
  // for it.
  if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
    std::filesystem::create_directories(path);
    if (std::system(make.c_str()) == 0) ::setenv("LOCPATH", path.c_str(), 1);
    // A machine that can neither find nor build the locale cannot show the decimal comma, so the
    // test is skipped, not failed.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) GTEST_SKIP() << "no Russian locale on this machine";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is really in force
  EXPECT_EQ(app::format_byte_size(1536), "1.5 KB");
  EXPECT_EQ(app::format_byte_size(26214400), "25.0 MB");
  // The locale belongs to the whole process and would change number formatting in later tests. The
  // checks above are EXPECTs, which do not return on failure, so this line is still reached.
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
}

// Status matching is exact and case-sensitive. Everything outside the three known values, even
// "Resolved" or an empty text, gets the key of an open issue.
TEST(IssueLabelsTest, StatusKeysAndDates) {
  EXPECT_EQ(app::issue_status_key("resolved"), "issue_status_resolved");
  EXPECT_EQ(app::issue_status_key("withdrawn"), "issue_status_withdrawn");
  EXPECT_EQ(app::issue_status_key("in_progress"), "issue_status_in_progress");
  for (const char* other : {"open", "", "Resolved", "closed"})
    EXPECT_EQ(app::issue_status_key(other), "issue_status_open") << other;

  EXPECT_EQ(app::format_issue_date(std::nullopt), "\u2014");
  // 2024-03-05 07:09 local.
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 7;
  tm.tm_min = 9;
  // A negative value lets mktime work out whether daylight saving time applies. With that, 07:09
  // is the local wall time in whatever zone the test runs.
  tm.tm_isdst = -1;
  const auto local = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(app::format_issue_date(app::DateTime::from_time_point(local, true)), "05.03.2024 07:09");
}

// The defaults describe a notification that does call for attention: unread, active and about a
// user issue. Each case below changes one of these to break a single condition.
app::AppNotification note(std::string type, std::string id, bool read = false, bool active = true,
                          std::string entity_type = "user_issue") {
  app::AppNotification n;
  n.type = std::move(type);
  n.entity_type = std::move(entity_type);
  n.entity_id = std::move(id);
  n.is_active = active;
  // An unread notification has no read_at; for these cases it matters only that the field is set.
  if (read) n.read_at = app::DateTime::local(1);
  return n;
}

// Administrators are alerted by new, replied and reopened issues, plain users by comments. The
// rest drop out one condition at a time: i5 and i9 are read, i6 is inactive, one id is blank, i7
// has a foreign type and i8 a foreign entity type.
TEST(IssueAttentionTest, AdministratorAndUserRules) {
  const std::vector<app::AppNotification> items{
      note("user_issue", "i1"),
      note("user_issue_reply", "i2"),
      note("user_issue_reopened", "i3"),
      note("user_issue_comment", "i4"),
      note("user_issue", "i5", true),
      note("user_issue", "i6", false, false),
      note("user_issue", "  "),
      note("admin_broadcast", "i7"),
      note("user_issue", "i8", false, true, "notification_broadcast"),
      note("user_issue_comment", "i9", true)};
  EXPECT_EQ(app::attention_issue_ids(true, items), (std::set<std::string>{"i1", "i2", "i3"}));
  EXPECT_EQ(app::attention_issue_ids(false, items), (std::set<std::string>{"i4"}));

  app::UserIssue issue;
  issue.id = "i1";
  const std::set<std::string> ids{"i1"};
  // The mark needs both an id in the set and an unfinished issue, so a notification left unread
  // does not mark an issue that is resolved or withdrawn.
  for (const auto& [status, marked] : std::vector<std::pair<std::string, bool>>{
           {"open", true}, {"in_progress", true}, {"resolved", false}, {"withdrawn", false}}) {
    issue.status = status;
    EXPECT_EQ(app::issue_shows_attention(issue, ids), marked) << status;
  }
  issue.status = "open";
  issue.id = "other";
  EXPECT_FALSE(app::issue_shows_attention(issue, ids));
}

app::IssueComment comment(std::string id) {
  app::IssueComment c;
  c.id = std::move(id);
  return c;
}

// The poll point is the id after which the next poll asks for comments. The merge takes a poll's
// answer and returns a new issue, reporting through `changed` whether anything differs.
TEST(IssueThreadRulesTest, PollPointAndMerge) {
  EXPECT_TRUE(app::should_stop_issue_poll("resolved"));
  EXPECT_TRUE(app::should_stop_issue_poll("withdrawn"));
  for (const char* s : {"open", "in_progress", "", "Resolved"}) EXPECT_FALSE(app::should_stop_issue_poll(s));

  app::UserIssue issue;
  issue.id = "iss";
  issue.status = "open";
  // Without comments the issue's own id serves as the starting point.
  EXPECT_EQ(app::issue_poll_after(issue), "iss");
  issue.comments = {comment("c1"), comment("c2")};
  EXPECT_EQ(app::issue_poll_after(issue), "c2");
  // Only the last comment is looked at. When its id is empty the point falls back to the issue's
  // id, not to the earlier "c2".
  issue.comments.push_back(comment(""));
  EXPECT_EQ(app::issue_poll_after(issue), "iss");
  issue.comments.pop_back();

  // Starts as true so that the check below proves the merge writes false itself.
  bool changed = true;
  // "c2" is already known and a comment without an id is dropped, so with the same status nothing
  // is left to change.
  app::IssueCommentPoll repeat{"open", false, {comment("c2"), comment("")}};
  EXPECT_EQ(app::apply_issue_comment_poll(issue, repeat, &changed), issue);
  EXPECT_FALSE(changed);

  // A new status alone counts as a change, and an empty comment list in the poll does not clear
  // the comments the issue has.
  app::IssueCommentPoll status_only{"resolved", false, {}};
  app::UserIssue resolved = app::apply_issue_comment_poll(issue, status_only, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(resolved.status, "resolved");
  EXPECT_EQ(resolved.comments, issue.comments);

  // Incoming comments are compared with those the issue had before the poll, not with each other.
  // "c2" is known and the blank one is dropped, but both "c3" entries stay: 2 old and 2 new make
  // 4.
  app::IssueCommentPoll fresh{
      "in_progress", true, {comment("c2"), comment("c3"), comment("c3"), comment("")}};
  app::UserIssue merged = app::apply_issue_comment_poll(issue, fresh, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(merged.status, "in_progress");
  ASSERT_EQ(merged.comments.size(), 4u);  // c1 c2 c3 c3
  EXPECT_EQ(app::issue_poll_after(merged), "c3");
  // The merge works on a copy; the issue passed in keeps its two comments.
  EXPECT_EQ(issue.comments.size(), 2u);
}

// The environment handed to the service holds raw pointers and lambdas into this fixture. Each
// test therefore makes its badge as a local, which is destroyed before the members it uses.
class BadgeTest : public ::testing::Test {
 protected:
  class Lifecycle final : public app::AppLifecycle {
   public:
    bool resumed() const override { return resumed_; }
    sigc::signal<void(bool)>& signal_resumed_changed() override { return changed_; }
    app::Task<void> end_of_frame() override { co_return; }
    // The flag is set before the signal goes out, so a listener that asks resumed() sees the new
    // state.
    void set(bool value) {
      resumed_ = value;
      changed_.emit(value);
    }

   private:
    bool resumed_ = true;
    sigc::signal<void(bool)> changed_;
  };

  app::AdminIssuesBadgeEnvironment env() {
    app::AdminIssuesBadgeEnvironment e;
    e.clock = &clock;
    e.lifecycle = &lifecycle;
    e.sync = &sync;
    // These read the fixture's flags at the time of each call, so a test can change the session
    // after the service has been built.
    e.signed_in = [this] { return signed_in; };
    e.privileged = [this] { return privileged; };
    e.use_cases = [this]() -> app::IssuesUseCases* { return &use_cases; };
    e.watch_inbox = [this](std::function<void()> f) { return inbox.connect(std::move(f)); };
    return e;
  }
  // Gives the main loop time to run pending tasks. The fake clock does not move here, so timers
  // and held reads stay where they are until a test advances it.
  void settle() { test::pump_for(20ms); }
  // Every count read waits 100 ms of the fake clock.
  void hold_counts() {
    repo.clock = &clock;
    repo.hold = 100ms;
  }

  test::FakeClock clock;
  Lifecycle lifecycle;
  app::IssuesListSync sync;
  sigc::signal<void()> inbox;
  test::ScriptedIssuesRepository repo;
  // Built from `repo`, so it has to be declared after it.
  app::IssuesUseCases use_cases{repo};
  bool signed_in = true;
  bool privileged = true;
};

// Starting reads at once, "open" and then "in_progress", and shows the sum: 3 + 4 = 7. Later
// passes come from the beat, the return to the foreground, the inbox and the list notifier.
TEST_F(BadgeTest, CountsOpenAndInProgressAndPollsByLifecycle) {
  repo.totals = {{"open", 3}, {"in_progress", 4}};
  app::AdminIssuesBadgeService badge(env());
  badge.start();
  settle();
  EXPECT_EQ(badge.count(), 7);
  EXPECT_EQ(repo.listed, (std::vector<std::string>{"open", "in_progress"}));
  EXPECT_EQ(badge.timer_interval(), 10s);

  repo.totals["open"] = 1;
  clock.advance(10s);
  settle();
  EXPECT_EQ(badge.count(), 5);

  lifecycle.set(false);  // minimised: 60 s, no refresh
  settle();
  EXPECT_EQ(badge.timer_interval(), 60s);
  // The 30 s that follow would have held three beats of the 10 s timer but lie within the 60 s
  // one, so the number of requests must not grow.
  const auto asked = repo.listed.size();
  clock.advance(30s);
  settle();
  EXPECT_EQ(repo.listed.size(), asked);

  repo.totals["in_progress"] = 0;
  lifecycle.set(true);  // restored: at once, then 10 s again
  settle();
  EXPECT_EQ(badge.count(), 1);
  EXPECT_EQ(badge.timer_interval(), 10s);

  // One failed read counts as 0; both failed drop the badge.
  repo.failing = {"open"};
  // "open" fails and counts as 0, "in_progress" gives 2, so the badge shows 2. The inbox triggers
  // this pass and the list notifier the next, which covers both sources.
  repo.totals["in_progress"] = 2;
  inbox.emit();
  settle();
  EXPECT_EQ(badge.count(), 2);
  repo.failing = {"open", "in_progress"};
  sync.notify_changed();
  settle();
  EXPECT_EQ(badge.count(), 0);
}

// A change asks for a pass and leaves the periodic beat where it was.
TEST_F(BadgeTest, APassAskedByAChangeLeavesTheBeat) {
  repo.totals = {{"open", 1}, {"in_progress", 1}};
  app::AdminIssuesBadgeService badge(env());
  badge.start();
  settle();
  ASSERT_EQ(repo.listed.size(), 2u);
  clock.advance(5s);
  inbox.emit();  // the inbox moved: read at once
  settle();
  EXPECT_EQ(repo.listed.size(), 4u);
  // This reaches 10 s after the start, the original beat. Had the pass at 5 s restarted the timer,
  // the next beat would be due at 15 s and the reads would stay at 4 instead of 6.
  clock.advance(5s);
  settle();
  EXPECT_EQ(repo.listed.size(), 6u) << "the beat moved with the change's pass";
}

// A pass's failed reads are dropped (the badge shows 0); any other failure
// reaches the default handler.
TEST_F(BadgeTest, OnlyAPasssFailedReadsAreDropped) {
  std::vector<std::string> told;
  // The handler is shared by all scopes and refers to the local `told`, so it is taken out again
  // at the end of the test.
  app::UiScope::set_default_error_handler([&told](std::exception_ptr) { told.push_back("told"); });
  repo.failing = {"open", "in_progress"};
  {
    app::AdminIssuesBadgeService badge(env());
    badge.start();
    settle();
    EXPECT_EQ(badge.count(), 0);
  }
  EXPECT_TRUE(told.empty());
  auto broken = env();
  // Fails while the service fetches its use cases, before any read is made, so the error is not
  // one of the dropped read failures.
  broken.use_cases = []() -> app::IssuesUseCases* { throw std::logic_error("no issues service"); };
  {
    app::AdminIssuesBadgeService badge(std::move(broken));
    badge.start();
    settle();
  }
  EXPECT_EQ(told, std::vector<std::string>{"told"});
  app::UiScope::set_default_error_handler({});
}

// Notifications that arrive during a pass are not queued one by one; together they ask for a
// single pass after the running one.
TEST_F(BadgeTest, CoalescesNotificationsDuringAPass) {
  repo.totals = {{"open", 1}};
  hold_counts();
  app::AdminIssuesBadgeService badge(env());
  badge.start();
  settle();
  EXPECT_TRUE(badge.refreshing());
  for (int i = 0; i < 3; ++i) sync.notify_changed();
  // Two passes of two reads at 100 ms each need at most 400 ms. Six steps give 600 ms, enough to
  // finish and far short of the 10 s beat that would add reads of its own.
  for (int i = 0; i < 6; ++i) {
    clock.advance(100ms);
    settle();
  }
  EXPECT_FALSE(badge.refreshing());
  EXPECT_EQ(repo.listed.size(), 4u);  // the first pass and exactly one more
  EXPECT_EQ(badge.count(), 1);
}

// Signed out and in again while a pass of the old session still runs: that
// pass sets no count, but the new session's refresh is not lost with it.
TEST_F(BadgeTest, SigningInAgainDuringAnOldPassStillRefreshes) {
  repo.totals = {{"open", 2}};
  hold_counts();
  app::AdminIssuesBadgeService badge(env());
  badge.start();
  // The stop has to hit a pass in flight, so the test waits for the state itself instead of a
  // fixed time.
  ASSERT_TRUE(test::run_until([&] { return badge.refreshing(); }));
  badge.stop();
  repo.totals = {{"open", 5}};
  badge.start();
  // Well before the next poll, which would hide a lost refresh.
  for (int step = 0; step < 20 && badge.count() != 5; ++step) {
    // The number is taken before the clock moves. Each step then waits for the next read to begin
    // or the refresh to end, so the clock is not advanced again before the new read has started
    // its hold. Twenty steps are 2 s, below the 10 s beat.
    const auto asked = repo.listed.size();
    clock.advance(100ms);
    test::run_until([&] { return repo.listed.size() > asked || !badge.refreshing(); });
  }
  EXPECT_EQ(badge.count(), 5);
  EXPECT_FALSE(badge.refreshing());
  EXPECT_EQ(repo.listed.size(), 4u) << "the old pass and one of the new session";
}

TEST_F(BadgeTest, PlainUsersAndStopResetTheBadge) {
  repo.totals = {{"open", 2}};
  app::AdminIssuesBadgeService badge(env());
  badge.start();
  settle();
  ASSERT_EQ(badge.count(), 2);

  privileged = false;
  // Calling start again without the privilege acts as a stop: the count is cleared, the timer ends
  // and the listeners are gone. The change and the 120 s that follow, twice the slow interval,
  // must therefore wake nothing.
  badge.start();
  EXPECT_EQ(badge.count(), 0);
  EXPECT_FALSE(badge.started());
  EXPECT_FALSE(badge.timer_running());
  sync.notify_changed();
  clock.advance(120s);
  settle();
  EXPECT_EQ(badge.count(), 0);

  // A pass still running when the service stops leaves the count at 0.
  privileged = true;
  hold_counts();
  badge.start();
  settle();
  badge.stop();
  // Lets the held read finish after the stop; its late answer of 2 must not reach the badge.
  clock.advance(1s);
  settle();
  EXPECT_EQ(badge.count(), 0);
  EXPECT_FALSE(badge.timer_running());

  // Started again, it listens anew.
  repo.hold = 0ms;
  badge.start();
  settle();
  EXPECT_EQ(badge.count(), 2);
  repo.totals["open"] = 5;
  sync.notify_changed();
  settle();
  EXPECT_EQ(badge.count(), 5);
}

}  // namespace
