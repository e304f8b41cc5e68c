// The supply-plan controller over scripted repositories: the tree restored
// on reload, positions of ticked stocks one after another, a stale answer
// dropped, ticked positions deleted and cleared with the rows, and the
// substitutions (rows, a change whose new substitution is refused).
#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/controller/apps/workspace/supply_plan_substitutions.h"
#include "app/core/async/work_keeper.h"
#include "app/domain/repositories/products_repository.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "tests/support/held_answer.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/warehouses/scripted_stocks_repository.h"

namespace {

using namespace std::chrono_literals;
using app::StockNodePtr;
using test::run_task;
using test::stock;
using Strings = std::vector<std::string>;

// The other texts are derived from the id, so plan("x1", "a") has the product "p-x1" named
// "Product x1"; tests that need other values change them afterwards.
app::SupplyPlan plan(std::string id, std::string target, std::string qty = "1") {
  app::SupplyPlan p;
  p.id = std::move(id);
  p.target_id = std::move(target);
  p.product_id = "p-" + p.id;
  p.product_name = "Product " + p.id;
  p.planned_qty = std::move(qty);
  return p;
}

// Positions by target stock; a gate holds the answers for one target until
// the fake clock moves. Records "operation:argument".
class ScriptedSupplyPlans : public app::WsSupplyPlansRepository {
 public:
  // What the server holds: tests change it between calls to stand for changes made elsewhere. A
  // stock without an entry has no positions.
  std::map<std::string, std::vector<app::SupplyPlan>> by_target;
  // Operations that throw, named by the words passed to record() below, such as "list" or
  // "delete".
  std::set<std::string> failing;
  // A target stock id, or the word "create" to hold the saving of a position instead of a listing.
  // It has no effect while the gate is null.
  std::string gated_target;
  test::FakeClock* gate = nullptr;
  std::vector<std::string> calls;
  std::vector<app::NewSubstitution> created;
  std::vector<app::SupplyPlanSubstitutionView> substitutions;
  // Set apart from what the delete really removes, so a test can report a partial refusal.
  app::BatchResult delete_answer;

  app::Task<app::PaginatedSupplyPlans> list_supply_plans_paginated(std::string target_id) override {
    // The wait comes before the call is recorded and the rows are read, so a held listing answers
    // with the rows as they are once the clock has moved.
    if (gate && target_id == gated_target) co_await app::sleep_for(*gate, 1s);
    record("list", target_id);
    app::PaginatedSupplyPlans page;
    page.items = by_target[target_id];
    page.total = static_cast<std::int64_t>(page.items.size());
    co_return page;
  }
  app::Task<std::string> create_supply_plan(app::NewSupplyPlan p) override {
    // Creating does not add to by_target; a test that wants the new position listed puts it there
    // itself.
    if (gate && gated_target == "create") co_await app::sleep_for(*gate, 1s);
    record("create", p.product_id);
    co_return "ok";
  }
  app::Task<std::string> update_supply_plan(app::SupplyPlanChange c) override {
    // A change without a note is recorded with "-", which keeps it apart from one with an empty
    // note.
    record("update", c.id + "|" + c.planned_qty + "|" + c.note.value_or("-"));
    co_return "ok";
  }
  app::Task<app::BatchResult> create_supply_plan_csv(app::SupplyPlanCsvImport) override {
    record("csv", "");
    co_return app::BatchResult{};
  }
  app::Task<app::BatchResult> delete_supply_plan_batch(std::vector<std::string> ids) override {
    std::string joined;
    for (const auto& id : ids) joined += id + ",";
    // Recorded before the rows are erased: a delete set to fail throws here and leaves them all in
    // place.
    record("delete", joined);
    for (auto& [target, plans] : by_target) {
      std::erase_if(plans, [&](const app::SupplyPlan& p) {
        return std::find(ids.begin(), ids.end(), p.id) != ids.end();
      });
    }
    co_return delete_answer;
  }
  app::Task<app::SupplyPlanSubstitution> create_substitution(app::NewSubstitution s) override {
    // A refused substitution throws here and so does not get into `created`, though its call is
    // recorded.
    record("substitute", s.substitute_product_id + "|" + s.qty_planned + "|" + s.qty_substitute);
    created.push_back(s);
    co_return app::SupplyPlanSubstitution{};
  }
  app::Task<app::PaginatedSubstitutions> list_substitutions(std::string plan_id) override {
    record("substitutions", plan_id);
    co_return app::PaginatedSubstitutions{substitutions};
  }
  app::Task<app::SupplyPlanSubstitution> cancel_substitution(std::string id) override {
    record("cancel", id);
    for (auto& s : substitutions) {
      // Marks the stored row, so the next listing returns it as cancelled, as a model that reloads
      // afterwards expects to see.
      if (s.substitution.id == id) s.substitution.cancelled_at = app::DateTime::local(1);
    }
    co_return app::SupplyPlanSubstitution{};
  }

