// The supply-plan screen in the whole application, against the stand-in
// server: a signed-in member enters a workspace, picks a warehouse and sees
// its plan; adds a position for a product made in the product form, from
// another branch's provider, edits a position's note (its stored quantity
// text goes back unchanged), imports a CSV file with a quoted field,
// substitutes an analog and adds another analog from the substitutions.
// Pictures go to the build directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_edit_dialogs.h"
#include "app/helpers/widgets/supply_plans/supply_plan_substitutions_dialog.h"
#include "app/view/app_overlay.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "quenlo/documents.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;

// The full method path is the key for both halves of a test: responders are registered under it,
// and calls_to and last_request look calls up by it. "Update" gives
// "/quenlo.WsSupplyPlansService/Update". A misspelt name still compiles and shows up at run time.
std::string plans_method(const std::string& name) {
  return "/quenlo.WsSupplyPlansService/" + name;
}

// The plan as the server keeps it (the responders run on its threads).
struct ServerPlans {
  // Guards the fields below while the server's threads answer calls. The fixture constructors and
  // the first test change them without it, which holds because they do so before enter_plans signs
  // in; a change made later in a test needs the lock.
  std::mutex mutex;
  std::vector<quenlo::SupplyPlanFullMessage> rows;
  // What ListSubstitutions returns. Empty in the base fixture, so the analog p2 starts as a row
  // that can still be substituted; DocumentsBeneath puts one in from the start.
  std::vector<quenlo::SubstitutionViewMessage> substitutions;
  // Returned whole by ListAnalogs whatever product is asked for, so it suits tests that look at
  // the analogs of one product.
  std::vector<quenlo::ProductAnalog> analogs;
  // Starts at 2 because the constructor seeds "x1": the first Create stores "x2", the next "x3".
  int next_id = 2;
};

// Provider s2 and target s1 are defaults, which the Create responder replaces from its request.
// The quantity is kept as text, so "5.000" keeps its zeros and a test can see whether the same
// text came back.
quenlo::SupplyPlanFullMessage position(std::string id, std::string product_id, std::string name,
                                       std::string qty) {
  quenlo::SupplyPlanFullMessage m;
  m.set_id(std::move(id));
  m.set_provider_id("s2");
  m.set_provider_name("Supplier");
  m.set_target_id("s1");
  m.set_product_id(std::move(product_id));
  m.set_product_name(std::move(name));
  m.set_unit_name("kg");
  m.set_planned_qty(std::move(qty));
  return m;
}

