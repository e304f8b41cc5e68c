// The notifications list controller against a scripted inbox: paging,
// the persisted filter, the local search, selection, marking read, the
// reloads that follow the inbox, and opening a row.
#include <gtest/gtest.h>

#include "app/controller/notifications/notifications_list_controller.h"
#include "app/core/async/work_keeper.h"
#include "app/core/async/work_origin.h"
#include "app/core/navigation/controller_registry.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

using namespace std::chrono_literals;
using app::AppNotification;
using app::NotificationsListController;
using test::inbox_item;

// Keeps the order of the rows, so comparing the result checks which rows are shown and in what
// sequence, and a failure prints only the ids.
std::vector<std::string> ids_of(const std::vector<AppNotification>& items) {
  std::vector<std::string> ids;
  for (const auto& i : items) ids.push_back(i.id);
  return ids;
}

// Runs the real controller and the real inbox service over one scripted repository and one fake
// clock. `c` is declared after the services it is given, so it is destroyed before them. The
// callbacks capture `this`; the unique_ptr members and the declared destructor keep the rig from
// being copied or moved, which would leave them pointing at the old object.
struct ListRig {
  test::FakeClock clock;
  test::ScriptedInboxRepository repo;
  app::NotificationsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  std::unique_ptr<app::NotificationsInboxService> inbox;
  // Tests edit this between calls; answer() reads it afresh for each call, so the next load sees
  // the change without further setup.
  std::vector<AppNotification> server;  // every notification, newest first
  // Time on the fake clock before a list call answers. A call reads it as it starts, so setting it
  // to zero later does not hurry a call already waiting.
  std::chrono::milliseconds list_hold{0};
  // Page 1 is written "p1", and "p1u" when only unread rows were asked for.
  std::vector<std::string> requests;  // page and filter of the list's calls
  std::vector<std::string> errors;
  // The change each error was shown under ("" for none).
  std::vector<std::string> told_under;
  // Holds only the values store() accepted; a failing store adds nothing.
  std::vector<bool> stored;
  // The persisted filter the controller is given to load. store() does not write back to it, so a
  // test that wants the filter on sets it before start().
  bool stored_filter = false;
  std::unique_ptr<NotificationsListController> c;

  // Row "n0" is the newest. The ids follow the position in the list, which lets the tests work out
  // the rows of a page by counting.
  explicit ListRig(int count = 0) {
    for (int i = 0; i < count; ++i)
      server.push_back(inbox_item("n" + std::to_string(i), "Title " + std::to_string(i)));
    // The repository's own holds, such as mark_hold, run on the same clock as list_hold, so one
    // advance() moves both.
    repo.clock = &clock;
    repo.on_list = [this](std::int32_t limit, std::int32_t page, bool unread) {
      return answer(limit, page, unread);
    };
    app::NotificationsInboxEnvironment env;
    env.signed_in = [] { return true; };
    env.user_id = [] { return std::optional<std::string>("u"); };
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.clock = &clock;
    inbox = std::make_unique<app::NotificationsInboxService>(std::move(env));
  }

  // Plays the server for both the list and the inbox preview. With 45 rows and a limit of 20, page
  // 3 runs from row 40 to row 45, and the page count is (45 + 19) / 20 = 3.
  app::Task<app::PaginatedNotifications> answer(std::int32_t limit, std::int32_t page, bool unread) {
    // The inbox service calls the same repository, and only the limit tells its calls from the
    // list's. Preview calls are neither recorded nor held, so `requests` counts the loads of the
    // list alone.
    const bool preview = limit == app::NotificationsInboxService::kPreviewLimit;
    // Recorded before the wait, so a test can count a call that has not been answered yet.
    if (!preview) requests.push_back("p" + std::to_string(page) + (unread ? "u" : ""));
    if (!preview && list_hold.count() > 0) co_await app::sleep_for(clock, list_hold);
    // The rows are gathered after the wait: an answer shows `server` as it is when the hold ends,
    // not when the call was made.
    std::vector<AppNotification> rows;
    for (const auto& n : server) {
      if (!unread || !n.read_at) rows.push_back(n);
    }
    const auto total = static_cast<std::int64_t>(rows.size());
    // Both ends are clamped to the row count, so a page past the end gives an empty range instead
    // of iterators outside the vector.
    const std::size_t from = std::min(rows.size(), static_cast<std::size_t>((page - 1) * limit));
    const std::size_t to = std::min(rows.size(), from + static_cast<std::size_t>(limit));
    co_return app::PaginatedNotifications{
        {rows.begin() + from, rows.begin() + to}, total, page, (total + limit - 1) / limit};
  }

