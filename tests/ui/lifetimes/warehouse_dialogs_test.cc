// The sweep's warehouse and supply-plan dialogs (tests/ui/lifetimes/dialog_sweep.h).
#include <gtest/gtest.h>

#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;

std::string stocks(const char* name) {
  return std::string("/quenlo.WsStocksService/") + name;
}

// Two top-level stocks; "Central" has a child.
void script_stocks(DialogSweep& t) {
  t.grpc().respond(stocks("ListTopLevelStocks"), [](const test::CapturedCall&) {
    quenlo::ListStocksArrayResponse out;
    auto* s = out.add_stocks();
    s->set_id("s1");
    s->set_name("Central");
    s->set_path("1");
    s->set_inn("7701");
    s->set_has_children(true);
    s = out.add_stocks();
    s->set_id("s2");
    s->set_name("North");
    s->set_path("2");
    s->set_inn("7701");
    return test::ok(out);
  });
  t.grpc().respond(stocks("ListNextLevelStocks"), [](const test::CapturedCall&) {
    quenlo::ListStocksArrayResponse out;
    auto* s = out.add_stocks();
    s->set_id("s11");
    s->set_name("Shelf A");
    s->set_path("1.1");
    s->set_inn("7701");
    return test::ok(out);
  });
  t.grpc().reply(stocks("GetStockBalances"), quenlo::BalanceEntriesResponse());
  for (const char* m : {"CreateStock", "UpdateStock", "MoveStock", "DeleteStock", "BlockStock", "UnblockStock"})
    t.grpc().reply(stocks(m), quenlo::MessageResponse());
  t.grpc().reply("/quenlo.WsSupplyPlansService/ListPaginated", quenlo::ListSupplyPlansPaginatedResponse());
}

app::StockTreePage& tree(Gtk::Widget& screen) {
  if (auto* w = dynamic_cast<app::WsStockListScreen*>(&screen)) return w->page();
  return dynamic_cast<app::WsSupplyPlanListScreen&>(screen).page();
}

// Selects `id` in the screen's tree and presses a toolbar button.
bool select_and_press(DialogSweep& t, Gtk::Widget& screen, const char* id,
                      app::StockToolbarButton& (app::StockTreePage::*button)()) {
  app::StockTreePage& page = tree(screen);
  if (!test::run_until([&] { return page.tile(id) && !page.rebuild_pending(); }, 20s)) {
    ADD_FAILURE() << "no stock " << id;
    return false;
  }
  page.tile(id)->tap();
  app::StockToolbarButton& b = (page.*button)();
  if (!test::run_until([&] { return b.enabled(); }, 10s)) {
    ADD_FAILURE() << "the toolbar button stays off";
    return false;
  }
  test::click_button(b);
  return true;
}

bool rename_to(DialogSweep& t, const char* name) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.front()->set_text(name);
  return t.press(DialogSweep::text("save"));
}

std::string tree_busy(DialogSweep&, Gtk::Widget& screen) {
  if (auto* w = dynamic_cast<app::WsStockListScreen*>(&screen))
    return w->controller().busy() ? "the warehouse tree is busy" : "";
  return dynamic_cast<app::WsSupplyPlanListScreen&>(screen).controller().busy() ? "the supply-plan tree is busy"
                                                                                 : "";
}

const test::SweepCases& cases() {
  static const test::SweepCases all = {
      {"Warehouses: rename a stock", "/app/ws/warehouses", "/app/ws/units", {stocks("UpdateStock")},
       script_stocks,
       [](DialogSweep& t, Gtk::Widget& s) { return select_and_press(t, s, "s1", &app::StockTreePage::edit_button); },
       [](DialogSweep& t) { return rename_to(t, "Central depot"); }, tree_busy},
      {"Warehouses: a child stock", "/app/ws/warehouses", "/app/ws/reports", {stocks("CreateStock")},
       script_stocks,
       [](DialogSweep& t, Gtk::Widget& s) {
         return select_and_press(t, s, "s2", &app::StockTreePage::create_button);
       },
       [](DialogSweep& t) { return rename_to(t, "Склад Б"); }, tree_busy},
  };
  return all;
}

class WarehouseDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

TEST_P(WarehouseDialogs, EveryDialogsCallEndsInItsControllerAndLeavesTheScreenIdle) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  for (const SubmittingDialog& dialog : cases()) run(dialog, GetParam());
  EXPECT_EQ(dialogs_run(), cases().size());
}

INSTANTIATE_TEST_SUITE_P(Passes, WarehouseDialogs,
                         ::testing::Values(SweepPass::same_screen_again, SweepPass::another_screen),
                         [](const auto& info) {
                           return info.param == SweepPass::same_screen_again ? std::string("same_screen")
                                                                             : std::string("elsewhere");
                         });

}  // namespace