// The constructor scripts the server, enter_plans then signs in and opens the screen, and the
// remaining helpers wait for widgets to appear before handing them out. Data a test wants in the
// first answer has to be set before enter_plans.
class SupplyPlansInApp : public test::AppRoadTest {
 protected:
  SupplyPlansInApp() {
    quenlo::ListMembersResponse members;
    auto* me = members.add_members();
    me->set_user_id("u1");
    // The value is one set bit, 8, shifted as a 64-bit integer.
    me->set_acl(std::int64_t{1} << 3);  // owner
    members.set_page(1);
    members.set_total_pages(1);
    server.reply("/quenlo.WorkspaceService/ListMembers", members);

    quenlo::ListStocksArrayResponse top;
    // Two branches are the least the screen needs here: s1 is the warehouse whose plan is shown,
    // s2 the one left to choose as provider. pick_supplier fails if a third is added, because it
    // expects a single tile.
    for (const auto& [id, name, path, inn] :
         {std::tuple{"s1", "Central", "1", "7701"}, std::tuple{"s2", "Supplier", "2", "7702"}}) {
      auto* s = top.add_stocks();
      s->set_id(id);
      s->set_name(name);
      s->set_path(path);
      s->set_inn(inn);
    }
    server.reply("/quenlo.WsStocksService/ListTopLevelStocks", top);

    plans->rows.push_back(position("x1", "p1", "Cement M500", "5.000"));
    // Responders capture this copy of the shared pointer by value and not the fixture, so the
    // state lives as long as a responder that may still use it.
    auto p = plans;
    server.respond(plans_method("ListPaginated"), [p](const test::CapturedCall& call) {
      const auto target = call.request<quenlo::ListSupplyPlansPaginatedRequest>().target_id();
      std::lock_guard lock(p->mutex);
      quenlo::ListSupplyPlansPaginatedResponse out;
      for (const auto& r : p->rows) {
        // Rows are filtered by the target warehouse alone, so a plan asked for s2 comes back empty
        // while x1 and the added row appear under s1.
        if (r.target_id() == target) *out.add_plans() = r;
      }
      // The total equals the rows sent: the whole plan is one page, whatever page was requested.
      out.set_total(out.plans_size());
      return test::ok(out);
    });
    server.respond(plans_method("Create"), [p](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateSupplyPlanRequest>();
      std::lock_guard lock(p->mutex);
      // The name is fixed whatever product id arrives, so the row reads right just for p9, the
      // product made in the form. The request's note is not kept in the row; tests check it on the
      // captured request.
      auto row = position("x" + std::to_string(p->next_id++), r.product_id(), "Anchor bolt", r.planned_qty());
      row.set_provider_id(r.provider_id());
      row.set_target_id(r.target_id());
      p->rows.push_back(row);
      return test::ok(quenlo::MessageResponse());
    });
    server.respond(plans_method("Update"), [p](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::UpdateSupplyPlanRequest>();
      std::lock_guard lock(p->mutex);
      for (auto& row : p->rows) {
        // An unknown id changes nothing and is still answered with success, so a test has to check
        // the id in the request and cannot rely on the answer.
        if (row.id() != r.id()) continue;
        row.set_planned_qty(r.planned_qty());
        row.set_note(r.note());
      }
      return test::ok(quenlo::MessageResponse());
    });
    quenlo::SupplyPlanBatchResponse imported;
    // The count is answered without a row being stored. After the CSV import the plan therefore
    // still has two rows, and the scenario counts on that when it goes on to click Cement.
    imported.set_count(1);
    server.reply(plans_method("CreateCSV"), imported);
    // The request is not looked at: the stored substitutions are returned for any position.
    server.respond(plans_method("ListSubstitutions"), [p](const test::CapturedCall&) {
      std::lock_guard lock(p->mutex);
      quenlo::ListSubstitutionsPaginatedResponse out;
      for (const auto& s : p->substitutions) *out.add_substitutions() = s;
      return test::ok(out);
    });
    server.respond(plans_method("CreateSubstitution"), [p](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateSubstitutionRequest>();
      std::lock_guard lock(p->mutex);
      quenlo::SubstitutionViewMessage view;
      // The id is the same for each call, so this responder fits a test that creates one
      // substitution; a second would share "sub1".
      view.mutable_substitution()->set_id("sub1");
      view.mutable_substitution()->set_plan_id(r.plan_id());
      view.mutable_substitution()->set_substitute_product_id(r.substitute_product_id());
      view.mutable_substitution()->set_qty_planned(r.qty_planned());
      view.mutable_substitution()->set_qty_substitute(r.qty_substitute());
      view.set_substitute_product_name("Cement M500 grey");
      view.set_user_name("Anna Petrova");
      p->substitutions.push_back(view);
      // The answer carries none of the new data. The stored view is what a later ListSubstitutions
      // returns.
      return test::ok(quenlo::SubstitutionResponse());
    });

    // The search lists this one product whatever is typed, which is why the scenario can later
    // take p7 with pick(0).
    quenlo::ListProductsResponse products;
    auto* bolt = products.add_products();
    bolt->set_id("p7");
    bolt->set_name("Bolt M8");
    bolt->set_model("M8-40");
    bolt->set_is_active(true);
    products.set_total(1);
    products.set_page(1);
    products.set_total_pages(1);
    server.reply("/quenlo.WsProductsService/List", products);
    // A product made in the form is read back as made.
    server.respond("/quenlo.WsProductsService/Create", [](const test::CapturedCall&) {
      quenlo::CreateProductResponse out;
      out.set_id("p9");
      return test::ok(out);
    });
    // A fixed answer for any product id. Its name matches what the form sends after trimming, and
    // its id matches the one Create hands out, so the product read back looks like the one just
    // made.
    quenlo::ProductResponse anchor;
    anchor.mutable_product()->set_id("p9");
    anchor.mutable_product()->set_name("Anchor bolt");
    anchor.mutable_product()->set_is_active(true);
    server.reply("/quenlo.WsProductsService/Get", anchor);
    // The one analog of Cement at the start. It gives the substitutions view its first row and the
    // analogs dialog its count of 1.
    quenlo::ProductAnalog link;
    link.set_product_id("p1");
    link.set_analog_product_id("p2");
    link.set_analog_product_name("Cement M500 grey");
    link.set_ratio("1");
    plans->analogs.push_back(link);
    server.respond("/quenlo.WsProductsService/ListAnalogs", [p](const test::CapturedCall&) {
      std::lock_guard lock(p->mutex);
      quenlo::ListProductAnalogsResponse out;
      for (const auto& a : p->analogs) *out.add_analogs() = a;
      return test::ok(out);
    });
    server.respond("/quenlo.WsProductsService/CreateAnalog", [p](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateProductAnalogRequest>();
      std::lock_guard lock(p->mutex);
      quenlo::ProductAnalog a;
      // Numbered from the list size: with the seeded link already there, the first analog created
      // becomes "a2". Name and model are fixed to Bolt M8, so they agree with the request just
      // when p7 is linked.
      a.set_id("a" + std::to_string(p->analogs.size() + 1));
      a.set_product_id(r.product_id());
      a.set_analog_product_id(r.analog_product_id());
      a.set_analog_product_name("Bolt M8");
      a.set_analog_product_model("M8-40");
      a.set_ratio(r.ratio());
      p->analogs.push_back(a);
      quenlo::ProductAnalogResponse out;
      *out.mutable_analog() = a;
      return test::ok(out);
    });
  }

