// The workspace list's controller over a scripted workspace service: paging
// under a search, selection, entering, joining and creating.
#include "app/controller/apps/workspace/workspace_list_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/core/async/sleep.h"
#include "app/core/async/work_keeper.h"
#include "app/core/async/work_origin.h"
#include "app/core/navigation/controller_registry.h"
#include "app/data/errors/api_exception.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"

namespace {

using namespace std::chrono_literals;
using app::PaginatedWorkspaceDetails;
using app::Task;
using app::WorkspaceDetail;

// The owner defaults to "u1", the id the scripted service gives for the current user, so a row
// belongs to that user unless a test says otherwise.
WorkspaceDetail row(std::string id, std::string name, std::string owner = "u1", bool deleted = false) {
  WorkspaceDetail d;
  d.workspace.id = std::move(id);
  d.workspace.name = std::move(name);
  d.workspace.owner_id = std::move(owner);
  d.workspace.is_active = true;
  d.workspace.is_delete = deleted;
  return d;
}

// The server side: pages per search text, the user's ids, and what was
// asked. A failure scripted for an operation is thrown by it; the gate holds
// the answer of one page number until its clock moves.
struct ScriptedWorkspaces {
  std::map<std::string, std::vector<std::vector<WorkspaceDetail>>> pages;  // by search ("" none)
  std::vector<std::string> all_ids;
  // Keyed by the operation's name without its arguments, so "connect" fails whichever workspace is
  // entered. The stored exception can be rethrown more than once.
  std::map<std::string, std::exception_ptr> failures;
  std::vector<std::string> calls;
  std::vector<std::optional<std::string>> searches;
  // Joining adds a workspace to the user's lists.
  std::optional<WorkspaceDetail> joins;
  test::FakeClock* gate = nullptr;
  std::int64_t gated_page = 0;

  // Logs the call before throwing. The key is the text up to the colon, so "connect:w1" looks up
  // "connect"; "ids" has no colon and is looked up whole.
  void fail_if_scripted(const std::string& op) {
    calls.push_back(op);
    auto it = failures.find(op.substr(0, op.find(':')));
    if (it != failures.end()) std::rethrow_exception(it->second);
  }

  // Static, with the server passed as a pointer, so the coroutine's frame does not depend on the
  // lambda that started it. The server must outlive the tasks still waiting.
  static Task<PaginatedWorkspaceDetails> list(ScriptedWorkspaces* s, std::int64_t page,
                                              std::optional<std::string> search) {
    // The search is noted when the request arrives, but the call is logged after the gate opens. A
    // held page is therefore already in searches and not yet in calls.
    s->searches.push_back(search);
    if (s->gate && page == s->gated_page) co_await app::sleep_for(*s->gate, std::chrono::seconds(1));
    s->fail_if_scripted("list:" + std::to_string(page));
    // Indexing creates an empty book for an unscripted search, which then answers with zero pages
    // and no rows instead of failing.
    const auto& book = s->pages[search.value_or("")];
    PaginatedWorkspaceDetails out;
    out.page = page;
    out.total_pages = static_cast<std::int64_t>(book.size());
    for (const auto& p : book) out.total += static_cast<std::int64_t>(p.size());
    // Pages count from 1, hence the minus one. A page outside the book gives no items, while total
    // and total_pages still describe the whole book.
    if (page >= 1 && page <= out.total_pages) out.items = book[page - 1];
    co_return out;
  }
  static Task<std::vector<std::string>> ids(ScriptedWorkspaces* s) {
    s->fail_if_scripted("ids");
    co_return s->all_ids;
  }
  // Set: every operation answers once this clock moved a second on.
  test::FakeClock* op_gate = nullptr;
  // Serves the operations that return nothing. It waits first and logs afterwards, so a held
  // operation cannot be seen in calls until its answer is due.
  static Task<void> op(ScriptedWorkspaces* s, std::string what) {
    if (s->op_gate) co_await app::sleep_for(*s->op_gate, std::chrono::seconds(1));
    s->fail_if_scripted(what);
    // The joined workspace is added to the ids and to the last page of the unsearched book. Books
    // under a search stay unchanged, and the caller is not told which workspace was added.
    if (what.rfind("invite:", 0) == 0 && s->joins) {
      s->all_ids.push_back(s->joins->workspace.id);
      auto& book = s->pages[""];
      // back() needs at least one page, so an empty book gets one first.
      if (book.empty()) book.emplace_back();
      book.back().push_back(*s->joins);
    }
    co_return;
  }
  static Task<std::string> user(ScriptedWorkspaces*) { co_return "u1"; }
};

app::ApiException api_error(int code) {
  return app::ApiException(409, code, 9, "refused");
}

// controller is declared last and so is destroyed first, while the server and the vectors its
// callbacks write to still exist.
struct WorkspaceListControllerTest : ::testing::Test {
  ScriptedWorkspaces server;
  app::AppearanceNotifier appearance;
  std::vector<std::string> errors;  // fallback keys and error keys
  std::vector<std::string> infos;
  std::vector<std::string> routes;
  std::vector<std::string> connected;
  int seat_notices = 0;
  std::unique_ptr<app::WorkspaceListController> controller;