 private:
  // The call is noted before the throw, so failed requests show up in `calls` too. The exception
  // leaves through the operation's task and reaches whoever awaits it.
  void record(const std::string& operation, const std::string& argument) {
    calls.push_back(operation + ":" + argument);
    if (failing.count(operation)) throw std::runtime_error(operation + " failed");
  }
};

// A controller over a small tree: a holds a1 and a2, a1 holds a11, and b stands beside a. Stock a2
// has no positions.
class PlansTree : public ::testing::Test {
 protected:
  PlansTree() {
    stocks.top = {stock("a", "1", "Alpha", true), stock("b", "2", "Beta", true)};
    stocks.levels["a"] = {stock("a1", "1.1", "Shelf", true), stock("a2", "1.2")};
    stocks.levels["a1"] = {stock("a11", "1.1.1")};
    // The whole branch under a in one answer, not in tree order: a2 comes before a11. It lets a
    // tick reach stocks whose level has not been opened yet.
    stocks.subtrees["a"] = {stock("a1", "1.1", "", true), stock("a2", "1.2"), stock("a11", "1.1.1")};
    plans.by_target["a"] = {plan("x1", "a", "5.000"), plan("x2", "a")};
    plans.by_target["a1"] = {plan("y1", "a1")};
    plans.by_target["a11"] = {plan("z1", "a11")};
    plans.by_target["b"] = {plan("w1", "b")};
    app::SupplyPlanListEnvironment env;
    // The callbacks hold a pointer to the fixture, so the controller must be gone before the
    // members they use.
    env.tree.stocks = [this] { return &stock_cases; };
    env.tree.show_error = [this](std::exception_ptr, std::string key) { errors.push_back(key); };
    env.tree.show_info = [this](std::string key) { infos.push_back(key); };
    env.tree.show_screen_error = [this](std::string text) { screen_errors.push_back(text); };
    env.supply_plans = [this] { return &plan_cases; };
    env.show_notice = [this](app::AppMessageStatus status, std::string) { notices.push_back(status); };
    controller = std::make_unique<app::WsSupplyPlanListController>(appearance, std::move(env));
    // Runs the first load to its end, so each test starts with the tree loaded and the root row
    // selected.
    run_task(controller->load_tree());
  }

  // Searches the current roots at each call, so after a reload it gives the node of the tree now
  // shown and not one kept from before.
  StockNodePtr node(const std::string& id) { return app::find_stock_node(controller->roots(), id); }
  Strings plan_ids() {
    Strings ids;
    for (const auto& p : controller->plans()) ids.push_back(p.id);
    return ids;
  }
  int lists() {
    // rfind with position 0 matches at the start alone, so it tests the prefix; "substitutions:"
    // calls are not counted.
    return static_cast<int>(std::count_if(plans.calls.begin(), plans.calls.end(),
                                          [](const std::string& c) { return c.rfind("list:", 0) == 0; }));
  }