  // A failed ASSERT leaves this helper but not the test that called it, so callers check
  // HasFatalFailure before they touch the screen.
  void enter_plans() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    // The landing comes after the frame: moving on before it would be undone.
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, std::chrono::seconds(20)));
    // Stands in for picking a workspace in the list. The tokens, the member's rights and the
    // connection are all in place before the navigation below, so the screen opens with its
    // workspace already set up.
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
    app::WorkspaceSessionService::instance().set_connected("Site 7");
    ASSERT_TRUE(root().navigator().to("/app/ws/supply-plans"));
    ASSERT_TRUE(test::run_until([&] { return screen() != nullptr; }, 20s));
    // The tests send Return and Escape to this window, so it needs the focus before the first key
    // press.
    test::focus_window(window);
  }
  // Null until the supply-plan screen is shown. page() and panel() dereference it without a check,
  // so they may be used only once enter_plans has succeeded.
  app::WsSupplyPlanListScreen* screen() { return screen_as<app::WsSupplyPlanListScreen>(); }
  app::WsSupplyPlanListPage& page() { return screen()->page(); }
  app::SupplyPlansPanel& panel() { return page().plans(); }
  // Waits until the topmost dialog holds a mapped T. On a timeout it records a failure without
  // stopping the test and returns what it last found, which may be null, so callers assert the
  // pointer. The widget belongs to its dialog: do not keep the pointer past the dialog's closing.
  template <typename T>
  T* in_top() {
    T* found = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      found = on_top<T>();
      return found && found->get_mapped();
    }));
    return found;
  }
  // Waits until no rebuild of the page is pending, since a rebuild may replace the tiles and leave
  // an earlier pointer dangling. Call it anew for each use instead of keeping its result.
  app::StockTreeTile* tile(const std::string& id) {
    app::StockTreeTile* found = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      found = screen() && !page().rebuild_pending() ? page().tile(id) : nullptr;
      return found && found->get_mapped();
    })) << "no row for "
        << id;
    return found;
  }
  // Clicks address cells by row number, so the panel's rows, the table's grid and the widget on
  // display all have to agree first. It proves the count, not that the data is fresh: if n rows
  // were already shown, the old ones satisfy it. A timeout gives false, and the caller decides
  // what that means.
  bool settled_rows(std::size_t n) {
    return test::run_until([&] {
      return panel().shown().size() == n && !page().rebuild_pending() &&
             panel().table().model().grid().row_count() == n && panel().table().grid_view().get_mapped();
    });
  }
  // The provider picker offers only Supplier; it is chosen.
  void pick_supplier() {
    // Exactly one tile, s2, has to be in the top card; if the selected warehouse s1 were offered
    // too, the wait would run out. The empty check comes first because top() is asked for a card
    // only when a dialog is open.
    app::StockTreeTile* supplier = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      auto rows = layer().empty() ? std::vector<app::StockTreeTile*>{}
                                  : test::find_all<app::StockTreeTile>(*layer().card(layer().top()));
      supplier = rows.size() == 1 && rows.front()->stock_id() == "s2" ? rows.front() : nullptr;
      return supplier && supplier->get_mapped();
    })) << "the picker should offer only the other branch";
    supplier->tap();
    // Runs the main loop between the tap and the key, so that Return confirms a choice the dialog
    // has already taken in.
    test::pump_for(100ms);
    test::press_key(window, GDK_KEY_Return);
  }
  // The fields of the open form, in order.
  std::vector<app::QuenloTextField*> fields(std::size_t n) {
    // The exact count tells which form is open: two fields for a position, three for a
    // substitution. After a timeout the vector may have another size, even zero, so callers assert
    // the size before indexing.
    std::vector<app::QuenloTextField*> all;
    EXPECT_TRUE(test::run_until([&] {
      all = layer().empty() ? std::vector<app::QuenloTextField*>{}
                            : test::find_all<app::QuenloTextField>(*layer().card(layer().top()));
      return all.size() == n && all.front()->get_mapped();
    }));
    return all;
  }

  // The initializer runs before the constructor body, which is why the constructor can already
  // seed the state and hand copies of the pointer to the responders.
  std::shared_ptr<ServerPlans> plans = std::make_shared<ServerPlans>();
};

// A planned quantity too small for plain display opens in plain digits in
// its edit field (an exponent would be cut at the first key), and goes back
// as stored when left as it is.
TEST_F(SupplyPlansInApp, ATinyQuantityOpensInPlainDigits) {
  // Replaces the seeded "5.000" before sign-in, so the first plan read already carries it. The two
  // trailing zeros tell the texts apart: the field shows 0.0000001, while the stored form is
  // 0.000000100.
  plans->rows.front().set_planned_qty("0.000000100");
  enter_plans();
  ASSERT_FALSE(HasFatalFailure());
  tile("s1")->tap();
  ASSERT_TRUE(settled_rows(1));
  test::pump_for(200ms);
  // Column 0 ticks the row, which enables the edit button. A click in column 1 opens the
  // substitutions instead.
  test::click_table_cell(panel().table(), 0, 0);
  ASSERT_TRUE(test::run_until([&] { return panel().edit_button().enabled(); }));
  test::click_button(panel().edit_button());
  auto form = fields(2);
  ASSERT_EQ(form.size(), 2u);
  EXPECT_EQ(form[0]->controller()->text(), "0.0000001");
  // Return is pressed in the note field, so the quantity is never typed in and the request has to
  // carry the stored text, not the shorter one on display.
  form[1]->entry().grab_focus();
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return calls_to(plans_method("Update")) == 1 && layer().empty(); }));
  EXPECT_EQ(last_request<quenlo::UpdateSupplyPlanRequest>(plans_method("Update")).planned_qty(),
            "0.000000100");
}

