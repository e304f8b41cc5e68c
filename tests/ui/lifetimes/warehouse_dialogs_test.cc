// The sweep's dialogs of the workspace's goods (tests/ui/lifetimes/dialog_sweep.h):
// the warehouse tree and its balances, the supply plans, the stock journal and
// the product catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"
#include "app/helpers/widgets/supply_plans/supply_plan_substitutions_dialog.h"
#include "app/utils/decimal/decimal.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "app/view/apps/workspace/products/ws_product_list_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/support/main_loop.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"
#include "tests/ui/lifetimes/stock_tree_sweep_parts.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::showing;
using test::showing_nothing;
using test::SubmittingDialog;
using test::SweepPass;

using namespace test::goods_sweep;
using namespace test::stock_tree_sweep;

// Runs the dialogs of the warehouses, the supply plans, the journal and the catalogue through the
// shared sweep. Each record in cases() opens a dialog, submits it while the named call is held,
// and is paired with a check of what the screen shows afterwards, or with the reason why it shows
// nothing. Balance cases use script_balances(), whose responders share one small ledger, so a
// reload after an answered change returns the new quantity. The checks for balances and positions
// may first select the stock, as a screen come back to has none selected.
class WarehouseDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

// --- what the balances show of an answered change -----------------------------------------

// The stand-in's balances of "Bolt M8", 12.5 on every stock, following each
// answered receipt, transfer and inventory (a CSV file's one row is 3 of it:
// next_csv).
struct Balances {
  // Guards the map below. The responders take it before they read or write a balance, so a reload
  // and a change cannot see a half-made update.
  std::mutex lock;
  // Holds only the stocks a change has touched, so it starts out empty.
  std::map<std::string, app::Decimal> of;
  // Takes no lock itself: the caller must already hold it, and locking again here would block on a
  // mutex that is not recursive. A stock without an entry counts as 12.5.
  app::Decimal on(const std::string& stock) {
    auto found = of.find(stock);
    return found == of.end() ? *app::Decimal::parse("12.5") : found->second;
  }
};