  // With list_hold at zero the first page is loaded on return. A test that needs a slow call sets
  // the hold afterwards.
  void start() {
    c = make_controller();
    c->on_init();
    settle();
  }
  // Not yet initialised: for a registry that does it.
  std::unique_ptr<NotificationsListController> make_controller() {
    app::NotificationsListEnvironment env;
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.load_unread_only = [this] { return stored_filter; };
    env.store_unread_only = [this](bool flag) { return store(flag); };
    // The name of the change is read inside the callback, while the error is being shown. Only
    // this path adds to told_under; show_error_text adds to `errors` alone, so the two vectors can
    // differ in length.
    env.show_error = [this](std::exception_ptr) {
      errors.push_back("error");
      const char* change = app::WorkOrigin::current_change();
      told_under.push_back(change ? change : "");
    };
    env.show_error_text = [this](std::string text) { errors.push_back(text); };
    return std::make_unique<NotificationsListController>(appearance, *inbox, std::move(env));
  }
  // The co_return makes this a coroutine, so the exception travels in the returned task and
  // reaches whoever awaits it instead of being thrown at the call.
  app::Task<void> store(bool flag) {
    if (fail_store) throw std::runtime_error("the disk is full");
    stored.push_back(flag);
    co_return;
  }
  bool fail_store = false;
  // Pumps the main loop without moving the fake clock: ready work runs, while anything waiting on
  // a hold stays where it is.
  void settle() { test::pump_for(5ms); }
  void run(app::Task<void> task) { test::run_task(std::move(task)); }
  void run(app::Work<void> work) { test::run_task(std::move(work)); }
  // `c` is null when a test never called start() or gave the controller to a registry. The
  // closed() check keeps on_close() from running twice where the test closed it itself.
  ~ListRig() {
    if (c && !c->closed()) c->on_close();
  }
};

// After the insertion there are 46 rows, and page 2 holds n19 to n38. n19 is already in the list,
// so 19 rows are added and the count is 39, with n20 right after the first 20. Page 3 then brings
// the last six.
TEST(NotificationsList, PagesAppendOnlyNewRowsAndStopAtTheLastPage) {
  ListRig rig(45);
  rig.start();
  EXPECT_EQ(rig.inbox->hiding_watchers(), 1);
  ASSERT_EQ(rig.c->items().size(), 20u);
  EXPECT_EQ(rig.c->total(), 45);
  EXPECT_EQ(rig.c->total_pages(), 3);

  // A newer notification pushes n19 onto page 2: it is not taken twice.
  rig.server.insert(rig.server.begin(), inbox_item("new"));
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->items().size(), 39u);
  EXPECT_EQ(rig.c->items()[20].id, "n20");
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->page(), 3);
  // Remembered so that the next load_more() can be shown to send no request at all, not merely to
  // add no rows.
  const auto calls = rig.requests.size();
  rig.run(rig.c->load_more());  // page == total pages
  EXPECT_EQ(rig.requests.size(), calls);

  // A publication of the inbox reloads page 1 silently and drops later pages.
  rig.repo.count = 3;
  rig.repo.items = {inbox_item("new")};
  rig.run(rig.inbox->refresh());
  rig.settle();
  EXPECT_EQ(rig.requests.back(), "p1");
  EXPECT_EQ(rig.c->items().size(), 20u);
  EXPECT_EQ(rig.c->items()[0].id, "new");

  // Closing must drop the subscription to the inbox. The rig's destructor then finds the
  // controller closed and leaves it alone.
  rig.c->on_close();
  EXPECT_EQ(rig.inbox->watchers(), 0);
}

