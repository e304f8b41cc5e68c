// The warehouse tree controller over a scripted repository: lazy levels, a
// reload that keeps expansion, selection and ticks, the numbering of new
// stocks, each stock operation with its failure, and the balances of the
// selected or ticked stocks.
#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/async/work_keeper.h"
#include "app/core/navigation/controller_registry.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/warehouses/scripted_stocks_repository.h"

namespace {

using namespace std::chrono_literals;
using app::StockNodePtr;
using test::run_task;
using test::stock;
using Strings = std::vector<std::string>;

app::StockProductEntry line(std::string product_id, std::string balance, std::string name = "") {
  app::StockProductEntry e;
  e.product_id = std::move(product_id);
  e.balance = std::move(balance);
  e.product_name = name.empty() ? e.product_id : std::move(name);
  return e;
}

// The session's signed-in user; none: nobody is signed in.
app::Task<std::string> session_user(std::string id) {
  if (id.empty()) throw std::runtime_error("nobody is signed in");
  co_return id;
}

class WarehouseTree : public ::testing::Test {
 protected:
  WarehouseTree() {
    repo.top = {stock("a", "1", "Alpha", true), stock("b", "2", "Beta", true, "7800")};
    repo.levels["a"] = {stock("a1", "1.1", "Shelf", true), stock("a2", "1.2")};
    repo.levels["a1"] = {stock("a11", "1.1.1")};
    repo.levels["b"] = {stock("b1", "2.1")};
    repo.subtrees["b"] = {stock("b1", "2.1", "", true), stock("b11", "2.1.1")};
    repo.subtrees["a2"] = {};
    controller = std::make_unique<app::WsStockListController>(appearance, environment());
    run_task(controller->load_tree());
  }

  app::WsStockListEnvironment environment() {
    app::WsStockListEnvironment env;
    env.stocks = [this] { return &use_cases; };
    env.show_error = [this](std::exception_ptr, std::string key) { errors.push_back(key); };
    env.show_error_key = [this](std::string key) { errors.push_back(key); };
    env.show_error_text = [this](std::string text) { errors.push_back("text:" + text); };
    env.show_info = [this](std::string key) { infos.push_back(key); };
    env.show_screen_error = [this](std::string text) { screen_errors.push_back(text); };
    env.acting_user_id = [this] { return session_user(user_id); };
    env.show_notice = [this](bool warning, std::string text) {
      notices.push_back((warning ? "warn:" : "info:") + text);
    };
    return env;
  }

  StockNodePtr node(const std::string& id) { return app::find_stock_node(controller->roots(), id); }
  Strings visible() {
    Strings ids;
    for (const auto& n : controller->flat_visible_nodes()) ids.push_back(n->stock.id);
    return ids;
  }
  Strings product_ids() {
    Strings ids;
    for (const auto& p : controller->products()) ids.push_back(p.product_id);
    return ids;
  }

