// The stock pickers' tree: filtering and automatic expansion, full path
// names, the single selection, branch checking (also when a branch is
// unchecked while it loads), and the label of products in titles.
#include "app/controller/apps/workspace/warehouses/stock_picker_model.h"

#include <gtest/gtest.h>

#include "app/controller/apps/workspace/products/product_display_label.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "tests/support/main_loop.h"
#include "tests/unit/warehouses/scripted_stocks_repository.h"

namespace {

using namespace std::chrono_literals;
using test::run_task;
using test::stock;
using Strings = std::vector<std::string>;

// Runs the picker model over a small tree of stocks, with the model's three loaders going through
// the real use cases to a scripted repository. The repository notes every request as "kind:id", so
// the tests can check what was loaded, in which order and how often. Each test takes setup(),
// changes it as needed, builds a model from it and loads it before touching any node.
class StockPicker : public ::testing::Test {
 protected:
  StockPicker() {
    repo.top = {stock("a", "1", "Central", true), stock("b", "2", "North", true, "7800")};
    repo.levels["a"] = {stock("a1", "1.1", "Shelf 2", true), stock("a2", "1.2", "Yard")};
    repo.levels["a1"] = {stock("a11", "1.1.1", "Box 7")};
    // Flagged as having children, yet its level comes back empty.
    repo.levels["b"] = {};
    // A flat list: a11 (1.1.1) has to end up under a1 (1.1). z9 (9.9) does not lie below a (1) and
    // must not show up in the tree.
    repo.subtrees["a"] = {stock("a1", "1.1", "Shelf 2", true), stock("a11", "1.1.1", "Box 7"),
                          stock("a2", "1.2", "Yard"), stock("z9", "9.9", "Elsewhere")};
  }
  // The loaders capture the fixture, so a model built from them must not outlive it.
  app::StockPickerSetup setup() {
    app::StockPickerSetup s;
    s.load_top = [this] { return use_cases.list_top_level_stocks(); };
    s.load_children = [this](std::string id) { return use_cases.list_next_level_stocks(std::move(id)); };
    s.load_subtree = [this](std::string id) { return use_cases.list_stock_subtree(std::move(id)); };
    return s;
  }
  static Strings ids(const app::StockNodes& nodes) {
    Strings out;
    for (const auto& n : nodes) out.push_back(n->stock.id);
    return out;
  }
  static app::StockNodePtr node(app::StockPickerModel& m, const std::string& id) {
    return app::find_stock_node(m.roots(), id);
  }

