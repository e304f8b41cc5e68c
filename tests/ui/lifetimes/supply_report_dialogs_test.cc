// The sweep's dialogs of the supply-plan screen and of the reports catalogue
// (tests/ui/lifetimes/dialog_sweep.h): a substitution's change and cancel,
// the planned product's analogs (add, delete), the documents of a position
// and of its substitution (attach, rename, delete), of the substitution's
// form and of a receipt in the position's journal, the stock tree's dialogs
// run by the supply-plan screen's controller, and every report launcher with
// its pickers.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/supply_plans/supply_plan_substitutions_dialog.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/documents_sweep_parts.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/lifetimes/reports_sweep_parts.h"
#include "tests/ui/lifetimes/stock_tree_sweep_parts.h"

namespace {

using namespace std::chrono_literals;
using test::changing;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;
using namespace test::goods_sweep;
using namespace test::documents_sweep;
using namespace test::reports_sweep;
using namespace test::stock_tree_sweep;
using test::showing_nothing;
using test::reference_sweep::attach_file;
using test::reference_sweep::click_text;
using test::reference_sweep::top_of;

// Drives the dialogs reached from the supply-plan screen and the report launchers through the
// shared sweep, one record per dialog. A record names the route to start on, the route to leave
// for, the calls held back, the script of replies, and the steps that open, submit and check for
// idleness. The scripts build on each other: goods, then the substitution, then the journal
// receipt. The opening steps nest likewise, as most go through open_substitutions before they
// reach a form, an analog or a document. cases() joins the handwritten records with those
// generated by tree_cases() and report_cases().
class SupplyReportDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

// Routes a case starts on or leaves for. In each case below the two differ, so leaving really
// replaces the screen that sent the call.
constexpr const char* kSupply = "/app/ws/supply-plans";
constexpr const char* kReports = "/app/ws/reports";
constexpr const char* kWarehouses = "/app/ws/warehouses";
constexpr const char* kJournal = "/app/ws/journal";
constexpr const char* kProducts = "/app/ws/products";

// --- the substitutions of a position ---------------------------------------------

// The goods, the position x1 substituted by "Nut M8" (sub1, with the
// document d1), and its cancel and the analog's deletion answered.
void script_substitution(DialogSweep& t) {
  script_goods(t);
  script_document_replies(t);
  // The list entry wraps the bare substitution and adds what the rows display: the product names,
  // the user's name and the document count. The substitution itself carries ids only, so both
  // halves have to be filled and kept in agreement.
  quenlo::ListSubstitutionsPaginatedResponse list;
  auto* view = list.add_substitutions();
  auto* s = view->mutable_substitution();
  s->set_id("sub1");
  s->set_workspace_id("w1");
  // Ties the substitution to position x1. Its planned product is p1 and its substitute p2, the ids
  // the names further down belong to.
  s->set_plan_id("x1");
  s->set_substitute_product_id("p2");
  // Quantities travel as text. Here 2 planned units are covered by 3 of the substitute, and the
  // change case later saves 2 and 4 so that the form differs from this.
  s->set_qty_planned("2");
  s->set_qty_substitute("3");
  s->set_user_id("u1");
  s->mutable_created_at()->set_seconds(1700000100);
  // Added before the substitution is copied into the single reply below, so that copy carries d1
  // as well.
  test::reference_sweep::document(*s->add_documents(), "d1", "Invoice.pdf");
  view->set_planned_product_id("p1");
  view->set_planned_product_name("Bolt M8");
  view->set_substitute_product_name("Nut M8");
  view->set_user_name("Ivan");
  // Stated apart from the documents themselves, so it must be raised by hand when another document
  // is added above.
  view->set_document_count(1);
  list.set_total(1);
  t.grpc().reply(plans("ListSubstitutions"), list);
  // s still points into list, which lives until the function ends, so this copies the finished
  // sub1 rather than building it a second time.
  quenlo::SubstitutionResponse one;
  *one.mutable_substitution() = *s;
  // Saving a changed substitution sends a cancel of its own, so the change case needs this reply
  // as much as the cancel case does. Both calls hand back the same sub1.
  t.grpc().reply(plans("CancelSubstitution"), one);
  t.grpc().reply(plans("CreateSubstitution"), one);
  // The deletion carries no data back, so an empty message is a complete answer.
  t.grpc().reply(products("DeleteAnalog"), quenlo::MessageResponse());
}

// The substitutions of the first position of Central's plan, once listed
// with the active substitution's buttons; the ones already on top when shown.
app::SupplyPlanSubstitutionsView* open_substitutions(DialogSweep& t, Gtk::Widget& screen) {
  // With the dialog already on top, nothing is selected or clicked again. This lets the helper
  // serve both a first opening and the later step that shows the substitutions once more.
  auto* view = top_of<app::SupplyPlanSubstitutionsView>(t);
  if (!view) {
    // The reference cast throws std::bad_cast on another screen, so a caller must pass the
    // supply-plan screen unless the dialog is already open.
    auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(screen).page();
    // The stock comes first because the grid lists the positions of the selected stock; without it
    // there is no row to click. A failure of either step ends the helper with nullptr.
    if (!select(screen, "s1") || !click_first_row(page, page.plans(), 1)) return nullptr;
    view = on_top<app::SupplyPlanSubstitutionsView>(t);
  }
  // A missing view skips the wait and falls into the same failure. Otherwise three things must
  // hold together: the model is loaded, row 0 has a change button, and that button is mapped. The
  // null test has to precede get_mapped().
  if (!view || !test::run_until(
                   [&] {
                     return !view->model().loading() && view->edit_button(0) &&
                            view->edit_button(0)->get_mapped();
                   },
                   test::kComesWithin)) {
    ADD_FAILURE() << "the position's substitution is not listed";
    return nullptr;
  }
  t.dialog_card();  // painted
  return view;
}

// Takes the button as a pointer to a member function, so the change and the cancel share one wait
// and one click. False means nothing was pressed, and the opening step then counts as failed.
bool press_in_substitutions(DialogSweep& t, Gtk::Widget& screen,
                            Gtk::Button* (app::SupplyPlanSubstitutionsView::*button)(std::size_t)) {
  auto* view = open_substitutions(t, screen);
  if (!view) return false;
  // Looked up right before the click: a reload still under way rebuilds the rows.
  Gtk::Button* b = nullptr;
  // The condition also assigns b, so a successful wait leaves the very button that was just seen
  // non-null and mapped. Keeping a pointer from before the wait could leave it pointing at a row
  // that has since been rebuilt.
  if (!test::run_until(
          [&] { return !view->model().loading() && (b = (view->*button)(0)) && b->get_mapped(); },
          test::kComesWithin)) {
    ADD_FAILURE() << "the substitution's button is not offered";
    return false;
  }
  // Reached only after the wait succeeded, so b is not null here.
  test::click_button(*b);
  return true;
}

// The planned product's analogs, from under the substitutions.
bool open_analogs(DialogSweep& t, Gtk::Widget& screen) {
  // The button is found by its translated label inside the dialog, hence the order: without the
  // substitutions on top there would be nothing to search.
  return open_substitutions(t, screen) && click_text(t, DialogSweep::text("ws_substitution_add_analog"));
}

// The documents button of the substitution's change form, pressed.
bool open_form_documents(DialogSweep& t, Gtk::Widget& screen) {
  // Two layers deep: the change button of the substitutions opens the form, and the form holds the
  // attachment button looked up next.
  if (!press_in_substitutions(t, screen, &app::SupplyPlanSubstitutionsView::edit_button)) return false;
  // The attachment widget wraps the real button, so it is found by its own type and the click goes
  // to attach->button(). If it never comes, the step fails before any click.
  auto* attach = on_top<app::DocumentsAttachButton>(t);
  if (!attach) return false;
  t.dialog_card();  // painted
  test::click_button(attach->button());
  return true;
}

// The substitution, and one receipt of "Bolt M8" with the document d1 in
// the product's journal.
void script_position_journal(DialogSweep& t) {
  // The journal is reached through the position's substitutions dialog, so their replies are
  // needed here too.
  script_substitution(t);
  quenlo::ListJournalResponse journal;
  auto* entry = journal.add_entries();
  // One receipt of p1, the planned product of the position, since the journal opened from the
  // dialog is that product's own.
  entry->set_id("j1");
  entry->set_product_id("p1");
  entry->set_product_name("Bolt M8");
  entry->set_quantity("5");
  entry->set_stock_kt_id("s1");
  entry->set_is_active(true);
  entry->mutable_created_at()->set_seconds(1700000100);
  test::reference_sweep::document(*entry->add_documents(), "d1", "Invoice.pdf");
  // The totals describe exactly the one entry above. open_journal_documents waits for a grid of
  // one row, so a second entry here would make that wait run out unless both are changed.
  journal.set_total(1);
  journal.set_page(1);
  journal.set_total_pages(1);
  t.grpc().reply(stocks("ListJournal"), journal);
}

// The position's product journal (the dialog's header button), and its
// receipt's documents, once listed.
bool open_journal_documents(DialogSweep& t, Gtk::Widget& screen) {
  // Both steps run in this order, and the first failure stops the helper before it looks for a
  // journal that was never opened.
  if (!open_substitutions(t, screen) || !click_text(t, DialogSweep::text("ws_product_journal_btn")))
    return false;
  auto* view = on_top<app::ProductJournalView>(t);
  // Waits for the data and for the widget: the load has ended, the grid model holds the single
  // receipt, and the grid view is mapped. A click sooner could find no cell to land on.
  if (!view || !test::run_until(
                   [&] {
                     return !view->loading() && view->table().model().grid().row_count() == 1 &&
                            view->table().grid_view().get_mapped();
                   },
                   test::kComesWithin)) {
    ADD_FAILURE() << "the product journal lists no receipt";
    return false;
  }
  t.dialog_card();  // painted
  // The column is found by its field name rather than by a fixed index, so reordering the
  // journal's columns does not send the click to another cell.
  const auto& columns = view->table().model().columns();
  std::size_t column = 0;
  while (column < columns.size() && columns[column].field != "documents") ++column;
  // The tooltip tells the documents button from any other button in the same cell.
  const std::string tooltip = DialogSweep::text("ws_document_title");
  // The attempt to click is itself the condition: it is repeated until it reports success, and the
  // wait ends with that first success, so the button is not pressed twice.
  if (!test::run_until([&] { return test::click_cell_button(view->table(), 0, column, tooltip); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the receipt offers no documents";
    return false;
  }
  // The click only asks for the documents. The step counts as done once their list is there, which
  // later steps such as press_document rely on.
  return listed_documents(t) != nullptr;
}

// The documents of the position (the dialog's header button) or of its
// substitution (the row's attachment button), once listed.
bool open_position_documents(DialogSweep& t, Gtk::Widget& screen) {
  // Each part needs the one before it: the dialog, then its header button, then the loaded list,
  // whose pointer serves as the final yes or no.
  return open_substitutions(t, screen) && click_text(t, DialogSweep::text("ws_supply_plan_document_btn")) &&
         listed_documents(t);
}

// Reaches the documents through the row of the substitution instead of the dialog's header. The
// button is recognised by its tooltip among the buttons below the view.
bool open_substitution_documents(DialogSweep& t, Gtk::Widget& screen) {
  auto* view = open_substitutions(t, screen);
  if (!view) return false;
  // The open bracket is part of the match. If the title reads T, a tooltip such as T (1) is
  // accepted while a plain T is not, which keeps other buttons with the bare title out.
  const std::string tooltip = DialogSweep::text("ws_document_title") + " (";
  Gtk::Button* found = nullptr;
  // rfind with position 0 tests for a prefix only. Buttons not mapped are passed over, and as the
  // loop does not stop early, the last match is the one taken.
  for (Gtk::Button* b : test::find_all<Gtk::Button>(*view))
    if (b->get_mapped() && b->get_tooltip_text().raw().rfind(tooltip, 0) == 0) found = b;
  if (!found) {
    ADD_FAILURE() << "the substitution offers no documents";
    return false;
  }
  test::click_button(*found);
  return listed_documents(t) != nullptr;
}

// The substitutions shown again: loaded, no row busy, the active one's change
// and cancel offered; the screen beneath idle too.
std::string substitutions_busy(DialogSweep& t, Gtk::Widget& card) {
  // Searches the card it is given, not the top dialog, so an absent view is reported as text
  // instead of being dereferenced.
  auto views = test::find_all<app::SupplyPlanSubstitutionsView>(card);
  if (views.empty()) return "the substitutions are not shown; ";
  app::SupplyPlanSubstitutionsView& view = *views.front();
  // Reasons are collected rather than returned one at a time, so a single failure names all that
  // is still pending. An empty string means idle, and each reason ends in a separator so that they
  // can be joined.
  std::string out;
  if (view.model().loading()) out += "the substitutions are loading; ";
  // Busy state is kept by product id, so each row is asked for separately and two busy rows give
  // the message twice.
  for (const auto& row : view.model().rows())
    if (view.model().is_busy(row.product_id)) out += "a substitution is busy; ";
  // A null button means row 0 has no active substitution to act on, as after a change that never
  // came back to the list.
  if (!view.edit_button(0) || !view.clear_button(0)) out += "the change or the cancel is not offered; ";
  // The dialog may be idle while the positions beneath still reload, so the screen's own reasons
  // are appended. With no current screen only the card is judged.
  if (Gtk::Widget* screen = t.current_screen()) out += plans_busy(t, *screen);
  return out;
}

// Shared by the rename cases of a position's and of a substitution's document, so both submit the
// same new name.
bool rename_document(DialogSweep& t) {
  return rename_to(t, "Invoice 2");
}

// --- the stock tree of the supply-plan screen ---------------------------------------

// One button of the tree's toolbar on a stock (none: the root entry).
struct TreeAction {
  // Completes the case's name after a common prefix, which keeps these apart from the warehouse
  // screen's cases on the same dialogs.
  const char* name;
  // The bare method name; tree_cases() turns it into the full call path to hold.
  const char* method;
  const char* stock;
  // A pointer to a member function, because the page it is called on does not exist until the case
  // runs.
  app::StockToolbarButton& (app::StockTreePage::*button)();
  // A plain function pointer, so the table can hold named helpers and lambdas without captures,
  // but none that captures.
  bool (*submit)(DialogSweep&);  // none: the button sends at once
  // What the tree shows once it is answered.
  test::stock_tree_sweep::Shown shown;
};

// The tree's dialogs as the warehouse screen has them, here run by the
// supply-plan screen's controller.
test::SweepCases tree_cases() {
  // The supply-plan route is left out, since each of these cases starts there.
  static const char* const away[] = {kJournal, kProducts, kWarehouses, kReports};
  using P = app::StockTreePage;
  // Each row pairs a button with the check that fits its stock. The block button appears twice: on
  // s2, which is open, it sends BlockStock, and on s3, which starts blocked, UnblockStock.
  static const std::vector<TreeAction> actions = {
      {"a top-level stock", "CreateStock", nullptr, &P::create_button, save_stock_of_org, top_stock_made},
      {"a child stock", "CreateStock", "s2", &P::create_button,
       [](DialogSweep& t) { return rename_to(t, "Склад Б"); }, stock_below("s2")},
      {"rename a stock", "UpdateStock", "s1", &P::edit_button,
       [](DialogSweep& t) { return rename_to(t, "Central depot"); }, stock_named("s1", "Central depot")},
      // The supply plans' tree moves a stock within its own branch only:
      // Shelf A (1.1) can go nowhere but below Central.
      {"move a stock", "MoveStock", "s11", &P::move_button,
       [](DialogSweep& t) { return pick_stock(t, "s1"); }, shelf_kept_below_central},
      {"delete a stock", "DeleteStock", "s2", &P::delete_button, confirm_delete, deleted_gone},
      {"block a stock", "BlockStock", "s2", &P::block_button, nullptr, stock_blocked("s2", "North", true)},
      {"unblock a stock", "UnblockStock", "s3", &P::block_button, nullptr,
       stock_blocked("s3", "South", false)},
  };
  test::SweepCases out;
  for (const TreeAction& action : actions) {
    SubmittingDialog c;
    c.name = std::string("Supply plans: the tree: ") + action.name;
    c.route = kSupply;
    // The case is appended last in the loop, so out.size() is its index. The fifth action has
    // index 4, and 4 % 4 = 0 brings it back to the journal.
    c.elsewhere = away[out.size() % std::size(away)];
    c.held = {stocks(action.method)};
    c.script = script_goods;
    // The opening step keeps its own copy of the row, so it does not refer to the loop's variable
    // when it runs much later.
    const TreeAction a = action;
    c.open = [a](DialogSweep&, Gtk::Widget& s) { return select_and_press(s, a.stock, a.button); };
    // Left unset for blocking and unblocking, which have no dialog to submit. The direct flag
    // below is derived from the same null pointer, so the two cannot disagree.
    if (a.submit) c.submit = a.submit;
    c.busy = plans_busy;
    c.direct = a.submit == nullptr;
    c.shown = a.shown;
    out.push_back(std::move(c));
  }
  return out;
}

// --- the reports catalogue ---------------------------------------------------------

// What a launcher asks for, in turn.
enum class Ask { stock, stocks, product, period };

// title_key serves twice, for the case's name and for finding the row to tap. method must be the
// call that row really sends, as it is the one held; two launchers may share one.
struct ReportLaunch {
  const char* title_key;
  const char* method;
  std::vector<Ask> asks;  // none: the row sends at once
};

// Every launcher but the period-only one the workspace sweep drives.
const std::vector<ReportLaunch>& launches() {
  // The order inside the braces is the order in which the pickers come up. The product card, for
  // instance, asks for a stock, then a product, then a period, and an answer given out of turn
  // would look for a picker that is not there.
  static const std::vector<ReportLaunch> all = {
      {"rpt_item_supply_statement_title", "GetSupplyStatement", {Ask::stock, Ask::stocks}},
      {"rpt_item_supply_fulfillment_title", "GetSupplyFulfillment", {Ask::stock}},
      {"rpt_item_supply_under_title", "GetSupplyFulfillment", {Ask::stock}},
      {"rpt_item_supply_over_title", "GetOverSupply", {Ask::stock}},
      {"rpt_item_stock_balance_title", "GetMultiStockBalance", {Ask::stocks}},
      {"rpt_item_org_balance_title", "GetOrgBalance", {Ask::stock}},
      {"rpt_item_turnover_title", "GetTurnover", {Ask::stock, Ask::period}},
      {"rpt_item_product_card_title", "GetProductCard", {Ask::stock, Ask::product, Ask::period}},
      {"rpt_item_product_movements_title", "GetProductMovements", {Ask::product, Ask::period}},
      {"rpt_item_stock_transfers_title", "GetStockTransfers", {Ask::stock, Ask::stock, Ask::period}},
      {"rpt_item_incoming_title", "GetIncoming", {Ask::stock, Ask::period}},
      {"rpt_item_outgoing_title", "GetOutgoing", {Ask::stock, Ask::period}},
      {"rpt_item_org_debts_title", "GetOrganizationDebts", {Ask::stock, Ask::stock}},
      {"rpt_item_settlement_provider_title", "GetSettlementByProvider", {Ask::stock}},
      {"rpt_item_settlement_target_title", "GetSettlementByTarget", {Ask::stock}},
      {"rpt_item_settlement_summary_title", "GetSettlementSummary", {}},
      {"rpt_item_inventory_title", "GetInventoryReport", {Ask::stock, Ask::period}},
      {"rpt_item_storno_title", "GetStornoReport", {Ask::period}},
      {"rpt_item_abc_title", "GetAbcAnalysis", {Ask::stock, Ask::period}},
  };
  return all;
}

// Builds the full path under which a call is scripted and held, so GetTurnover becomes
// /quenlo.WsReportsService/GetTurnover.
std::string reports(const char* name) {
  return std::string("/quenlo.WsReportsService/") + name;
}

// The goods for the pickers (North's products too) and every report
// answered, empty.
void script_reports(DialogSweep& t) {
  script_goods(t);
  // An empty subtree is still an answer, so a request for it completes instead of staying open.
  t.grpc().reply(stocks("ListStockSubtree"), quenlo::ListStocksArrayResponse());
  // One product on one page, with the totals to match. It is the same p1 the goods use, so a
  // product picker limited to a stock has something to offer.
  quenlo::ListStockProductsResponse on_stock;
  auto* bolt = on_stock.add_products();
  bolt->set_product_id("p1");
  bolt->set_product_name("Bolt M8");
  bolt->set_balance("12.500");
  on_stock.set_total(1);
  on_stock.set_page(1);
  on_stock.set_total_pages(1);
  t.grpc().reply(stocks("ListProductsPaginated"), on_stock);
  // Each method named in launches() has its reply below. A launcher added there with a new method
  // needs one here as well, of the response type that method returns.
  auto& s = t.grpc();
  s.reply(reports("GetSupplyStatement"), quenlo::SupplyStatementResponse());
  // Methods that return the same message type share a loop; the type must match the method for the
  // client to read the answer.
  for (const char* m : {"GetSupplyFulfillment", "GetOverSupply"})
    s.reply(reports(m), quenlo::SupplyFulfillmentResponse());
  s.reply(reports("GetMultiStockBalance"), quenlo::ReportMultiStockBalanceResponse());
  s.reply(reports("GetOrgBalance"), quenlo::ReportStockBalanceResponse());
  s.reply(reports("GetTurnover"), quenlo::TurnoverResponse());
  for (const char* m : {"GetProductCard", "GetProductMovements"})
    s.reply(reports(m), quenlo::ProductCardResponse());
  for (const char* m : {"GetStockTransfers", "GetIncoming", "GetOutgoing"})
    s.reply(reports(m), quenlo::StockTransfersResponse());
  for (const char* m : {"GetSettlementByProvider", "GetSettlementByTarget", "GetSettlementSummary"})
    s.reply(reports(m), quenlo::SettlementResponse());
  s.reply(reports("GetOrganizationDebts"), quenlo::OrganizationDebtsResponse());
  s.reply(reports("GetInventoryReport"), quenlo::InventoryReportResponse());
  s.reply(reports("GetStornoReport"), quenlo::StornoReportResponse());
  s.reply(reports("GetAbcAnalysis"), quenlo::AbcAnalysisResponse());
}

// Ticks North in the multi-stock picker on top and takes it.
bool tick_stock(DialogSweep& t) {
  // Expects the multi-stock picker to be on top already. The tile may be missing or carry no check
  // button, and either is reported before anything is clicked.
  app::StockTreeTile* tile = picker_tile(t, "s2");
  if (!tile || !tile->check()) {
    ADD_FAILURE() << "North cannot be ticked";
    return false;
  }
  test::click_button(*tile->check());
  // The main loop runs for 100 ms between the tick and the OK, so that what the tick sets off is
  // handled before the picker is taken.
  test::pump_for(100ms);
  return t.press(DialogSweep::text("ok"));
}

// Turns one step of a launcher into the helper that answers its picker. The last return is reached
// only by a value outside the enumeration; a new kind of question needs its own case here.
bool answer(DialogSweep& t, Ask ask) {
  switch (ask) {
    // A launcher that asks for two stocks in a row, such as the transfers between stocks, gets
    // North both times.
    case Ask::stock:
      return pick_stock(t, "s2");
    case Ask::stocks:
      return tick_stock(t);
    case Ask::product:
      return pick_product(t);
    case Ask::period:
      return apply_period(t);
  }
  return false;
}

// A report opens over the catalogue that launched it, once its answer came
// and only while that catalogue is shown; the catalogue itself lists the
// launchers alone.
constexpr const char* kReportLeft =
    "the report opens only over the catalogue that asked for it, which the user left; a catalogue shows no "
    "report";

// One case per launcher: its row tapped, its pickers answered in turn (the
// last one sends), its call held; the screen left for the goods' screens in
// turn.
test::SweepCases report_cases() {
  // The reports route is missing on purpose, as these cases start on it.
  static const char* const away[] = {kWarehouses, kJournal, kSupply, kProducts};
  test::SweepCases out;
  for (const ReportLaunch& launch : launches()) {
    SubmittingDialog c;
    c.name = "Reports: " + DialogSweep::text(launch.title_key);
    c.route = kReports;
    c.elsewhere = away[out.size() % std::size(away)];
    c.held = {reports(launch.method)};
    c.script = script_reports;
    // Points at a string literal of the table, which lives as long as the program, so the opening
    // step can keep the bare pointer.
    const char* key = launch.title_key;
    c.open = [key](DialogSweep& t, Gtk::Widget& s) { return launch_report(t, s, key); };
    // Copied so that the submit step owns its list of questions.
    const std::vector<Ask> asks = launch.asks;
    c.submit = [asks](DialogSweep& t) {
      // Stops at the first picker that cannot be answered, as the following ones would never open.
      // With no questions the loop is skipped and the step succeeds at once.
      for (Ask ask : asks)
        if (!answer(t, ask)) return false;
      return true;
    };
    c.busy = reports_busy;
    // True for the settlement summary alone, whose row sends without a picker.
    c.direct = launch.asks.empty();
    // These calls fetch a report and change nothing, unlike the other cases here, which send a
    // change.
    c.reads = true;
    // Stands in the place of a check on the screen: there is no report to look for on the
    // catalogue, and the text says why.
    c.shows_nothing = kReportLeft;
    out.push_back(std::move(c));
  }
  return out;
}

// What the supply-plan screen shows not: the substitutions, the analogs and
// the documents of a position each show only in their own dialog, closed
// with Escape before the answer; the positions' grid lists none of them.
constexpr const char* kInSubstitutions =
    "a position's substitutions show only in its substitutions dialog, closed by then; the grid lists none";
// Given as the reason for both analog cases, the added one and the deleted one.
constexpr const char* kInAnalogs =
    "the planned product's analogs show only in its analogs dialog, closed by then; the grid lists none";
// Also covers the documents of the substitution's form and of the journal's receipt, which have
// dialogs of their own as well.
constexpr const char* kInDocuments =
    "the documents show only in their documents dialog, closed by then; the grid lists none";

// --- the cases -----------------------------------------------------------------------

const test::SweepCases& cases() {
  // Built by a lambda called on the spot, because the generated cases have to be appended after
  // the listed ones. This happens once, and later calls return the same list.
  static const test::SweepCases all = [] {
    // The records are filled by position: name, route, route to leave for, held calls, script,
    // opening step, submit step, idle check. An entry put in the wrong place may still compile
    // where types agree, as with the two routes.
    test::SweepCases supply = {
        // Its cancel is held, sent by the substitution's save: a change of its own.
        showing_nothing(changing({"Supply plans: change a substitution",
                                  kSupply,
                                  kJournal,
                                  {plans("CancelSubstitution")},
                                  script_substitution,
                                  [](DialogSweep& t, Gtk::Widget& s) {
                                    return press_in_substitutions(
                                        t, s, &app::SupplyPlanSubstitutionsView::edit_button);
                                  },
                                  [](DialogSweep& t) {
                                    // The scripted substitution holds 2 and 3, so saving 2 and 4
                                    // is a real change.
                                    return save_linked_form(t, {"2", "4"});
                                  },
                                  substitutions_busy,
                                  [](DialogSweep& t) {
                                    // Shows the dialog again for the check. Without a current
                                    // screen there is nothing to open it from, so the step fails
                                    // instead of dereferencing null.
                                    Gtk::Widget* screen = t.current_screen();
                                    return screen && open_substitutions(t, *screen);
                                  }},
                                 "change_substitution_save"),
                        kInSubstitutions),
        showing_nothing({"Supply plans: cancel a substitution",
                         kSupply,
                         kProducts,
                         {plans("CancelSubstitution")},
                         script_substitution,
                         [](DialogSweep& t, Gtk::Widget& s) {
                           // The button only brings up the question; the cancel goes out when the
                           // submit step confirms it.
                           return press_in_substitutions(t, s,
                                                         &app::SupplyPlanSubstitutionsView::clear_button);
                         },
                         confirm_delete,
                         plans_busy},
                        kInSubstitutions),
        showing_nothing({"Supply plans: delete an analog",
                         kSupply,
                         kWarehouses,
                         {products("DeleteAnalog")},
                         script_substitution,
                         open_analogs,
                         [](DialogSweep& t) {
                           // The analogs are loaded separately after their dialog opens. The wait
                           // needs a finished load and at least one analog, and the right to write
                           // is looked at after that, when the content has settled.
                           auto* analogs = on_top<app::ProductAnalogsContent>(t);
                           if (!analogs ||
                               !test::run_until(
                                   [&] { return !analogs->loading() && !analogs->analogs().empty(); },
                                   test::kComesWithin) ||
                               !analogs->can_write()) {
                             ADD_FAILURE() << "no analog to delete";
                             return false;
                           }
                           // Index 0 exists because the wait saw a list that was not empty. The
                           // removal is asked for on the content itself, and the call follows only
                           // once the question is confirmed.
                           analogs->remove(0);
                           return confirm_delete(t);
                         },
                         plans_busy},
                        kInAnalogs),
        showing_nothing({"Supply plans: add an analog",
                         kSupply,
                         kReports,
                         {products("CreateAnalog")},
                         script_substitution,
                         open_analogs,
                         add_analog,
                         plans_busy},
                        kInAnalogs),
        showing_nothing({"Supply plans: a document in a substitution's form",
                         kSupply,
                         kWarehouses,
                         {documents("Upload")},
                         script_substitution,
                         open_form_documents,
                         attach_file,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: attach to a receipt in the position's journal",
                         kSupply,
                         kProducts,
                         {documents("Upload")},
                         script_position_journal,
                         open_journal_documents,
                         attach_file,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: attach to a position",
                         kSupply,
                         kJournal,
                         {documents("Upload")},
                         script_substitution,
                         open_position_documents,
                         attach_file,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: rename a position's document",
                         kSupply,
                         kProducts,
                         {documents("UpdateFilename")},
                         script_substitution,
                         [](DialogSweep& t, Gtk::Widget& s) {
                           // The tile's button is pressed only after the list is loaded; which
                           // button it is comes as a pointer to a member, so renaming and deleting
                           // share the helper.
                           return open_position_documents(t, s) &&
                                  press_document(t, &app::DocumentTileButtons::rename);
                         },
                         rename_document,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: delete a position's document",
                         kSupply,
                         kWarehouses,
                         {documents("Delete")},
                         script_substitution,
                         [](DialogSweep& t, Gtk::Widget& s) {
                           // Pressing remove opens a question, and the held Delete call is sent by
                           // the confirmation in the next step.
                           return open_position_documents(t, s) &&
                                  press_document(t, &app::DocumentTileButtons::remove);
                         },
                         confirm_delete,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: attach to a substitution",
                         kSupply,
                         kReports,
                         {documents("Upload")},
                         script_substitution,
                         open_substitution_documents,
                         attach_file,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: rename a substitution's document",
                         kSupply,
                         kJournal,
                         {documents("UpdateFilename")},
                         script_substitution,
                         [](DialogSweep& t, Gtk::Widget& s) {
                           // The same call as for a position's document, but reached through the
                           // row's attachment button, so the documents dialog belongs to the
                           // substitution.
                           return open_substitution_documents(t, s) &&
                                  press_document(t, &app::DocumentTileButtons::rename);
                         },
                         rename_document,
                         plans_busy},
                        kInDocuments),
        showing_nothing({"Supply plans: delete a substitution's document",
                         kSupply,
                         kProducts,
                         {documents("Delete")},
                         script_substitution,
                         [](DialogSweep& t, Gtk::Widget& s) {
                           // Differs from deleting a position's document only in the way the list
                           // is opened; confirmation and held call are the same.
                           return open_substitution_documents(t, s) &&
                                  press_document(t, &app::DocumentTileButtons::remove);
                         },
                         confirm_delete,
                         plans_busy},
                        kInDocuments),
    };
    // The returned list is a temporary that lives for the whole loop, so its records can be moved
    // out instead of copied.
    for (SubmittingDialog& c : tree_cases()) supply.push_back(std::move(c));
    for (SubmittingDialog& c : report_cases()) supply.push_back(std::move(c));
    return supply;
  }();
  return all;
}

QUENLO_DIALOG_SWEEP(SupplyReportDialogs);

}  // namespace