  test::ScriptedStocksRepository repo;
  app::WsStocksUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  Strings errors;
  Strings infos;
  Strings notices;
  Strings screen_errors;  // red snack bars on the screen itself
  std::string user_id = "u1";
  app::WorkKeeper keeper;  // where the page left hands its controller
  std::unique_ptr<app::WsStockListController> controller;
};

TEST_F(WarehouseTree, LevelsLoadOnceOnFirstExpansion) {
  EXPECT_EQ(visible(), (Strings{"a", "b"}));
  EXPECT_TRUE(controller->root_selected());

  run_task(controller->toggle_node(node("a")));
  EXPECT_EQ(visible(), (Strings{"a", "a1", "a2", "b"}));
  run_task(controller->toggle_node(node("a")));
  EXPECT_EQ(visible(), (Strings{"a", "b"}));
  run_task(controller->toggle_node(node("a")));
  EXPECT_EQ(visible(), (Strings{"a", "a1", "a2", "b"}));
  EXPECT_EQ(repo.count("level:a"), 1);
}

// A level that failed to load is not an empty one: it stays unloaded, so the
// next expansion asks again and a new stock below it is not numbered against
// a level nobody has seen.
TEST_F(WarehouseTree, AFailedLevelStaysUnloaded) {
  struct Case {
    const char* name;
    std::string failing;
    std::string stock;
    std::function<void()> act;
    Strings errors;
    std::string next_path;
  };
  const std::vector<Case> cases = {
      {"expanding",
       "level:b",
       "b",
       [&] { run_task(controller->toggle_node(node("b"))); },
       {"ws_stock.load_children.failed"},
       "2.2"},
      {"ticking",
       "subtree:b",
       "b",
       [&] { run_task(controller->toggle_check(node("b"))); },
       {"ws_stock.load_children.failed"},
       "2.2"},
      {"reloading what was expanded",
       "level:a",
       "a",
       [&] {
         repo.failing.clear();
         run_task(controller->toggle_node(node("a")));
         repo.failing = {"level:a"};
         run_task(controller->load_tree());
       },
       {},
       "1.3"},
  };
  for (const auto& c : cases) {
    run_task(controller->load_tree());
    errors.clear();
    repo.failing = {c.failing};
    c.act();
    EXPECT_EQ(errors, c.errors) << c.name;
    EXPECT_FALSE(node(c.stock)->children) << c.name;
    EXPECT_FALSE(node(c.stock)->expanded) << c.name;
    EXPECT_FALSE(node(c.stock)->loading) << c.name;
    EXPECT_TRUE(node(c.stock)->has_children()) << c.name << ": the server's flag still says so";

    repo.failing.clear();
    EXPECT_EQ(run_task(controller->next_child_path(node(c.stock))), c.next_path) << c.name;
    run_task(controller->toggle_node(node(c.stock)));
    EXPECT_TRUE(node(c.stock)->expanded) << c.name << ": asked again";
    EXPECT_FALSE(node(c.stock)->children->empty()) << c.name;
    // Unticked and collapsed again: the next case's reload loads nothing of it.
    if (controller->is_ticked(c.stock)) run_task(controller->toggle_check(node(c.stock)));
    run_task(controller->toggle_node(node(c.stock)));
  }
}

TEST_F(WarehouseTree, ReloadKeepsExpansionSelectionAndTicks) {
  run_task(controller->toggle_node(node("a")));
  run_task(controller->toggle_node(node("a1")));
  run_task(controller->select_node(node("a11")));
  run_task(controller->toggle_check(node("b")));
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"b", "b1", "b11"}));
  // Collapsing a ticked branch: after the reload its descendants are not
  // loaded again and lose their ticks.
  run_task(controller->toggle_node(node("b1")));

  repo.calls.clear();
  run_task(controller->load_tree());
  EXPECT_EQ(visible(), (Strings{"a", "a1", "a11", "a2", "b", "b1"}));
  EXPECT_EQ(repo.calls, (Strings{"top:", "level:a", "level:a1", "level:b", "balances:b", "balances:b1"}));
  ASSERT_TRUE(controller->selected_node());
  EXPECT_EQ(controller->selected_node()->stock.id, "a11");
  EXPECT_FALSE(controller->root_selected());
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"b", "b1"}));

  // The selected stock inside a collapsed branch is not found again.
  run_task(controller->toggle_node(node("a")));
  run_task(controller->load_tree());
  EXPECT_TRUE(controller->root_selected());
  EXPECT_FALSE(controller->selected_node());

  // A failed reload keeps what was shown.
  const auto roots = controller->roots();
  repo.failing = {"top"};
  run_task(controller->load_tree());
  EXPECT_EQ(controller->roots(), roots);
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"b", "b1"}));
  EXPECT_EQ(errors, (Strings{"ws_stock.load_tree.failed"}));
}

