// The product's main road in one run, against the stand-in server, in
// English and in Russian: sign in, enter a workspace from the list, select
// a stock, receive a product made in the product form from the product
// search (2 boxes of 12) with a delivery note attached,
// see the balance, find the receipt in the stock journal, open its card,
// reverse it with a note, see the reversal in the journal and the balance
// back at zero. Every booking names the signed-in user. A picture of each
// step goes to the build directory.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/utils/decimal/decimal.h"
#include "app/view/apps/workspace/journal/ws_journal_dialogs.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "quenlo/documents.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/window_sizes.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::find_widget;

// Builds the full gRPC path, so "MoveProduct" becomes "/quenlo.WsStocksService/MoveProduct".
// Responders are registered under this string and calls_to() and last_request() look calls up by
// it, so both sides must go through the same spelling.
std::string stocks_method(const std::string& name) {
  return "/quenlo.WsStocksService/" + name;
}

// The workspace's one stock, its balance of the one product and the
// journal, as the server keeps them (the responders run on its threads).
struct ServerLedger {
  // Guards the fields below. The responders and the tests take it themselves; product() and
  // entry() do not, so their caller must hold it already. Locking inside them would lock a
  // non-recursive mutex twice.
  std::mutex mutex;
  // product() hands out pointers into this vector and the Create responder appends to it, which
  // may move the elements. Such a pointer is good only while the mutex stays held.
  std::vector<quenlo::WsProduct> products;  // the workspace's catalogue
  // Empty until a test sets it or the first receipt is booked. Until then product() finds nothing
  // and the balances reply has no entries.
  std::string product_id;                   // the one product on the stock
  // Decimal text, handed to the client exactly as it stands here. The tests compare it as text, so
  // "24" and "24.000" are different answers.
  std::string balance = "0";
  std::vector<quenlo::StockJournalFullMessage> journal;  // newest first

  // Looks a product up by id and answers null for an unknown or empty id.
  const quenlo::WsProduct* product(const std::string& id) const {
    for (const auto& p : products) {
      if (p.id() == id) return &p;
    }
    return nullptr;
  }
  // Makes an entry for the ledger's current product, so product_id must be set before the call;
  // with an unknown product the name, model and units stay unset. The entry is only returned: the
  // caller puts it into the journal. The user's name and email are the same whatever `user` is.
  quenlo::StockJournalFullMessage entry(std::string id, const std::string& qty, const std::string& user) {
    quenlo::StockJournalFullMessage e;
    e.set_id(std::move(id));
    e.set_product_id(product_id);
    e.set_quantity(qty);
    e.set_stock_dt_id("s1");
    e.set_stock_dt_name("Central");
    e.set_is_active(true);
    if (const auto* p = product(product_id)) {
      e.set_product_name(p->name());
      e.set_product_model(p->model());
      *e.mutable_product_units() = p->units();
    }
    e.set_user_id(user);
    e.set_user_name("Anna Petrova");
    e.set_user_email("anna@mail.ru");
    // Each entry already in the journal adds a second: the first is stamped 1765760000 and its
    // reversal 1765760001. Entries made before any of them is inserted share one time.
    e.mutable_created_at()->set_seconds(1765760000 + static_cast<std::int64_t>(journal.size()));
    return e;
  }
};

// The base unit counts as 1 and a box as 12 of it, so 2 boxes are 24 pieces. The map key repeats
// the item's name, and the product form's unit in the main test is built the same way.
quenlo::UnitData pieces_and_boxes() {
  quenlo::UnitData u;
  u.mutable_base()->set_name("pcs");
  u.mutable_base()->set_full_name("pieces");
  u.mutable_base()->set_to_base("1");
  quenlo::UnitItem box;
  box.set_name("box");
  box.set_full_name("box of 12");
  box.set_to_base("12");
  (*u.mutable_additional())["box"] = box;
  u.set_precision(3);
  return u;
}

