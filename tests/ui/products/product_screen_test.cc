// The product catalogue inside the running application, against the
// stand-in server, as a member of a workspace uses it: the table lists the
// workspace's products; a product is created with a unit picked from the
// workspace's units and a manufacturer found by search, edited, given an
// analog, deactivated from its row, exported to a file and products are
// imported from a CSV file. Pictures go to the widgets' test build
// directory.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "app/controller/apps/admin/product_list_controller.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/my_app.h"
#include "app/view/apps/workspace/products/ws_product_list_screen.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;

using test::ok;

// Builds the full gRPC path, so method("List") gives "/quenlo.WsProductsService/List". Handlers
// are registered and calls are counted under the same string.
std::string method(const char* name) {
  return std::string("/quenlo.WsProductsService/") + name;
}

// The workspace's products as the stand-in server keeps them.
struct ServerProducts {
  // Guards the rows, the analogs and the counter. Each handler locks it for its whole answer, and
  // a test that changes the rows itself must lock it too.
  std::mutex mutex;
  std::vector<quenlo::WsProduct> rows;
  std::vector<quenlo::ProductAnalog> analogs;
  // p1 and p2 are seeded, so the first product created becomes p3 and the next one p4.
  int next = 3;

  // Does not lock: the caller must already hold the mutex. The pointer aims into the vector, so it
  // is good only until a row is added. An unknown id gives null.
  quenlo::WsProduct* find(const std::string& id) {
    for (auto& p : rows) {
      if (p.id() == id) return &p;
    }
    return nullptr;
  }
};

// Gives each product a whole-number "pcs" unit as a default; the Create handler overwrites it with
// the unit that was requested.
quenlo::WsProduct proto_product(const std::string& id, const std::string& name, const std::string& model) {
  quenlo::WsProduct p;
  p.set_id(id);
  p.set_name(name);
  p.set_model(model);
  p.set_is_active(true);
  p.mutable_units()->mutable_base()->set_name("pcs");
  p.mutable_units()->mutable_base()->set_to_base("1");
  p.mutable_units()->set_precision(0);
  return p;
}

// Each handler holds its own share of the state, so the products live as long as the last handler
// does. A test may register a method again afterwards to script a different answer, as the
// refused-import tests do.
void serve_products(test::StandInGrpcServer& server, std::shared_ptr<ServerProducts> s) {
  s->rows = {proto_product("p1", "Bolt M8", "M8-40"), proto_product("p2", "Nut M8", "")};
  // The search is a case-sensitive match anywhere in the name, and an empty one matches every row.
  // The page and limit are echoed but not applied: all matches come back as a single page, in the
  // order they were added.
  server.respond(method("List"), [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::ListProductsRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::ListProductsResponse out;
    for (const auto& p : s->rows) {
      if (r.search().empty() || p.name().find(r.search()) != std::string::npos) *out.add_products() = p;
    }
    out.set_total(out.products_size());
    out.set_page(r.page());
    out.set_limit(r.limit());
    out.set_total_pages(1);
    return ok(out);
  });
  // Ids with no row are left out, so the answer can be shorter than the request.
  server.respond(method("GetBatch"), [s](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::GetProductBatchRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::GetProductBatchResponse out;
    for (const auto& id : request.ids()) {
      if (auto* p = s->find(id)) *out.add_products() = *p;
    }
    return ok(out);
  });
  server.respond(method("Create"), [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::CreateProductRequest>();
    std::lock_guard lock(s->mutex);
    // The product starts from the default and then takes the requested units and manufacturer
    // number. The number comes from the request while the short name is fixed, so the tests check
    // the number in the request itself.
    auto p = proto_product("p" + std::to_string(s->next++), r.name(), r.model());
    *p.mutable_units() = r.units();
    p.mutable_manufacturer()->set_inn(r.inn_manufacturer());
    p.mutable_manufacturer()->set_short_name("Krepezh");
    s->rows.push_back(p);
    quenlo::CreateProductResponse out;
    out.set_id(p.id());
    return ok(out);
  });
  // Stores the model alone; a change to another field would reach the request but not the rows
  // listed afterwards. An unknown id is still answered as a success.
  server.respond(method("Update"), [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::UpdateProductRequest>();
    std::lock_guard lock(s->mutex);
    if (auto* p = s->find(r.id())) p->set_model(r.model());
    return ok(quenlo::MessageResponse());
  });
  server.respond(method("SetActive"), [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::SetActiveProductRequest>();
    std::lock_guard lock(s->mutex);
    if (auto* p = s->find(r.id())) p->set_is_active(r.active());
    return ok(quenlo::MessageResponse());
  });
  // The uploaded bytes are not read: each call adds one "Washer 8", whatever the file held. Tests
  // that need refused rows or a failing piece register their own handler.
  server.respond(method("CreateCSV"), [s](const test::CapturedCall&) {
    std::lock_guard lock(s->mutex);
    s->rows.push_back(proto_product("p" + std::to_string(s->next++), "Washer 8", ""));
    // As the service answers a piece it took: a blank text for the row
    // created, and no count.
    quenlo::ProductBatchResponse out;
    out.add_errors("");
    return ok(out);
  });
  // Answers every stored link whichever product is asked about, which suits a test that makes just
  // one.
  server.respond(method("ListAnalogs"), [s](const test::CapturedCall&) {
    std::lock_guard lock(s->mutex);
    quenlo::ListProductAnalogsResponse out;
    for (const auto& a : s->analogs) *out.add_analogs() = a;
    return ok(out);
  });
  server.respond(method("CreateAnalog"), [s](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::CreateProductAnalogRequest>();
    std::lock_guard lock(s->mutex);
    quenlo::ProductAnalog a;
    // Numbering by count gives unique ids because nothing here removes a link.
    a.set_id("a" + std::to_string(s->analogs.size() + 1));
    a.set_product_id(r.product_id());
    a.set_analog_product_id(r.analog_product_id());
    a.set_ratio(r.ratio());
    a.set_is_bidirectional(r.is_bidirectional());
    // The name is looked up from the stored rows, so the dialog has something to call the other
    // product; for an unknown id it stays blank.
    if (auto* p = s->find(r.analog_product_id())) a.set_analog_product_name(p->name());
    s->analogs.push_back(a);
    quenlo::ProductAnalogResponse out;
    *out.mutable_analog() = a;
    return ok(out);
  });
}