// One long scenario in which each step stands on the one before: the plan has one row, then two
// after Create, and still two after the import. Call counts run over the whole test, so a wait for
// 1 means the first call of that method; a step inserted earlier that calls it would upset later
// checks.
TEST_F(SupplyPlansInApp, KeepsTheSupplyPlanOfAWarehouse) {
  enter_plans();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(tile("s1") && tile("s2"));
  EXPECT_FALSE(panel().add_button().enabled());  // the root row is selected

  // Central's plan: the stored 5.000 shows as 5.
  tile("s1")->tap();
  ASSERT_TRUE(settled_rows(1));
  EXPECT_EQ(panel().shown().front().product_name, "Cement M500");
  EXPECT_EQ(panel().table().model().grid().row(0).text("quantity"), "5");
  test::pump_for(200ms);
  test::save_png(window, "supply_plans_light");

  // Add a product made in the product form, from Supplier: the position
  // takes the new product, with the quantity in its base unit.
  ASSERT_TRUE(test::run_until([&] { return panel().add_button().enabled(); }));
  test::click_button(panel().add_button());
  pick_supplier();
  auto* search = in_top<app::ProductSearchContent>();
  ASSERT_TRUE(search);
  // Both conditions are needed: before the first load has begun, "not loading" is true as well.
  ASSERT_TRUE(test::run_until([&] { return search->loaded_once() && !search->loading(); }));
  ASSERT_TRUE(search->add_button());
  test::click_button(*search->add_button());
  auto* product_form = in_top<app::ProductFormContent>();
  ASSERT_TRUE(product_form);
  // The blanks around the name check trimming: the request is expected to hold "Anchor bolt".
  product_form->name().set_text(" Anchor bolt ");
  test::click_button(product_form->buttons().save());
  app::AddProductToStockContent* add = nullptr;
  // The wait goes as far as the mapped quantity field, and each pointer is checked on the way,
  // because the dialog may be on top before its field can be used.
  ASSERT_TRUE(test::run_until([&] {
    add = on_top<app::AddProductToStockContent>();
    return add && add->quantity_field() && add->quantity_field()->get_mapped();
  })) << "the new product comes back from the search into the position dialog";
  const auto made = last_request<quenlo::CreateProductRequest>("/quenlo.WsProductsService/Create");
  EXPECT_EQ(made.name(), "Anchor bolt");
  EXPECT_EQ(made.units().base().to_base(), "1") << "no unit chosen: the default units";
  EXPECT_EQ(made.units().precision(), 3);
  EXPECT_EQ(add->product()->id, "p9");
  add->quantity_field()->entry().set_text("2.5");
  ASSERT_TRUE(add->note() && add->note()->multi_line());
  add->note()->multi_line()->controller()->set_text("for the slab");
  test::pump_for(200ms);
  test::save_png(window, "supply_plan_add_light");
  test::click_button(add->buttons().save());
  // The call is counted before its answer has closed the dialog, so the wait covers both;
  // otherwise the next click could land on a dialog that is still open.
  ASSERT_TRUE(test::run_until([&] { return calls_to(plans_method("Create")) == 1 && layer().empty(); }));
  const auto created = last_request<quenlo::CreateSupplyPlanRequest>(plans_method("Create"));
  EXPECT_EQ(created.provider_id(), "s2");
  EXPECT_EQ(created.target_id(), "s1");
  EXPECT_EQ(created.product_id(), "p9");
  // A typed quantity is written out with three decimals, 2.5 as 2.500, unlike the untouched
  // quantities in the edits, which return exactly as stored.
  EXPECT_EQ(created.planned_qty(), "2.500");
  EXPECT_EQ(created.note(), "for the slab");
  ASSERT_TRUE(settled_rows(2));

  // Tick Cement and edit its note: the quantity goes back as stored.
  test::pump_for(200ms);
  // Row 0 is Cement, as the server lists rows in the order they were added; the id "x1" checked
  // after the save confirms it.
  test::click_table_cell(panel().table(), 0, 0);
  ASSERT_TRUE(test::run_until([&] { return panel().edit_button().enabled(); }));
  // With a row ticked, adding is off and editing is on.
  EXPECT_FALSE(panel().add_button().enabled());
  test::click_button(panel().edit_button());
  auto form = fields(2);
  ASSERT_EQ(form.size(), 2u);
  EXPECT_EQ(form[0]->controller()->text(), "5");
  form[1]->controller()->set_text(" urgent ");
  form[1]->entry().grab_focus();
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return calls_to(plans_method("Update")) == 1 && layer().empty(); }));
  const auto updated = last_request<quenlo::UpdateSupplyPlanRequest>(plans_method("Update"));
  EXPECT_EQ(updated.id(), "x1");
  EXPECT_EQ(updated.planned_qty(), "5.000");
  EXPECT_EQ(updated.note(), "urgent");
  // The tick goes once the update is through. The import that follows starts with nothing ticked.
  ASSERT_TRUE(test::run_until([&] { return page().plans().edit_button().enabled() == false; }));

  // A file that cannot be read ends the import quietly: nothing is told,
  // nothing is sent.
  plugins.files->picks.push_back({quenlo::embedding::PickedFile{"gone.csv", "file:///tmp/gone.csv", ""}});
  ASSERT_TRUE(test::run_until([&] { return panel().import_button().enabled(); }));
  test::click_button(panel().import_button());
  pick_supplier();
  auto* first_documents = in_top<app::DocumentsDialogContent>();
  ASSERT_TRUE(first_documents && first_documents->continue_button());
  ASSERT_TRUE(test::run_until([&] { return first_documents->continue_button()->accepts_press(); }));
  test::pump_for(100ms);
  test::click_button(*first_documents->continue_button());
  // Busy while the file is tried, then idle again.
  ASSERT_TRUE(test::run_until([&] { return !panel().import_button().enabled(); }, 20s));
  ASSERT_TRUE(test::run_until([&] { return panel().import_button().enabled(); }, 20s));
  EXPECT_FALSE(test::shows_text(window, "The CSV file could not be read.")) << "the unreadable file was told";
  // Zero here also means that the single CreateCSV call awaited further down belongs to the second
  // file.
  EXPECT_EQ(calls_to(plans_method("CreateCSV")), 0u);

  // Import a CSV file whose quoted field holds the separator.
  std::string header;
  // The header comes from the application's own column names, so the file stays recognisable if
  // they are reworded. The first name gets no separator before it.
  for (const auto& name : app::CsvHeaderController::nine_columns().english_headers()) {
    header += (header.empty() ? "" : ";") + name;
  }
  // The row fills nine columns: "Bolt; zinc", empty, M10, A-1, empty, empty, pcs, 3, empty. A
  // reader that split inside the quotes would find ten and shift the rest by one.
  const std::string csv = header + "\n\"Bolt; zinc\";;M10;A-1;;;pcs;3;\n";
  plugins.files->picks.push_back({quenlo::embedding::PickedFile{"plan.csv", "file:///tmp/plan.csv", ""}});
  plugins.files->reads["file:///tmp/plan.csv"].push_back(
      quenlo::embedding::ReadResult{{csv.begin(), csv.end()}, std::nullopt});
  ASSERT_TRUE(test::run_until([&] { return panel().import_button().enabled(); }));
  test::click_button(panel().import_button());
  pick_supplier();
  auto* documents = in_top<app::DocumentsDialogContent>();
  ASSERT_TRUE(documents && documents->continue_button());
  ASSERT_TRUE(test::run_until([&] { return documents->continue_button()->accepts_press(); }));
  test::pump_for(100ms);
  test::click_button(*documents->continue_button());
  ASSERT_TRUE(test::run_until([&] { return calls_to(plans_method("CreateCSV")) == 1; }));
  // The text searched for below opens with a line break, so the row has to start a line of its own
  // after the header. It ends in "3," because the ninth field is empty.
  const auto sent = last_request<quenlo::CreateSupplyPlanCSVRequest>(plans_method("CreateCSV"));
  EXPECT_EQ(sent.provider_id(), "s2");
  EXPECT_EQ(sent.target_id(), "s1");
  // Rewritten with "," between fields: the quoted ";" stayed inside its field.
  EXPECT_NE(sent.data().find("\nBolt; zinc,,M10,A-1,,,pcs,3,"), std::string::npos) << sent.data();
  // Continue was pressed in the documents dialog without attaching anything.
  EXPECT_EQ(sent.document_ids_size(), 0);

  // A click on Cement's row opens its substitutions; its analog is substituted.
  ASSERT_TRUE(settled_rows(2));
  test::pump_for(200ms);
  // Column 1 lies outside the tick column, so this click opens the row's substitutions and does
  // not select it.
  test::click_table_cell(panel().table(), 0, 1);
  auto* view = in_top<app::SupplyPlanSubstitutionsView>();
  ASSERT_TRUE(view);
  ASSERT_TRUE(test::run_until(
      [&] { return !view->model().loading() && view->row_button(0) && view->row_button(0)->get_mapped(); }));
  test::pump_for(200ms);
  test::save_png(window, "supply_plan_substitutions_light");
  test::click_button(*view->row_button(0));
  form = fields(3);
  ASSERT_EQ(form.size(), 3u);
  form[0]->controller()->set_text("1");
  // A decimal comma is accepted and goes out as a point: "1,5" becomes "1.5". The "1" above goes
  // out unpadded, unlike the position's 2.500.
  form[1]->controller()->set_text("1,5");
  auto* scaffold = in_top<app::LinkedItemFormScaffold>();
  ASSERT_TRUE(scaffold);
  test::click_button(scaffold->save_button());
  ASSERT_TRUE(test::run_until([&] { return calls_to(plans_method("CreateSubstitution")) == 1; }));
  const auto substitution =
      last_request<quenlo::CreateSubstitutionRequest>(plans_method("CreateSubstitution"));
  EXPECT_EQ(substitution.plan_id(), "x1");
  EXPECT_EQ(substitution.substitute_product_id(), "p2");
  EXPECT_EQ(substitution.qty_planned(), "1");
  EXPECT_EQ(substitution.qty_substitute(), "1.5");
  // Exactly one row is expected: the analog link and the new substitution both name p2, so they
  // have to merge and not stand side by side.
  ASSERT_TRUE(test::run_until([&] {
    auto rows = view->model().rows();
    return !view->model().loading() && rows.size() == 1 && rows.front().substitution.has_value();
  })) << "the row does not show the substitution";
  test::pump_for(200ms);
  test::save_png(window, "supply_plan_substitution_active_light");

  // Bolt M8 becomes an analog from under the list: it shows as a free row.
  ASSERT_TRUE(view->list() && view->list()->add_button());
  test::click_button(*view->list()->add_button());
  auto* analogs = in_top<app::ProductAnalogsContent>();
  ASSERT_TRUE(analogs);
  ASSERT_TRUE(test::run_until([&] { return !analogs->loading(); }));
  // Just the seeded link to p2: the substitution made above did not add an analog.
  EXPECT_EQ(analogs->analogs().size(), 1u);
  analogs->add();
  auto* picker = in_top<app::ProductSearchContent>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(test::run_until([&] { return picker->products().size() == 1u; }));
  picker->pick(0);
  auto* analog_form = in_top<app::LinkedItemFormScaffold>();
  ASSERT_TRUE(analog_form);
  test::pump_for(100ms);
  // While the list is read again it shows its progress, not the old rows.
  server.hold("/quenlo.WsProductsService/ListAnalogs");
  test::click_button(analog_form->save_button());
  ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.WsProductsService/ListAnalogs") == 1u; }));
  // The list body is searched for on each turn, as it may be rebuilt while waiting. A failure here
  // does not stop the test, so the held call is still released below.
  EXPECT_TRUE(test::run_until([&] {
    auto bodies = test::find_all<app::LinkedItemsListBody>(*analogs);
    return !bodies.empty() && bodies.front()->showing_progress();
  })) << "the analogs read again show no progress";
  server.release("/quenlo.WsProductsService/ListAnalogs");
  // The seeded link and the stored "a2": the dialog has taken in the released answer.
  ASSERT_TRUE(test::run_until([&] { return analogs->analogs().size() == 2u; }));
  const auto linked =
      last_request<quenlo::CreateProductAnalogRequest>("/quenlo.WsProductsService/CreateAnalog");
  EXPECT_EQ(linked.product_id(), "p1");
  EXPECT_EQ(linked.analog_product_id(), "p7");
  // Closes the analogs dialog alone. The view beneath has to be the same object as before and to
  // have read its rows again, with p7 second and not yet substituted.
  test::press_key(window, GDK_KEY_Escape);
  ASSERT_TRUE(test::run_until([&] {
    auto rows = view->model().rows();
    return on_top<app::SupplyPlanSubstitutionsView>() == view && !view->model().loading() &&
           rows.size() == 2 && rows[1].product_id == "p7" && !rows[1].substitution;
  })) << "the substitutions do not list the new analog";
  test::pump_for(200ms);
  test::save_png(window, "supply_plan_analog_added_light");
  expect_no_not_found();
}