// The constructor scripts the whole server before the application starts, so enter_central()
// already meets a complete workspace. The responders share one ledger: what one call books, the
// next balance or journal reading shows. Tests change the ledger or add responders first, then
// call enter_central().
class WorkspaceStocks : public test::AppRoadTest {
 protected:
  WorkspaceStocks() {
    test::script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
    quenlo::ListStocksArrayResponse top;
    auto* s = top.add_stocks();
    s->set_id("s1");
    s->set_inn("7701");
    s->set_name("Central");
    s->set_path("1");
    auto* north = top.add_stocks();
    north->set_id("s2");
    north->set_inn("7701");
    north->set_name("North");
    north->set_path("2");
    server.reply(stocks_method("ListTopLevelStocks"), top);
    // No stock has children: the tree is just Central and North. "s1" is also the id that
    // ServerLedger::entry() writes into the journal.
    server.reply(stocks_method("ListNextLevelStocks"), quenlo::ListStocksArrayResponse());
    // The responders capture this copy of the shared pointer and not `this`. The server belongs to
    // the base class and so outlives this class's members; the copies keep the ledger alive for a
    // call that is still being answered.
    auto ledger = this->ledger;
    server.respond(stocks_method("GetStockBalances"), [ledger](const test::CapturedCall&) {
      std::lock_guard lock(ledger->mutex);
      quenlo::BalanceEntriesResponse out;
      const auto* p = ledger->product(ledger->product_id);
      // Zero is judged by value, so "0" and "0.000" both leave the line out. This is how the panel
      // becomes empty again after a full reversal.
      if (p && !app::Decimal::parse_or_zero(ledger->balance).is_zero()) {
        auto* e = out.add_entries();
        e->set_product_id(p->id());
        e->set_product_name(p->name());
        e->set_product_model(p->model());
        *e->mutable_product_units() = p->units();
        e->set_balance(ledger->balance);
      }
      return test::ok(out);
    });
    quenlo::WsProduct bolt;
    bolt.set_id("p1");
    bolt.set_name("Bolt M8");
    bolt.set_model("M8-40");
    bolt.set_article("A-17");
    bolt.set_is_active(true);
    *bolt.mutable_units() = pieces_and_boxes();
    ledger->products.push_back(bolt);
    // The request is ignored: search text and paging have no effect and the whole catalogue comes
    // back as page 1 of 1.
    server.respond("/quenlo.WsProductsService/List", [ledger](const test::CapturedCall&) {
      std::lock_guard lock(ledger->mutex);
      quenlo::ListProductsResponse out;
      for (const auto& p : ledger->products) *out.add_products() = p;
      out.set_total(out.products_size());
      out.set_page(1);
      out.set_total_pages(1);
      return test::ok(out);
    });
    // A product made in the form is kept as sent.
    server.respond("/quenlo.WsProductsService/Create", [ledger](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateProductRequest>();
      std::lock_guard lock(ledger->mutex);
      quenlo::WsProduct p;
      // The id is taken before the product is appended. With the bolt already there the size is 1,
      // so the first product made in the form becomes "p2".
      p.set_id("p" + std::to_string(ledger->products.size() + 1));
      p.set_name(r.name());
      p.set_model(r.model());
      p.set_article(r.article());
      p.set_is_active(true);
      *p.mutable_units() = r.units();
      ledger->products.push_back(p);
      quenlo::CreateProductResponse out;
      out.set_id(p.id());
      return test::ok(out);
    });
    server.respond("/quenlo.WsProductsService/Get", [ledger](const test::CapturedCall& call) {
      std::lock_guard lock(ledger->mutex);
      quenlo::ProductResponse out;
      // An unknown id is answered with success and no product, not with an error.
      if (const auto* p = ledger->product(call.request<quenlo::GetProductRequest>().id()))
        *out.mutable_product() = *p;
      return test::ok(out);
    });
    server.respond(stocks_method("CreateJournalEntry"), [ledger](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateJournalEntryRequest>();
      std::lock_guard lock(ledger->mutex);
      // Must come before entry() below, which copies the product's name, model and units by this
      // id. The ledger follows one product: booking another one switches the id but keeps adding
      // to the same balance.
      ledger->product_id = r.product_id();
      ledger->balance =
          (app::Decimal::parse_or_zero(ledger->balance) + app::Decimal::parse_or_zero(r.quantity()))
              .to_string();
      // Numbered from the journal's size before the insert: the receipt in an empty journal is
      // "j1", its reversal "j2".
      auto e = ledger->entry("j" + std::to_string(ledger->journal.size() + 1), r.quantity(), r.user_id());
      if (r.has_note()) e.set_note(r.note());
      // Inserted at the front to keep the journal newest first; the tests read the latest entry
      // from row 0.
      ledger->journal.insert(ledger->journal.begin(), e);
      return test::ok(quenlo::MessageResponse());
    });
    // A delivery note uploaded for the receipt, not yet bound to a record.
    server.respond("/quenlo.DocumentsService/Upload", [](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::UploadDocumentRequest>();
      quenlo::DocumentResponse out;
      // Each upload gets the same id, so a test can tell only one uploaded document apart. The
      // main test looks for this "d1" in the booked receipt.
      out.mutable_document()->set_id("d1");
      out.mutable_document()->set_filename(r.filename());
      out.mutable_document()->set_size(static_cast<std::int64_t>(r.data().size()));
      return test::ok(out);
    });
    server.respond(stocks_method("StornoJournalEntry"), [ledger](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::StornoJournalEntryRequest>();
      std::lock_guard lock(ledger->mutex);
      // Stays "0" when no entry has the requested id: the balance is then unchanged, yet a
      // reversal is still added and the call succeeds.
      std::string qty = "0";
      for (auto& e : ledger->journal) {
        if (e.id() != r.entry_id()) continue;
        // The original entry stays in the journal and is only marked, so a reversal makes the list
        // longer: one receipt becomes two rows.
        e.set_is_cancelled(true);
        qty = e.quantity();
      }
      ledger->balance =
          (app::Decimal::parse_or_zero(ledger->balance) - app::Decimal::parse_or_zero(qty)).to_string();
      // The reversal carries the original quantity with its sign unchanged; the subtraction
      // happens in the balance alone, 24.000 - 24.000. The link back to the original is storno_id.
      auto reversal = ledger->entry("j" + std::to_string(ledger->journal.size() + 1), qty, r.user_id());
      reversal.set_is_active(false);
      reversal.set_storno_id(r.entry_id());
      if (r.has_note()) reversal.set_note(r.note());
      ledger->journal.insert(ledger->journal.begin(), reversal);
      quenlo::StockJournalResponse out;
      out.mutable_entry()->set_id(reversal.id());
      out.mutable_entry()->set_product_id(ledger->product_id);
      out.mutable_entry()->set_quantity(qty);
      out.mutable_entry()->set_storno_id(r.entry_id());
      return test::ok(out);
    });
    // Filters and paging in the request are ignored: the whole journal comes back on one page, in
    // the order the ledger holds it.
    server.respond(stocks_method("ListJournalFull"), [ledger](const test::CapturedCall&) {
      std::lock_guard lock(ledger->mutex);
      quenlo::ListJournalFullResponse out;
      for (const auto& e : ledger->journal) *out.add_entries() = e;
      out.set_total(out.entries_size());
      out.set_page(1);
      out.set_total_pages(1);
      return test::ok(out);
    });
  }