// These answers are fixed and do not depend on what is searched. The one unit uses "kg" with
// precision 3, unlike the default "pcs" with 0, so a created product shows whether the picked unit
// was really sent.
void serve_catalogues(test::StandInGrpcServer& server) {
  quenlo::ListWsUnitsResponse units;
  auto* u = units.add_units();
  u->set_id(7);
  u->set_name("Kilogram");
  u->mutable_units()->mutable_base()->set_name("kg");
  u->mutable_units()->mutable_base()->set_full_name("kilogram");
  u->mutable_units()->mutable_base()->set_to_base("1");
  u->mutable_units()->set_precision(3);
  units.set_total(1);
  units.set_page(1);
  units.set_total_pages(1);
  server.reply("/quenlo.WsUnitsService/List", units);
  quenlo::SearchOrgsResponse found;
  auto* org = found.add_orgs();
  org->set_inn("7701234567");
  org->set_ogrn("1027700000000");
  org->set_full_name("Krepezh LLC");
  org->set_short_name("Krepezh");
  org->set_source("db");
  server.reply("/quenlo.OrgsService/Search", found);
  server.reply("/quenlo.WsOrgsService/CopyGlobal", quenlo::WsOrgResponse());
  quenlo::ListMembersResponse members;
  auto* me = members.add_members();
  me->set_user_id("u1");
  me->set_acl(std::int64_t{1} << 3);
  members.set_page(1);
  members.set_total_pages(1);
  server.reply("/quenlo.WorkspaceService/ListMembers", members);
  server.reply("/quenlo.WsStocksService/ListJournal", quenlo::ListJournalResponse());
}

class ProductsInTheApp : public test::AppRoadTest {
 protected:
  // The server is scripted before the application starts, as a test body opens it later. The
  // products member has its own initializer and so already exists when this body runs.
  ProductsInTheApp() {
    serve_products(server, products);
    serve_catalogues(server);
  }