  static Task<void> notice(int* count) {
    ++*count;
    co_return;
  }

  void make(bool admin = false) {
    controller = std::make_unique<app::WorkspaceListController>(appearance, environment(), admin);
    controller->on_init();
    // The user's id arrives asynchronously, and whether a deleted row is shown depends on its
    // owner, so tests start only once the id is known. A failed assertion here leaves make() but
    // not the test that called it.
    ASSERT_TRUE(test::run_until([&] { return !controller->current_user_id().empty(); }));
  }
  // Kept apart from make() so that a test can build its controller elsewhere, as the one with the
  // registry does.
  app::WorkspaceListEnvironment environment() {
    app::WorkspaceListEnvironment env;
    ScriptedWorkspaces* s = &server;
    env.list_page = [s](bool, std::int64_t page, std::optional<std::string> search) {
      return ScriptedWorkspaces::list(s, page, std::move(search));
    };
    env.list_all_ids = [s] { return ScriptedWorkspaces::ids(s); };
    env.current_user_id = [s] { return ScriptedWorkspaces::user(s); };
    env.connect = [s](std::string id) { return ScriptedWorkspaces::op(s, "connect:" + id); };
    env.connect_by_invite = [s](std::string token) { return ScriptedWorkspaces::op(s, "invite:" + token); };
    env.create_and_connect = [s](std::string description, std::string name) {
      return ScriptedWorkspaces::op(s, "create:" + name + "|" + description);
    };
    env.set_delete = [s](bool accepted, std::string id) {
      return ScriptedWorkspaces::op(s, "block:" + id + (accepted ? "+" : "-"));
    };
    env.load_rights = [s](std::string id) { return ScriptedWorkspaces::op(s, "rights:" + id); };
    // Goes straight into the log, so neither the scripted failures nor the gate affects it.
    env.clear_rights = [s] { s->calls.push_back("clear_rights"); };
    env.set_connected = [this](std::string name) { connected.push_back(name); };
    env.replace_route = [this](std::string route) { routes.push_back(route); };
    env.show_error = [this](std::exception_ptr, std::string key) { errors.push_back(key); };
    env.show_error_key = [this](std::string key) { errors.push_back(key); };
    env.show_info_key = [this](std::string key) { infos.push_back(key); };
    env.show_seat_limit = [this] { return notice(&seat_notices); };
    return env;
  }
  ~WorkspaceListControllerTest() override {
    // Null when a test closed and reset its controller itself, or handed one to the registry
    // without calling make().
    if (controller) controller->on_close();
  }
};

TEST_F(WorkspaceListControllerTest, PagesUnderTheSearchAndHidesOthersDeletedRows) {
  // The first page mixes a row of the user with a deleted one of "u2", so what is loaded and what
  // is shown differ in number.
  server.pages[""] = {{row("a", "Alpha"), row("b", "Beta", "u2", true)}, {row("c", "Gamma")}};
  server.pages["ga"] = {{row("c", "Gamma")}};
  make();

  auto first = test::run_task(controller->fetch_page_for_scroll(true));
  ASSERT_EQ(first.items.size(), 1u) << "the grid gets no row it must not show";
  EXPECT_EQ(first.items[0].workspace.id, "a");
  EXPECT_FALSE(first.is_last);
  EXPECT_EQ(server.searches.back(), std::nullopt) << "no search is sent as none";
  ASSERT_EQ(controller->visible_workspaces().size(), 1u) << "a deleted workspace of another owner is hidden";
  EXPECT_EQ(controller->all_workspaces().size(), 2u);
  auto second = test::run_task(controller->fetch_page_for_scroll(false));
  ASSERT_EQ(second.items.size(), 1u);
  EXPECT_EQ(second.items[0].workspace.id, "c") << "only the page just fetched";
  EXPECT_TRUE(second.is_last);
  EXPECT_EQ(controller->all_workspaces().size(), 3u);
  // The server's count of 2 + 1 rows, so it includes the hidden one.
  EXPECT_EQ(controller->total(), 3);

  // The old rows go at once, before a page of the new search has been asked for.
  controller->reset_search_state("ga");
  EXPECT_TRUE(controller->all_workspaces().empty());
  auto found = test::run_task(controller->fetch_page_for_scroll(true));
  EXPECT_EQ(server.searches.back(), std::optional<std::string>("ga"));
  ASSERT_EQ(found.items.size(), 1u);
  EXPECT_TRUE(found.is_last);
}

Task<void> keep_page(Task<app::WorkspaceListController::ScrollPage> fetch,
                     std::optional<app::WorkspaceListController::ScrollPage>* out) {
  auto page = co_await std::move(fetch);
  *out = std::move(page);
}

// A scroll page asked for before the rows started over (a new search, a
// reload) answers for a list no longer shown: it is dropped, not appended.
TEST_F(WorkspaceListControllerTest, APageOfAnEarlierListIsDropped) {
  server.pages[""] = {{row("a", "Alpha")}, {row("b", "Beta")}};
  server.pages["ga"] = {{row("c", "Gamma")}, {row("g", "Gala")}};
  make();
  test::FakeClock clock;
  server.gate = &clock;
  // Only page 2 is held, so the start-overs below can read their first page while the late answer
  // is still waiting.
  server.gated_page = 2;
  app::UiScope scope;
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& d : controller->all_workspaces()) out.push_back(d.workspace.id);
    return out;
  };
  // Two ways for the rows to start over: a new search, and a reload under the same search.
  const std::vector<std::function<void()>> start_overs = {
      [&] {
        controller->reset_search_state("ga");
        test::run_task(controller->fetch_page_for_scroll(true));
      },
      [&] { test::run_task(controller->load_workspaces()); },
  };
  for (const auto& start_over : start_overs) {
    // Goes back to the unsearched list, because the first round ended under "ga".
    controller->reset_search_state("");
    test::run_task(controller->fetch_page_for_scroll(true));
    std::optional<app::WorkspaceListController::ScrollPage> late;
    scope.spawn(keep_page(controller->fetch_page_for_scroll(false), &late));  // held
    start_over();
    // Taken after the start-over and before the late page arrives, so a single appended row would
    // make the comparison fail.
    const auto shown = ids();
    clock.advance(1s);
    ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
    EXPECT_EQ(ids(), shown);
    // The late answer was for page 2. If it moved the page number, the next scroll would skip the
    // shown list's real second page.
    EXPECT_EQ(controller->current_page(), 1);
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->items.empty());
    EXPECT_FALSE(late->is_last) << "the list shown still has a second page";
  }
}

