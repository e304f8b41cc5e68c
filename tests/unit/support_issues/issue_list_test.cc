// The issue list controller over a scripted server: paging with a stale
// answer dropped, the status filter, the local search, selection, the bulk
// operations with a partial failure, and the silent reloads.
#include <gtest/gtest.h>

#include "app/controller/apps/support/issues/issue_list_controller.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"
#include "tests/unit/support_issues/issue_server_repository.h"

namespace {

using namespace std::chrono_literals;
using app::IssueListController;
using test::make_issue;

// Keeps the order of the rows, so a comparison with a literal list checks the order as well as the
// content.
std::vector<std::string> ids_of(const std::vector<app::UserIssue>& items) {
  std::vector<std::string> ids;
  for (const auto& i : items) ids.push_back(i.id);
  return ids;
}

// The environment lambdas capture this, so a rig must stay where it was built. The controller is
// declared after everything it is constructed with, so it is destroyed before the clock, the
// repositories and the sync it refers to.
struct ListRig {
  test::FakeClock clock;
  test::IssueServerRepository repo;
  app::IssuesUseCases issues{repo};
  test::ScriptedInboxRepository inbox_repo;
  app::NotificationsUseCases notifications{inbox_repo};
  app::AppearanceNotifier appearance;
  app::IssuesListSync sync;
  std::unique_ptr<app::NotificationsInboxService> inbox;
  // Handed out when the controller loads its filter, so a test that wants another filter sets it
  // before start().
  std::set<std::string> stored_statuses{"open", "in_progress"};
  std::vector<std::set<std::string>> stores;
  std::vector<std::string> errors, events;
  // Read through the environment at each question, so a test can flip them after start() and the
  // controller sees the new value.
  bool privileged = true, root = true;
  std::unique_ptr<IssueListController> c;

  // The issues are named i0, i1 and so on. The repository gets the same clock as the inbox, but no
  // list call waits until a test sets list_hold.
  explicit ListRig(int count = 0) {
    for (int i = 0; i < count; ++i) repo.issues.push_back(make_issue("i" + std::to_string(i)));
    repo.clock = &clock;
    app::NotificationsInboxEnvironment env;
    env.signed_in = [] { return true; };
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &notifications; };
    env.clock = &clock;
    inbox = std::make_unique<app::NotificationsInboxService>(std::move(env));
  }

  // The flag picks the list: false asks the server for "mine", true for "all". The first load is
  // already recorded when this returns, so tests take their request counts after it.
  void start(bool admin) {
    app::IssueListEnvironment env;
    env.issues = [this]() -> app::IssuesUseCases* { return &issues; };
    env.notifications = [this]() -> app::NotificationsUseCases* { return &notifications; };
    env.privileged = [this] { return privileged; };
    env.root = [this] { return root; };
    env.load_statuses = [this](const std::string&) { return stored_statuses; };
    env.store_statuses = [this](std::string, std::set<std::string> s) { return store(std::move(s)); };
    env.show_error = [this](std::exception_ptr) { errors.push_back("error"); };
    env.show_error_text = [this](std::string text) { errors.push_back(text); };
    env.show_event = [this](std::string key) { events.push_back(key); };
    c = std::make_unique<IssueListController>(appearance, *inbox, sync, admin, std::move(env));
    c->on_init();
    settle();
  }
  // The co_return makes this a coroutine, so the throw ends up in the task and reaches whoever
  // awaits it, not the code that calls store().
  app::Task<void> store(std::set<std::string> s) {
    if (fail_store) throw std::runtime_error("the disk is full");
    stores.push_back(std::move(s));
    co_return;
  }
  bool fail_store = false;
  // The repository records every kind of operation in one log. This keeps the page requests, so a
  // count of them is not disturbed by a batch call in between.
  std::vector<std::string> list_calls() const {
    std::vector<std::string> out;
    for (const auto& call : repo.calls)
      if (call.rfind("mine ", 0) == 0 || call.rfind("all ", 0) == 0) out.push_back(call);
    return out;
  }
  // Lets queued work run for a moment of real time. The fake clock stands still meanwhile, so a
  // held call stays held until the test advances the clock.
  void settle() { test::pump_for(5ms); }
  void run(app::Task<void> task) { test::run_task(std::move(task)); }
  void run(app::Work<void> work) { test::run_task(std::move(work)); }
  bool run(app::Task<bool> task) { return test::run_task(std::move(task)); }
  bool run(app::Work<bool> work) { return test::run_task(std::move(work)); }
  // A test may have closed the controller itself to check the effects, or may never have started
  // it, so both cases are checked first.
  ~ListRig() {
    if (c && !c->closed()) c->on_close();
  }
};