  // Signed in, inside workspace "w1", on the catalogue.
  app::WsProductListScreen* open_catalogue() {
    start_signed_in();
    // A failed ASSERT inside the call above returns only from that function, so the failure has to
    // be asked for here before going on.
    if (HasFatalFailure()) return nullptr;
    // The landing comes after the frame: moving on before it would be undone.
    if (!test::run_until([&] { return route() == "/app/workspace/list"; }, 20s)) return nullptr;
    // The workspace session is put together by hand: tokens first, then the access rights, then
    // the connected name. The catalogue is opened last, when all of it is in place.
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
    app::WorkspaceSessionService::instance().set_connected("Site 7");
    root().navigator().off_all("/app/ws/products");
    app::WsProductListScreen* screen = nullptr;
    // The outcome of the wait is not checked here. If the screen does not appear the pointer stays
    // null, and the callers assert on it and print the route.
    test::run_until([&] { return (screen = screen_as<app::WsProductListScreen>()) != nullptr; }, 20s);
    test::focus_window(window);
    return screen;
  }
  // Looks at the topmost dialog and waits until the content is shown, not merely created. A
  // timeout is recorded as a failure, but the test goes on, so callers check the pointer before
  // using it.
  template <typename T>
  T* wait_for_dialog() {
    T* found = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      found = on_top<T>();
      return found && found->get_mapped();
    }));
    return found;
  }
  // An unknown field answers 0, the same as the first column, so pass a field the table is known
  // to have.
  std::size_t column(app::GenericTable& table, const std::string& field) {
    const auto& columns = table.model().columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].field == field) return i;
    }
    return 0;
  }
  // Answers the first row with that name. An index holds only until the table changes, so the
  // tests look it up again after each step that may reload the rows.
  std::optional<std::size_t> row_of(app::GenericTable& table, const std::string& name) {
    for (std::size_t i = 0; i < table.model().grid().row_count(); ++i) {
      if (table.model().grid().row(i).text("name") == name) return i;
    }
    return std::nullopt;
  }
  // The file picker answers a CSV file of the import's header, in the
  // interface's language, and `rows`.
  void pick_csv(const std::string& rows) {
    // The header is translated at the moment of the call, so call this after the interface
    // language has been changed. It has seven columns; a row with only a name therefore ends in
    // six semicolons.
    const std::string csv = app::tr("csv_header_name") + ";" + app::tr("csv_header_full_name") + ";" +
                            app::tr("csv_header_model") + ";" + app::tr("csv_header_article") + ";" +
                            app::tr("csv_header_description") + ";" + app::tr("csv_header_inn_manufacturer") +
                            ";" + app::tr("csv_header_unit") + "\n" + rows;
    // Queues one pick and, under the same address, the bytes to be read for it. The two addresses
    // must match or the read has nothing to answer with.
    plugins.files->picks.push_back(
        {quenlo::embedding::PickedFile{"import.csv", "file:///tmp/import.csv", ""}});
    plugins.files->reads["file:///tmp/import.csv"].push_back(
        quenlo::embedding::ReadResult{quenlo::embedding::ByteBuffer(csv.begin(), csv.end()), std::nullopt});
  }
  std::shared_ptr<ServerProducts> products = std::make_shared<ServerProducts>();
};

// The catalogue at the main window's opening size and at the smallest
// window, in English and Russian.
struct Look {
  test::WindowSize size;
  const char* language;
};

class ProductsAtSize : public ProductsInTheApp, public ::testing::WithParamInterface<Look> {
 protected:
  // GTK applies a default size when a window is first shown, so it is set here, before the test
  // body starts the application.
  ProductsAtSize() { window.set_default_size(GetParam().size.width, GetParam().size.height); }

  // The catalogue in the look's language once its rows are drawn.
  app::WsProductListScreen* open_in_language(std::size_t rows) {
    auto* screen = open_catalogue();
    if (!screen) return nullptr;
    const std::string language = GetParam().language;
    // The application starts in English, so only another language needs the switch. It happens
    // with the catalogue already open, and the rows are waited for after it.
    if (language != "en") {
      root().frame().actions.change_language(app::Language::from_code(language));
      if (!test::run_until([&] { return root().frame().customizer.current_language().code == language; }))
        return nullptr;
    }
    auto& table = screen->page().table_box().table();
    // The exact row count also tells a loaded table from one that is still empty, so callers pass
    // the number of products the server holds.
    if (!test::run_until(
            [&] { return table.model().grid().row_count() == rows && table.grid_view().get_mapped(); }, 20s))
      return nullptr;
    painted_twice();
    return screen;
  }
  // Waits for the window to settle and answers what hides the widget.
  std::string hidden(Gtk::Widget& widget) {
    // Kept outside the wait so that, after two seconds without success, the last reason is
    // returned and printed by the caller's comparison with an empty string.
    std::string fault;
    test::run_until(
        [&] {
          fault = test::hidden_part(widget);
          return fault.empty();
        },
        2s);
    return fault;
  }
  // The size and language go into the file name, so the runs of one test do not overwrite each
  // other's pictures.
  void picture(const std::string& what) {
    painted_twice();
    test::save_png(window, what + "_" + GetParam().size.name + "_" + GetParam().language);
  }
};