TEST_F(WorkspaceListControllerTest, SelectAllTakesEveryIdOrOnlyTheSearchedOnes) {
  server.pages[""] = {{row("a", "Alpha"), row("b", "Beta")}, {row("c", "Gamma")}};
  server.pages["ga"] = {{row("c", "Gamma")}, {row("g", "Gala")}};
  // "g" is in no unsearched page, so selecting four shows that the ids came from the id listing
  // and not from loaded rows.
  server.all_ids = {"a", "b", "c", "g"};
  make();

  test::run_task(controller->select_all_filtered());
  EXPECT_EQ(controller->selected_count(), 4u) << "without a search every workspace of the user";

  controller->deselect_all_filtered();
  controller->reset_search_state("ga");
  // Loads only "c", the first page of the search. "g" is on the second, so the selection has to
  // read further pages by itself.
  test::run_task(controller->fetch_page_for_scroll(true));
  test::run_task(controller->select_all_filtered());
  EXPECT_EQ(controller->selected_count(), 2u);
  EXPECT_TRUE(controller->is_selected("c"));
  EXPECT_TRUE(controller->is_selected("g")) << "a match on a page not loaded yet";
  EXPECT_FALSE(controller->is_selected("a")) << "an id outside the search";

  // A failed listing selects the loaded rows and says so.
  controller->deselect_all_filtered();
  // The first page is already loaded, so "c" can still be selected when the further reading fails.
  server.failures["list"] = std::make_exception_ptr(std::runtime_error("down"));
  test::run_task(controller->select_all_filtered());
  EXPECT_EQ(controller->selected_count(), 1u);
  EXPECT_EQ(errors, std::vector<std::string>{"root.workspace_list.failed"});
}