  test::ScriptedStocksRepository stocks;
  app::WsStocksUseCases stock_cases{stocks};
  ScriptedSupplyPlans plans;
  app::WsSupplyPlansUseCases plan_cases{plans};
  app::AppearanceNotifier appearance;
  // Message keys, not translated texts; a test can so tell a failed load from a failed delete.
  Strings errors;
  Strings infos;
  std::vector<app::AppMessageStatus> notices;
  Strings screen_errors;   // red snack bars on the screen itself
  app::WorkKeeper keeper;  // where the page left hands its controller
  // Declared last and so destroyed first, while the repositories and lists its callbacks reach are
  // still alive. The keeper, which may own it instead, is also destroyed before them.
  std::unique_ptr<app::WsSupplyPlanListController> controller;
};

TEST_F(PlansTree, FirstEntryShowsNoPositionsAndAsksNothing) {
  EXPECT_TRUE(controller->root_selected());
  EXPECT_TRUE(controller->plans().empty());
  EXPECT_EQ(lists(), 0);
}

// Covers three things a reload must carry over to the new tree, and then what happens when the
// selected stock is no longer in it.
TEST_F(PlansTree, ReloadRestoresExpansionSelectionAndTicks) {
  run_task(controller->toggle_node(node("a")));
  run_task(controller->toggle_node(node("a1")));
  run_task(controller->select_node(node("a1")));
  EXPECT_EQ(plan_ids(), (Strings{"y1"}));
  run_task(controller->toggle_check(node("b")));
  // Cleared so that the next check sees the requests of the reload alone.
  stocks.calls.clear();

  run_task(controller->load_tree());
  // One request for the top and one for each expanded stock, parent before child, since a1 cannot
  // be opened before the level of a is there. Stock b was ticked but not expanded, so its level is
  // not asked for.
  EXPECT_EQ(stocks.calls, (Strings{"top:", "level:a", "level:a1"}));
  EXPECT_TRUE(node("a")->expanded);
  EXPECT_TRUE(node("a1")->expanded);
  ASSERT_TRUE(controller->selected_node());
  EXPECT_EQ(controller->selected_node()->stock.id, "a1");
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"b"}));
  EXPECT_EQ(plan_ids(), (Strings{"w1"}));  // ticks win over the selection

  // The selected stock is gone on the server: the root row is selected.
  stocks.top = {stock("b", "2", "Beta", true)};
  // The tick on b is removed first. It would otherwise still decide the list and hide that the
  // selection fell back to the root.
  run_task(controller->toggle_check(node("b")));
  run_task(controller->load_tree());
  EXPECT_TRUE(controller->root_selected());
  EXPECT_TRUE(controller->plans().empty());
}

// The ticked stocks keep the order of ticking, and a branch ticked at once follows the tree.
TEST_F(PlansTree, TickedStocksGivePositionsOneAfterAnotherInTickOrder) {
  run_task(controller->toggle_check(node("b")));
  // Drops the "list:b" of the first tick; the second tick must ask for b again, as the list is
  // built anew from all ticked stocks.
  plans.calls.clear();
  run_task(controller->toggle_check(node("a")));  // ticks a, a1, a2, a11
  // a11 (1.1.1) stands before a2 (1.2) though the branch answer lists them the other way round.
  EXPECT_EQ(controller->ticked_stocks(), (Strings{"b", "a", "a1", "a11", "a2"}));
  EXPECT_EQ(plans.calls, (Strings{"list:b", "list:a", "list:a1", "list:a11", "list:a2"}));
  EXPECT_EQ(plan_ids(), (Strings{"w1", "x1", "x2", "y1", "z1"}));
  // The totals of the five answers are added up: 1 for b, 2 for a, 1 for a1, 1 for a11 and 0 for
  // a2.
  EXPECT_EQ(controller->plans_total(), 5);

  // A failed request keeps the rows shown before and asks no further.
  const auto version = controller->plans_version();
  plans.failing = {"list"};
  run_task(controller->refresh_plans());
  EXPECT_EQ(plan_ids(), (Strings{"w1", "x1", "x2", "y1", "z1"}));
  // An unchanged version tells a view watching it that it has no new rows to draw.
  EXPECT_EQ(controller->plans_version(), version);
  // One message for the whole refresh, not one for each of the five ticked stocks.
  EXPECT_EQ(errors, (Strings{"ws_supply_plan.load.failed"}));
}