// With the first load held, two publications arrive. They may not start loads of their own, nor be
// lost: one reload after the running load covers both. The second advance ends that reload, and
// the request count staying at 2 shows that it does not set off another.
TEST(NotificationsList, PublicationsDuringALoadFoldIntoOnePendingReload) {
  ListRig rig(5);
  rig.start();
  rig.list_hold = 100ms;
  rig.requests.clear();
  rig.c->start_load_first();
  rig.settle();
  ASSERT_TRUE(rig.c->loading());
  rig.repo.count = 1;
  rig.repo.items = {inbox_item("n0")};
  rig.run(rig.inbox->refresh());
  rig.repo.count = 2;
  rig.run(rig.inbox->refresh());
  EXPECT_EQ(rig.requests.size(), 1u);  // both wait for the running load
  rig.clock.advance(100ms);
  rig.settle();
  EXPECT_EQ(rig.requests.size(), 2u);  // exactly one silent reload followed
  rig.clock.advance(100ms);
  rig.settle();
  EXPECT_FALSE(rig.c->loading());
  EXPECT_EQ(rig.requests.size(), 2u);
}

// The silent load is asked at 0 ms and answers at 100 ms; the loud one is asked at 50 ms and
// answers at 150 ms. At 100 ms the end of the silent load must not clear the loading flag, which
// belongs to the loud load until 150 ms.
TEST(NotificationsList, ASilentLoadEndingFirstLeavesTheLoudLoadLoading) {
  ListRig rig(3);
  rig.start();
  rig.list_hold = 100ms;
  rig.run(rig.inbox->refresh(true));  // a silent reload starts
  rig.settle();
  rig.clock.advance(50ms);
  rig.settle();
  rig.c->start_load_first();
  rig.settle();
  rig.clock.advance(50ms);  // the silent answer comes first
  rig.settle();
  EXPECT_TRUE(rig.c->loading());
  EXPECT_TRUE(rig.c->any_flag());
  rig.clock.advance(50ms);
  rig.settle();
  EXPECT_FALSE(rig.c->loading());
}

TEST(NotificationsList, FilterIsStoredClearsTheSelectionAndWinsOverAStaleSilentLoad) {
  ListRig rig(4);
  rig.server[1].read_at = app::DateTime::local(5);
  rig.start();
  rig.c->set_selected("n0", true);
  // Taken after the selection was made, so the later check for version + 1 counts only the step
  // caused by the filter.
  const auto version = rig.c->selection_version();

  // A silent reload for the old filter is on its way when the filter flips.
  rig.list_hold = 100ms;
  rig.run(rig.inbox->refresh(true));
  rig.settle();
  // The silent call keeps its 100 ms, while the load started by the toggle answers at once. This
  // puts the answers in the opposite order to the requests.
  rig.list_hold = 0ms;
  rig.c->toggle_show_unread_only();
  rig.settle();
  EXPECT_EQ(rig.stored, std::vector<bool>{true});
  EXPECT_EQ(rig.c->selected_count(), 0u);
  EXPECT_EQ(rig.c->selection_version(), version + 1);
  EXPECT_EQ(ids_of(rig.c->items()), (std::vector<std::string>{"n0", "n2", "n3"}));
  rig.clock.advance(100ms);
  rig.settle();
  // The old filter's answer came last and is not shown.
  EXPECT_EQ(ids_of(rig.c->items()), (std::vector<std::string>{"n0", "n2", "n3"}));
  EXPECT_EQ(rig.requests.back(), "p1u");

  // Refused while a load runs.
  rig.list_hold = 50ms;
  // The held load keeps the controller busy, so the toggle must leave the filter as it was, still
  // on.
  rig.c->start_load_first();
  rig.settle();
  rig.c->toggle_show_unread_only();
  EXPECT_TRUE(rig.c->unread_only());
  rig.clock.advance(50ms);
  rig.settle();
}