TEST(IssueList, PagesAndAStaleAnswerIsDropped) {
  ListRig rig(45);
  rig.start(false);
  EXPECT_EQ(rig.inbox->watchers(), 1);
  ASSERT_EQ(rig.c->items().size(), 20u);
  EXPECT_EQ(rig.c->total(), 45);
  EXPECT_EQ(rig.c->total_pages(), 3);
  EXPECT_EQ(rig.list_calls().front(), "mine p1 -");  // two statuses: none sent
  EXPECT_EQ(rig.c->active_count().value(), 45);

  // The second page is added to the first: 20 + 20 rows.
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->items().size(), 40u);

  // A next page still on its way when a visible reload starts is dropped.
  rig.repo.list_hold = 100ms;
  rig.c->start_load_more();
  rig.settle();
  EXPECT_TRUE(rig.c->loading_more());
  rig.c->start_load_first();
  // One advance ends both holds, as no fake time passed between the two requests. The dropped page
  // held rows 40 to 44, so a count other than 20 would mean that it was still appended.
  rig.clock.advance(100ms);
  rig.settle();
  EXPECT_FALSE(rig.c->loading_more());
  EXPECT_FALSE(rig.c->loading());
  EXPECT_EQ(rig.c->items().size(), 20u);

  // Two silent reloads asked for during a load give one more load.
  rig.c->start_load_first(true);
  rig.settle();
  // The silent load is already in this count, because the repository records a call before it
  // holds it.
  const auto before = rig.list_calls().size();
  rig.sync.notify_changed();
  rig.sync.notify_changed();
  // The first advance ends the running load and lets the follow-up start. That one has its own
  // hold of 100 ms, which the second advance ends.
  rig.clock.advance(100ms);
  rig.settle();
  rig.clock.advance(100ms);
  rig.settle();
  EXPECT_EQ(rig.list_calls().size(), before + 1);

  rig.c->on_close();
  EXPECT_EQ(rig.inbox->watchers(), 0);
}

TEST(IssueList, StatusFilterAndSearch) {
  ListRig rig;
  rig.repo.issues = {make_issue("a1", "open", "Printer jams"), make_issue("b2", "resolved", "Login"),
                     make_issue("c3", "in_progress", "Slow report")};
  // A single status is sent to the server, unlike the two of the default filter.
  rig.stored_statuses = {"resolved"};
  rig.start(true);
  EXPECT_EQ(rig.list_calls().back(), "all p1 resolved");
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"b2"}));

  // With two statuses the request carries none and the server returns all three issues. The row
  // c3, in progress, is then left out locally, which is why the total is 3 while two rows show.
  rig.run(rig.c->toggle_status("open"));
  EXPECT_EQ(rig.stores.back(), (std::set<std::string>{"open", "resolved"}));
  EXPECT_EQ(rig.list_calls().back(), "all p1 -");
  EXPECT_EQ(rig.c->total(), 3);  // the server's total over every status
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"a1", "b2"}));

  // The query is trimmed and compared without regard to case; here it matches the summary.
  rig.c->set_search_query("  PRINTER ");
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"a1"}));
  rig.c->set_search_query("b2@");
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"b2"}));

  // No status: an empty list, no request, and no next page.
  rig.run(rig.c->toggle_status("open"));
  // Counted after the first toggle, which still leaves "resolved" on and may load. From here on
  // neither the last toggle nor load_more may add a request.
  const auto calls = rig.list_calls().size();
  rig.run(rig.c->toggle_status("resolved"));
  EXPECT_TRUE(rig.c->items().empty());
  EXPECT_EQ(rig.c->total(), 0);
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.list_calls().size(), calls);
}