TEST_F(WorkspaceListControllerTest, EnteringConnectsOrReportsTheFailure) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    bool entered;
    int notices;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"success", nullptr, true, 0, {}},
      {"seat limit", std::make_exception_ptr(api_error(40003)), false, 1, {}},
      {"other", std::make_exception_ptr(api_error(40004)), false, 0, {"root.connect_workspace.failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigns into the same object, so its address stays valid for the callbacks while log and
    // failures start empty. The previous round's controller is closed by then.
    server = ScriptedWorkspaces{};
    errors.clear();
    routes.clear();
    connected.clear();
    seat_notices = 0;
    if (c.failure) server.failures["connect"] = c.failure;
    make();
    test::run_task(controller->connect_workspace(row("w1", "Site 7").workspace));
    EXPECT_EQ(routes.size(), c.entered ? 1u : 0u);
    if (c.entered) {
      EXPECT_EQ(routes[0], "/app/ws/warehouses");
      EXPECT_EQ(connected, std::vector<std::string>{"Site 7"});
      // Entering ends with the rights of the entered workspace; they are loaded after the
      // connection has been made.
      EXPECT_EQ(server.calls.back(), "rights:w1");
    }
    EXPECT_EQ(seat_notices, c.notices);
    EXPECT_EQ(errors, c.errors);
    EXPECT_FALSE(controller->is_busy("w1"));
    controller->on_close();
    controller.reset();
  }
}

// The list left while a workspace is being created keeps its controller
// for that change; a row entered and an invitation used just before answer
// meanwhile: the entered workspace's pair is saved, so the entering ends as
// from the list (rights, connected, the warehouses), and the refused join
// is told as a notice, no dialog opened.
TEST_F(WorkspaceListControllerTest, AControllerKeptForAChangeFinishesEnteringButOpensNoDialog) {
  server.pages[""] = {{row("w1", "Site 1")}};
  server.all_ids = {"w1"};
  test::FakeClock clock;
  app::WorkKeeper keeper(clock);
  app::ControllerRegistry registry;
  registry.keep_changes_in(&keeper);
  registry.set_active_route(1);
  auto& c = registry.put(std::make_unique<app::WorkspaceListController>(appearance, environment(), false));
  // Waits for the user's id and the first load, so that only the three changes below are still
  // running when the list is left.
  ASSERT_TRUE(test::run_until([&] { return !c.current_user_id().empty() && !c.loading(); }));
  server.op_gate = &clock;
  // This code opens the seat dialog when the list is shown, so it would expose a dialog opened by
  // a kept controller.
  server.failures["invite"] =
      std::make_exception_ptr(api_error(app::WorkspaceListController::kSeatLimitCode));
  // Creating, entering and joining are all in flight before the route is removed, and their
  // answers are held by the gate.
  c.start_create("", "New");
  c.start_connect(row("w1", "Site 1").workspace);
  app::run_detached(c, c.join_workspace_by_invite("token"));
  registry.set_active_route(std::nullopt);
  registry.remove_route(1);  // another menu entry
  // It is the controller that is kept, so three running changes still count as one.
  ASSERT_EQ(keeper.kept(), 1u);
  // Each answer, the rights' too, comes a second later.
  ASSERT_TRUE(test::run_until([&] {
    // Entering takes two held steps, connect and then the rights, so one step of the clock would
    // not be enough. The clock therefore moves on with each poll.
    clock.advance(1s);
    return keeper.kept() == 0u;
  }));
  EXPECT_EQ(routes, std::vector<std::string>{"/app/ws/warehouses"});
  EXPECT_EQ(connected, std::vector<std::string>{"Site 1"});
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "rights:w1"), 1);
  EXPECT_EQ(seat_notices, 0) << "a kept controller opened a dialog";
  // The refused join is told under its ordinary error key, although its code is the seat limit.
  EXPECT_EQ(errors, std::vector<std::string>{"root.join_workspace.failed"});
}