TEST_F(PlansTree, AnAnswerForAStockNoLongerSelectedIsDropped) {
  test::FakeClock clock;
  plans.gate = &clock;
  plans.gated_target = "a";
  app::UiScope scope;
  // Spawned and not run to its end, since it waits for a clock that moves only when told to.
  scope.spawn(controller->select_node(node("a")));  // held
  run_task(controller->select_node(node("b")));
  EXPECT_EQ(plan_ids(), (Strings{"w1"}));
  // Lets the older request answer with x1 and x2, after b has already been shown.
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  EXPECT_EQ(plan_ids(), (Strings{"w1"}));
  // The dropped answer must not leave the loading mark behind either.
  EXPECT_FALSE(controller->plans_loading());

  // Likewise once the list was emptied by selecting the root row.
  scope.spawn(controller->select_node(node("a")));
  // Selecting the root sends no request of its own, so the late answer cannot be beaten by a newer
  // one; the selection itself has to make it stale.
  controller->select_root();
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  EXPECT_TRUE(controller->plans().empty());
}

// Whatever the dialog's waiter is (the operation itself or a task over it).
template <class Operation>
app::Task<void> wait_for(Operation operation) {
  // The operation is taken by value and so lives in this coroutine's frame. When the scope that
  // runs it ends, the waiter goes with it, which is how the test closes the dialog.
  auto done = co_await std::move(operation);
  (void)done;
}

// The add-position dialog closed (by Escape or its cross) while its save is
// on the wire: the save still ends in the controller, which is idle after
// the answer and shows the new position.
TEST_F(PlansTree, APositionSavedByADialogClosedMidCallEndsIdleAndIsShown) {
  run_task(controller->select_node(node("a")));
  test::FakeClock clock;
  plans.gate = &clock;
  plans.gated_target = "create";
  {
    // The scope stands for the dialog: it ends with this block, while the save is still held by
    // the clock.
    app::UiScope dialog;
    app::NewSupplyPlan added;
    added.product_id = "p-new";
    added.target_id = "a";
    dialog.spawn(wait_for(controller->create_supply_plan(std::move(added))));
    // Shows that the save had begun before the dialog was closed; otherwise the test would prove
    // nothing about a call under way.
    ASSERT_TRUE(controller->busy());
  }
  const int lists_before = lists();
  // The scripted create stores nothing, so the saved position is put in by hand for the listing
  // that follows the answer.
  plans.by_target["a"].push_back(plan("x3", "a"));
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return !controller->busy(); })) << "left busy";
  // Exactly one listing after the save. It is checked once the controller is idle, so the listing
  // must have been made before the busy mark was taken off.
  EXPECT_EQ(lists(), lists_before + 1);
  EXPECT_EQ(plan_ids(), (Strings{"x1", "x2", "x3"}));
}

// Goes through a delete partly refused, the loss of rows by a change of selection, and a delete
// that fails as a whole.
TEST_F(PlansTree, TickedPositionsAreDeletedAndGoWithTheRows) {
  run_task(controller->select_node(node("a")));
  controller->tick_plans({"x1", "x2"});
  // One position deleted and one message of refusal, for two ids asked.
  plans.delete_answer = {1, {"x2 is booked"}};
  // The ids are copied into a vector first, as the ticked set changes during the delete. A partial
  // refusal still counts as done, so the result is true.
  EXPECT_TRUE(run_task(controller->delete_supply_plan_batch(
      {controller->selected_plan_ids().begin(), controller->selected_plan_ids().end()})));
  // The listing is the last call, so the rows shown after a delete come from the server and are
  // not just struck out locally.
  EXPECT_EQ(plans.calls.back(), "list:a");
  EXPECT_TRUE(controller->selected_plan_ids().empty());
  EXPECT_FALSE(controller->busy());
  // Partly refused: a warning.
  EXPECT_EQ(notices, (std::vector<app::AppMessageStatus>{app::AppMessageStatus::warn}));

  // Ticks never outlive the rows they belong to.
  plans.by_target["a"] = {plan("x3", "a")};
  // Brings x3 into the list before it is ticked, so that the tick belongs to a row shown.
  run_task(controller->refresh_plans());
  controller->set_plan_ticked("x3", true);
  controller->select_root();
  EXPECT_TRUE(controller->selected_plan_ids().empty());

  // A refused delete keeps the ticks.
  run_task(controller->select_node(node("a")));
  controller->set_plan_ticked("x3", true);
  plans.failing = {"delete"};
  // The whole call throws this time, unlike the partial refusal above: the result is false, and
  // the tick stays so the user can try again.
  EXPECT_FALSE(run_task(controller->delete_supply_plan_batch({"x3"})));
  EXPECT_EQ(controller->selected_plan_ids().size(), 1u);
  EXPECT_EQ(errors.back(), "ws_supply_plan.delete.failed");
}