// gtest accepts only letters, digits and underscores in these names and needs each to be unique,
// so the size names have to keep to that as well.
std::string look_name(const ::testing::TestParamInfo<Look>& info) {
  return std::string(info.param.size.name) + "_" + info.param.language;
}

// The form opened from the floating button shows its save and cancel
// buttons without scrolling.
TEST_P(ProductsAtSize, TheAddProductFormShowsItsButtons) {
  auto* screen = open_in_language(2);
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  test::click_button(page.fab().main_button());
  // The button for manual entry is not shown until the floating button has opened, so clicking it
  // at once could miss.
  ASSERT_TRUE(test::run_until([&] { return page.fab().manual_button().get_mapped(); }));
  test::click_button(page.fab().manual_button());
  auto* form = wait_for_dialog<app::ProductFormContent>();
  ASSERT_NE(form, nullptr);
  picture("product_form");
  // The text is compared, not just a flag, so that a failure says what covers the button.
  EXPECT_EQ(hidden(form->buttons().save()), "") << "save";
  EXPECT_EQ(hidden(form->buttons().cancel()), "") << "cancel";
  // Cancel closes the form as it says.
  test::click_button(form->buttons().cancel());
  EXPECT_TRUE(test::run_until([&] { return layer().empty(); }));
}

// At the opening size (the smallest window shows the actions a sideways
// scroll away): with more products than the table shows at once, the last
// row scrolled to the end lies clear of the floating button,
// its action buttons within reach.
class ProductsAtOpeningSize : public ProductsAtSize {};

TEST_P(ProductsAtOpeningSize, TheLastRowsActionsScrollClearOfTheFloatingButton) {
  {
    // The thirty rows replace the seeded two before the application asks for its first list. The
    // inner block releases the mutex before the catalogue is opened; holding it longer would block
    // the List handler, which takes the same one.
    std::lock_guard lock(products->mutex);
    products->rows.clear();
    for (int i = 1; i <= 30; ++i)
      products->rows.push_back(proto_product("p" + std::to_string(i), "Bolt M" + std::to_string(i), ""));
  }
  auto* screen = open_in_language(30);
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  auto& scroller = table.grid_view().scroller();
  auto rows = scroller.get_vadjustment();
  // If everything fitted, the checks below would pass without any scrolling, so a taller window or
  // lower rows must fail here.
  ASSERT_GT(rows->get_upper(), rows->get_page_size()) << "all rows fit: nothing to scroll";
  // The last row's action cell, in the window.
  const std::size_t last = table.model().grid().row_count() - 1;
  const std::size_t actions = column(table, "action");
  // The table may draw its columns in more than one tree view, so the one that holds the action
  // column is asked for.
  Gtk::TreeView& view = *table.grid_view().view_of(actions);
  Gdk::Rectangle in_window;
  std::optional<Gdk::Rectangle> shown;
  // Measures the cell and the scroller anew at each call and leaves both in the variables above.
  // It answers true when the row's bottom edge is no lower than the scroller's.
  const auto last_row_in_window = [&] {
    const Gdk::Rectangle cell = test::cell_area(table, last, actions);
    int x = 0, y = 0;
    // Cell areas are relative to the tree view's inner window, which begins below the headers.
    // They are converted to the widget first and to the application window after that, so that
    // they can be compared with the scroller and the button.
    view.convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
    if (!view.translate_coordinates(window, x, y, x, y)) return false;
    in_window = Gdk::Rectangle(x, y, cell.get_width(), cell.get_height());
    shown = test::area_in(scroller, window);
    return shown && in_window.get_y() + in_window.get_height() <= shown->get_y() + shown->get_height();
  };
  // Scrolled to the end as far as the table lets the user (again while the
  // rows are still being measured: the end moves as they are), until the end
  // holds over two painted frames.
  test::run_until([&] {
    // The adjustment limits its value to the upper bound less one page, so this is the furthest a
    // user could scroll.
    rows->set_value(rows->get_upper() - rows->get_page_size());
    painted_twice();
    // Painting can change the measured row heights and so move the end; the position is therefore
    // compared with the end as it stands after the frames. The half pixel allows for fractional
    // values.
    return rows->get_value() + 0.5 >= rows->get_upper() - rows->get_page_size() && last_row_in_window();
  });
  picture("products_scrolled_to_the_end");
  // Taking the picture paints more frames, so the positions are measured once more and the checks
  // use the latest ones.
  last_row_in_window();
  ASSERT_TRUE(shown);
  // Together with the next check this places the row wholly between the scroller's top and bottom
  // edges, not just partly in view.
  EXPECT_GE(in_window.get_y(), shown->get_y());
  EXPECT_LE(in_window.get_y() + in_window.get_height(), shown->get_y() + shown->get_height())
      << "the last row lies below the table's visible rows";
  const auto fab = test::area_in(page.fab().main_button(), window);
  ASSERT_TRUE(fab);
  Gdk::Rectangle overlap = in_window;
  EXPECT_FALSE(overlap.intersects(*fab))
      << "the last row's actions (" << test::describe(in_window) << ") lie under the floating button ("
      << test::describe(*fab) << ")";
}