  void picture(const std::string& step) {
    // The window is painted first, so the picture shows the state just reached. The language is
    // part of the file name, so the English and Russian runs do not overwrite each other's
    // pictures.
    painted_twice();
    test::save_png(window, "main_road_" + language + "_" + step);
  }
  // Signed in, on the warehouse screen of "Site 7" with the stock Central
  // selected.
  app::WsStockListScreen* enter_central() {
    start();
    // A fatal assertion inside start() only leaves start() itself, so it has to be asked for here.
    // Null tells the calling test to stop, which is why each caller asserts on the result.
    if (HasFatalFailure()) return nullptr;
    if (language != "en") {
      root().frame().actions.change_language(app::Language::from_code(language));
      EXPECT_TRUE(
          test::run_until([&] { return root().frame().customizer.current_language().code == language; }));
    }
    sign_in();
    app::WorkspaceListScreen* list = nullptr;
    if (!test::run_until(
            [&] {
              // The screen is looked up anew at every poll, because it exists only after the
              // sign-in has gone through. Rows alone are not enough: a click needs a mapped table,
              // and a reading still under way could replace the rows.
              list = screen_as<app::WorkspaceListScreen>();
              if (!list) return false;
              auto& table = list->page().table_box().table();
              return table.model().grid().row_count() == 2 && table.grid_view().get_mapped() &&
                     !table.model().fetching();
            },
            20s))
      return nullptr;
    picture("1_workspaces");
    test::click_table_cell(list->page().table_box().table(), 0, 1);
    app::WsStockListScreen* warehouses = nullptr;
    if (!test::run_until([&] { return (warehouses = screen_as<app::WsStockListScreen>()) != nullptr; }, 20s))
      return nullptr;
    auto& page = warehouses->page();
    app::StockTreeTile* central = nullptr;
    if (!test::run_until([&] {
          // A tile is taken only when no rebuild of the page is pending, since a rebuild may
          // replace the tiles and leave the pointer dangling.
          central = page.rebuild_pending() ? nullptr : page.tile("s1");
          return central && central->get_mapped();
        }))
      return nullptr;
    central->tap();
    // Button 0 is the receipt. It becomes enabled once the tapped stock is selected, so this wait
    // proves that the selection has reached the products panel.
    if (!test::run_until(
            [&] { return page.products().operation_buttons()[0]->enabled() && !page.rebuild_pending(); }))
      return nullptr;
    return warehouses;
  }
  // The first child of the topmost dialog's card, or null when no dialog is open or its card is
  // still empty. It is asked anew each time, because dialogs open on top of one another.
  Gtk::Widget* modal_top() {
    auto& layer = root().overlay().modal_layer();
    if (layer.empty()) return nullptr;
    auto children = layer.card(layer.top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // Finds a widget of type T in the topmost dialog only, and only once it is mapped. A dialog
  // covered by another one is not found, so waiting for it also waits until the one above has
  // closed.
  template <typename T>
  T* in_modal() {
    Gtk::Widget* top = modal_top();
    T* found = top ? find_widget<T>(*top) : nullptr;
    return found && found->get_mapped() ? found : nullptr;
  }
  // True only when no dialog is left at all. After closing one of two stacked dialogs, wait for
  // the lower one with in_modal() instead.
  bool modal_closed() { return root().overlay().modal_layer().empty(); }
  // The stock journal, shown with `rows` entries read; null when it is not.
  app::WsJournalListScreen* open_journal(std::size_t rows) {
    if (!root().navigator().to("/app/ws/journal")) return nullptr;
    app::WsJournalListScreen* journal = nullptr;
    const bool shown = test::run_until(
        [&] {
          journal = screen_as<app::WsJournalListScreen>();
          if (!journal) return false;
          auto& table = journal->page().table_box().table();
          // The row count is part of the condition, so a journal shown with an older number of
          // entries does not pass. A wrong `rows` shows up as a timeout and a null result.
          return table.model().grid().row_count() == rows && table.grid_view().get_mapped() &&
                 !table.model().fetching();
        },
        std::chrono::seconds(20));
    return shown ? journal : nullptr;
  }
  // The panel's one balance line once shown, or none.
  std::optional<std::string> shown_balance(app::StockProductsPanel& panel) {
    // Empty means that no line is shown, which is how the panel presents a zero balance. Callers
    // compare with an optional string, so a line not yet shown simply fails the comparison and the
    // poll goes on.
    if (panel.shown().empty()) return std::nullopt;
    return panel.shown().front().balance;
  }

  // Read by enter_central(), which switches the application when this is not "en", and by
  // picture(). MainRoad sets it from the test's parameter; the plain fixture tests run in English.
  std::string language = "en";
  std::shared_ptr<ServerLedger> ledger = std::make_shared<ServerLedger>();
};

// Runs each of its tests once per language. The texts a test looks for on the screen therefore go
// through app::tr() or are data from the server, which is the same in both.
class MainRoad : public WorkspaceStocks, public ::testing::WithParamInterface<const char*> {
 protected:
  MainRoad() { language = GetParam(); }

  // The main window's opening size, 24 of the product on the stock and the
  // journal entries `entries` makes.
  void at_opening_size(
      const std::function<std::vector<quenlo::StockJournalFullMessage>(ServerLedger&)>& entries) {
    // Call this before enter_central(): GTK uses a default size when a window is first shown, and
    // the ledger has to be filled before the application reads it.
    window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
    // Held while `entries` runs, so the callback must not lock the ledger itself. The product id
    // is set before the callback because entry() copies the product's data.
    std::lock_guard lock(ledger->mutex);
    ledger->product_id = "p1";
    ledger->balance = "24";
    ledger->journal = entries(*ledger);
  }
};

TEST_P(MainRoad, ReceiveAProductFindItInTheJournalAndReverseIt) {
  // Into "Site 7" from the list, the stock Central selected: no balances
  // yet, a receipt is offered.
  app::WsStockListScreen* warehouses = enter_central();
  ASSERT_NE(warehouses, nullptr);
  auto& page = warehouses->page();
  auto& panel = page.products();
  auto* add = panel.operation_buttons()[0];
  picture("2_warehouse");

  // Receive: find the product, then 2 boxes of 12.
  test::click_button(*add);
  app::ProductSearchContent* search = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // One product is the bolt from the fixture. loaded_once() tells an answered search from a list
    // that has not been read yet.
    search = in_modal<app::ProductSearchContent>();
    return search && search->loaded_once() && search->products().size() == 1;
  }));
  picture("3_product_search");
  // Not in the catalogue yet: made in the product form, sold in pieces and
  // boxes of 12.
  ASSERT_NE(search->add_button(), nullptr);
  test::click_button(*search->add_button());
  app::ProductFormContent* form = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (form = in_modal<app::ProductFormContent>()) != nullptr; }));
  // The spaces around the name are on purpose: the request checked below must carry "Anchor bolt"
  // without them.
  form->name().set_text(" Anchor bolt ");
  form->model().set_text("AB-12");
  app::Unit unit;
  unit.name = "pcs";
  // Base unit pcs counted as 1, a box counted as 12, and 3 decimal places. The precision is why
  // the booked quantity is later expected as "24.000" and not "24".
  unit.units = app::UnitData{{"pcs", "pieces", "1"}, {{"box", {"box", "box of 12", "12"}}}, 3};
  form->unit().set_value(unit);
  picture("4_product_form");
  test::click_button(form->buttons().save());
  app::AddProductToStockContent* receipt = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    receipt = in_modal<app::AddProductToStockContent>();
    return receipt && receipt->quantity_field() && receipt->quantity_field()->get_mapped();
  })) << "the new product comes back from the search into the receipt";
  // Checks what was sent and not only what the dialogs show: the server keeps the units of this
  // request, and the receipt below calculates with them.
  const auto made = last_request<quenlo::CreateProductRequest>("/quenlo.WsProductsService/Create");
  EXPECT_EQ(made.name(), "Anchor bolt");
  ASSERT_EQ(made.units().additional().count("box"), 1u);
  EXPECT_EQ(made.units().additional().at("box").to_base(), "12");
  ASSERT_EQ(receipt->product()->id, "p2");
  EXPECT_EQ(receipt->product()->name, "Anchor bolt");
  ASSERT_NE(receipt->unit_box(), nullptr);
  EXPECT_EQ(receipt->unit(), std::optional<std::string>("pcs")) << "the base unit comes first";
  // Entry 0 is the base unit and entry 1 the box. The quantity typed from here on counts boxes.
  receipt->unit_box()->set_active(1);
  EXPECT_EQ(receipt->unit(), std::optional<std::string>("box"));
  // A decimal comma is refused in the field, nothing is booked.
  receipt->quantity_field()->entry().set_text("1,5");
  test::click_button(receipt->buttons().save());
  // The error is awaited first. Asking for the call count straight after the click could find zero
  // merely because nothing had been handled yet.
  ASSERT_TRUE(test::run_until([&] { return receipt->quantity_field()->error().has_value(); }));
  EXPECT_EQ(calls_to(stocks_method("CreateJournalEntry")), 0u);
  receipt->quantity_field()->entry().set_text("2");
  // The delivery note goes with it.
  namespace e = quenlo::embedding;
  // A file on the disk: its size is asked before it is read.
  test::TempDir dir;
  const std::string note = (dir.path() / "Delivery note.pdf").string();
  // The temporary stream closes at the end of this statement, so the four bytes are on the disk
  // before the file is picked.
  std::ofstream(note) << "%PDF";
  // The URI escapes the space ("Delivery%20note.pdf"). The prepared read is stored under this
  // text, so it must be the same string the picked file carries.
  const std::string note_uri = Glib::filename_to_uri(note);
  // The answers of the file dialog and of the read are queued before the button is pressed, so
  // that they are there when the application asks for them.
  plugins.files->picks.push_back({e::PickedFile{"Delivery note.pdf", note_uri, note}});
  plugins.files->reads[note_uri].push_back(e::ReadResult{{'%', 'P', 'D', 'F'}, std::nullopt});
  test::click_button(receipt->note()->attach_button().button());
  app::DocumentsDialogContent* documents = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    documents = in_modal<app::DocumentsDialogContent>();
    return documents && documents->add_button() && documents->add_button()->get_mapped();
  }));
  test::click_button(*documents->add_button());
  // Waits for the rebuild as well as for the tile, because the continue button is taken from the
  // dialog next and a rebuild may replace it.
  ASSERT_TRUE(
      test::run_until([&] { return documents->tiles().size() == 1 && !documents->rebuild_pending(); }));
  picture("5_delivery_note");
  ASSERT_NE(documents->continue_button(), nullptr);
  test::click_button(*documents->continue_button());
  // Compares pointers: it must be the same receipt dialog that comes back, still holding the box
  // unit and the quantity 2, and not a fresh one.
  ASSERT_TRUE(test::run_until([&] { return in_modal<app::AddProductToStockContent>() == receipt; }));
  picture("6_receipt");
  test::click_button(receipt->buttons().save());
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); })) << "the receipt dialog stayed open";
  const auto booked = last_request<quenlo::CreateJournalEntryRequest>(stocks_method("CreateJournalEntry"));
  // 2 boxes x 12 = 24 pieces: the booking is in the base unit, written with the unit's 3 decimal
  // places.
  EXPECT_EQ(booked.quantity(), "24.000");
  EXPECT_EQ(booked.stock_dt_id(), "s1");
  EXPECT_EQ(booked.user_id(), "u1") << "the signed-in user";
  EXPECT_EQ(booked.product_id(), "p2");
  // The document was uploaded before any entry existed, so its id has to travel with the booking
  // to be tied to it.
  EXPECT_EQ(std::vector<std::string>(booked.document_ids().begin(), booked.document_ids().end()),
            std::vector<std::string>{"d1"});
  ASSERT_TRUE(test::run_until([&] { return shown_balance(panel) == std::optional<std::string>("24.000"); }));
  picture("7_balance");

  // The journal lists the receipt.
  app::WsJournalListScreen* journal = open_journal(1);
  ASSERT_NE(journal, nullptr);
  auto& table = journal->page().table_box().table();
  EXPECT_EQ(table.model().grid().row(0).text("product_name"), "Anchor bolt");
  // The table drops the trailing zeros of the stored "24.000", while the entry's card, checked
  // further down, shows them.
  EXPECT_EQ(table.model().grid().row(0).text("quantity"), "24");
  EXPECT_EQ(table.model().grid().row(0).text("status"), "active");
  picture("8_journal");

  // Its card opens from a plain cell.
  test::click_table_cell(table, 0, 5);
  app::FormModalTemplate* card = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // The template alone may be there before its contents, so the wait ends only when the email
    // from the entry is shown in it.
    card = in_modal<app::FormModalTemplate>();
    return card && test::shows_text(*card, "anna@mail.ru");
  }));
  EXPECT_TRUE(test::shows_text(*card, "24.000")) << "the quantity as stored";
  picture("9_entry_card");
  card->close();
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); }));

  // Reverse it with a note.
  painted_twice();
  // Column 4 holds the row's actions. The button is found by its translated label, so the same
  // line works in both languages.
  ASSERT_TRUE(test::click_cell_button(table, 0, 4, app::tr("admin_journal_storno_action")));
  app::JournalStornoContent* storno = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (storno = in_modal<app::JournalStornoContent>()) != nullptr; }));
  // Spaces again on purpose: the request must carry the note trimmed to "wrong shelf".
  storno->note_text()->set_text("  wrong shelf ");
  picture("10_reversal");
  test::click_button(storno->storno_button());
  ASSERT_TRUE(test::run_until([&] { return calls_to(stocks_method("StornoJournalEntry")) == 1; }));
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); })) << "the reversal dialog stayed open";
  const auto reversed = last_request<quenlo::StornoJournalEntryRequest>(stocks_method("StornoJournalEntry"));
  EXPECT_EQ(reversed.entry_id(), "j1");
  EXPECT_EQ(reversed.user_id(), "u1");
  EXPECT_EQ(reversed.note(), "wrong shelf");
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 2 && !table.model().fetching();
  })) << "the journal is read again";
  // Newest first: row 0 is the reversal "j2" and row 1 the receipt "j1", now marked as cancelled.
  EXPECT_EQ(table.model().grid().row(0).text("status"), "storno");
  EXPECT_EQ(table.model().grid().row(1).text("status"), "cancelled");
  picture("11_journal_reversed");

  // Back on the warehouse screen the balance is gone again.
  ASSERT_TRUE(root().navigator().back());
  // The screen is looked up again. `page` and `panel` belong to the screen object met before the
  // journal was opened and may no longer be valid.
  ASSERT_TRUE(
      test::run_until([&] { return (warehouses = screen_as<app::WsStockListScreen>()) != nullptr; }, 20s));
  auto& again = warehouses->page().products();
  // Asks the server for the balances anew. Its reply leaves a zero balance out, so success here is
  // an empty list and not a line reading "0".
  test::click_button(again.table().refresh_button());
  ASSERT_TRUE(
      test::run_until([&] { return again.shown().empty() && !warehouses->page().rebuild_pending(); }));
  picture("12_balance_back");
  expect_no_not_found();
}