// The query is trimmed and compared without regard to case, Cyrillic included. It is tried against
// the title, the body, the recipient's email and the words for the row's status.
TEST(NotificationsList, SearchMatchesTextAndStatusWordsOfBothLanguages) {
  AppNotification unread = inbox_item("u", "Server update");
  unread.body = "Planned downtime";
  unread.recipient_email = "Ann@Example.ru";
  AppNotification read = inbox_item("r", "Invoice", true);
  struct Case {
    std::string q;
    std::vector<std::string> ids;
  };
  // A full status word is not a plain substring search: "read" finds only the read row although
  // "unread" contains it, and the same holds for the Russian pair. An unfinished word such as
  // "Прочит" still matches both.
  const std::vector<Case> cases{{"", {"u", "r"}},
                                {"  SERVER ", {"u"}},
                                {"downtime", {"u"}},
                                {"ann@example", {"u"}},
                                {"read", {"r"}},
                                {"unread", {"u"}},
                                {"непрочитано", {"u"}},
                                {"прочитано", {"r"}},
                                {"не проч", {"u"}},
                                {"Прочит", {"u", "r"}},
                                {"notifications_status_read", {"r"}},
                                {"notifications_status_unread", {"u"}},
                                {"nothing", {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(ids_of(app::filter_notification_items({unread, read}, c.q, false)), c.ids) << c.q;
  }
  // The last argument is the unread filter, which works with an empty query too.
  EXPECT_EQ(ids_of(app::filter_notification_items({unread, read}, "", true)), std::vector<std::string>{"u"});
}

// "alpha" finds n0 and n1, so selecting all takes two rows, of which only n0 is unread. Once n0 is
// deselected the read n1 is left, and no batch may be sent.
TEST(NotificationsList, SelectionFollowsTheSearchAndMarksOnlyUnreadRows) {
  ListRig rig(4);
  rig.server[0].title = "Alpha";
  rig.server[1].title = "Alpha read";
  rig.server[1].read_at = app::DateTime::local(5);
  rig.start();
  rig.c->set_search_query("alpha");
  rig.c->select_all_filtered();
  EXPECT_EQ(rig.c->selected_count(), 2u);
  EXPECT_EQ(ids_of(rig.c->selected_unread()), std::vector<std::string>{"n0"});

  rig.c->set_selected("n0", false);
  rig.run(rig.c->mark_selected_read());  // only a read row: nothing to do
  EXPECT_TRUE(rig.repo.batches.empty());

  rig.c->set_search_query("");
  rig.c->select_all_filtered();
  // The batch itself succeeds but names two rows it could not mark. Both messages are shown
  // together, joined by a line break, and the rows still show read.
  rig.repo.batch_errors = {"n2: gone", "n3: denied"};
  rig.run(rig.c->mark_selected_read());
  rig.settle();
  ASSERT_EQ(rig.repo.batches.size(), 1u);
  EXPECT_EQ(rig.repo.batches[0], (std::vector<std::string>{"n0", "n2", "n3"}));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"n2: gone\nn3: denied"});
  for (const auto& item : rig.c->items()) EXPECT_TRUE(item.read_at.has_value()) << item.id;
  EXPECT_EQ(rig.c->selected_count(), 0u);
  EXPECT_FALSE(rig.c->marking());
  EXPECT_GE(rig.repo.count_calls, 1);  // the inbox was asked again
}

TEST(NotificationsList, MarkingOneRowHidesItAtOnceUnderTheFilterAndReportsFailure) {
  ListRig rig(3);
  rig.stored_filter = true;
  rig.start();
  rig.repo.mark_hold = 100ms;
  // The marking is kept and not awaited yet, so the list can be checked while the server's answer
  // is still held back.
  auto marking = rig.c->mark_read("n1");
  rig.settle();
  EXPECT_TRUE(rig.repo.marked.empty());  // the server has not answered
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"n0", "n2"}));
  rig.clock.advance(100ms);
  // The result tells the caller whether the server took the marking: true here, false for the
  // refused n2 below.
  EXPECT_TRUE(test::run_task(std::move(marking)));
  EXPECT_EQ(rig.repo.marked, std::vector<std::string>{"n1"});

  rig.repo.mark_hold = 0ms;
  rig.repo.fail_marks = true;
  EXPECT_FALSE(test::run_task(rig.c->mark_read("n2")));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"error"});
  EXPECT_EQ(rig.told_under, std::vector<std::string>{NotificationsListController::kMarkReadChange});
  // Refused: the row stays shown read while the user stays signed in.
  EXPECT_TRUE(rig.inbox->was_marked_read("n2"));
  EXPECT_EQ(ids_of(rig.c->filtered_items()), (std::vector<std::string>{"n0"}));
}