// A document attached in a documents dialog over the substitutions, or over
// the position's journal, which the user closes alone before the server
// answers: the dialog beneath, still open, counts it once the answer came.
class DocumentsBeneath : public SupplyPlansInApp {
 protected:
  DocumentsBeneath() {
    // The base constructor has already run, so plans exists and holds x1. This substitution of p2
    // makes its row active from the start, which gives the view the documents button these tests
    // press.
    quenlo::SubstitutionViewMessage active;
    active.mutable_substitution()->set_id("sub1");
    active.mutable_substitution()->set_plan_id("x1");
    active.mutable_substitution()->set_substitute_product_id("p2");
    active.mutable_substitution()->set_qty_planned("1");
    active.mutable_substitution()->set_qty_substitute("1");
    active.set_substitute_product_name("Cement M500 grey");
    plans->substitutions.push_back(active);
    // Captured by value in the responders, for the same reason as the plan state: no responder
    // refers to the fixture.
    auto attached = attached_;
    // The record's documents as the server keeps them: the upload adds one
    // when it is answered.
    server.respond("/quenlo.DocumentsService/Upload", [attached](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::UploadDocumentRequest>();
      quenlo::DocumentResponse out;
      auto* d = out.mutable_document();
      d->set_id("d1");
      d->set_workspace_id("w1");
      d->set_filename(r.filename());
      d->set_content_type("application/pdf");
      // The length of the "%PDF" contents the test attaches.
      d->set_size(4);
      std::lock_guard lock(attached->mutex);
      attached->documents.push_back(*d);
      return test::ok(out);
    });
    // The same documents are returned whatever record is asked for, so one list serves both the
    // substitution and the journal entry.
    server.respond("/quenlo.DocumentsService/ListByEntity", [attached](const test::CapturedCall&) {
      quenlo::ListDocumentsResponse out;
      std::lock_guard lock(attached->mutex);
      for (const auto& d : attached->documents) *out.add_documents() = d;
      return test::ok(out);
    });
    auto p = plans;
    // Takes the place of the base fixture's responder for this method, adding the attached
    // documents to each substitution.
    server.respond(plans_method("ListSubstitutions"), [p, attached](const test::CapturedCall&) {
      // Takes both mutexes in one step without risk of deadlock. The other responders hold one of
      // them at a time.
      std::scoped_lock lock(p->mutex, attached->mutex);
      quenlo::ListSubstitutionsPaginatedResponse out;
      // Each substitution is copied on purpose: the documents are added to the answer and not to
      // the stored row. With a reference, a second read would list d1 twice and the count would be
      // wrong.
      for (auto s : p->substitutions) {
        for (const auto& d : attached->documents) *s.mutable_substitution()->add_documents() = d;
        *out.add_substitutions() = s;
      }
      return test::ok(out);
    });
    // One entry for any request. Its document count goes from 0 to 1 once the upload has been
    // answered and the journal is read again.
    server.respond("/quenlo.WsStocksService/ListJournal", [attached](const test::CapturedCall&) {
      quenlo::ListJournalResponse out;
      auto* entry = out.add_entries();
      entry->set_id("j1");
      entry->set_product_id("p1");
      entry->set_product_name("Cement M500");
      entry->set_quantity("5");
      entry->set_stock_kt_id("s1");
      entry->set_is_active(true);
      std::lock_guard lock(attached->mutex);
      for (const auto& d : attached->documents) *entry->add_documents() = d;
      out.set_total(1);
      out.set_page(1);
      out.set_total_pages(1);
      return test::ok(out);
    });
  }