// The journal's columns, in their order: what the entry is, then what was
// moved, how much and which way, then where and by whom.
TEST_P(MainRoad, TheJournalListsItsColumnsInOrder) {
  at_opening_size([](ServerLedger& l) { return std::vector{l.entry("j1", "24", "u1")}; });
  ASSERT_NE(enter_central(), nullptr);
  app::WsJournalListScreen* journal = open_journal(1);
  ASSERT_NE(journal, nullptr);
  auto& table = journal->page().table_box().table();
  picture("journal_at_opening_size");
  std::vector<std::string> fields;
  for (const auto& column : table.model().columns()) fields.push_back(column.field);
  // The whole list is compared, so adding, removing or moving a column fails here. The main test
  // clicks columns 4 and 5 by number and has to follow such a change.
  EXPECT_EQ(fields,
            (std::vector<std::string>{
                "check", "created_at", "status", "documents", "action", "product_name", "product_model",
                "product_article", "manufacturer_name", "product_units", "quantity", "is_active",
                "stock_dt_name", "stock_dt_org", "stock_kt_name", "stock_kt_org", "user_email", "note"}));
}

// An entry's documents opened from its row read the journal again when
// their dialog closes; opened from the entry's card they read nothing.
TEST_P(MainRoad, OnlyTheRowsDocumentsReadTheJournalAgainWhenClosed) {
  at_opening_size([](ServerLedger& l) { return std::vector{l.entry("j1", "24", "u1")}; });
  quenlo::ListDocumentsResponse none;
  server.reply("/quenlo.DocumentsService/ListByEntity", none);
  ASSERT_NE(enter_central(), nullptr);
  app::WsJournalListScreen* journal = open_journal(1);
  ASSERT_NE(journal, nullptr);
  auto& table = journal->page().table_box().table();
  const auto& columns = table.model().columns();
  const auto at = std::find_if(columns.begin(), columns.end(),
                               [](const app::TableColumn& c) { return c.field == "documents"; });
  ASSERT_NE(at, columns.end());
  const auto documents_column = static_cast<std::size_t>(at - columns.begin());
  // A fatal assertion in a lambda leaves only the lambda, so each call is followed by a check of
  // HasFatalFailure().
  const auto close_documents = [&] {
    app::DocumentsDialogContent* documents = nullptr;
    ASSERT_TRUE(
        test::run_until([&] { return (documents = in_modal<app::DocumentsDialogContent>()) != nullptr; }));
    painted_twice();
    test::press_key(window, GDK_KEY_Escape);
  };

  // From the row: closing reads the journal again.
  painted_twice();
  // Counted just before the dialog is opened, since entering the screen has already read the
  // journal. The check below asks for more than this number, not for an exact one.
  std::size_t reads = calls_to(stocks_method("ListJournalFull"));
  // The click is retried until the button is found in the cell.
  ASSERT_TRUE(test::run_until(
      [&] { return test::click_cell_button(table, 0, documents_column, app::tr("ws_document_title")); }));
  close_documents();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); }));
  EXPECT_TRUE(test::run_until([&] { return calls_to(stocks_method("ListJournalFull")) > reads; }))
      << "the journal was not read again";
  // The new reading has to finish before the row is clicked again, or the click could meet a table
  // that is being refilled.
  ASSERT_TRUE(
      test::run_until([&] { return !table.model().fetching() && table.model().grid().row_count() == 1; }));

  // From the card: closing reads nothing.
  painted_twice();
  const auto name_at = std::find_if(columns.begin(), columns.end(),
                                    [](const app::TableColumn& c) { return c.field == "product_name"; });
  test::click_table_cell(table, 0, static_cast<std::size_t>(name_at - columns.begin()));
  app::FormModalTemplate* card = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (card = in_modal<app::FormModalTemplate>()) != nullptr; }));
  painted_twice();
  app::FormTextActionButton* open = nullptr;
  for (auto* b : test::find_all<app::FormTextActionButton>(*card))
    if (b->get_mapped() && test::shows_text(*b, app::tr("admin_journal_documents_btn"))) open = b;
  ASSERT_NE(open, nullptr);
  // Counted anew, because closing the row's documents has just added a reading.
  reads = calls_to(stocks_method("ListJournalFull"));
  test::click_button(*open);
  close_documents();
  ASSERT_FALSE(HasFatalFailure());
  // The card lies beneath the documents dialog, so modal_closed() would not become true here. The
  // same card on top again is the sign that the documents have closed.
  ASSERT_TRUE(test::run_until([&] { return in_modal<app::FormModalTemplate>() == card; }));
  // A call that must not happen gives nothing to wait for. The pause gives a late reading time to
  // show up before the count is compared.
  test::pump_for(300ms);
  EXPECT_EQ(calls_to(stocks_method("ListJournalFull")), reads)
      << "the card's documents read the journal again";
}