// Signed out while the entering is held: its answer belongs to the session
// that ended and takes no one anywhere.
TEST_F(WorkspaceListControllerTest, AnEnteringAnsweredAfterASignOutEntersNothing) {
  server.pages[""] = {{row("w1", "Site 1")}};
  make();
  test::FakeClock clock;
  server.op_gate = &clock;
  controller->start_connect(row("w1", "Site 1").workspace);
  // The row is marked busy as soon as start_connect returns, which shows that the entering is
  // pending before the session ends.
  ASSERT_TRUE(controller->is_busy("w1"));
  app::WorkOrigin::end_session();
  clock.advance(1s);
  // The busy mark has to go even though the answer is ignored, or the row would stay locked.
  ASSERT_TRUE(test::run_until([&] { return !controller->is_busy("w1"); }));
  EXPECT_EQ(routes, std::vector<std::string>{});
  EXPECT_EQ(connected, std::vector<std::string>{});
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "rights:w1"), 0);
}

TEST(InviteToken, TakesTheLastSegmentOfALinkOrTheTrimmedText) {
  // A trailing slash and a query are dropped before the last segment is taken. A link without a
  // path has no segment to take and comes back whole, as does plain text after trimming.
  const std::pair<const char*, const char*> cases[] = {
      {"https://app.example.ru/invite/AbC123", "AbC123"},
      {"http://app.example.ru/join/AbC123/", "AbC123"},
      {"https://app.example.ru/i/AbC123?from=mail", "AbC123"},
      {"  AbC123 \n", "AbC123"},
      {"https://", "https://"},
      {"https://app.example.ru", "https://app.example.ru"},
      {"", ""},
  };
  for (const auto& [text, token] : cases) EXPECT_EQ(app::extract_invite_token(text), token) << text;
}

TEST_F(WorkspaceListControllerTest, JoiningEntersTheNewWorkspaceOnly) {
  server.pages[""] = {{row("a", "Alpha")}};
  server.all_ids = {"a"};
  server.joins = row("n", "New site");
  make();
  test::run_task(controller->fetch_page_for_scroll(true));

  // Surrounding spaces and the last slash must go, leaving "T0K" as the token that is sent.
  EXPECT_TRUE(test::run_task(controller->join_workspace_by_invite(" https://app.example.ru/invite/T0K/ ")));
  EXPECT_NE(std::find(server.calls.begin(), server.calls.end(), "invite:T0K"), server.calls.end());
  // The invitation's answer does not name the workspace, so the controller has to recognise "n" as
  // the one that was not there before.
  EXPECT_EQ(server.calls.back(), "rights:n");
  EXPECT_EQ(connected, std::vector<std::string>{"New site"});
  EXPECT_EQ(routes, std::vector<std::string>{"/app/ws/warehouses"});
  EXPECT_FALSE(controller->join_submitting());
}

TEST_F(WorkspaceListControllerTest, AJoinedWorkspaceBeyondTheFirstPageIsFoundAmongTheUsersIds) {
  // A search hides the new workspace from the reloaded first page.
  server.pages[""] = {{row("a", "Alpha")}};
  // This book does not receive the joined row, so a reload under "al" shows "Alpha" alone and
  // taking the first row would enter the wrong workspace.
  server.pages["al"] = {{row("a", "Alpha")}};
  server.all_ids = {"a"};
  server.joins = row("n", "New site");
  make();
  controller->reset_search_state("al");
  test::run_task(controller->fetch_page_for_scroll(true));

  EXPECT_TRUE(test::run_task(controller->join_workspace_by_invite("T0K")));
  EXPECT_EQ(server.calls.back(), "rights:n") << "never the rights of the first row";
  EXPECT_EQ(connected, std::vector<std::string>{"New site"});
}