  // The substitutions of Central's one position, loaded.
  app::SupplyPlanSubstitutionsView* open_substitutions() {
    // A function that returns a value cannot use ASSERT, so each failed step returns null and the
    // tests assert the result.
    enter_plans();
    if (HasFatalFailure() || !tile("s1")) return nullptr;
    tile("s1")->tap();
    if (!settled_rows(1)) return nullptr;
    test::pump_for(200ms);
    test::click_table_cell(panel().table(), 0, 1);
    auto* view = in_top<app::SupplyPlanSubstitutionsView>();
    if (!view || !test::run_until([&] { return !view->model().loading() && substitution_documents(*view); }))
      return nullptr;
    return view;
  }

  // The active substitution's documents button, labelled with their count.
  static Gtk::Button* substitution_documents(app::SupplyPlanSubstitutionsView& view) {
    // The button is known by the start of its tooltip, the title followed by " (", whatever count
    // comes after. Its label would not do, being empty at zero. The button may be replaced when
    // the rows are read again, so look it up for each use.
    const std::string tooltip = app::tr("ws_document_title") + " (";
    for (Gtk::Button* b : test::find_all<Gtk::Button>(view))
      if (b->get_mapped() && b->get_tooltip_text().raw().rfind(tooltip, 0) == 0) return b;
    return nullptr;
  }