TEST(IssueList, BulkResolveWithAPartialFailureShowsTheServersErrorsAndReloads) {
  ListRig rig;
  rig.repo.issues = {make_issue("a"), make_issue("b"), make_issue("r", "resolved")};
  // Includes "resolved" so that the row r is visible and select_all_filtered can pick it up.
  rig.stored_statuses = {"open", "in_progress", "resolved", "withdrawn"};
  rig.start(true);
  int sync_heard = 0;
  rig.sync.signal_changed().connect([&] { ++sync_heard; });

  // The mixed selection makes both operations possible: a and b are open and can be resolved, r is
  // resolved and can be reopened.
  rig.c->select_all_filtered();
  EXPECT_EQ(rig.c->selected_ids().size(), 3u);
  EXPECT_TRUE(rig.c->can_bulk_resolve());
  EXPECT_TRUE(rig.c->can_bulk_reopen());
  // Only the root answer changes here, the user stays privileged, so reopening and deleting in
  // bulk depend on root.
  rig.root = false;
  EXPECT_FALSE(rig.c->can_bulk_reopen());
  EXPECT_FALSE(rig.c->can_bulk_delete());
  rig.root = true;

  // These two are scripted separately: refused keeps b open on the server, batch_errors is the
  // text the reply carries.
  rig.repo.refused = {"b"};
  rig.repo.batch_errors = {"b: locked", "b: try later"};
  const auto loads = rig.list_calls().size();
  const bool ok = rig.run(rig.c->resolve_selected({}, std::string("done")));
  EXPECT_FALSE(ok);
  // Only the active selected issues are sent.
  EXPECT_NE(std::find(rig.repo.calls.begin(), rig.repo.calls.end(), "resolve_batch a,b done"),
            rig.repo.calls.end());
  // Both messages arrive as one text joined by a line break, not as two errors.
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"b: locked\nb: try later"}));
  EXPECT_TRUE(rig.events.empty());
  EXPECT_TRUE(rig.c->selected_ids().empty());
  EXPECT_EQ(rig.c->selection_version(), 1);
  EXPECT_EQ(rig.c->find_by_id("a")->status, "resolved");
  EXPECT_EQ(rig.c->find_by_id("b")->status, "open");
  // One reload of its own; its own change notice does not reload again.
  rig.settle();
  // The settle before this gives a second, unwanted reload time to be recorded; without it the
  // count could pass too early.
  EXPECT_EQ(rig.list_calls().size(), loads + 1);
  EXPECT_EQ(sync_heard, 1);
  EXPECT_FALSE(rig.c->busy());

  // A bulk comment keeps the selection; a delete clears it.
  rig.repo.batch_errors.clear();
  rig.repo.refused.clear();
  rig.c->set_selected("b", true);
  EXPECT_FALSE(rig.run(rig.c->comment_selected("   ", {})));  // blank, no files: nothing sent
  EXPECT_TRUE(rig.run(rig.c->comment_selected(" hello ", {})));
  EXPECT_EQ(rig.events.back(), "issues.commented_batch");
  EXPECT_TRUE(rig.c->is_selected("b"));
  EXPECT_TRUE(rig.run(rig.c->delete_selected()));
  EXPECT_EQ(rig.events.back(), "issues.deleted_batch");
  EXPECT_TRUE(rig.c->selected_ids().empty());
  EXPECT_EQ(rig.c->find_by_id("b"), nullptr);
}

TEST(IssueList, PurgeNeedsUsersAndDoesNotReload) {
  ListRig rig;
  rig.repo.issues = {make_issue("a")};
  rig.start(true);
  rig.c->set_selected("a", true);
  // An empty user list is turned down before the inbox repository is asked; the single purge
  // counted below is that of the second call.
  EXPECT_FALSE(rig.run(rig.c->purge_inbox_selected({})));
  const auto loads = rig.list_calls().size();
  EXPECT_TRUE(rig.run(rig.c->purge_inbox_selected({"u1"})));
  ASSERT_EQ(rig.inbox_repo.purges.size(), 1u);
  EXPECT_EQ(rig.inbox_repo.purges[0].second, std::vector<std::string>{"u1"});
  EXPECT_EQ(rig.events, std::vector<std::string>{"issues.inbox_purged"});
  EXPECT_TRUE(rig.c->is_selected("a"));
  EXPECT_EQ(rig.list_calls().size(), loads);
}