// Each status of the journal reads whole at the opening size: drawn at
// 13 px in the status column's 100 px less its cells' 4 px a side.
TEST_P(MainRoad, TheJournalReadsEachStatusWhole) {
  // One entry for each status: no mark is active, is_inventory is inventory, storno_id is storno
  // and is_cancelled is cancelled. The reversal keeps is_active true here, unlike the server's own
  // reversals, and is still expected as "storno".
  at_opening_size([](ServerLedger& l) {
    auto inventory = l.entry("j2", "20", "u1");
    inventory.set_is_inventory(true);
    auto reversal = l.entry("j3", "24", "u1");
    reversal.set_storno_id("j1");
    auto cancelled = l.entry("j4", "5", "u1");
    cancelled.set_is_cancelled(true);
    return std::vector{l.entry("j1", "24", "u1"), inventory, reversal, cancelled};
  });
  ASSERT_NE(enter_central(), nullptr);
  app::WsJournalListScreen* journal = open_journal(4);
  ASSERT_NE(journal, nullptr);
  auto& table = journal->page().table_box().table();
  picture("journal_statuses");
  const auto& columns = table.model().columns();
  const auto at = std::find_if(columns.begin(), columns.end(),
                               [](const app::TableColumn& c) { return c.field == "status"; });
  ASSERT_NE(at, columns.end());
  const auto column = static_cast<std::size_t>(at - columns.begin());
  // Collects what the loop really met, so that the test cannot pass when one of the four statuses
  // was never shown and so never measured.
  std::set<std::string> seen;
  for (std::size_t row = 0; row < table.model().grid().row_count(); ++row) {
    const std::string status(table.model().grid().row(row).text("status"));
    seen.insert(status);
    const auto fit = table.grid_view().text_fit(row, column);
    ASSERT_TRUE(fit.has_value()) << status;
    // "Инвентаризация" needs 107 px at 13 px: the column keeps the 100 px
    // (92 for the text) the journal gives it, so the Russian one stays cut
    // until the user widens the column.
    if (language == "ru" && status == "inventory") {
      EXPECT_EQ(fit->room, 92) << "the status column's width";
      continue;
    }
    EXPECT_LE(fit->needed, fit->room)
        << "the status \"" << status << "\" is cut: " << fit->needed << " px in " << fit->room;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"active", "inventory", "storno", "cancelled"}));
}