// Refresh, then Block while the refresh is out: the refresh answers last,
// with the stocks as they were before. Only the latest reload sets the tree,
// and the loading mark waits for it.
TEST_F(WarehouseTree, AnEarlierReloadAnsweringLastChangesNothing) {
  run_task(controller->select_node(node("a")));
  test::FakeClock clock;
  repo.top_gate = &clock;
  app::UiScope scope;
  auto settle = [&](std::chrono::seconds by) {
    clock.advance(by);
    ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  };

  repo.top_delays = {1};
  scope.spawn(controller->load_tree());
  ASSERT_TRUE(controller->tree_loading());
  run_task(controller->select_node(node("b")));
  repo.top[1].is_blocked = true;
  EXPECT_TRUE(run_task(controller->block_stock("b")));
  ASSERT_TRUE(node("b")->stock.is_blocked);
  settle(1s);
  EXPECT_TRUE(node("b")->stock.is_blocked) << "the blocked stock shows unblocked again";
  ASSERT_TRUE(controller->selected_node());
  EXPECT_EQ(controller->selected_node()->stock.id, "b") << "the selection jumped back";
  EXPECT_FALSE(controller->tree_loading());

  // The earlier of two reloads answers first: the mark stays for the later.
  repo.top_delays = {1, 2};
  scope.spawn(controller->load_tree());
  scope.spawn(controller->load_tree());
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 1; }));
  EXPECT_TRUE(controller->tree_loading()) << "the earlier answer lowered the loading mark";
  settle(1s);
  EXPECT_FALSE(controller->tree_loading());
  EXPECT_TRUE(errors.empty());
}

// A reload restores the selection and the ticks it found when it started:
// what changed while it was out is replaced by them.
TEST_F(WarehouseTree, AReloadRestoresTheSelectionAndTicksOfItsStart) {
  run_task(controller->select_node(node("a")));
  test::FakeClock clock;
  repo.top_gate = &clock;
  repo.top_delays = {1};
  app::UiScope scope;
  scope.spawn(controller->load_tree());
  ASSERT_TRUE(controller->tree_loading());
  run_task(controller->select_node(node("b")));
  run_task(controller->toggle_check(node("b")));
  ASSERT_TRUE(controller->is_ticked("b"));
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  ASSERT_TRUE(controller->selected_node());
  EXPECT_EQ(controller->selected_node()->stock.id, "a");
  EXPECT_TRUE(controller->ticked_stocks().empty());
}

TEST_F(WarehouseTree, TickingLoadsTheWholeBranchAndUntickingClearsIt) {
  run_task(controller->toggle_check(node("b")));
  EXPECT_EQ(visible(), (Strings{"a", "b", "b1", "b11"}));
  EXPECT_EQ(repo.count("subtree:b"), 1);
  EXPECT_TRUE(controller->is_multi_stock_mode());
  run_task(controller->toggle_check(node("b")));
  EXPECT_TRUE(controller->ticked_stocks().empty());
  EXPECT_EQ(visible(), (Strings{"a", "b", "b1", "b11"}));  // nothing collapses

  // A stock without stocks below: ticked, collapsed, an empty level.
  run_task(controller->toggle_node(node("a")));
  run_task(controller->toggle_check(node("a2")));
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"a2"}));
  EXPECT_FALSE(node("a2")->expanded);
  EXPECT_TRUE(node("a2")->children && node("a2")->children->empty());
}

TEST_F(WarehouseTree, UntickingABranchWhileItLoadsLeavesNoChildTicked) {
  test::FakeClock clock;
  repo.gate = &clock;
  app::UiScope scope;
  bool done = false;
  struct Run {
    static app::Task<void> go(app::WsStockListController* c, StockNodePtr n, bool* d) {
      co_await c->toggle_check(std::move(n));
      *d = true;
    }
  };
  scope.spawn(Run::go(controller.get(), node("b"), &done));
  ASSERT_TRUE(node("b")->loading);
  run_task(controller->toggle_check(node("b")));  // untick while the branch loads
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return done; }));
  EXPECT_TRUE(controller->ticked_stocks().empty());
  EXPECT_EQ(visible(), (Strings{"a", "b", "b1", "b11"}));
}

TEST_F(WarehouseTree, NewStocksTakeTheNextFreeNumber) {
  EXPECT_EQ(run_task(controller->next_child_path(nullptr)), "3");
  EXPECT_EQ(run_task(controller->next_child_path(node("a"))), "1.3");  // loads the level
  EXPECT_FALSE(node("a")->expanded);
  repo.levels["a1"] = {};
  EXPECT_EQ(run_task(controller->next_child_path(node("a1"))), "1.1.1");

  // A level that cannot be loaded gives no number (a guess would collide)
  // and is asked again next time.
  repo.failing = {"level:b"};
  EXPECT_EQ(run_task(controller->next_child_path(node("b"))), std::nullopt);
  EXPECT_FALSE(node("b")->children);
  repo.failing.clear();
  EXPECT_EQ(run_task(controller->next_child_path(node("b"))), "2.2");
}