  // In the documents dialog on top: a file attached with its upload held,
  // then the dialog alone closed with Escape; the upload is then answered.
  void attach_closed_then_answered() {
    auto* documents = in_top<app::DocumentsDialogContent>();
    ASSERT_TRUE(documents);
    ASSERT_TRUE(
        test::run_until([&] { return documents->add_button() && documents->add_button()->get_mapped(); }));
    // The number of dialogs that should remain. Waiting for exactly this size shows that Escape
    // closed the documents dialog and left the one beneath open.
    const std::size_t beneath = layer().size() - 1;
    const std::string path = (std::filesystem::path(g_get_home_dir()) / "Накладная.pdf").string();
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before it is offered as a pick.
    std::ofstream(path, std::ios::binary) << "%PDF";
    plugins.files->picks.push_back({quenlo::embedding::PickedFile{"Накладная.pdf", "file://" + path, path}});
    plugins.files->reads["file://" + path].push_back(
        quenlo::embedding::ReadResult{{'%', 'P', 'D', 'F'}, std::nullopt});
    // Held before the click, so the upload cannot be answered first. The wait for one held call
    // then makes sure that Escape is pressed while the upload is under way.
    server.hold("/quenlo.DocumentsService/Upload");
    test::pump_for(100ms);
    test::click_button(*documents->add_button());
    ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.DocumentsService/Upload") == 1u; }))
        << "the upload was not sent";
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().size() == beneath; }))
        << "Escape left the documents open";
    // What the dialog beneath reads once its documents dialog closed is
    // still without the file.
    test::pump_for(300ms);
    // Returns without waiting for the answer to be handled, so callers have to wait for the new
    // count themselves.
    server.release("/quenlo.DocumentsService/Upload");
  }

  // Has its own mutex, apart from the plan's: the upload and journal responders need the documents
  // alone.
  struct Attached {
    std::mutex mutex;
    std::vector<quenlo::DocumentMessage> documents;
  };
  std::shared_ptr<Attached> attached_ = std::make_shared<Attached>();
};

TEST_F(DocumentsBeneath, TheSubstitutionCountsADocumentAnsweredAfterItsDialogClosed) {
  auto* view = open_substitutions();
  ASSERT_TRUE(view);
  // With no documents the button has an empty label, not "0".
  ASSERT_EQ(substitution_documents(*view)->get_label(), "");
  test::pump_for(100ms);
  test::click_button(*substitution_documents(*view));
  attach_closed_then_answered();
  ASSERT_FALSE(HasFatalFailure());
  std::string label;
  EXPECT_TRUE(test::run_until([&] {
    // The button is looked up only while the view is on top and idle. The label is kept outside
    // the wait so that a failure can say what was last read.
    Gtk::Button* button = on_top<app::SupplyPlanSubstitutionsView>() == view && !view->model().loading()
                              ? substitution_documents(*view)
                              : nullptr;
    label = button ? button->get_label() : "(no button)";
    return label == "1";
  })) << "the substitution's documents read \""
      << label << "\", not 1";
}

TEST_F(DocumentsBeneath, ThePositionsJournalCountsADocumentAnsweredAfterItsDialogClosed) {
  auto* view = open_substitutions();
  ASSERT_TRUE(view);
  test::pump_for(100ms);
  Gtk::Button* journal_button = nullptr;
  // The journal button is found by its translated text, so the test does not depend on where it
  // stands in the view.
  for (Gtk::Button* b : test::find_all<Gtk::Button>(*view))
    if (b->get_mapped() && test::shows_text(*b, app::tr("ws_product_journal_btn"))) journal_button = b;
  ASSERT_TRUE(journal_button);
  test::click_button(*journal_button);
  auto* journal = in_top<app::ProductJournalView>();
  ASSERT_TRUE(journal);
  ASSERT_TRUE(test::run_until([&] {
    // The cell is addressed by the entry's id, and the count is compared as text. Waiting for "0"
    // fixes the starting point, so the later "1" is a real change.
    return test::table_cell(journal->table(), "j1", "document_count") == std::optional<std::string>("0") &&
           journal->table().grid_view().get_mapped();
  }));
  test::pump_for(200ms);
  const auto& columns = journal->table().model().columns();
  // The column is found by its field name, so reordering the table does not send the click
  // elsewhere. "documents" is the column with the button; the number is read from
  // "document_count".
  std::size_t column = 0;
  while (column < columns.size() && columns[column].field != "documents") ++column;
  // The click is part of the condition: it is tried again until the cell's button takes it, and
  // the wait ends with that first success.
  ASSERT_TRUE(test::run_until(
      [&] { return test::click_cell_button(journal->table(), 0, column, app::tr("ws_document_title")); }));
  attach_closed_then_answered();
  ASSERT_FALSE(HasFatalFailure());
  std::optional<std::string> count;
  EXPECT_TRUE(test::run_until([&] {
    // While another dialog covers the journal there is no value, so a count is accepted only once
    // the journal is on top again.
    count = on_top<app::ProductJournalView>() == journal
                ? test::table_cell(journal->table(), "j1", "document_count")
                : std::nullopt;
    return count == std::optional<std::string>("1");
  })) << "the journal entry counts "
      << count.value_or("nothing") << " documents, not 1";
}