// Checks the plain functions behind the list without a controller: the filter, the order of rows
// and the two conversions of quantities.
TEST(SupplyPlanRows, FilterWordsTicksOnTopAndQuantities) {
  auto first = plan("1", "t", "5.000");
  first.product_name = "Cement M500";
  first.product_model = "Bag-50";
  auto second = plan("2", "t", "12.50");
  second.product_name = "Cement M400";
  second.note = "urgent";
  const std::vector<app::SupplyPlan> all = {first, second};
  const auto ids = [](const std::vector<app::SupplyPlan>& rows) {
    Strings out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  };
  // Both words must be found, whatever their case, but not in the same field: "cement" is in both
  // names, "BAG" only in the first one's model.
  EXPECT_EQ(ids(app::filtered_supply_plans(all, "cement BAG")), (Strings{"1"}));
  // The spaces around are ignored. The search runs over "5.000" as stored, though the row is
  // displayed as "5".
  EXPECT_EQ(ids(app::filtered_supply_plans(all, "  5.000 ")), (Strings{"1"}));  // the stored text
  // Row 2 does not match "bag" but is ticked, so it stays and goes on top; row 1 follows as a
  // match.
  EXPECT_EQ(ids(app::supply_plan_display_rows(all, {"2"}, "bag")), (Strings{"2", "1"}));
  // Zeros at the end go, and the point with them when nothing is left after it; a text that is no
  // number is returned as it is.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"5.000", "5"}, {"12.50", "12.5"}, {"0.125", "0.125"}, {"n/a", "n/a"}}) {
    EXPECT_EQ(app::format_plan_quantity(in), out) << in;
  }
  // Typed input is trimmed and a decimal comma becomes a point. Zero, a negative number and a text
  // without a number give no value, which saving treats as invalid input.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {" 1,5 ", "1.5"}, {"2", "2"}, {"0", std::nullopt}, {"abc", std::nullopt}, {"-1", std::nullopt}}) {
    EXPECT_EQ(app::normalized_positive_quantity(in), out) << in;
  }
}

// --- substitutions ---------------------------------------------------------------

class ScriptedAnalogs : public app::ProductsRepository {
 public:
  // The overrides that call this are not coroutines, so the exception leaves at the call itself
  // and not when the task is awaited. Being noreturn, it lets them end without returning a task.
  [[noreturn]] static void unused() { throw std::logic_error("not scripted"); }
  std::vector<app::ProductAnalog> analogs;
  // The next listing's answer, as the analogs are when it is asked, waits for it.
  test::Gate* hold_next = nullptr;
  app::Task<std::vector<app::ProductAnalog>> list_analogs(std::string) override {
    // Taking the gate and clearing it in one step holds this listing alone; the next one answers
    // at once.
    test::Gate* held = std::exchange(hold_next, nullptr);
    // Copied before the wait, so a held answer keeps the analogs of the moment it was asked, even
    // if the test changes them meanwhile.
    std::vector<app::ProductAnalog> answer = analogs;
    if (held) co_await *held;
    co_return answer;
  }
  app::Task<std::vector<std::string>> list_product_ids() override { unused(); }
  app::Task<app::PaginatedProducts> list_products(int, int, std::optional<std::string>,
                                                  std::optional<bool>) override {
    unused();
  }
  app::Task<app::Product> get_product(std::string) override { unused(); }
  app::Task<std::vector<app::Product>> get_product_batch(std::vector<std::string>) override { unused(); }
  app::Task<std::string> create_product(app::ProductTexts, app::UnitData,
                                        std::optional<std::string>) override {
    unused();
  }
  app::Task<app::CreateProductCSVResult> create_product_csv(std::vector<std::uint8_t>) override { unused(); }
  app::Task<std::string> update_product(std::string, app::ProductTexts) override { unused(); }
  app::Task<std::string> update_product_units(std::string, app::UnitData) override { unused(); }
  app::Task<std::string> activate_product(std::string) override { unused(); }
  app::Task<std::string> deactivate_product(std::string) override { unused(); }
  app::Task<app::ActivateProductBatchResult> activate_product_batch(std::vector<std::string>) override {
    unused();
  }
  app::Task<app::DeactivateProductBatchResult> deactivate_product_batch(std::vector<std::string>) override {
    unused();
  }
  app::Task<std::string> delete_product(std::string) override { unused(); }
  app::Task<app::DeleteProductBatchResult> delete_product_batch(std::vector<std::string>) override {
    unused();
  }
  app::Task<app::ProductAnalog> create_analog(app::NewProductAnalog) override { unused(); }
  app::Task<void> delete_analog(std::string) override { unused(); }
};