// Where stock 3.2 may move: the warehouse screen offers its organisation's
// stocks, the supply-plan screen those of its own top-level branch; neither
// the stock itself nor one below it.
TEST(StockMoveTargets, OrganisationOrBranchNeverItselfNorBelow) {
  const app::Stock moved = stock("m", "3.2", "", false, "7700");
  struct Case {
    app::Stock candidate;
    bool of_organisation;
    bool in_branch;
  };
  const std::vector<Case> cases = {
      {stock("t", "3", "", false, "7700"), true, true},
      {stock("s", "3.1", "", false, "7700"), true, true},
      {stock("o", "30.1", "", false, "7700"), true, false},
      {stock("x", "3.4", "", false, "7800"), false, true},
      {stock("y", "4", "", false, "7800"), false, false},
      {stock("m", "3.2", "", false, "7700"), false, false},
      {stock("c", "3.2.1", "", false, "7700"), false, false},
      {stock("n", "3.21", "", false, "7700"), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::stock_move_target_of_organisation(moved, c.candidate), c.of_organisation)
        << c.candidate.path;
    EXPECT_EQ(app::stock_move_target_in_branch(moved, c.candidate), c.in_branch) << c.candidate.path;
  }
}

TEST(NextStockPath, LargestLastSegmentPlusOne) {
  struct Case {
    std::string prefix;
    Strings paths;
    std::optional<std::string> next;
  };
  const Case cases[] = {
      {"", {}, "1"},
      {"", {"1", "2", "10"}, "11"},
      {"4.", {"4.1", "4.2"}, "4.3"},
      {"4.", {"4.2", "4.7"}, "4.8"},
      {"5.", {"5.x", "5.3"}, "5.4"},
      {"4.", {"4.a"}, "4.1"},
      {"4.", {}, "4.1"},
      {"", {"18446744073709551615"}, std::nullopt},
      {"", {"99999999999999999999999"}, std::nullopt},
  };
  for (const auto& c : cases) {
    app::StockNodes siblings;
    for (const auto& p : c.paths) siblings.push_back(std::make_shared<app::StockTreeNode>(stock(p, p)));
    EXPECT_EQ(app::next_stock_path(c.prefix, siblings), c.next) << c.prefix << c.paths.size();
  }
}

TEST_F(WarehouseTree, NumberingNeedsALoadedTree) {
  repo.failing = {"top"};
  app::WsStockListEnvironment env;
  env.stocks = [this] { return &use_cases; };
  app::WsStockListController fresh(appearance, std::move(env));
  run_task(fresh.load_tree());
  EXPECT_EQ(run_task(fresh.next_child_path(nullptr)), std::nullopt);
}

TEST_F(WarehouseTree, StockOperationsReloadOnSuccessAndReportFailures) {
  struct Op {
    std::function<app::Task<bool>()> run;
    std::string call;
    std::string failing;
    std::string done_key;
    std::string failed_key;
  };
  const std::vector<Op> ops = {
      {[&] { return controller->create_stock("7700", "  Cold store ", "1.3", true); },
       "create:7700|Cold store|1.3|provider", "create", "ws_stock.created", "ws_stock.create.failed"},
      {[&] { return controller->update_stock("a", " Main "); }, "update:a|Main", "update", "ws_stock.updated",
       "ws_stock.update.failed"},
      {[&] { return controller->move_stock("a2", "b"); }, "move:a2|b", "move", "ws_stock.moved",
       "ws_stock.move.failed"},
      {[&] { return controller->block_stock("a"); }, "block:a", "block", "ws_stock.blocked",
       "ws_stock.block.failed"},
      {[&] { return controller->unblock_stock("a"); }, "unblock:a", "unblock", "ws_stock.unblocked",
       "ws_stock.unblock.failed"},
      {[&] { return controller->delete_stock("a2"); }, "delete:a2", "delete", "ws_stock.deleted",
       "ws_stock.delete.failed"},
  };
  for (const auto& op : ops) {
    repo.calls.clear();
    infos.clear();
    repo.failing.clear();
    EXPECT_TRUE(run_task(op.run())) << op.call;
    EXPECT_EQ(repo.calls.front(), op.call);
    EXPECT_EQ(repo.count("top:"), 1) << op.call << ": the tree reloads";
    EXPECT_EQ(infos, Strings{op.done_key});
    EXPECT_FALSE(controller->busy());

    repo.calls.clear();
    errors.clear();
    repo.failing = {op.failing};
    EXPECT_FALSE(run_task(op.run())) << op.call;
    EXPECT_EQ(errors, Strings{op.failed_key});
    EXPECT_EQ(repo.count("top:"), 0) << op.call << ": no reload after a failure";
    EXPECT_FALSE(controller->busy());
  }
}