  test::ScriptedStocksRepository repo;
  // Works on repo by reference, as changes to repo during a test take effect, so repo has to be
  // declared first.
  app::WsStocksUseCases use_cases{repo};
};

TEST_F(StockPicker, AutomaticExpansionHonoursTheFilterAndNamesFullPaths) {
  auto s = setup();
  s.auto_expand_top_level = true;
  s.filter = [](const app::Stock& st) { return st.id != "a2"; };
  app::StockPickerModel model(s);
  // The model counts as loading from its construction, before load() is called, so an empty tree
  // is not taken for the result.
  EXPECT_TRUE(model.loading());
  run_task(model.load());
  EXPECT_FALSE(model.loading());
  EXPECT_EQ(ids(model.visible()), (Strings{"a", "a1", "a11", "b"}));
  // The expansion goes deeper than the top level: a1 is opened too, before b. a11 carries no
  // children flag, so nothing is asked for it.
  EXPECT_EQ(repo.calls, (Strings{"top:", "level:a", "level:a1", "level:b"}));
  // The path is joined from the stocks' names, not from their numbers such as 1.1.1.
  EXPECT_EQ(model.full_path_name(node(model, "a11")->stock), "Central/Shelf 2/Box 7");
  EXPECT_EQ(model.full_path_name(node(model, "a")->stock), "Central");
}

TEST_F(StockPicker, SelectionConfirmsOnlyWhatMayBeSelected) {
  auto s = setup();
  s.can_select = [](const app::Stock& st) { return st.inn == "7800"; };
  app::StockPickerModel model(s);
  run_task(model.load());
  EXPECT_FALSE(model.can_confirm());
  // Selecting a refused stock does no harm; it just cannot be confirmed, as a has no matching inn.
  model.select(node(model, "a"));
  EXPECT_FALSE(model.can_confirm());
  model.select(node(model, "b"));
  EXPECT_TRUE(model.can_confirm());
  // A level that comes back empty shows expanded and is not asked again.
  run_task(model.toggle(node(model, "b")));
  run_task(model.toggle(node(model, "b")));
  run_task(model.toggle(node(model, "b")));
  // Three toggles expand, collapse and expand again, with one request between them.
  EXPECT_EQ(repo.count("level:b"), 1);
  EXPECT_TRUE(node(model, "b")->has_children());

  // A failed load does not throw out of load(): it leaves an empty tree and ends the loading mark.
  repo.failing = {"top"};
  app::StockPickerModel failed(setup());
  run_task(failed.load());
  EXPECT_TRUE(failed.roots().empty());
  EXPECT_FALSE(failed.loading());
}

TEST_F(StockPicker, CheckingABranchChecksItAllInTreeOrder) {
  app::StockPickerModel model(setup());
  run_task(model.load());
  run_task(model.toggle_check(node(model, "b")));  // the server says b has children
  run_task(model.toggle_check(node(model, "a")));
  // The whole branch comes with one request, not level by level.
  EXPECT_EQ(repo.count("subtree:a"), 1);
  EXPECT_EQ(ids(model.visible()), (Strings{"a", "a1", "a11", "a2", "b"}));
  std::vector<std::string> paths;
  for (const auto& r : model.checked_results()) paths.push_back(r.full_path_name);
  // b was checked first but comes last: the results follow the tree, not the order of the clicks.
  EXPECT_EQ(paths, (Strings{"Central", "Central/Shelf 2", "Central/Shelf 2/Box 7", "Central/Yard", "North"}));
  // Unchecking a clears a, a1, a11 and a2, so of five checked stocks b remains.
  run_task(model.toggle_check(node(model, "a")));
  EXPECT_EQ(model.checked_count(), 1u);
}

TEST_F(StockPicker, UncheckingABranchWhileItLoadsLeavesNoChildChecked) {
  test::FakeClock clock;
  // Holds the branch's answer back until the clock is advanced.
  repo.gate = &clock;
  app::StockPickerModel model(setup());
  run_task(model.load());
  app::UiScope scope;
  bool done = false;
  struct Run {
    // The arguments are parameters, not captures, so the coroutine keeps its own copies of them
    // while it waits.
    static app::Task<void> go(app::StockPickerModel* m, app::StockNodePtr n, bool* d) {
      co_await m->toggle_check(std::move(n));
      *d = true;
    }
  };
  scope.spawn(Run::go(&model, node(model, "a"), &done));
  ASSERT_TRUE(node(model, "a")->loading);
  // The first toggle has already checked a and is still waiting, so this one unchecks it and
  // finishes before the branch arrives.
  run_task(model.toggle_check(node(model, "a")));
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return done; }));
  EXPECT_EQ(model.checked_count(), 0u);
  // The late answer is still used: the branch is loaded and open, just unchecked.
  EXPECT_EQ(ids(model.visible()), (Strings{"a", "a1", "a11", "a2", "b"}));
}

TEST(ProductDisplayLabel, ModelElseArticleElseName) {
  using O = std::optional<std::string>;
  struct Case {
    O article, model, name;
    std::string label;
  };
  // A blank text counts as missing, so "  " and "" fall through to the name, and the chosen text
  // is trimmed.
  const Case cases[] = {
      {"A-1", "  M8 ", "Bolt", "M8"},
      {"  ", "", "Bolt ", "Bolt"},
      {" A-1", std::nullopt, "Bolt", "A-1"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app::product_display_label(c.article, c.model, c.name), c.label);
  // An empty label leaves the title alone, without a dangling dash.
  EXPECT_EQ(app::title_with_product_label("Journal", ""), "Journal");
  EXPECT_EQ(app::title_with_product_label("Journal", "M8"), "Journal — M8");
}

}  // namespace