// The edit dialog of a supply-plan position on its own, as the user types.
struct PlanSave {
  // What one save handed to the callback, after the form's own trimming. A note without a value
  // means none was given, which differs from an empty text.
  std::string quantity;
  std::optional<std::string> note;
};

// The strings are taken by value because a coroutine keeps its parameters until it finishes. The
// answer comes through a pointer and is read when the task runs, so a test can refuse one save and
// accept the next.
app::Task<bool> record_plan_save(std::vector<PlanSave>* saves, const bool* answer, std::string quantity,
                                 std::optional<std::string> note) {
  saves->push_back({std::move(quantity), std::move(note)});
  co_return *answer;
}

// Shows the dialog alone in a window; the callback takes the place of the server.
class SupplyPlanForm : public test::DialogWindowTest {};

// The quantity takes a decimal as typed and nothing else; a blank quantity
// saves nothing; a refused save keeps both fields as typed; a blank note
// goes as none.
TEST_F(SupplyPlanForm, TakesADecimalAndKeepsWhatARefusedSaveWasGiven) {
  std::vector<PlanSave> saves;
  bool answer = false;
  bool done = false;
  // A plain lambda that starts a separate coroutine with pointers to the test's variables. If it
  // were a coroutine itself, its captures would be read through the lambda object, which may be
  // gone by the time the task resumes.
  auto save = [&saves, &answer](std::string quantity, std::optional<std::string> note) {
    return record_plan_save(&saves, &answer, std::move(quantity), std::move(note));
  };
  // done turns true when the dialog's task ends, which is how the last step knows that the save
  // was accepted.
  scope_.spawn(test::collect_void(
      app::show_edit_supply_plan_dialog(page_label_, {"Cement M500", {"North"}, "5", "for the slab"}, save),
      &done));
  std::vector<app::QuenloTextField*> form;
  ASSERT_TRUE(test::run_until([&] {
    form =
        layer().empty() ? std::vector<app::QuenloTextField*>{} : test::find_all<app::QuenloTextField>(card());
    return form.size() == 2u && form[0]->get_mapped() && test::clickable(card());
  }));
  // The references stay valid through the blank and the refused saves because the dialog is not
  // rebuilt or closed until a save is accepted.
  auto& quantity = *form[0];
  auto& note = *form[1];
  EXPECT_EQ(quantity.controller()->text(), "5");

  // Typed keys: letters, a sign and a second separator are refused.
  quantity.controller()->set_text("");
  quantity.entry().grab_focus();
  // Key by key: "-" is dropped, "1" kept, "a" dropped, "2", "," and "5" kept, "." dropped because
  // a separator is already there, "7" kept, "x" dropped. That leaves "12,57".
  test::type_text(window_, "-1a2,5.7x");
  EXPECT_EQ(quantity.controller()->text(), "12,57");

  // Blank: save stays enabled, and neither it nor Enter sends anything;
  // the dialog stays.
  quantity.controller()->set_text("   ");
  auto buttons = test::find_all<app::SaveCancelButtons>(card());
  ASSERT_EQ(buttons.size(), 1u);
  test::pump_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(test::clickable(buttons[0]->save())) << "save is enabled with a blank quantity";
  test::click_button(buttons[0]->save());
  enter();
  // There is no event to wait for when nothing should happen, so a mistaken save is given time to
  // arrive before the list is checked.
  test::pump_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(layer().empty());

  // Refused: both fields keep what was typed.
  quantity.controller()->set_text("7.25");
  // Two blanks are sent as no note, yet the field itself has to keep them after the refusal.
  note.controller()->set_text("  ");
  quantity.entry().grab_focus();
  enter();
  ASSERT_TRUE(test::run_until([&] { return saves.size() == 1u; }));
  EXPECT_EQ(saves[0].quantity, "7.25");
  EXPECT_EQ(saves[0].note, std::nullopt) << "a blank note goes as none";
  // Gives the refusal time to reach the dialog; checked at once, the dialog would still be open
  // either way.
  test::pump_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(layer().empty()) << "a refused save closed the dialog";
  EXPECT_EQ(quantity.controller()->text(), "7.25");
  EXPECT_EQ(note.controller()->text(), "  ");

  // Accepted: the dialog closes.
  answer = true;
  // The quantity is left at 7.25 from the refused attempt, so this save also shows that the form
  // can be sent again without being reopened.
  note.controller()->set_text(" urgent ");
  quantity.entry().grab_focus();
  enter();
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // Two in all: the refused save and this one. The blank attempts added none.
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].note, std::optional<std::string>("urgent"));
}

}  // namespace