TEST_F(WarehouseTree, BookingsActForTheSignedInUserAndReloadTheBalances) {
  repo.balances["a"] = {line("p1", "4")};
  run_task(controller->select_node(node("a")));
  const std::vector<std::string> ids{"d1"};
  struct Op {
    std::function<app::Task<bool>()> run;
    std::string call;
    std::string failed_key;
    std::string notice;  // the batch texts' key words; empty: the receipt's event
  };
  const std::vector<Op> ops = {
      {[&] { return controller->add_product_to_stock(ids, "note", "p1", "24.000", "a"); }, "receipt:a",
       "ws_stock.add_product.failed", ""},
      {[&] {
         return controller->inventory_stock(std::nullopt, std::nullopt, {{"p1", "3"}}, "a");
       },
       "inventory:a", "ws_stock.inventory.failed", "Ws Stock Inventory"},
      {[&] {
         return controller->move_product(ids, "a", std::nullopt, {{"p1", "1"}}, "b");
       },
       "transfer:a>b", "ws_stock.move_product.failed", "Ws Stock Transfer"},
      {[&] {
         return controller->add_product_csv({1, 2}, std::nullopt, "a");
       },
       "csv_add:a", "ws_stock.add_product_csv.failed", "Ws Stock Csv Add"},
      {[&] {
         return controller->inventory_csv({1, 2}, ids, "a");
       },
       "csv_inventory:a", "ws_stock.inventory_csv.failed", "Ws Stock Csv Inventory"},
  };
  for (const auto& op : ops) {
    for (bool partly : {false, true}) {
      repo.calls.clear();
      infos.clear();
      notices.clear();
      repo.batch_answer =
          partly ? app::MoveProductResult{3, {"row 2: unknown product"}} : app::MoveProductResult{2, {}};
      EXPECT_TRUE(run_task(op.run())) << op.call;
      EXPECT_EQ(repo.calls, (Strings{op.call, "balances:a"})) << "booked, then the balances reload";
      if (op.notice.empty()) {
        EXPECT_EQ(infos, Strings{"ws_stock.product_added"});
      } else {
        ASSERT_EQ(notices.size(), 1u) << op.call;
        // Without a translator a text is its key's words.
        EXPECT_EQ(notices[0], partly ? "warn:" + op.notice + " Partial" : "info:" + op.notice + " Done");
      }
      EXPECT_FALSE(controller->busy());
    }
  }
  ASSERT_EQ(repo.receipts.size(), 2u);
  EXPECT_EQ(repo.receipts[0].user_id, "u1");
  EXPECT_EQ(repo.receipts[0].quantity, "24.000");
  EXPECT_EQ(repo.receipts[0].document_ids, std::optional<std::vector<std::string>>(ids));
  EXPECT_EQ(repo.inventories[0].user_id, "u1");
  EXPECT_EQ(repo.transfers[0].user_id, "u1");
  EXPECT_EQ(repo.csv_imports[0].user_id, "u1");
  EXPECT_EQ(repo.csv_imports[2].document_ids, std::optional<std::vector<std::string>>(ids));

  // Refused by the server, or nobody signed in: shown, nothing booked, not busy.
  for (const auto& op : ops) {
    errors.clear();
    repo.calls.clear();
    repo.failing = {op.call.substr(0, op.call.find(':'))};
    EXPECT_FALSE(run_task(op.run())) << op.call;
    EXPECT_EQ(errors, Strings{op.failed_key});
    EXPECT_FALSE(controller->busy());
    repo.failing.clear();
    user_id.clear();
    errors.clear();
    repo.calls.clear();
    EXPECT_FALSE(run_task(op.run())) << op.call;
    EXPECT_EQ(errors, Strings{op.failed_key});
    EXPECT_TRUE(repo.calls.empty()) << op.call << ": nothing is sent without a signed-in user";
    user_id = "u1";
  }
}