// Marking the selection is a change: its refusal is told under its name, and
// the rows stay shown read.
TEST(NotificationsList, ARefusedMarkingOfTheSelectionIsAChangeAndLeavesTheRowsRead) {
  ListRig rig(3);
  rig.start();
  rig.c->set_selected("n0", true);
  rig.c->set_selected("n2", true);
  rig.repo.fail_marks = true;
  rig.run(rig.c->mark_selected_read());
  EXPECT_EQ(rig.errors, std::vector<std::string>{"error"});
  // The name is written out as a string, so changing its text fails this test.
  EXPECT_EQ(rig.told_under, std::vector<std::string>{"change_notifications_mark_read"});
  // One comparison covers both sides: the selected n0 and n2 show read, and n1, which was not
  // selected, stays unread.
  for (const auto& item : rig.c->items()) EXPECT_EQ(item.read_at.has_value(), item.id != "n1") << item.id;
  EXPECT_FALSE(rig.c->marking());
}

// Opening an unread row marks it read as a change: the screen left before
// the server answers keeps its controller until the marking ends, so the
// server marks the row, and a refusal is told once, under the marking's
// name, wherever the user is by then.
TEST(NotificationsList, OpeningARowMarksItReadAlsoWhenTheScreenIsLeftMidCall) {
  struct Case {
    const char* name;
    bool refused;
    std::vector<std::string> marked;
    std::vector<std::string> told_under;
  };
  const Case cases[] = {{"answered", false, {"n1"}, {}},
                        {"refused", true, {}, {NotificationsListController::kMarkReadChange}}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<std::string> unclaimed;
    // Catches errors that no controller showed. The handler is set for UiScope as a whole and
    // refers to a local of this round, so it is cleared at the end of the round.
    app::UiScope::set_default_error_handler([&unclaimed](std::exception_ptr) { unclaimed.push_back("told"); });
    ListRig rig(3);
    app::WorkKeeper keeper(rig.clock);
    app::ControllerRegistry registry;
    registry.keep_changes_in(&keeper);
    registry.set_active_route(1);
    // The registry owns and initialises the controller, so rig.c stays null. The registry and the
    // keeper are declared after the rig and are destroyed first, while the services the controller
    // uses still exist.
    auto& c = registry.put(rig.make_controller());
    rig.settle();
    ASSERT_EQ(c.items().size(), 3u);
    rig.repo.mark_hold = 100ms;
    rig.repo.fail_marks = tc.refused;
    {
      // The scope ends with the block while the server's answer is still 100 ms away, which is how
      // the screen goes away in the middle of the call.
      app::UiScope screen;
      screen.spawn(app::open_notification_from_list(
          app::InboxOpenEnvironment{}, [&c](std::string id) { return c.mark_read(std::move(id)); },
          c.items()[1]));
      rig.settle();
    }  // the user went to another menu entry
    registry.set_active_route(std::nullopt);
    registry.remove_route(1);
    // The route is gone, yet the keeper holds one entry: the marking still under way. It is let go
    // once the answer has come, whether the server accepted or refused.
    EXPECT_EQ(keeper.kept(), 1u) << "the marking went with its screen";
    rig.clock.advance(100ms);
    rig.clock.advance(0ms);
    rig.settle();
    EXPECT_EQ(keeper.kept(), 0u);
    EXPECT_EQ(rig.repo.marked, tc.marked);
    EXPECT_EQ(rig.told_under, tc.told_under);
    EXPECT_EQ(unclaimed, std::vector<std::string>{}) << "told a second time";
    app::UiScope::set_default_error_handler({});
  }
}