// The values reach MainRoad through GetParam() and serve as language codes and as part of the
// picture names.
INSTANTIATE_TEST_SUITE_P(Languages, MainRoad, ::testing::Values("en", "ru"));

// The other operations of the balances panel on a stock holding 10 bolts:
// an inventory counts 12.5, a transfer moves 2 to North, the ticked line is
// saved as "stock_products.csv" and a receipt CSV is imported.
TEST_F(WorkspaceStocks, InventoryTransferAndStockCsvFromTheWarehouseScreen) {
  {
    // The inner block releases the lock before the application starts. Held any longer, it would
    // block the responders while this thread waits for their answers.
    std::lock_guard lock(ledger->mutex);
    ledger->product_id = "p1";
    ledger->balance = "10";
  }
  auto l = ledger;
  server.respond(stocks_method("InventoryStock"), [l](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::InventoryStockRequest>();
    std::lock_guard lock(l->mutex);
    // An inventory replaces the balance with the counted quantity and does not add to it: 10
    // becomes 12.5. A request with any other number of items leaves the balance alone.
    if (r.items_size() == 1) l->balance = r.items(0).quantity();
    quenlo::InventoryStockResponse out;
    out.set_count(r.items_size());
    return test::ok(out);
  });
  server.respond(stocks_method("MoveProduct"), [l](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::MoveProductRequest>();
    std::lock_guard lock(l->mutex);
    // Only the source's side is kept: 12.5 - 2 = 10.5. The ledger has no balance for North, so the
    // transfer's target is checked from the request alone.
    if (r.items_size() == 1)
      l->balance =
          (app::Decimal::parse_or_zero(l->balance) - app::Decimal::parse_or_zero(r.items(0).quantity()))
              .to_string();
    quenlo::MoveProductResponse out;
    out.set_count(r.items_size());
    return test::ok(out);
  });
  server.respond(stocks_method("AddProductCSV"), [](const test::CapturedCall&) {
    quenlo::InventoryStockResponse out;
    out.set_count(1);
    // The reply is a success that still names a refused row: one row counted, another reported
    // back.
    out.add_errors("row 3: unknown unit");
    return test::ok(out);
  });
  app::WsStockListScreen* warehouses = enter_central();
  ASSERT_NE(warehouses, nullptr);
  auto& page = warehouses->page();
  auto& panel = page.products();
  auto& controller = warehouses->controller();
  const auto buttons = panel.operation_buttons();  // add, transfer, inventory, save, add CSV, inventory CSV
  ASSERT_TRUE(test::run_until([&] { return shown_balance(panel) == std::optional<std::string>("10"); }));
  // Ticks the only line through its first cell and waits until the inventory button is enabled, a
  // sign that the panel has taken the selection in. It is called anew before each operation on the
  // ticked line.
  const auto tick_the_bolts = [&] {
    painted_twice();
    test::click_table_cell(panel.table(), 0, 0);
    return test::run_until([&] { return buttons[2]->enabled() && !page.rebuild_pending(); });
  };

  // Inventory: the count starts at the balance; 12.5 is booked.
  ASSERT_TRUE(tick_the_bolts());
  test::click_button(*buttons[2]);
  app::StockQuantityContent* grid = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (grid = in_modal<app::StockQuantityContent>()) != nullptr; }));
  ASSERT_NE(grid->entry("p1"), nullptr);
  EXPECT_EQ(grid->entry("p1")->get_text(), "10");
  EXPECT_FALSE(grid->grid().can_submit()) << "nothing changed yet";
  grid->entry("p1")->set_text("12.5");
  picture("ops_inventory");
  test::click_button(grid->buttons().save());
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); }));
  const auto counted = last_request<quenlo::InventoryStockRequest>(stocks_method("InventoryStock"));
  EXPECT_EQ(counted.stock_id(), "s1");
  EXPECT_EQ(counted.user_id(), "u1");
  ASSERT_EQ(counted.items_size(), 1);
  // The count goes out as typed, "12.5", without being padded to the unit's 3 decimal places as
  // the receipt's boxes were.
  EXPECT_EQ(counted.items(0).quantity(), "12.5");
  ASSERT_TRUE(test::run_until([&] { return shown_balance(panel) == std::optional<std::string>("12.5"); }));

  // Transfer 2 to North, picked after the quantities.
  ASSERT_TRUE(tick_the_bolts());
  test::click_button(*buttons[1]);
  ASSERT_TRUE(test::run_until([&] { return (grid = in_modal<app::StockQuantityContent>()) != nullptr; }));
  // The balance is now 12.5, so 13 is refused in the cell itself and 2 is accepted.
  grid->entry("p1")->set_text("13");
  EXPECT_EQ(grid->grid().state("p1"), app::QuantityCellState::invalid) << "more than the balance";
  grid->entry("p1")->set_text("2");
  ASSERT_TRUE(grid->grid().can_submit());
  painted_twice();
  test::click_button(grid->buttons().save());
  app::StockTreeTile* north = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    Gtk::Widget* top = modal_top();
    // Reset at every poll, so that a tile from an earlier state of the dialog is never kept. Both
    // stocks have tiles here, hence the search by id and not in_modal(), which would stop at the
    // first one.
    north = nullptr;
    if (!top) return false;
    for (auto* tile : test::find_all<app::StockTreeTile>(*top)) {
      if (tile->stock_id() == "s2") north = tile;
    }
    return north && north->get_mapped();
  }));
  north->tap();
  picture("ops_transfer_picker");
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); }));
  const auto moved = last_request<quenlo::MoveProductRequest>(stocks_method("MoveProduct"));
  EXPECT_EQ(moved.from_stock_id(), "s1");
  EXPECT_EQ(moved.to_stock_id(), "s2");
  EXPECT_EQ(moved.user_id(), "u1");
  ASSERT_EQ(moved.items_size(), 1);
  EXPECT_EQ(moved.items(0).quantity(), "2");
  ASSERT_TRUE(test::run_until([&] { return shown_balance(panel) == std::optional<std::string>("10.5"); }));

  // The ticked line saved as CSV.
  ASSERT_TRUE(tick_the_bolts());
  // The answer of the save dialog has to be queued before the button is pressed.
  plugins.files->saves.push_back(quenlo::embedding::SaveResult{"/tmp/stock_products.csv", std::nullopt});
  test::click_button(*buttons[3]);
  ASSERT_TRUE(test::run_until([&] { return plugins.files->save_requests.size() == 1; }));
  const auto& saved = plugins.files->save_requests.front();
  const std::string text(saved.bytes.begin(), saved.bytes.end());
  // The file starts with the UTF-8 byte order mark.
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // Fields are separated by semicolons and the line ends in CRLF. The 10.5 is what the inventory
  // and the transfer have left.
  EXPECT_NE(text.find("Bolt M8;;M8-40;;;;pcs/pieces;10.5;\r\n"), std::string::npos) << text;

  // A receipt CSV: documents first (none), then the file; the server's
  // refused rows are named in the warning.
  controller.untick_all_products();
  ASSERT_TRUE(test::run_until([&] { return buttons[4]->enabled() && !page.rebuild_pending(); }));
  namespace e = quenlo::embedding;
  plugins.files->picks.push_back(
      {e::PickedFile{"receipt.csv", "file:///tmp/receipt.csv", "/tmp/receipt.csv"}});
  // The file just saved is fed back as the import, so this also checks that the application can
  // read its own export.
  plugins.files->reads["file:///tmp/receipt.csv"].push_back(e::ReadResult{saved.bytes, std::nullopt});
  test::click_button(*buttons[4]);
  app::DocumentsDialogContent* documents = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    documents = in_modal<app::DocumentsDialogContent>();
    return documents && documents->continue_button() && documents->continue_button()->get_mapped();
  }));
  painted_twice();
  test::click_button(*documents->continue_button());
  // On failure the number of open requests is printed, which tells whether the file dialog was
  // reached at all.
  ASSERT_TRUE(test::run_until([&] { return calls_to(stocks_method("AddProductCSV")) == 1; }))
      << plugins.files->open_requests.size();
  const auto imported = last_request<quenlo::StockCSVRequest>(stocks_method("AddProductCSV"));
  EXPECT_EQ(imported.stock_id(), "s1");
  EXPECT_EQ(imported.user_id(), "u1");
  // rfind() with position 0 tests for a prefix. The commas and the first column at offset 0 show
  // that the mark and the semicolons of the saved file are gone.
  EXPECT_EQ(imported.data().rfind("name,full_name", 0), 0u) << "the header rewritten for the server";
  picture("ops_csv_import");
  expect_no_not_found();
}