// Names follow from the ids, and the ratio is always set, so a row built from a link can be told
// from one without a ratio.
app::ProductAnalog link(std::string product, std::string analog, bool inverted) {
  app::ProductAnalog a;
  a.product_id = std::move(product);
  a.analog_product_id = std::move(analog);
  a.analog_product_name = "name " + a.analog_product_id;
  a.product_name = "name " + a.product_id;
  a.ratio = "1";
  a.inverted = inverted;
  return a;
}

// Both quantities are positive texts. Any cancellation time marks the substitution as cancelled;
// its value does not matter to these tests.
app::SupplyPlanSubstitutionView substitution(std::string id, std::string product, bool cancelled = false) {
  app::SupplyPlanSubstitutionView v;
  v.substitution.id = std::move(id);
  v.substitution.substitute_product_id = std::move(product);
  v.substitution.qty_planned = "2";
  v.substitution.qty_substitute = "3";
  if (cancelled) v.substitution.cancelled_at = app::DateTime::local(1);
  v.substitute_product_name = "name " + v.substitution.substitute_product_id;
  return v;
}

// A is linked to p from both sides, and the inverted link must not give a second row. B has a
// cancelled substitution alone, and C has a substitution but no analog link.
TEST(SupplyPlanSubstitutions, OneRowPerProductAnalogsFirst) {
  const auto rows = app::substitution_rows(
      {link("p", "A", false), link("p", "B", false), link("A", "p", true)},
      {substitution("s1", "C"), substitution("s2", "B", true), substitution("s3", "A")});
  Strings ids;
  // "*" marks a row with an active substitution and "~" one without a ratio.
  for (const auto& r : rows) ids.push_back(r.product_id + (r.substitution ? "*" : "") + (r.ratio ? "" : "~"));
  // B has no star, as its substitution is cancelled. C comes last although its substitution is
  // first in the list, and has no ratio since no link gives one.
  EXPECT_EQ(ids, (Strings{"A*", "B", "C*~"}));
  EXPECT_EQ(app::format_substitution_time(std::nullopt), "-");
}

// The substitutions of position x1 over scripted fakes; what they tell, in `messages`.
struct SubstitutionsRig {
  ScriptedSupplyPlans plans;
  app::WsSupplyPlansUseCases plan_cases{plans};
  ScriptedAnalogs products;
  app::ProductsUseCases product_cases{products};
  Strings messages;
  // The callbacks point into this rig, so it must outlive the model and must not be moved. All
  // three message callbacks write to one list, which keeps the order in which they were called.
  app::SubstitutionsEnvironment env() {
    app::SubstitutionsEnvironment e;
    e.supply_plans = [this] { return &plan_cases; };
    e.products = [this] { return &product_cases; };
    e.show_error = [this](std::exception_ptr, std::string key) { messages.push_back(key); };
    e.show_error_key = [this](std::string key) { messages.push_back(key); };
    e.show_info = [this](std::string key) { messages.push_back(key); };
    e.can_write = [] { return true; };
    return e;
  }
};