void script_balances(DialogSweep& t) {
  // The goods come first, as the balances are only one part of what the warehouse screen asks for.
  script_goods(t);
  // The responders run after this function has returned, so they share ownership of the ledger. It
  // is made anew on each call, so one run's changes do not leak into the next.
  auto held = std::make_shared<Balances>();
  auto& s = t.grpc();
  // The answer is worked out when the request arrives, not when it is scripted. A reload before
  // the change gives 12.5, and one after a receipt of 2 gives 14.5.
  s.respond(stocks("GetStockBalances"), [held](const test::CapturedCall& call) {
    const std::string stock = call.request<quenlo::GetStockBalancesRequest>().stock_id();
    quenlo::BalanceEntriesResponse balances;
    auto* line = balances.add_entries();
    line->set_product_id("p1");
    line->set_product_name("Bolt M8");
    // Held from here to the end of the responder, which covers the read of the ledger; the lines
    // above touch only the local reply.
    std::lock_guard locked(held->lock);
    line->set_balance(held->on(stock).to_string());
    return test::ok(balances);
  });
  // Quantities arrive as text. The three responders that read them from a request each keep a copy
  // of this helper.
  const auto quantity = [](const std::string& text) { return app::Decimal::parse_or_zero(text); };
  s.respond(stocks("CreateJournalEntry"), [held, quantity](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::CreateJournalEntryRequest>();
    std::lock_guard locked(held->lock);
    // The right side is evaluated before of[] creates the entry, so a first receipt starts from
    // 12.5 and not from a default value: 12.5 + 2 = 14.5. Only the receiving stock changes.
    held->of[asked.stock_dt_id()] = held->on(asked.stock_dt_id()) + quantity(asked.quantity());
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(stocks("MoveProduct"), [held, quantity](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::MoveProductRequest>();
    std::lock_guard locked(held->lock);
    // Items are not told apart by product, since the ledger follows Bolt M8 alone. Moving 2 from
    // s2 to s1 leaves 10.5 on s2 and 14.5 on s1.
    for (const auto& item : asked.items()) {
      held->of[asked.from_stock_id()] = held->on(asked.from_stock_id()) - quantity(item.quantity());
      // Reads the ledger after the subtraction is stored, so a transfer from a stock to itself
      // would end where it began: 12.5, 10.5, 12.5.
      held->of[asked.to_stock_id()] = held->on(asked.to_stock_id()) + quantity(item.quantity());
    }
    return test::ok(quenlo::MoveProductResponse());
  });
  s.respond(stocks("InventoryStock"), [held, quantity](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::InventoryStockRequest>();
    std::lock_guard locked(held->lock);
    // An inventory replaces the balance instead of adding to it, so a count of 10 gives 10
    // whatever was there. With several items the last one stays, and with none the balance is left
    // alone.
    for (const auto& item : asked.items()) held->of[asked.stock_id()] = quantity(item.quantity());
    return test::ok(quenlo::InventoryStockResponse());
  });
  s.respond(stocks("AddProductCSV"), [held](const test::CapturedCall& call) {
    const std::string stock = call.request<quenlo::StockCSVRequest>().stock_id();
    std::lock_guard locked(held->lock);
    // The file's content is not read here; its one row is taken as 3, which gives 12.5 + 3 = 15.5.
    held->of[stock] = held->on(stock) + *app::Decimal::parse("3");
    return test::ok(quenlo::InventoryStockResponse());
  });
  s.respond(stocks("InventoryCSV"), [held](const test::CapturedCall& call) {
    const std::string stock = call.request<quenlo::StockCSVRequest>().stock_id();
    std::lock_guard locked(held->lock);
    // The counted 3 becomes the balance, where the receipt above adds it.
    held->of[stock] = *app::Decimal::parse("3");
    return test::ok(quenlo::InventoryStockResponse());
  });
}

// North's (s2) balance of "Bolt M8" shown as `balance`, in the controller
// and on the grid. A new screen of the route, come back to before the
// answer, has no stock selected and shows no balances: North is selected
// there first, as a user would to see them.
std::function<std::string(DialogSweep&, Gtk::Widget&)> north_holds(std::string balance) {
  // The text is captured by value, as the check is called long after this function has returned.
  // An empty result means the balance is shown.
  return [balance](DialogSweep&, Gtk::Widget& s) -> std::string {
    // Throws std::bad_cast on any other screen, so this check fits only cases of the warehouses
    // route.
    auto& w = dynamic_cast<app::WsStockListScreen&>(s);
    // Selects only when nothing is selected or ticked, so a screen that stayed open keeps the
    // state the case left it in.
    if (!w.controller().selected_node() && w.controller().ticked_stocks().empty() && !select(s, "s2"))
      return "North cannot be selected; ";
    // Comes after the selection, which may itself have started a load. Until that ends the rows
    // are not judged, since they could still be the old ones.
    if (w.controller().products_loading()) return "the balances are loading; ";
    // Stays null when the product is not listed, and the comparison below tests for that before it
    // reads the balance.
    const app::StockProductEntry* line = nullptr;
    for (const auto& entry : w.controller().products())
      if (entry.product_id == "p1") line = &entry;
    // Compares the formatted text, not the number, so the expected balance must be written the way
    // the user sees it, such as 14.5 or 10.
    if (!line || app::format_journal_quantity(line->balance) != balance)
      return "North does not hold " + balance + " of Bolt M8; ";
    // The controller may already hold the new balance while the grid still paints the old one, so
    // the cell is read as well.
    if (test::table_cell(w.page().products().table(), "p1", "balance") != balance)
      return "the grid does not show North's " + balance + "; ";
    return "";
  };
}

// --- what the positions show of an answered change ----------------------------------------

// The positions of Central (s1) as the user sees them (plans_show): a new
// screen of the route, come back to before the answer, has no stock
// selected and lists none, so Central is selected there first, as a user
// would to see its positions.
std::function<std::string(DialogSweep&, Gtk::Widget&)> central_plans_show(const char* id,
                                                                          const char* quantity) {
  // Keeps the bare pointers, so callers must pass string literals. A null quantity is allowed and
  // stands for a position that must no longer be listed, as the deletion case uses it.
  return [id, quantity](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto& w = dynamic_cast<app::WsSupplyPlanListScreen&>(s);
    // As with the balances, an existing selection or tick is left alone, and only a screen with
    // neither gets Central selected.
    if (!w.controller().selected_node() && w.controller().ticked_stocks().empty() && !select(s, "s1"))
      return "Central cannot be selected; ";
    // Checked after the selection, so positions still on their way are reported as loading and not
    // as wrong.
    if (w.controller().plans_loading()) return "the positions are loading; ";
    return plans_show(s, id, quantity);
  };
}

// --- the cases -------------------------------------------------------------------------

const test::SweepCases& cases() {
  // Defined ahead of the list because its records are built from these strings, which the table
  // repeats as starting routes and as routes to leave for.
  static const std::string warehouses = "/app/ws/warehouses", supply = "/app/ws/supply-plans",
                           journal_route = "/app/ws/journal", catalogue_route = "/app/ws/products";
  // Built once, on the first call. The records are filled by position: name, route, route to leave
  // for, held calls, script, opening step, submit step, idle check, and for some two more, an
  // optional step and the direct flag. The check of the screen is the second argument of
  // showing().
  static const test::SweepCases all = {
      // The stock tree.
      showing({"Warehouses: a top-level stock",
               warehouses,
               journal_route,
               {stocks("CreateStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // No stock is named, so the button acts on the root entry and the new stock lands
                 // at the top level.
                 return select_and_press(s, nullptr, &app::StockTreePage::create_button);
               },
               save_stock_of_org,
               tree_busy},
              top_stock_made),
      showing({"Warehouses: a child stock",
               warehouses,
               catalogue_route,
               {stocks("CreateStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The same button as above, but with North selected, so the new stock is made
                 // below s2.
                 return select_and_press(s, "s2", &app::StockTreePage::create_button);
               },
               [](DialogSweep& t) { return rename_to(t, "Склад Б"); },
               tree_busy},
              stock_below("s2")),
      showing({"Warehouses: rename a stock",
               warehouses,
               supply,
               {stocks("UpdateStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // Central is renamed here and not North, so the check looks for the new name on
                 // the tile of s1.
                 return select_and_press(s, "s1", &app::StockTreePage::edit_button);
               },
               [](DialogSweep& t) { return rename_to(t, "Central depot"); },
               tree_busy},
              stock_named("s1", "Central depot")),
      showing({"Warehouses: move a stock",
               warehouses,
               journal_route,
               {stocks("MoveStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // This tree lets a top-level stock go below another one, so North can be put
                 // under Central. The check wants both halves: s2 gone from the top level and s1
                 // with a stock below it.
                 return select_and_press(s, "s2", &app::StockTreePage::move_button);
               },
               [](DialogSweep& t) { return pick_stock(t, "s1"); },
               tree_busy},
              moved_below_central),
      showing({"Warehouses: delete a stock",
               warehouses,
               catalogue_route,
               {stocks("DeleteStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The button opens a question, and the held call leaves with the confirmation.
                 return select_and_press(s, "s2", &app::StockTreePage::delete_button);
               },
               confirm_delete,
               tree_busy},
              deleted_gone),
      showing({"Warehouses: block a stock",
               warehouses,
               supply,
               {stocks("BlockStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // There is no dialog to submit: the button sends at once, which is why the submit
                 // step is null and the record ends with true. North starts unblocked, so the call
                 // is BlockStock.
                 return select_and_press(s, "s2", &app::StockTreePage::block_button);
               },
               nullptr,
               tree_busy,
               nullptr,
               true},
              stock_blocked("s2", "North", true)),
      showing({"Warehouses: unblock a stock",
               warehouses,
               journal_route,
               {stocks("UnblockStock")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The same button on s3, which starts blocked, sends UnblockStock instead.
                 return select_and_press(s, "s3", &app::StockTreePage::block_button);
               },
               nullptr,
               tree_busy,
               nullptr,
               true},
              stock_blocked("s3", "South", false)),
      // The balances of one stock.
      showing({"Warehouses: a receipt of a product",
               warehouses,
               catalogue_route,
               {stocks("CreateJournalEntry")},
               script_balances,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The operations are addressed by their place in the toolbar: 0 receipt, 1
                 // transfer, 2 inventory, 4 and 5 the two CSV imports. Changing that order would
                 // make these cases open the wrong dialog.
                 auto& page = dynamic_cast<app::WsStockListScreen&>(s).page();
                 // North has to be selected before the press, because the receipt goes to the
                 // selected stock and the expected 14.5 is North's.
                 return select(s, "s2") && press_when_enabled(*page.products().operation_buttons()[0]);
               },
               receive,
               balances_busy},
              north_holds("14.5")),
      showing({"Warehouses: a transfer of the ticked rows",
               warehouses,
               supply,
               {stocks("MoveProduct")},
               script_balances,
               [](DialogSweep&, Gtk::Widget& s) {
                 // Needs a ticked row besides the stock. The order is fixed: selecting brings the
                 // rows, ticking picks p1, and only then is the button pressed.
                 auto& page = dynamic_cast<app::WsStockListScreen&>(s).page();
                 if (!select(s, "s2")) return false;
                 if (!tick_first_row(page, page.products())) return false;
                 return press_when_enabled(*page.products().operation_buttons()[1]);
               },
               [](DialogSweep& t) {
                 // The grid of quantities has an entry per product; a missing dialog or a missing
                 // entry for p1 ends the step before the text is set.
                 auto* grid = on_top<app::StockQuantityContent>(t);
                 if (!grid || !grid->entry("p1")) return false;
                 // Takes 2 out of North's 12.5, which leaves the 10.5 the check expects.
                 grid->entry("p1")->set_text("2");
                 // Saving the quantities does not send yet. It leads on to the picker for the
                 // receiving stock, and choosing Central there sends MoveProduct.
                 test::click_button(grid->buttons().save());
                 return pick_stock(t, "s1");
               },
               balances_busy},
              north_holds("10.5")),
      showing({"Warehouses: an inventory of the ticked rows",
               warehouses,
               journal_route,
               {stocks("InventoryStock")},
               script_balances,
               [](DialogSweep&, Gtk::Widget& s) {
                 // Opened like the transfer, from a selected stock and a ticked row, with the
                 // third button of the toolbar.
                 auto& page = dynamic_cast<app::WsStockListScreen&>(s).page();
                 if (!select(s, "s2")) return false;
                 if (!tick_first_row(page, page.products())) return false;
                 return press_when_enabled(*page.products().operation_buttons()[2]);
               },
               [](DialogSweep& t) {
                 auto* grid = on_top<app::StockQuantityContent>(t);
                 if (!grid || !grid->entry("p1")) return false;
                 // The counted quantity, not a difference: the balance becomes 10 and not 22.5.
                 grid->entry("p1")->set_text("10");
                 // No picker follows here, as the stock counted is the selected one, so this click
                 // already sends the call.
                 test::click_button(grid->buttons().save());
                 return true;
               },
               balances_busy},
              north_holds("10")),
      showing({"Warehouses: a receipt from a CSV file",
               warehouses,
               catalogue_route,
               {stocks("AddProductCSV")},
               script_balances,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // The file has to be prepared before the button is pressed, as the press is what
                 // asks for it.
                 next_csv(t);
                 auto& page = dynamic_cast<app::WsStockListScreen&>(s).page();
                 // North receives the file's 3 on top of its 12.5, hence the expected 15.5.
                 return select(s, "s2") && press_when_enabled(*page.products().operation_buttons()[4]);
               },
               continue_without_documents,
               balances_busy},
              north_holds("15.5")),
      showing({"Warehouses: an inventory from a CSV file",
               warehouses,
               supply,
               {stocks("InventoryCSV")},
               script_balances,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Again ahead of the press, for the same reason as with the receipt.
                 next_csv(t);
                 auto& page = dynamic_cast<app::WsStockListScreen&>(s).page();
                 // The file is a count this time, so North ends at 3 and not at 15.5.
                 return select(s, "s2") && press_when_enabled(*page.products().operation_buttons()[5]);
               },
               continue_without_documents,
               balances_busy},
              north_holds("3")),
      // The supply plans.
      showing({"Supply plans: add a position",
               supply,
               journal_route,
               {plans("Create")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
                 // The position is added to Central, the selected stock. The submit step then
                 // picks North as the other stock and enters the product, and the new position is
                 // answered as x2.
                 return select(s, "s1") && press_when_enabled(page.plans().add_button());
               },
               [](DialogSweep& t) { return pick_stock(t, "s2") && receive(t); },
               plans_busy},
              central_plans_show("x2", "2")),
      showing({"Supply plans: a position's quantity",
               supply,
               catalogue_route,
               {plans("Update")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The edit button works on the ticked position, so both a selected stock and a
                 // ticked row are needed before it can be pressed.
                 auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
                 if (!select(s, "s1")) return false;
                 if (!tick_first_row(page, page.plans())) return false;
                 // Opens a form with one field, which is why the helper that types a new name can
                 // enter the quantity 7 as well.
                 return press_when_enabled(page.plans().edit_button());
               },
               [](DialogSweep& t) { return rename_to(t, "7"); },
               plans_busy},
              central_plans_show("x1", "7")),
      showing({"Supply plans: positions from a CSV file",
               supply,
               warehouses,
               {plans("CreateCSV")},
               script_goods,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // The file is made ready first. After the press the submit step picks the other
                 // stock and then passes the question about documents, and only that sends
                 // CreateCSV.
                 next_csv(t);
                 auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
                 return select(s, "s1") && press_when_enabled(page.plans().import_button());
               },
               [](DialogSweep& t) { return pick_stock(t, "s2") && continue_without_documents(t); },
               plans_busy},
              central_plans_show("x2", "3")),
      showing({"Supply plans: delete the ticked positions",
               supply,
               journal_route,
               {plans("DeleteBatch")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The deletion takes the ticked rows, here x1 alone, and the check's null
                 // quantity demands that x1 is gone from the list.
                 auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
                 if (!select(s, "s1")) return false;
                 if (!tick_first_row(page, page.plans())) return false;
                 return press_when_enabled(page.plans().delete_button());
               },
               confirm_delete,
               plans_busy},
              central_plans_show("x1", nullptr)),
      showing_nothing({"Supply plans: substitute an analog",
                       supply,
                       catalogue_route,
                       {plans("CreateSubstitution")},
                       script_goods,
                       [](DialogSweep&, Gtk::Widget& s) {
                         auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
                         // Clicking the position's row opens its substitutions, where the analogs
                         // that could replace the product are offered.
                         return select(s, "s1") && click_first_row(page, page.plans(), 1);
                       },
                       [](DialogSweep& t) {
                         auto* view = on_top<app::SupplyPlanSubstitutionsView>(t);
                         // The dialog loads after it is shown, so its first button may be missing
                         // or not mapped yet. The null test stands before get_mapped() for that
                         // reason.
                         if (!view || !test::run_until(
                                          [&] {
                                            return !view->model().loading() && view->row_button(0) &&
                                                   view->row_button(0)->get_mapped();
                                          },
                                          test::kComesWithin)) {
                           ADD_FAILURE() << "no analog to substitute";
                           return false;
                         }
                         // Opens the linked form and sends nothing; the call goes out when the
                         // form is saved with its two quantities, the second typed with a decimal
                         // comma.
                         test::click_button(*view->row_button(0));
                         return save_linked_form(t, {"1", "1,5"});
                       },
                       plans_busy},
                      "a position's substitutions show only in its substitutions dialog, closed by then; the "
                      "grid lists none"),
      // The stock journal.
      showing({"Journal: reverse an entry",
               journal_route,
               warehouses,
               {stocks("StornoJournalEntry")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The entry is an optional: if none was found the dialog is not started, and the
                 // step reports failure through has_value().
                 auto entry = journal_entry(s);
                 // Started on the screen itself and not by a click in the grid, so the case covers
                 // the dialog and its answer but not the cell's button.
                 if (entry) journal(s).start_storno(*entry);
                 return entry.has_value();
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("admin_journal_cancel_entry")); },
               journal_busy},
              [](DialogSweep&, Gtk::Widget& s) { return journal_shows(s, "j1", "cancelled"); }),
      showing({"Journal: delete an entry",
               journal_route,
               catalogue_route,
               {stocks("DeleteJournalEntry")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 auto entry = journal_entry(s);
                 // Only asks. The entry is deleted once the submit step confirms, and the check
                 // then wants j1 absent.
                 if (entry) journal(s).start_delete(*entry);
                 return entry.has_value();
               },
               confirm_delete,
               journal_busy},
              [](DialogSweep&, Gtk::Widget& s) { return journal_shows(s, "j1", nullptr); }),
      showing({"Journal: delete the selected entries",
               journal_route,
               supply,
               {stocks("DeleteJournalBatch")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // Makes sure that the entry is there before it is selected by its id.
                 if (!journal_entry(s)) return false;
                 journal(s).controller().set_selected("j1", true);
                 // The button becomes sensitive as a result of the selection, which takes a turn
                 // of the main loop, so it is waited for rather than pressed at once.
                 auto& button = journal(s).page().first_action();
                 if (!test::run_until([&] { return button.get_sensitive(); }, test::kComesWithin))
                   return false;
                 test::click_button(button);
                 return true;
               },
               confirm_delete,
               journal_busy},
              [](DialogSweep&, Gtk::Widget& s) { return journal_shows(s, "j1", nullptr); }),
      // The product catalogue.
      showing({"Products: create a product",
               catalogue_route,
               warehouses,
               {products("Create")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 auto& fab = catalogue(s).fab();
                 // Waits for the catalogue to have its product, so that the button is not pressed
                 // on a list still coming in.
                 if (!catalogue_product(s)) return false;
                 // Unfolds the menu. The manual entry is mapped only after that, so the second
                 // click must wait for it.
                 test::click_button(fab.main_button());
                 if (!test::run_until([&] { return fab.manual_button().get_mapped(); }, test::kComesWithin))
                   return false;
                 test::click_button(fab.manual_button());
                 return true;
               },
               [](DialogSweep& t) {
                 auto* form = on_top<app::ProductFormContent>(t);
                 if (!form) return false;
                 // The name is the only field the case fills. The server answers the new product
                 // as p3, which the check looks for under this name.
                 form->name().set_text("Washer 8");
                 test::click_button(form->buttons().save());
                 return true;
               },
               products_busy},
              [](DialogSweep&, Gtk::Widget& s) { return catalogue_shows(s, "p3", "Washer 8"); }),
      test::signing_out(showing({"Products: edit a product",
               catalogue_route,
               journal_route,
               {products("Update")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The one case here wrapped in signing_out. It needs the listed product as the
                 // form is opened for it, and without one the step fails.
                 auto p = catalogue_product(s);
                 if (p) catalogue(s).start_edit(*p);
                 return p.has_value();
               },
               [](DialogSweep& t) {
                 auto* form = on_top<app::ProductFormContent>(t);
                 if (!form) return false;
                 // Differs from the scripted Bolt M8, so the check can tell the answered edit from
                 // the old row.
                 form->name().set_text("Bolt M8 zinc");
                 test::click_button(form->buttons().save());
                 return true;
               },
               products_busy},
              [](DialogSweep&, Gtk::Widget& s) { return catalogue_shows(s, "p1", "Bolt M8 zinc"); })),
      showing({"Products: delete a product",
               catalogue_route,
               supply,
               {products("Delete")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 auto p = catalogue_product(s);
                 // Brings up the question for p1; the held call is sent by its confirmation.
                 if (p) catalogue(s).start_delete(*p);
                 return p.has_value();
               },
               confirm_delete,
               products_busy},
              [](DialogSweep&, Gtk::Widget& s) { return catalogue_shows(s, "p1", nullptr); }),
      showing({"Products: delete the selected products",
               catalogue_route,
               warehouses,
               {products("DeleteBatch")},
               script_goods,
               [](DialogSweep&, Gtk::Widget& s) {
                 if (!catalogue_product(s)) return false;
                 // Selected through the controller by id, which stands for the tick in the grid
                 // and is what enables the batch button.
                 catalogue(s).controller().set_selected("p1", true);
                 // The batch deletion is found by its index among the page's actions, so inserting
                 // an action before it would shift this case to another button.
                 auto& button = catalogue(s).page().action(3);
                 if (!test::run_until([&] { return button.get_sensitive(); }, test::kComesWithin))
                   return false;
                 test::click_button(button);
                 return true;
               },
               confirm_delete,
               products_busy},
              [](DialogSweep&, Gtk::Widget& s) { return catalogue_shows(s, "p1", nullptr); }),
      showing_nothing(
          {"Products: an analog",
           catalogue_route,
           supply,
           {products("CreateAnalog")},
           script_goods,
           [](DialogSweep&, Gtk::Widget& s) {
             auto p = catalogue_product(s);
             // Opens the analogs of p1 straight from the screen. add_analog then works in that
             // dialog and sends the held call.
             if (p) catalogue(s).start_analogs(*p);
             return p.has_value();
           },
           add_analog,
           products_busy},
          "a product's analogs show only in its analogs dialog, closed by then; the catalogue lists none"),
  };
  return all;
}

QUENLO_DIALOG_SWEEP(WarehouseDialogs);

}  // namespace