TEST_F(WorkspaceListControllerTest, AJoinThatCannotBeToldLoadsNoOtherWorkspacesRights) {
  // Already a member: nothing new appears.
  server.pages[""] = {{row("a", "Alpha")}};
  // joins stays unset, so the ids are the same before and after the invitation and nothing marks a
  // workspace as new.
  server.all_ids = {"a"};
  make();
  test::run_task(controller->fetch_page_for_scroll(true));
  EXPECT_TRUE(test::run_task(controller->join_workspace_by_invite("T0K")));
  // The join still counts as done, but with no workspace to name, the rights held are cleared
  // instead of being loaded for a guess.
  EXPECT_EQ(server.calls.back(), "clear_rights");
  // rfind with position 0 tests for a prefix: it gives 0 exactly when the call starts with
  // "rights:".
  for (const auto& call : server.calls) EXPECT_NE(call.rfind("rights:", 0), 0u) << call;
}

TEST_F(WorkspaceListControllerTest, AFailedJoinStaysAndSaysWhy) {
  server.failures["invite"] = std::make_exception_ptr(api_error(40010));
  make();
  EXPECT_FALSE(test::run_task(controller->join_workspace_by_invite("T0K")));
  EXPECT_EQ(errors, std::vector<std::string>{"root.join_workspace.failed"});
  EXPECT_TRUE(routes.empty());
  EXPECT_FALSE(test::run_task(controller->join_workspace_by_invite("   "))) << "no token, nothing sent";
  // The count stays at the one refused attempt, so the blank text did not lead to a second
  // request.
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "invite:T0K"), 1);
}

TEST_F(WorkspaceListControllerTest, CreatingChecksTheNameAndAsksForAReload) {
  make();
  EXPECT_FALSE(controller->check_workspace_name("  "));
  EXPECT_FALSE(test::run_task(controller->create_workspace("d", " \t")));
  // One key from the check alone and one from the attempt to create, since both refuse a blank
  // name in the same way.
  EXPECT_EQ(errors, (std::vector<std::string>{"workspace_name_required", "workspace_name_required"}));
  // This holds although make() has already asked for the user, because the scripted user() does
  // not write to the log.
  EXPECT_TRUE(server.calls.empty()) << "nothing is sent for a blank name";

  EXPECT_TRUE(test::run_task(controller->create_workspace(" Depot ", " Site 9 ")));
  EXPECT_EQ(server.calls, std::vector<std::string>{"create:Site 9|Depot"});
  EXPECT_TRUE(controller->reload_requested());
  EXPECT_EQ(infos, std::vector<std::string>{"workspace_created"});
  EXPECT_TRUE(routes.empty()) << "creating stays on the list";
  EXPECT_FALSE(controller->create_submitting());
}

TEST_F(WorkspaceListControllerTest, BlockingPatchesTheRowInPlace) {
  WorkspaceDetail owned = row("a", "Alpha");
  // Not the default, so the test can see it drop to 0 when the row is blocked, while the owner's
  // address is kept.
  owned.caller_acl = 8;
  owned.owner_email = "o@x.ru";
  server.pages[""] = {{owned, row("b", "Beta", "u2")}};
  make();
  test::run_task(controller->fetch_page_for_scroll(true));

  EXPECT_TRUE(test::run_task(controller->block_workspace(owned.workspace, true)));
  const WorkspaceDetail* patched = controller->find_detail("a");
  ASSERT_NE(patched, nullptr);
  EXPECT_TRUE(patched->workspace.is_delete);
  EXPECT_EQ(patched->caller_acl, 0);
  EXPECT_EQ(patched->owner_email, "o@x.ru");
  EXPECT_EQ(controller->visible_workspaces().size(), 2u) << "the owner still sees it";
  EXPECT_EQ(server.calls.back(), "block:a+");

  // Blocking another owner's workspace hides it from this user's rows.
  EXPECT_TRUE(test::run_task(controller->block_workspace(row("b", "Beta", "u2").workspace, false)));
  // "a" is deleted too but belongs to this user and stays visible. Only "b" of "u2" leaves the
  // shown rows, and both remain loaded.
  EXPECT_EQ(controller->visible_workspaces().size(), 1u);
  EXPECT_EQ(controller->all_workspaces().size(), 2u);
}