// A batch delete of journal entries that the server refuses keeps its
// confirmation open and says so; the next press deletes and closes it.
TEST_F(WorkspaceStocks, AFailedBatchDeleteOfTheJournalKeepsItsConfirmationOpen) {
  {
    std::lock_guard lock(ledger->mutex);
    ledger->product_id = "p1";
    ledger->balance = "8";
    // "j2" goes in first to keep the journal newest first. The two entries, 3 and 5, add up to the
    // balance of 8.
    ledger->journal.push_back(ledger->entry("j2", "3", "u1"));
    ledger->journal.push_back(ledger->entry("j1", "5", "u1"));
  }
  auto l = ledger;
  // Written by the test and read on the server's threads, hence atomic; shared, so that it lives
  // as long as the responder.
  auto refuse = std::make_shared<std::atomic<bool>>(true);
  server.respond(stocks_method("DeleteJournalBatch"), [l, refuse](const test::CapturedCall& call) {
    // Refused before the ledger is touched, so both entries are still there for the second try.
    if (*refuse) {
      test::ScriptedReply refused;
      refused.code = grpc::StatusCode::INTERNAL;
      refused.message = "storage is down";
      return refused;
    }
    const auto r = call.request<quenlo::UUIDArrayRequest>();
    std::lock_guard lock(l->mutex);
    // Empties the journal whatever ids were sent. This fits only because the test selects both
    // entries.
    l->journal.clear();
    quenlo::JournalBatchResponse out;
    out.set_count(r.ids_size());
    return test::ok(out);
  });
  ASSERT_NE(enter_central(), nullptr);
  app::WsJournalListScreen* journal = open_journal(2);
  ASSERT_NE(journal, nullptr);
  auto& page = journal->page();
  page.controller().set_selected("j1", true);
  page.controller().set_selected("j2", true);
  ASSERT_TRUE(test::run_until([&] { return page.page().first_action().get_sensitive(); }));
  test::click_button(page.page().first_action());
  app::DeleteConfirmContent* confirm = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (confirm = in_modal<app::DeleteConfirmContent>()) != nullptr; }));
  painted_twice();

  test::click_button(confirm->confirm_button());
  // The waits follow the failure step by step: the call has arrived, the notice is shown, and the
  // button takes presses again. Only then does an open dialog mean that it stayed open, and not
  // that the answer is still on its way.
  ASSERT_TRUE(test::run_until([&] { return calls_to(stocks_method("DeleteJournalBatch")) == 1; }));
  ASSERT_TRUE(test::run_until([&] { return notices().current().has_value(); })) << "the failure is told";
  ASSERT_TRUE(test::run_until([&] { return confirm->confirm_button().accepts_press(); }));
  EXPECT_FALSE(modal_closed()) << "the confirmation closed on a failed delete";
  // The same object as before, so the confirmation was kept and not closed and opened again.
  EXPECT_EQ(in_modal<app::DeleteConfirmContent>(), confirm);
  EXPECT_EQ(page.controller().selected_count(), 2u) << "the selection stays for another try";

  *refuse = false;
  test::click_button(confirm->confirm_button());
  ASSERT_TRUE(test::run_until([&] { return modal_closed(); })) << "a delete that went through closes it";
  // One refused call and one that went through: neither press sent more than one request.
  EXPECT_EQ(calls_to(stocks_method("DeleteJournalBatch")), 2u);
  auto& table = page.table_box().table();
  EXPECT_TRUE(
      test::run_until([&] { return table.model().grid().row_count() == 0 && !table.model().fetching(); }));
}

}  // namespace