// The list's scope drops nothing: a failure no action shows (the filter
// not stored) reaches the default handler instead of vanishing.
TEST(NotificationsList, AFailureNoActionShowsReachesTheDefaultHandler) {
  std::vector<std::string> told;
  app::UiScope::set_default_error_handler([&told](std::exception_ptr) { told.push_back("told"); });
  ListRig rig(2);
  rig.start();
  // Set after start(), so the first load is undisturbed and only the toggle's attempt to store the
  // filter fails.
  rig.fail_store = true;
  rig.c->toggle_show_unread_only();
  rig.settle();
  EXPECT_EQ(told, std::vector<std::string>{"told"});
  app::UiScope::set_default_error_handler({});
}

// The server rows never get a read time here. The inbox remembers that everything was read, and
// the controller applies this to a row that arrives afterwards as well.
TEST(NotificationsList, AfterReadingAllInTheInboxLaterRowsShowRead) {
  ListRig rig(2);
  rig.start();
  rig.inbox->apply_local_read_all();
  rig.settle();
  rig.server.insert(rig.server.begin(), inbox_item("later"));
  rig.run(rig.c->load_first());
  ASSERT_EQ(rig.c->items().size(), 3u);
  for (const auto& item : rig.c->items()) EXPECT_TRUE(item.read_at.has_value()) << item.id;
}

// A legal entry is opened without being marked; the other kinds are marked, and a broadcast or an
// issue opens its own view. When the marking fails the broadcast is not opened, and the error is
// shown once, by the controller.
TEST(NotificationsList, OpeningARowByItsKind) {
  struct Case {
    std::string name;
    AppNotification item;
    bool fail_mark;
    // The openers that ran, followed by the errors the rig collected. The errors are appended
    // after the run, so their place says nothing about when they were shown.
    std::vector<std::string> calls;
    std::vector<std::string> marked;
  };
  AppNotification legal = inbox_item("n0");
  legal.type = "legal_bundle";
  AppNotification broadcast = inbox_item("n0");
  broadcast.type = "admin_broadcast";
  AppNotification issue = inbox_item("n0");
  issue.type = "user_issue_reply";
  issue.entity_type = "user_issue";
  issue.entity_id = "i7";
  const std::vector<Case> cases{
      {"legal", legal, false, {"legal"}, {}},
      {"broadcast", broadcast, false, {"broadcast:n0"}, {"n0"}},
      {"issue", issue, false, {"card:i7"}, {"n0"}},
      {"plain", inbox_item("n0"), false, {}, {"n0"}},
      {"failed mark", broadcast, true, {"error"}, {}},
  };
  for (const auto& tc : cases) {
    ListRig rig;
    rig.server = {tc.item};
    rig.repo.fail_marks = tc.fail_mark;
    rig.start();
    std::vector<std::string> calls;
    app::InboxOpenEnvironment env;
    env.show_legal_from_inbox = [&calls] {
      calls.push_back("legal");
      // The call is noted in the plain outer lambda, at once. The inner coroutine captures
      // nothing, so it does not depend on the lambda object, which is gone when the task runs on.
      return app::Task<void>([]() -> app::Task<void> { co_return; }());
    };
    env.open_broadcast = [&calls](AppNotification n) {
      calls.push_back("broadcast:" + n.id);
      return app::Task<void>([]() -> app::Task<void> { co_return; }());
    };
    env.open_issue_card = [&calls](bool, std::string id) -> std::optional<app::Task<void>> {
      calls.push_back("card:" + id);
      return app::Task<void>([]() -> app::Task<void> { co_return; }());
    };
    // mark_read has already shown its failure, so the opening code must not report it again; the
    // text would turn up in `calls`.
    env.show_error = [&calls](std::exception_ptr) { calls.push_back("second error"); };
    rig.run(app::open_notification_from_list(
        env, [&rig](std::string id) { return rig.c->mark_read(std::move(id)); }, tc.item));
    for (const auto& e : rig.errors) calls.push_back(e);
    EXPECT_EQ(calls, tc.calls) << tc.name;
    EXPECT_EQ(rig.repo.marked, tc.marked) << tc.name;
  }
}

}  // namespace