TEST_F(WarehouseTree, BlankNamesNeverReachTheServer) {
  EXPECT_FALSE(run_task(controller->create_stock("7700", " \t ", "3")));
  EXPECT_FALSE(run_task(controller->update_stock("a", "  ")));
  EXPECT_EQ(errors, (Strings{"ws_stock_name_required", "ws_stock_name_required"}));
  EXPECT_EQ(repo.calls, (Strings{"top:"}));
}

TEST_F(WarehouseTree, DeletingTheSelectedStockSelectsTheRoot) {
  repo.balances["a"] = {line("p1", "2")};
  run_task(controller->select_node(node("a")));
  EXPECT_EQ(product_ids(), Strings{"p1"});
  ASSERT_TRUE(run_task(controller->delete_stock("a")));
  EXPECT_TRUE(controller->root_selected());
  EXPECT_TRUE(controller->products().empty());
  EXPECT_EQ(controller->products_total(), 0);
}

TEST_F(WarehouseTree, BalancesOfTheSelectedOrMergedOfTheTickedStocks) {
  repo.balances["a"] = {line("p1", "2"), line("p2", "2.500")};
  repo.balances["b"] = {line("p1", "3"), line("p3", "0.1")};
  repo.balances["b1"] = {line("p3", "0.2")};
  repo.subtrees["b"] = {stock("b1", "2.1")};

  run_task(controller->select_node(node("a")));
  EXPECT_EQ(product_ids(), (Strings{"p1", "p2"}));
  EXPECT_EQ(controller->balances_stock()->id, "a");
  EXPECT_EQ(controller->receipt_stock()->id, "a") << "receipts go to the selected stock";
  controller->set_product_ticked("p2", true);

  // Ticking b (and so b1) merges their balances; a's lines and ticks go.
  run_task(controller->toggle_check(node("b")));
  EXPECT_EQ(product_ids(), (Strings{"p1", "p3"}));
  EXPECT_EQ(controller->find_product("p3")->balance, "0.3");
  EXPECT_TRUE(controller->ticked_products().empty());
  EXPECT_FALSE(controller->balances_stock()) << "merged balances belong to no one stock";

  // One ticked stock that is not the selected one: the panel shows the
  // ticked stock's balances, and that is the stock operations book against.
  run_task(controller->toggle_check(node("b1")));
  EXPECT_EQ(controller->ticked_stocks(), Strings{"b"});
  EXPECT_EQ(controller->balances_stock()->id, "b");
  EXPECT_EQ(controller->find_product("p1")->balance, "3");
  EXPECT_FALSE(controller->receipt_stock()) << "no receipt while a stock is ticked";
  EXPECT_EQ(controller->quantities_stock()->id, "b");

  // A failed merged load keeps the lines; a failed one-stock load empties them.
  const auto version = controller->products_version();
  repo.failing = {"balances:b"};
  run_task(controller->refresh_products());
  EXPECT_EQ(product_ids(), (Strings{"p1", "p3"}));
  EXPECT_EQ(controller->products_version(), version);
  controller->select_root();
  repo.failing = {"balances:a"};
  run_task(controller->select_node(node("a")));
  EXPECT_TRUE(controller->products().empty());
  EXPECT_EQ(errors, (Strings{"ws_stock.load_products.failed", "ws_stock.load_products.failed"}));

  // One ticked stock and none selected: its balances are shown, but nothing
  // is booked.
  repo.failing.clear();
  controller->select_root();
  run_task(controller->toggle_check(node("a")));
  ASSERT_FALSE(controller->selected_node());
  ASSERT_EQ(controller->ticked_stocks(), Strings{"a"});
  EXPECT_EQ(controller->balances_stock()->id, "a");
  EXPECT_FALSE(controller->receipt_stock()) << "no receipt with a ticked stock and none selected";
  EXPECT_FALSE(controller->quantities_stock()) << "transfer and inventory need a selected stock";
}