// A row's delete chip (no tooltip) asks to delete the product, in the
// look's language: the name above the catalogue's delete warning.
TEST_P(ProductsAtOpeningSize, TheRowsDeleteAsksToDeleteTheProduct) {
  auto* screen = open_in_language(2);
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->page().table_box().table();
  std::optional<std::string> tooltip;
  // The variable starts empty and the helper fills it with the tooltip it meets, so it is still
  // empty afterwards when the chip has none.
  ASSERT_TRUE(test::click_cell_action(table, 0, column(table, "action"), "delete", &tooltip));
  EXPECT_EQ(tooltip, std::nullopt) << "the row's chips have no tooltips";
  ASSERT_TRUE(test::run_until([&] { return !layer().empty() && layer().card(layer().top())->get_mapped(); }));
  painted_twice();
  const std::vector<Gtk::Label*> titles = test::dialog_titles(*layer().card(layer().top()));
  ASSERT_EQ(titles.size(), 1u);
  // Compared with the written text and not with tr(), so a missing or wrong translation fails the
  // test as well.
  EXPECT_EQ(std::string(titles.front()->get_text()),
            std::string(GetParam().language) == "ru" ? "Удалить продукт?" : "Delete the product?");
  // Read from the row that was clicked, so the test does not depend on how the table orders its
  // products.
  const std::string name(table.model().grid().row(0).text("name"));
  const std::string warning = name + "\n\n" + app::tr("ws_delete_product_warning");
  bool warned = false;
  for (Gtk::Label* label : test::find_all<Gtk::Label>(*layer().card(layer().top())))
    warned = warned || (label->get_mapped() && label->get_text() == warning);
  EXPECT_TRUE(warned) << "the one-product confirmation reads: " << warning;
  picture("product_delete_confirmation");
  test::press_key(window, GDK_KEY_Escape);
  EXPECT_TRUE(test::run_until([&] { return layer().empty(); }));
}

// A product import whose only piece the server refused is one notice that
// says what happened: the import failed, nothing was imported, and the
// refused row; no "done" beside it.
TEST_P(ProductsAtOpeningSize, ARefusedImportIsOneNoticeThatSaysWhatHappened) {
  // Replaces the answer set up by serve_products. One error text with no count means that the row
  // was refused and nothing was created, while the usual answer's blank text stands for a created
  // row.
  server.respond(method("CreateCSV"), [](const test::CapturedCall&) {
    quenlo::ProductBatchResponse out;
    out.add_errors("row 2: unit not found");
    return test::ok(out);
  });
  auto* screen = open_in_language(2);
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  pick_csv("Washer 8;;;;;;\n");
  // Drops whatever opening the catalogue may have announced, so the notices counted below come
  // from the import.
  notices().clear();
  test::click_button(page.fab().main_button());
  ASSERT_TRUE(test::run_until([&] { return page.fab().file_button().get_mapped(); }));
  test::click_button(page.fab().file_button());
  ASSERT_TRUE(test::run_until(
      [&] {
        // Waits for the call, the end of the submit and a visible notice together. Stopping at the
        // first notice could miss a second one sent just before the import ends.
        return calls_to(method("CreateCSV")) == 1u && !page.controller().is_create_submitting() &&
               notices().current();
      },
      20s));
  EXPECT_EQ(notices().waiting(), 0u) << "one notice";
  const app::SnackBar& told = *notices().current();
  EXPECT_EQ(told.style, app::SnackBarStyle::error);
  EXPECT_EQ(told.title, app::tr("msg_error"));
  // The count of 0 and the one refused row share a line, and the server's own text for the row
  // follows on the next.
  EXPECT_EQ(told.message,
            app::tr("catalog_batch_count", {{"done", app::tr("admin_product_imported")}, {"count", "0"}}) +
                " " + app::tr("catalog_batch_refused", {{"count", "1"}}) + "\nrow 2: unit not found");
  painted_twice();
  picture("product_import_refused");
}