TEST(IssueList, AnIssueRemovedElsewhereLeavesAtOnceAndAdminModeNeedsAPrivilegedUser) {
  ListRig rig;
  rig.repo.issues = {make_issue("a"), make_issue("b")};
  rig.start(true);
  rig.c->set_selected("b", true);
  // Holds back the answer of a reload, so the three checks after the notice can pass only through
  // the local removal.
  rig.repo.list_hold = 100ms;
  rig.sync.notify_removed("b");  // the server still returns it for now
  EXPECT_EQ(ids_of(rig.c->items()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(rig.c->total(), 1);
  EXPECT_TRUE(rig.c->selected_ids().empty());
  // The late answer still contains b, because the repository's own list was not changed. The row
  // must not come back with it.
  rig.clock.advance(100ms);
  rig.settle();
  EXPECT_EQ(ids_of(rig.c->items()), (std::vector<std::string>{"a"}));

  rig.privileged = false;
  const auto calls = rig.list_calls().size();
  rig.sync.notify_changed();
  rig.settle();
  EXPECT_EQ(rig.list_calls().size(), calls);
  // The hold is still 100 ms and nobody advances the clock, so this could not finish if it had
  // sent a request. The visible load empties the list instead.
  rig.run(rig.c->load_first());
  EXPECT_TRUE(rig.c->items().empty());
}

TEST(IssueList, AVisibleLoadReplacedByANewerOneLeavesItTheLoadingFlag) {
  ListRig rig(3);
  rig.start(false);
  rig.repo.list_hold = 100ms;
  rig.c->start_load_first();
  rig.settle();
  // The first load runs from 0 to 100 ms and the second from 50 to 150 ms. At 100 ms the older one
  // ends and must leave the flag alone, since the newer one is still on its way; at 150 ms the
  // flag goes down.
  rig.clock.advance(50ms);
  rig.settle();
  rig.c->start_load_first();
  rig.settle();
  rig.clock.advance(50ms);
  rig.settle();  // the older answer is in, and dropped
  EXPECT_TRUE(rig.c->loading());
  rig.clock.advance(50ms);
  rig.settle();
  EXPECT_FALSE(rig.c->loading());
  EXPECT_EQ(rig.c->items().size(), 3u);
}

TEST(IssueList, AFailedLoadKeepsTheRowsAndIsShown) {
  ListRig rig(3);
  rig.start(false);
  // Stays set, so any further page request in this test would fail as well.
  rig.repo.list_failure = test::api_error(500);
  rig.run(rig.c->load_first());
  EXPECT_EQ(rig.c->items().size(), 3u);
  EXPECT_EQ(rig.errors.size(), 1u);
  EXPECT_FALSE(rig.c->loading());
}

// The list follows the inbox: every publication reloads it silently, the
// inbox's first answer and a broadcast as well as a request's news.
TEST(IssueList, EveryInboxPublicationReloadsTheList) {
  ListRig rig(3);
  auto note = [](std::string id, std::string type, std::string entity_type) {
    app::AppNotification n;
    n.id = std::move(id);
    n.type = std::move(type);
    n.entity_type = std::move(entity_type);
    n.entity_id = "i1";
    return n;
  };
  rig.start(false);
  const auto pages = [&] { return rig.list_calls().size(); };
  ASSERT_EQ(pages(), 1u);
  struct Step {
    const char* what;
    app::AppNotification arrives;
    std::size_t pages_after;
  };
  // The last number is the running total of page requests: one from start(), then one more for
  // each step, whatever the type of the notification.
  const Step steps[] = {
      {"first answer", note("n1", "user_issue_reply", "user_issue"), 2},
      {"a broadcast", note("n2", "admin_broadcast", "notification_broadcast"), 3},
      {"a reply", note("n3", "user_issue_reply", "user_issue"), 4},
      {"a legal document", note("n0", "legal_document", "legal_document"), 5},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The items pile up across the steps, newest first, and the count is kept equal to their
    // number, so each refresh finds a changed inbox.
    rig.inbox_repo.items.insert(rig.inbox_repo.items.begin(), step.arrives);
    rig.inbox_repo.count = static_cast<std::int64_t>(rig.inbox_repo.items.size());
    rig.run(rig.inbox->refresh());
    rig.settle();
    EXPECT_EQ(pages(), step.pages_after);
  }
}

// The list's scope drops nothing: a failure no action shows (the filter
// not stored) reaches the default handler instead of vanishing.
TEST(IssueList, AFailureNoActionShowsReachesTheDefaultHandler) {
  std::vector<std::string> told;
  // The handler is shared by the whole process and holds a reference to a local, so it is taken
  // away again at the end of the test. The check before that is an EXPECT, which does not return
  // early and skip the reset.
  app::UiScope::set_default_error_handler([&told](std::exception_ptr) { told.push_back("told"); });
  ListRig rig(2);
  rig.start(false);
  rig.fail_store = true;
  // The start_ form leaves no caller awaiting the toggle, so the exception from store() has only
  // the scope to go to.
  rig.c->start_toggle_status("resolved");
  rig.settle();
  EXPECT_EQ(told, std::vector<std::string>{"told"});
  app::UiScope::set_default_error_handler({});
}

}  // namespace