// Replacing a substitution takes two calls, cancel and then create, with no way back once the
// first has succeeded. The model must tell the two outcomes apart and show the state the server is
// really in.
TEST(SupplyPlanSubstitutions, AChangeWhoseNewSubstitutionIsRefusedSaysTheOldOneIsCancelled) {
  SubstitutionsRig rig;
  auto& plans = rig.plans;
  auto& messages = rig.messages;
  rig.products.analogs = {link("p", "A", false)};
  plans.substitutions = {substitution("s1", "A")};
  app::SupplyPlanSubstitutionsModel model(plan("x1", "a"), rig.env());
  run_task(model.load());
  ASSERT_TRUE(model.rows().at(0).substitution);

  using Result = app::SupplyPlanSubstitutionsModel::SaveResult;
  // The quantity "0" is refused before any call: the record still holds nothing but the first
  // load, so s1 has not been cancelled.
  EXPECT_EQ(run_task(model.save("A", std::string("s1"), "0", "1", "", {})), Result::invalid);
  EXPECT_EQ(plans.calls, (Strings{"substitutions:x1"}));

  // Only the creating fails; cancelling s1 still works.
  plans.failing = {"substitute"};
  EXPECT_EQ(run_task(model.save("A", std::string("s1"), "1,5", "2", "late", {})), Result::old_cancelled);
  // The first key comes from the invalid save. The failed change adds two: the reason it failed,
  // and that the old substitution is gone nevertheless.
  EXPECT_EQ(messages, (Strings{"ws_substitution_qty_required", "substitutions.create.failed",
                               "ws_substitution_old_cancelled"}));
  // Reloaded: the row no longer shows the cancelled substitution as active.
  EXPECT_FALSE(model.rows().at(0).substitution);
  EXPECT_EQ(plans.calls.back(), "substitutions:x1");

  plans.failing.clear();
  // No old substitution is passed this time, so nothing has to be cancelled before creating.
  EXPECT_EQ(run_task(model.save("A", std::nullopt, "1,5", "2", " ", {})), Result::saved);
  // One entry, as the refused attempt threw before it was stored.
  ASSERT_EQ(plans.created.size(), 1u);
  EXPECT_EQ(plans.created.back().qty_planned, "1.5");
  // The reason was a single space, and a blank text is sent as no reason.
  EXPECT_FALSE(plans.created.back().reason);
}

// A read answered after a newer one (the list read again when a change
// made in a dialog over it is answered) leaves the newer one shown.
TEST(SupplyPlanSubstitutions, AnOlderReadAnsweredLastLeavesTheNewerOneShown) {
  SubstitutionsRig rig;
  rig.products.analogs = {link("p", "A", false)};
  app::SupplyPlanSubstitutionsModel model(plan("x1", "a"), rig.env());
  test::Gate older;
  rig.products.hold_next = &older;
  // The test relies on load() getting as far as the listing when called: it takes the gate there
  // and keeps its answer with one analog. The second load then finds no gate and finishes first.
  auto first = model.load();
  rig.products.analogs = {link("p", "A", false), link("p", "B", false)};
  run_task(model.load());
  ASSERT_EQ(model.rows().size(), 2u);
  older.release();
  // Awaits the first load to its very end, so its late answer has had its chance to overwrite the
  // rows.
  run_task(std::move(first));
  EXPECT_EQ(model.rows().size(), 2u) << "the older read's answer replaced the newer one's";
  // Neither of the two overlapping loads may leave the loading mark on.
  EXPECT_FALSE(model.loading());
}