// The button test runs in four looks, two sizes in two languages, since the form has to fit the
// smallest window too.
INSTANTIATE_TEST_SUITE_P(Looks, ProductsAtSize,
                         ::testing::Values(Look{test::kOpeningSize, "en"}, Look{test::kOpeningSize, "ru"},
                                           Look{test::kPopupWindowSizes[2], "en"},
                                           Look{test::kPopupWindowSizes[2], "ru"}),
                         look_name);
// A derived fixture does not take over its base's parameters, so it needs its own list. Its tests
// use the opening size only, in both languages.
INSTANTIATE_TEST_SUITE_P(Looks, ProductsAtOpeningSize,
                         ::testing::Values(Look{test::kOpeningSize, "en"}, Look{test::kOpeningSize, "ru"}),
                         look_name);

// One long walk in which each part builds on the last: two seeded rows become three after the
// create and four after the import. Moving or removing a part changes the counts that later parts
// wait for.
TEST_F(ProductsInTheApp, KeepsTheCatalogue) {
  auto* screen = open_catalogue();
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && table.grid_view().get_mapped(); }, 20s))
      << rows() << " rows, " << calls_to("/quenlo.WsProductsService/ListProducts") << " list calls, route "
      << route();
  painted_twice();
  test::save_png(window, "products_in_app");

  // Create: the form from the floating button, a unit of the workspace and
  // a manufacturer found by search.
  test::click_button(page.fab().main_button());
  ASSERT_TRUE(test::run_until([&] { return page.fab().manual_button().get_mapped(); }));
  test::click_button(page.fab().manual_button());
  auto* form = wait_for_dialog<app::ProductFormContent>();
  ASSERT_NE(form, nullptr);
  form->name().set_text("Anchor 10");
  painted_twice();
  // The form and the dialogs opened from it are stacked in the same layer. The form stays below
  // while a picker is open, and its pointer remains good throughout.
  test::click_button(*form->unit().add_button());
  auto* units = wait_for_dialog<app::UnitPickerContent>();
  ASSERT_NE(units, nullptr);
  ASSERT_TRUE(test::run_until([&] { return units->items().size() == 1u; }));
  units->pick(0);
  // The value may be set before the picker has gone, so the test also waits until the form is the
  // only dialog; the next click would otherwise land on the picker.
  ASSERT_TRUE(test::run_until([&] { return form->unit().value().has_value() && layer().size() == 1u; }));
  painted_twice();
  test::click_button(*form->manufacturer().add_button());
  auto* search = wait_for_dialog<app::OrgSearchContent>();
  ASSERT_NE(search, nullptr);
  search->query().set_text("Krep");
  ASSERT_TRUE(test::run_until([&] { return search->results().size() == 1u; }));
  search->pick(0);
  ASSERT_TRUE(test::run_until([&] { return form->manufacturer().value().has_value(); }));
  painted_twice();
  test::save_png(window, "products_create_form");
  test::click_button(form->buttons().save());
  // The dialog closing and the reloaded table are separate events, and the parts below need both:
  // the two seeded products and the new one.
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows() == 3u; }, 20s));
  const auto created = last_request<quenlo::CreateProductRequest>(method("Create"));
  EXPECT_EQ(created.name(), "Anchor 10");
  EXPECT_EQ(created.inn_manufacturer(), "7701234567");
  // The picked unit's "kg" and precision 3 have to arrive, which the server's default of "pcs" and
  // 0 cannot imitate.
  EXPECT_EQ(created.units().base().name(), "kg");
  EXPECT_EQ(created.units().precision(), 3);
  // The manufacturer was found in the global search, so it is copied into the workspace, once for
  // the one pick.
  EXPECT_EQ(calls_to("/quenlo.WsOrgsService/CopyGlobal"), 1u);

  // Edit its model.
  auto anchor = row_of(table, "Anchor 10");
  ASSERT_TRUE(anchor);
  painted_twice();
  ASSERT_TRUE(test::click_cell_action(table, *anchor, column(table, "action"), "edit"));
  form = wait_for_dialog<app::ProductFormContent>();
  ASSERT_NE(form, nullptr);
  form->model().set_text("AN-10");
  painted_twice();
  test::click_button(form->buttons().save());
  // Waits for the table to show the new model and not only for the call, because the steps below
  // work on the rows as displayed.
  ASSERT_TRUE(test::run_until(
      [&] {
        auto row = row_of(table, "Anchor 10");
        return layer().empty() && row && table.model().grid().row(*row).text("model") == "AN-10";
      },
      20s))
      << calls_to(method("Update")) << " updates, dialogs " << layer().size();
  EXPECT_EQ(last_request<quenlo::UpdateProductRequest>(method("Update")).model(), "AN-10");

  // An analog: the nut for the bolt, at a ratio typed with a comma.
  auto bolt = row_of(table, "Bolt M8");
  ASSERT_TRUE(bolt);
  painted_twice();
  ASSERT_TRUE(test::click_cell_action(table, *bolt, column(table, "action"), "analogs"));
  auto* analogs = wait_for_dialog<app::ProductAnalogsContent>();
  ASSERT_NE(analogs, nullptr);
  ASSERT_TRUE(test::run_until([&] { return !analogs->loading(); }));
  ASSERT_TRUE(analogs->can_write());
  painted_twice();
  analogs->add();
  auto* picker = wait_for_dialog<app::ProductSearchContent>();
  ASSERT_NE(picker, nullptr);
  // The server lists the products in the order they were added: the bolt, the nut, then the new
  // anchor. Index 1 is therefore the nut.
  ASSERT_TRUE(test::run_until([&] { return picker->products().size() == 3u; }));
  picker->pick(1);
  app::LinkedItemFormScaffold* analog_form = wait_for_dialog<app::LinkedItemFormScaffold>();
  ASSERT_NE(analog_form, nullptr);
  auto fields = test::find_all<app::QuenloTextField>(*analog_form);
  ASSERT_FALSE(fields.empty());
  // Typed with spaces and a comma; the request below must carry "1.5".
  fields.front()->controller()->set_text(" 1,5 ");
  painted_twice();
  test::click_button(analog_form->save_button());
  ASSERT_TRUE(test::run_until([&] { return analogs->analogs().size() == 1u; }, 20s));
  EXPECT_EQ(last_request<quenlo::CreateProductAnalogRequest>(method("CreateAnalog")).ratio(), "1.5");
  painted_twice();
  test::save_png(window, "products_analogs");
  test::press_key(window, GDK_KEY_Escape);
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // Deactivate the bolt from its row: only that row changes.
  bolt = row_of(table, "Bolt M8");
  painted_twice();
  ASSERT_TRUE(test::click_cell_action(table, *bolt, column(table, "action"), "toggle"));
  // The text of the shown cell is awaited, so this covers the whole way from the click through the
  // server's row and back to the table.
  ASSERT_TRUE(test::run_until([&] {
    auto row = row_of(table, "Bolt M8");
    return row && table.model().grid().row(*row).text("is_active") == "false";
  }));
  EXPECT_FALSE(last_request<quenlo::SetActiveProductRequest>(method("SetActive")).active());

  // A click on the nut's name opens its journal.
  const auto nut = row_of(table, "Nut M8");
  ASSERT_TRUE(nut);
  painted_twice();
  // The click goes ten pixels inside the cell's left edge and halfway down its height, in the
  // coordinates of the tree view that draws the name column.
  const Gdk::Rectangle name_cell = test::cell_area(table, *nut, column(table, "name"));
  test::click_at(*table.grid_view().view_of(column(table, "name")), name_cell.get_x() + 10,
                 name_cell.get_y() + name_cell.get_height() / 2.0);
  auto* journal = wait_for_dialog<app::ProductJournalView>();
  ASSERT_NE(journal, nullptr);
  EXPECT_TRUE(test::run_until([&] { return calls_to("/quenlo.WsStocksService/ListJournal") >= 1u; }));
  test::press_key(window, GDK_KEY_Escape);
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // Export the checked nut.
  page.controller().set_selected("p2", true);
  // The answer of the save dialog is queued before the click that asks for it.
  plugins.files->saves.push_back(
      quenlo::embedding::SaveResult{std::string("/tmp/products.csv"), std::nullopt});
  ASSERT_TRUE(page.page().action(2).get_sensitive());
  test::click_button(page.page().action(2));
  ASSERT_TRUE(test::run_until([&] { return plugins.files->save_requests.size() == 1u; }));
  const auto& saved = plugins.files->save_requests.front();
  const std::string text(saved.bytes.begin(), saved.bytes.end());
  // The nut was seeded with a name and no full name, and the exported line carries the name in two
  // neighbouring fields.
  EXPECT_NE(text.find("Nut M8;Nut M8;"), std::string::npos) << text;
  // A finished export clears the selection.
  ASSERT_TRUE(test::run_until([&] { return page.controller().selected_count() == 0u; }));

  // One product's file that cannot be written is an error, not a silent success.
  notices().clear();
  // No path and an error: the picker's answer when the file could not be written.
  plugins.files->saves.push_back(
      quenlo::embedding::SaveResult{std::nullopt, quenlo::embedding::FileError{"io", "disk full"}});
  painted_twice();
  ASSERT_TRUE(test::click_cell_action(table, *row_of(table, "Nut M8"), column(table, "action"), "save"));
  ASSERT_TRUE(test::run_until([&] {
    // The first request came from the export above, so this one is the second.
    return plugins.files->save_requests.size() == 2u && notices().current() &&
           notices().current()->style == app::SnackBarStyle::error;
  }));
  // A single product's file is named after the product.
  EXPECT_EQ(plugins.files->save_requests.back().options.suggested_name, "Nut M8.csv");

  // Import a CSV file.
  pick_csv("Washer 8;;;;;;\n");
  test::click_button(page.fab().main_button());
  ASSERT_TRUE(test::run_until([&] { return page.fab().file_button().get_mapped(); }));
  test::click_button(page.fab().file_button());
  // The fourth row is the one that the CSV handler adds, seen after the table has loaded again.
  ASSERT_TRUE(test::run_until([&] { return calls_to(method("CreateCSV")) == 1u && rows() == 4u; }, 20s));
  EXPECT_TRUE(test::run_until([&] {
    // The server answers a created row with a blank error text; that must count as success and not
    // be told as a refused row.
    return notices().current() && notices().current()->style == app::SnackBarStyle::info &&
           notices().current()->message == app::tr("admin_product_imported");
  })) << "the import is told as done";
  painted_twice();
  test::save_png(window, "products_after_import");
  expect_no_not_found();
}