// Balances that answer after the user moved on belong to a stock no longer
// shown: dropped, so they never appear (or get booked) under another stock.
TEST_F(WarehouseTree, BalancesOfAStockNoLongerShownAreDropped) {
  repo.balances["a"] = {line("pa", "2")};
  repo.balances["b"] = {line("pb", "5")};
  repo.balances["a2"] = {line("pa2", "1")};
  test::FakeClock clock;
  repo.balances_gate = &clock;
  app::UiScope scope;
  auto settle = [&] {
    clock.advance(1s);
    ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  };

  // Another stock selected meanwhile.
  repo.gated_stock = "a";
  scope.spawn(controller->select_node(node("a")));
  run_task(controller->select_node(node("b")));
  settle();
  EXPECT_EQ(product_ids(), Strings{"pb"});
  EXPECT_EQ(controller->balances_stock()->id, "b");
  EXPECT_FALSE(controller->products_loading());

  // A merged load whose stock was unticked meanwhile.
  run_task(controller->toggle_node(node("a")));
  repo.gated_stock = "a2";
  scope.spawn(controller->toggle_check(node("a2")));
  ASSERT_TRUE(test::run_until([&] { return controller->products_loading(); }));
  run_task(controller->toggle_check(node("a2")));
  settle();
  EXPECT_EQ(product_ids(), Strings{"pb"});

  // The root entry selected meanwhile.
  repo.gated_stock = "b";
  scope.spawn(controller->refresh_products());
  controller->select_root();
  settle();
  EXPECT_TRUE(controller->products().empty());
  EXPECT_FALSE(controller->products_loading());
}

TEST(StockBalances, MergeSumsExactlyAndKeepsSingleLinesAsSent) {
  struct Case {
    std::vector<app::StockProductEntry> lines;
    Strings balances;
  };
  const Case cases[] = {
      {{line("p", "2"), line("p", "3")}, {"5"}},
      {{line("p", "0.1"), line("p", "0.2")}, {"0.3"}},
      {{line("p", "2.500"), line("q", "1")}, {"2.500", "1"}},
      {{line("p", "n/a"), line("p", "4")}, {"4"}},
      {{line("p", "1,5"), line("q", "7"), line("p", "1.25")}, {"1.25", "7"}},
  };
  for (const auto& c : cases) {
    Strings got;
    for (const auto& merged : app::merge_stock_balances(c.lines)) got.push_back(merged.balance);
    EXPECT_EQ(got, c.balances);
  }
}

TEST(StockBalances, TickedLinesFirstThenTheFilteredOnes) {
  const std::vector<app::StockProductEntry> products = {
      line("p1", "1", "Bolt"), line("p2", "2", "Nut"), line("p3", "3", "Bolt M8"), line("p4", "4", "Washer")};
  Strings got;
  for (const auto& l : app::stock_product_display_lines(products, {"p4"}, "BOLT"))
    got.push_back(l.product_id);
  EXPECT_EQ(got, (Strings{"p4", "p1", "p3"}));
}

// A picked CSV file is checked and rewritten on a worker before it is booked;
// a wrong header books nothing and says which header is expected.
TEST_F(WarehouseTree, AManyMegabyteCsvImportIsRewrittenWhileTheMainLoopTurns) {
  std::string file;
  for (const auto& name : app::CsvHeaderController::nine_columns().canonical_headers())
    file += (file.empty() ? "" : ";") + name;
  file += "\r\n";
  const std::string row = "Bolt;\"Bolt; zinc\";M6;A-1;" + std::string(200, 'x') + ";7700;pcs;3.5;\r\n";
  while (file.size() < 16 * 1024 * 1024) file += row;
  test::MainLoopTicks ticks;
  int ticks_at_booking = -1;
  repo.on_csv = [&] { ticks_at_booking = ticks.count(); };
  repo.calls.clear();
  EXPECT_TRUE(
      run_task(controller->import_stock_csv(true, {file.begin(), file.end()}, std::nullopt, "a"), 120s));
  EXPECT_GT(ticks_at_booking, 0) << "the file was rewritten on the UI thread";
  ASSERT_EQ(repo.csv_imports.size(), 1u);
  EXPECT_EQ(std::count(repo.csv_imports[0].data.begin(), repo.csv_imports[0].data.end(), '\r'), 0);
  EXPECT_EQ(repo.calls.front(), "csv_inventory:a");

  const std::string wrong = "no;header\n1;2\n";
  EXPECT_FALSE(
      run_task(controller->import_stock_csv(false, {wrong.begin(), wrong.end()}, std::nullopt, "a")));
  ASSERT_EQ(screen_errors.size(), 1u) << "the wrong header is told on the screen itself";
  EXPECT_TRUE(errors.empty()) << "nothing through the pop-up notifier";
  EXPECT_EQ(repo.csv_imports.size(), 1u) << "nothing booked";
}