// The texts of one workspaces table row, on a machine at UTC+3.
TEST(WorkspaceRowCells, WriteWhatTheTableShows) {
  // Fixes the local zone, since the expected times are local: 06:05 UTC is written as 09:05.
  test::ScopedTimeZone moscow("Europe/Moscow");
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  app::CurrentTranslator current{translator};
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("en"))));
  auto at = [](const char* iso) { return app::parse_iso_date_time(iso); };
  app::BillingPlan pro;
  pro.name = "Pro";
  pro.price = "10.50";
  pro.max_members = 5;
  app::BillingPlan open_plan = pro;
  open_plan.max_members = std::nullopt;
  // An empty price is still a known price and gives an empty cell. The "-" is for a missing plan.
  open_plan.price = "";
  app::BillingSubscription pending;
  // A pending plan puts an arrow after the tariff's name, or after "-" when there is no plan.
  pending.pending_plan_id = "p2";
  pending.expires_at = at("2026-03-14T06:05:00Z");
  app::BillingSubscription forever;
  forever.expires_at = at("9999-12-31T00:00:00Z");
  app::BillingSubscription late;  // 9998 as stored, 9999 once local
  // Three hours later is 02:30 on 9999-01-01. It must be written as a date, because "Unlimited"
  // goes by the stored year, here 9998, and not by the local one.
  late.expires_at = at("9998-12-31T23:30:00Z");

  struct Case {
    const char* what;
    WorkspaceDetail detail;
    std::optional<std::int64_t> number;
    std::vector<std::string> cells;  // name, status, owner, tariff, expires, price, limit, created
  };
  auto detail = [](std::optional<app::BillingPlan> plan, std::optional<app::BillingSubscription> sub) {
    WorkspaceDetail d;
    d.workspace.name = "Depot";
    d.workspace.is_active = true;
    d.plan = std::move(plan);
    d.subscription = std::move(sub);
    return d;
  };
  WorkspaceDetail full = detail(pro, pending);
  full.owner_email = "boss@example.com";
  full.workspace.created_at = at("2025-03-07T06:05:00Z");
  WorkspaceDetail blocked = detail(std::nullopt, pending);
  // Inactive gives "adm_block" and deleted gives "deleted". When both apply, the codes are joined
  // by a comma without a space.
  blocked.workspace.is_active = false;
  blocked.workspace.is_delete = true;
  const std::vector<Case> cases{
      {"nothing known",
       detail(std::nullopt, std::nullopt),
       std::nullopt,
       {"Depot", "active", "-", "-", "-", "-", "-", "-"}},
      {"plan, pending change, number, local times",
       full,
       42,
       {"Depot  No. 42", "active", "boss@example.com", "Pro \u2192", "2026-03-14 09:05", "10.50", "5",
        "2025-03-07 09:05"}},
      {"no limit, empty price, unlimited",
       detail(open_plan, forever),
       std::nullopt,
       {"Depot", "active", "-", "Pro", "Unlimited", "", "-", "-"}},
      {"the year as stored decides",
       detail(open_plan, late),
       std::nullopt,
       {"Depot", "active", "-", "Pro", "9999-01-01 02:30", "", "-", "-"}},
      {"pending without a plan, blocked codes",
       blocked,
       std::nullopt,
       {"Depot", "adm_block,deleted", "-", "- \u2192", "2026-03-14 09:05", "-", "-", "-"}},
  };
  for (const auto& c : cases) {
    const app::WorkspaceRowCells r = app::workspace_row_cells(c.detail, c.number);
    EXPECT_EQ((std::vector<std::string>{r.name, r.status, r.owner_email, r.tariff, r.tariff_expires,
                                        r.plan_price, r.max_members, r.created_at}),
              c.cells)
        << c.what;
  }
}

}  // namespace