// An import whose first piece is taken with row errors and whose second is
// refused: one notice, the failure with what the first piece did under it.
TEST_F(ProductsInTheApp, AnImportThatFailsMidwayIsOneNoticeWithWhatWasDone) {
  // Shared because the handler keeps its own copy, and atomic because the handler may be run on
  // the server's own threads.
  auto answered = std::make_shared<std::atomic<int>>(0);
  server.respond(method("CreateCSV"), [answered](const test::CapturedCall&) {
    // fetch_add gives the value before the addition: 0 for the first piece, which is taken, and 1
    // or more for later ones, which are refused.
    if (answered->fetch_add(1) > 0) {
      test::ScriptedReply refused;
      refused.code = grpc::StatusCode::UNAVAILABLE;
      refused.message = "gone";
      return refused;
    }
    quenlo::ProductBatchResponse out;
    out.set_count(1);
    out.add_errors("row 5: no unit");
    return test::ok(out);
  });
  auto* screen = open_catalogue();
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  // Two pieces' worth of rows.
  std::string rows;
  // One row is 213 bytes, small beside a piece, and the loop stops just past one and a half
  // pieces. The file is thus split in two, with the second piece well short of full.
  const std::string row = "Washer;" + std::string(200, 'w') + ";;;;;\n";
  while (rows.size() < app::ProductListController::kCsvPieceBytes * 3 / 2) rows += row;
  pick_csv(rows);
  notices().clear();
  test::click_button(page.fab().main_button());
  ASSERT_TRUE(test::run_until([&] { return page.fab().file_button().get_mapped(); }));
  test::click_button(page.fab().file_button());
  // The minute allows for building and sending the large file; the messages tell a missing second
  // call from a notice that did not come.
  ASSERT_TRUE(
      test::run_until([&] { return notices().current() && !page.controller().is_create_submitting(); }, 60s))
      << "calls " << calls_to(method("CreateCSV")) << ", waiting " << notices().waiting();
  // Exactly two: the refused piece is not sent again.
  EXPECT_EQ(calls_to(method("CreateCSV")), 2u);
  EXPECT_EQ(notices().waiting(), 0u) << "one notice";
  const app::SnackBar& told = *notices().current();
  EXPECT_EQ(told.style, app::SnackBarStyle::error);
  // Built from what the first piece answered, one created product and one refused row.
  const std::string done =
      app::batch_outcome_text(app::tr("admin_product_imported"), {1, {"row 5: no unit"}});
  // The leading line break requires this outcome to begin a line of its own, under the text of the
  // failure.
  EXPECT_NE(told.message.find("\n" + done), std::string::npos)
      << "what the first piece did: " << told.message;
}

}  // namespace