// A wrong header found once the user has left the warehouses (the import
// kept for its change) shows no bar: the screen it belongs to is gone.
TEST_F(WarehouseTree, AWrongHeaderFoundAfterTheScreenLeftShowsNoBar) {
  test::FakeClock clock;
  app::WorkKeeper keeper(clock);
  app::ControllerRegistry registry;
  registry.keep_changes_in(&keeper);
  registry.set_active_route(1);
  auto& c = registry.put(std::make_unique<app::WsStockListController>(appearance, environment()));
  run_task(c.load_tree());
  const std::string wrong = "no;header\n1;2\n";
  app::run_detached(c, c.import_stock_csv(false, {wrong.begin(), wrong.end()}, std::nullopt, "a"));
  registry.set_active_route(std::nullopt);
  registry.remove_route(1);  // another menu entry before the file is read
  ASSERT_EQ(keeper.kept(), 1u);
  // The keeper lets go on its clock's next turn once the change has ended.
  ASSERT_TRUE(test::run_until([&] {
    clock.advance(1ms);
    return keeper.kept() == 0u;
  }));
  EXPECT_TRUE(screen_errors.empty()) << "a bar told over another screen: " << screen_errors.front();
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(repo.csv_imports.empty()) << "nothing booked";
}

// A picked file that cannot be read ends the import without a message.
TEST_F(WarehouseTree, AnUnreadableFileEndsTheImportQuietly) {
  test::TempDir dir;
  const auto gone = app::platform_file_from_path((dir.path() / "gone.csv").string());
  repo.calls.clear();
  EXPECT_FALSE(run_task(controller->import_stock_csv_file(false, gone, std::nullopt, "a"), 60s));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(screen_errors.empty() && notices.empty());
  EXPECT_TRUE(repo.csv_imports.empty());
  EXPECT_FALSE(controller->busy());
}

// A CSV file of the nine columns with `rows` rows.
std::string stock_csv(int rows) {
  std::string file;
  for (const auto& name : app::CsvHeaderController::nine_columns().canonical_headers())
    file += (file.empty() ? "" : ";") + name;
  file += "\r\n";
  for (int i = 0; i < rows; ++i) file += "Bolt;Bolt zinc;M6;A-1;;7700;pcs;3.5;\r\n";
  return file;
}

// A confirmed import is busy from its start, through the preparation of the
// file, so no second import starts meanwhile; leaving the screen (its
// controller going) neither drops it before its request nor keeps its
// answer from being told.
TEST_F(WarehouseTree, AConfirmedImportIsBusyThroughItsPreparationAndOutlivesItsScreen) {
  const std::string file = stock_csv(20000);
  repo.calls.clear();
  {
    auto work = controller->import_stock_csv(false, {file.begin(), file.end()}, std::nullopt, "a");
    EXPECT_TRUE(controller->busy()) << "no busy mark while the file is prepared";
    EXPECT_TRUE(run_task(std::move(work), 120s));
  }
  EXPECT_FALSE(controller->busy());
  ASSERT_EQ(repo.csv_imports.size(), 1u);

  auto left = controller->import_stock_csv(true, {file.begin(), file.end()}, std::nullopt, "a");
  // The page is left while the file is prepared: its route hands the
  // controller to the keeper, as the registry does.
  app::UiScope& scope = controller->work_scope();
  ASSERT_TRUE(keeper.keep_until_changes_end(
      std::shared_ptr<app::WsStockListController>(std::move(controller)), scope))
      << "the import is not a change";
  ASSERT_TRUE(test::run_until(
      [&] { return repo.csv_imports.size() == 2u && notices.size() == 2u && keeper.kept() == 0u; }, 120s))
      << "the import was dropped with its screen, or its controller kept after it";
  EXPECT_EQ(repo.calls.back(), "csv_inventory:a");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