// A picked CSV file is read and prepared by the controller, busy from the
// start so no second import starts meanwhile; leaving the screen (its
// controller going) neither drops the import nor keeps it from being told.
TEST_F(PlansTree, AConfirmedImportIsBusyThroughItsPreparationAndOutlivesItsScreen) {
  std::string text;
  // The header is taken from the controller's own canonical names, so it fits what the import
  // expects; the first name gets no separator before it.
  for (const auto& name : app::CsvHeaderController::nine_columns().canonical_headers())
    text += (text.empty() ? "" : ";") + name;
  text += "\r\n";
  // Nine fields to a row, the fifth and the last being empty. At 38 bytes a row, 20000 rows come
  // to about 760 KB, enough work for the preparation to be under way when the screen is left.
  for (int i = 0; i < 20000; ++i) text += "Bolt;Bolt zinc;M6;A-1;;7700;pcs;3.5;\r\n";
  test::TempDir dir;
  const auto path = dir.path() / "plan.csv";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the import reads it. Binary mode keeps the line ends as written.
  std::ofstream(path, std::ios::binary) << text;
  app::SupplyPlanCsvImport import;
  import.provider_id = "b";
  import.target_id = "a";
  // The scripted call has an empty argument, so it is recorded as "csv:".
  const auto csv_calls = [&] { return std::count(plans.calls.begin(), plans.calls.end(), "csv:"); };
  {
    auto work = controller->import_supply_plan_csv(app::platform_file_from_path(path.string()), import);
    // Checked before the task is awaited, so the mark has to be set by the call itself.
    EXPECT_TRUE(controller->busy()) << "no busy mark while the file is read and prepared";
    EXPECT_TRUE(run_task(std::move(work), 120s));
  }
  EXPECT_FALSE(controller->busy());
  ASSERT_EQ(csv_calls(), 1);
  EXPECT_TRUE(errors.empty());

  // The same file again, but the task is not awaited here: the import has to go on without its
  // caller.
  auto left = controller->import_supply_plan_csv(app::platform_file_from_path(path.string()), import);
  // The page is left while the file is prepared: its route hands the
  // controller to the keeper, as the registry does.
  app::UiScope& scope = controller->work_scope();
  // The scope reference was taken before this, because `controller` is empty after the move. The
  // shared pointer makes the keeper the owner, and true means it found a change still running.
  ASSERT_TRUE(keeper.keep_until_changes_end(
      std::shared_ptr<app::WsSupplyPlanListController>(std::move(controller)), scope))
      << "the import is not a change";
  // Three things must come together: the second upload was sent, its notice followed the first
  // import's, and the keeper let the controller go once it had nothing more to do.
  EXPECT_TRUE(
      test::run_until([&] { return csv_calls() == 2 && notices.size() == 2u && keeper.kept() == 0u; }, 120s))
      << "the import was dropped with its screen, or its controller kept after it";
}

// A file that cannot be read ends the import quietly; a wrong header is told
// by a red snack bar on the screen itself, not by the pop-up notifier.
TEST_F(PlansTree, AnUnreadableFileIsQuietAndAWrongHeaderToldOnTheScreen) {
  test::TempDir dir;
  const auto wrong = dir.path() / "wrong.csv";
  std::ofstream(wrong, std::ios::binary) << "no;header\n1;2\n";
  app::SupplyPlanCsvImport import;
  import.provider_id = "b";
  import.target_id = "a";
  // A path in the same folder that has not been written, so opening it fails.
  const auto gone = app::platform_file_from_path((dir.path() / "gone.csv").string());
  EXPECT_FALSE(run_task(controller->import_supply_plan_csv(gone, import), 60s));
  // All three message lists are checked, as a message on any of them would break the quiet ending.
  // The result is still false, so the caller knows nothing was imported.
  EXPECT_TRUE(errors.empty() && notices.empty() && screen_errors.empty()) << "the unreadable file was told";

  EXPECT_FALSE(
      run_task(controller->import_supply_plan_csv(app::platform_file_from_path(wrong.string()), import)));
  // Exactly one message, and it must come from the wrong header, since the list was empty after
  // the unreadable file.
  ASSERT_EQ(screen_errors.size(), 1u);
  EXPECT_TRUE(errors.empty() && notices.empty()) << "told through the pop-up notifier";
  // Both files were stopped before anything was sent to the repository.
  EXPECT_EQ(std::count(plans.calls.begin(), plans.calls.end(), "csv:"), 0);
  // An import that ends early has to take off its busy mark as well, or no further one could
  // start.
  EXPECT_FALSE(controller->busy());
}

}  // namespace
