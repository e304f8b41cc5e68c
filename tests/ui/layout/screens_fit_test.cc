// The working screens at the main window's opening size and at the smallest
// window the program allows, in English and Russian, as a root administrator
// inside a workspace: each screen's working content (tree rows, table
// columns, the dialog's buttons) lies whole inside the visible area and under
// nothing else. Pictures of the warehouse, supply-plan, promo-code and
// user-audit screens go to the build directory's screenshots/layout.
#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/scrollbar.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <utility>

#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/acl_roles_selector_box.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"
#include "app/routes.h"
#include "app/view/apps/admin/promo_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/apps/admin/user_audit_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "app/view/layouts/layout.h"
#include "app/view/layouts/left_bar.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/layout/layout_picture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/popup_checks.h"
#include "tests/ui/runner/real_pointer.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/window_sizes.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;

// The opening size and the smallest window (portrait: 300 wide, 500 high).
constexpr test::WindowSize kSizes[] = {{"opening", 1280, 720}, test::kPopupWindowSizes[2]};

struct Look {
  test::WindowSize size;
  const char* language;
};

std::string look_name(const ::testing::TestParamInfo<Look>& info) {
  return std::string(info.param.size.name) + "_" + info.param.language;
}

quenlo::ListStocksArrayResponse stocks_below(const std::string& parent) {
  quenlo::ListStocksArrayResponse out;
  const auto add = [&out](const char* id, const char* name, const char* path, bool children) {
    auto* s = out.add_stocks();
    s->set_id(id);
    s->set_name(name);
    s->set_path(path);
    s->set_inn("7701");
    s->set_has_children(children);
  };
  if (parent.empty()) {
    add("s1", "Central", "1", true);
    add("s2", "North", "2", false);
    add("s3", "South", "3", false);
    add("s4", "Depot East", "4", false);
  } else if (parent == "s1") {
    add("s11", "Shelf A", "1.1", false);
  }
  return out;
}

// The most the user dialogs' role box may be high.
constexpr int kRoleBoxMost = 196;

// What is wrong with a role box: higher than `most`, or scrolling its roles
// in less height than that.
std::vector<std::string> role_box_faults(app::AclRolesSelectorBox& box, int most) {
  std::vector<std::string> out;
  if (!box.get_mapped()) return out;
  const int high = box.get_allocated_height();
  if (high > most)
    out.push_back("the role box is " + std::to_string(high) + " px high, more than " + std::to_string(most));
  for (Gtk::ScrolledWindow* rows : test::find_all<Gtk::ScrolledWindow>(box)) {
    auto v = rows->get_vadjustment();
    if (v->get_upper() > v->get_page_size() + 1 && high < most)
      out.push_back("the role box shows part of its roles, scrolled, in " + std::to_string(high) + " of " +
                    std::to_string(most) + " px");
  }
  return out;
}

class ScreensFit : public test::AdminInAppTest, public ::testing::WithParamInterface<Look> {
 protected:
  ScreensFit() {
    window.set_default_size(GetParam().size.width, GetParam().size.height);
    test::script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
    server.respond("/quenlo.WsStocksService/ListTopLevelStocks",
                   [](const test::CapturedCall&) { return test::ok(stocks_below("")); });
    server.respond("/quenlo.WsStocksService/ListNextLevelStocks", [](const test::CapturedCall& call) {
      return test::ok(stocks_below(call.request<quenlo::ListNextLevelStocksRequest>().parent_id()));
    });
    quenlo::BalanceEntriesResponse balances;
    for (int i = 1; i <= 6; ++i) {
      auto* e = balances.add_entries();
      e->set_product_id("p" + std::to_string(i));
      e->set_product_name("Bolt M" + std::to_string(4 + 2 * i));
      e->set_product_model("M-" + std::to_string(i));
      e->set_balance(std::to_string(i) + ".500");
    }
    server.reply("/quenlo.WsStocksService/GetStockBalances", balances);
    quenlo::ListSupplyPlansPaginatedResponse plans;
    server.reply("/quenlo.WsSupplyPlansService/ListPaginated", plans);
    https.reply_json("GET", "/api/v1/billing/promo", 200,
                     {{"items",
                       {{{"id", "p1"},
                         {"code", "SPRING25"},
                         {"source", "mail"},
                         {"discount_percent", 15},
                         {"is_active", true},
                         {"redemption_count", 3},
                         {"valid_from", "2026-03-01T00:00:00"},
                         {"valid_until", "2026-04-01T00:00:00"}}}},
                      {"total", 1},
                      {"page", 1},
                      {"total_pages", 1}});
    quenlo::DeletedUsersListResponse deleted;
    auto* item = deleted.add_items();
    item->set_user_id("d1");
    item->set_deletion_kind("self");
    item->set_reason("moved abroad");
    server.reply("/quenlo.RootService/ListDeletedUsers", deleted);
    server.reply("/quenlo.InfoService/GetAclInfo", test::service_roles());
  }

  // Signed in, in the look's language, inside workspace "Site 7".
  void arrive() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    // The landing comes after the frame: moving on before it would be undone.
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, test::kComesWithin))
        << route();
    if (std::string(GetParam().language) != "en") {
      root().frame().actions.change_language(app::Language::from_code(GetParam().language));
      // Done once its texts are read and the screens have taken them: a
      // screen built before shows the old language's texts until then.
      ASSERT_TRUE(test::run_until(
          [&] {
            return root().frame().customizer.current_language().code == GetParam().language &&
                   !root().frame().actions.language_switch_running();
          },
          test::kComesWithin));
      painted_twice();
    }
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    app::WorkspaceSessionService::instance().set_connected("Site 7");
  }
  template <typename T>
  T* open(const std::string& path) {
    if (!root().navigator().off_all(path)) return nullptr;
    T* screen = nullptr;
    test::run_until([&] { return route() == path && (screen = screen_as<T>()) && screen->get_mapped(); },
                    test::kComesWithin);
    return screen;
  }
  // Waits for the window to settle and answers what hides the widget.
  std::string hidden(Gtk::Widget& widget, const std::vector<Gtk::Widget*>& over = {}) {
    std::string fault;
    test::run_until(
        [&] {
          fault = test::hidden_part(widget, over);
          return fault.empty();
        },
        2s);
    return fault;
  }
  void picture(const std::string& screen) {
    painted_twice();
    const std::string name = screen + "_" + GetParam().size.name + "_" + GetParam().language;
    test::keep_layout_picture(window, name);
  }
  // The header buttons of a table's columns, left to right.
  static std::vector<Gtk::Widget*> headers(app::GenericTable& table) {
    std::vector<Gtk::Widget*> out;
    for (std::size_t i = 0; i < table.model().columns().size(); ++i) {
      if (auto* column = table.grid_view().tree_column(i)) out.push_back(column->get_button());
    }
    return out;
  }
  bool opening() const { return GetParam().size.width == 1280; }
  // The left bar of the promo codes screen once it is shown, not one of the
  // screen being left: the administrator's whole menu, outside a workspace.
  app::LeftBar* admin_left_bar() {
    app::WorkspaceSessionService::instance().set_disconnected();
    auto* screen = open<app::AdminPromoListScreen>("/app/admin/promo");
    EXPECT_NE(screen, nullptr) << route();
    if (!screen) return nullptr;
    painted_twice();
    return test::find_widget<app::LeftBar>(*screen);
  }
  // The scrolled window of a left bar's menu.
  static Gtk::ScrolledWindow* menu_of(app::LeftBar& bar) {
    Gtk::ScrolledWindow* menu = nullptr;
    for (Gtk::Widget* w = bar.entry_buttons().front(); w && !menu; w = w->get_parent())
      menu = dynamic_cast<Gtk::ScrolledWindow*>(w);
    return menu;
  }
  // Opens every route of the signed-in screens in turn and hands each one's
  // path and screen, once shown, to `visit`.
  void for_every_route(const std::function<void(const std::string& path, Gtk::Widget& screen)>& visit) {
    for (const app::RouteRule& rule : app::route_rules()) {
      if (rule.path.rfind("/app/", 0) != 0) continue;
      SCOPED_TRACE(rule.path);
      auto* screen = open<Gtk::Widget>(rule.path);
      ASSERT_NE(screen, nullptr) << route();
      painted_twice();
      visit(rule.path, *screen);
      if (HasFatalFailure()) return;
    }
  }

  // The warehouses screen with the balances of stock "Central" shown; null
  // when it does not come.
  app::WsStockListScreen* central_balances() {
    auto* screen = open<app::WsStockListScreen>("/app/ws/warehouses");
    if (!screen) return nullptr;
    auto& page = screen->page();
    if (!test::run_until([&] { return page.tile("s4") && !page.rebuild_pending(); }, test::kComesWithin))
      return nullptr;
    page.tile("s1")->tap();
    if (!test::run_until([&] { return page.products().shown().size() == 6u && !page.rebuild_pending(); },
                         test::kComesWithin))
      return nullptr;
    return screen;
  }
  // Each text field of `root` shows a text longer than itself with nothing
  // drawn over its ends.
  static void expect_long_texts_bare(Gtk::Widget& root, const char* what) {
    for (const std::string& fault : test::blocks_over_long_text(root)) ADD_FAILURE() << what << ": " << fault;
  }

  // Where the screen's page title stands in the window, for the screens with one.
  void note_title_height(const std::string& path, Gtk::Widget& screen) {
    for (app::AppPageHeader* header : test::find_all<app::AppPageHeader>(screen)) {
      if (!header->get_mapped()) continue;
      if (const auto area = test::area_in(header->title(), window)) title_heights_[path] = area->get_y();
      title_texts_[path] = header->title().get_text();
      return;
    }
  }
  // Every page title stands at one height: the one most pages share.
  void expect_titles_level() {
    std::map<int, int> count;
    for (const auto& [path, y] : title_heights_) ++count[y];
    ASSERT_FALSE(count.empty()) << "no page title seen";
    const int usual = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
    for (const auto& [path, y] : title_heights_)
      EXPECT_EQ(y, usual) << path << ": its page title stands " << y - usual << " px off the others'";
  }
  std::map<std::string, int> title_heights_;
  // The page titles read, as each language gives them.
  void expect_titles_read() {
    const struct {
      const char* path;
      const char* en;
      const char* ru;
    } titles[] = {
        {"/app/tools/ombrel-converter", "JSON to Excel converter", "Конвертер JSON в Excel"},
    };
    const bool russian = std::string(GetParam().language) == "ru";
    for (const auto& t : titles) {
      const auto read = title_texts_.find(t.path);
      if (read == title_texts_.end()) {
        ADD_FAILURE() << t.path << ": no page title seen";
        continue;
      }
      EXPECT_EQ(read->second, russian ? t.ru : t.en) << t.path << ": its page title";
    }
  }
  std::map<std::string, std::string> title_texts_;

  // The shown buttons of the screen's floating area.
  std::vector<Gtk::Button*> floating_buttons() {
    std::vector<Gtk::Button*> out;
    for (auto* layout : test::find_all<app::Layout>(window))
      if (layout->get_mapped())
        for (auto* b : test::find_all<Gtk::Button>(layout->floating_area()))
          if (b->get_mapped()) out.push_back(b);
    return out;
  }
  // The faults of the tables the floating button rests over: each keeps its
  // rows down to its end (no empty band under them), and its last row,
  // scrolled to the end, comes to rest above the button.
  std::vector<std::string> floating_table_faults(Gtk::Widget& screen) {
    std::vector<std::string> faults;
    const std::vector<Gtk::Button*> fabs = floating_buttons();
    auto* frame = test::find_widget<app::Layout>(screen);
    // Elsewhere the frame keeps room for the button below the page.
    if (fabs.empty() || !frame || frame->scrollable() || frame->form() != app::LayoutForm::wide)
      return faults;
    for (app::GenericTable* table : test::find_all<app::GenericTable>(screen)) {
      auto& grid = table->grid_view();
      if (!grid.get_mapped() || !grid.scroller().get_mapped()) continue;
      const auto rows = test::area_in(grid.scroller(), grid);
      if (!rows) continue;
      const int band = grid.get_allocated_height() - (rows->get_y() + rows->get_height());
      if (band > 1) faults.push_back("the rows end " + std::to_string(band) + " px above the table's end");
      const std::size_t count = table->model().grid().row_count();
      if (count == 0) continue;
      auto v = grid.scroller().get_vadjustment();
      v->set_value(v->get_upper() - v->get_page_size());
      painted_twice();
      const Gdk::Rectangle cell = test::cell_area(*table, count - 1, 0);
      Gtk::TreeView& view = *grid.view_of(0);
      int x = 0, y = 0;
      view.convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
      if (!view.translate_coordinates(window, x, y, x, y)) continue;
      const auto table_at = test::area_in(grid, window);
      // The last row across the table, in the window.
      const Gdk::Rectangle last(table_at->get_x(), y, table_at->get_width(), cell.get_height());
      for (Gtk::Button* fab : fabs) {
        const auto at = test::area_in(*fab, window);
        Gdk::Rectangle overlap = last;
        if (at && overlap.intersects(*at))
          faults.push_back("the last row, scrolled to the end (" + test::describe(last) +
                           "), lies under the floating button (" + test::describe(*at) + ")");
      }
      v->set_value(v->get_lower());
    }
    return faults;
  }
  // The faults of `root`'s controls once the window has settled: each out of
  // reach, and each fixed one (not in a scrolled part) under a floating button
  // (a dialog lies over them: `over_floating`).
  std::vector<std::string> unreachable_controls(Gtk::Widget& root, bool over_floating = false) {
    std::vector<Gtk::Widget*> floating;
    if (!over_floating)
      for (Gtk::Button* b : floating_buttons()) floating.push_back(b);
    std::vector<std::string> faults;
    test::run_until(
        [&] {
          faults = test::controls_out_of_reach(root, floating);
          return faults.empty();
        },
        2s);
    return faults;
  }
};

TEST_P(ScreensFit, TheWarehouseTreeAndBalancesAreShown) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* screen = central_balances();
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  painted_twice();

  // The first stock is shown whole (the tree card keeps its least 148 above
  // the balances' 280 at the opening size); the rest are a turn of the wheel
  // away.
  EXPECT_EQ(hidden(*page.tile("s1")), "");
  // The tree card starts where the header's gap ends.
  Gtk::Widget& card = *page.divider().get_child1();
  const auto card_at = test::area_in(card, page);
  ASSERT_TRUE(card_at);
  Gtk::Widget& header = *page.get_children().front();
  EXPECT_LE(card_at->get_y(), header.get_allocated_height() + 24 + 2) << "a band above the tree card";
  if (opening()) picture("warehouses");
  // The last stock is reached with the mouse wheel.
  auto* scroller_of_tree = dynamic_cast<Gtk::ScrolledWindow*>(page.tree_rows().get_parent()->get_parent());
  ASSERT_NE(scroller_of_tree, nullptr);
  Gtk::Widget& last = *page.tile("s4");
  for (int i = 0; i < 20 && !test::hidden_part(last).empty(); ++i) {
    test::scroll_down(*scroller_of_tree);
    test::pump_for(20ms);
  }
  EXPECT_EQ(hidden(last), "") << "the wheel does not bring the last stock into view";

  // The balances show several rows; the smallest window's frame does not
  // scroll: the panel below the divider scrolls within its share, where the
  // wheel over it brings them.
  auto& table = page.products().table();
  auto& scroller = table.grid_view().scroller();
  auto* frame = test::find_widget<app::Layout>(*screen);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->scroller(), nullptr) << "the frame scrolls";
  if (opening()) {
    EXPECT_EQ(hidden(scroller), "");
  } else {
    // The slot is lower than the table: the wheel takes it to its end, where
    // the table's lower rows are.
    auto* panel_slot = dynamic_cast<Gtk::ScrolledWindow*>(
        Glib::wrap(gtk_widget_get_ancestor(GTK_WIDGET(page.products().gobj()), GTK_TYPE_SCROLLED_WINDOW)));
    ASSERT_NE(panel_slot, nullptr) << "the panel has no scrolling slot";
    auto v = panel_slot->get_vadjustment();
    for (int i = 0; i < 40 && v->get_value() + v->get_page_size() < v->get_upper(); ++i) {
      test::scroll_down(*panel_slot);
      test::pump_for(20ms);
    }
    EXPECT_GT(v->get_value(), 0) << "the wheel does not scroll the panel";
    EXPECT_GE(v->get_value() + v->get_page_size(), v->get_upper())
        << "the wheel stops short of the panel's end";
  }
  EXPECT_GE(scroller.get_allocated_height(), 2 * table.grid_view().row_height())
      << "room for no balance row below the header";
}

// The transfer and the inventory of a ticked balance line show a refused
// quantity (more than the balance; a comma) in red. Pictures of both.
TEST_P(ScreensFit, TheQuantityDialogsShowARefusedQuantityInRed) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* screen = central_balances();
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& panel = page.products();
  const auto buttons = panel.operation_buttons();  // add, transfer, inventory, ...
  painted_twice();
  test::click_table_cell(panel.table(), 0, 0);
  ASSERT_TRUE(
      test::run_until([&] { return buttons[2]->enabled() && !page.rebuild_pending(); }, test::kComesWithin));
  struct Case {
    std::size_t button;
    const char* typed;
    const char* name;
    const char* table_id;  // or its start
  };
  for (const Case& c :
       {Case{1, "99", "transfer", "ws_stock_op_"}, Case{2, "1,5", "inventory", "ws_stock_inventory"}}) {
    SCOPED_TRACE(c.name);
    test::click_button(*buttons[c.button]);
    app::StockQuantityContent* grid = nullptr;
    ASSERT_TRUE(test::run_until(
        [&] {
          grid = layer().empty() ? nullptr
                                 : test::find_widget<app::StockQuantityContent>(*layer().card(layer().top()));
          return grid && grid->get_mapped();
        },
        test::kComesWithin));
    ASSERT_FALSE(grid->grid().products().empty());
    Gtk::Widget* fill = grid->get_parent();
    while (fill && !dynamic_cast<app::PortraitImeFillScroll*>(fill)) fill = fill->get_parent();
    EXPECT_NE(fill, nullptr) << "the form does not scroll with its bottom kept above a keyboard";
    const std::string id = grid->grid().products().front().product_id;
    Gtk::Entry* entry = grid->entry(id);
    ASSERT_NE(entry, nullptr);
    entry->set_text(c.typed);
    ASSERT_EQ(grid->grid().state(id), app::QuantityCellState::invalid);
    // Once the theme's change of colour has run its course.
    const std::string red = Gdk::RGBA("#DC3545").to_string();
    std::string shown;
    test::run_until(
        [&] {
          shown = entry->get_style_context()->get_color(entry->get_state_flags()).to_string();
          return shown == red;
        },
        3s);
    EXPECT_EQ(shown, red) << "the refused quantity's text";
    // The shared table keeps its widths under the dialog's own id.
    EXPECT_EQ(grid->table().model().params().table_id.rfind(c.table_id, 0), 0u)
        << grid->table().model().params().table_id;
    painted_twice();
    // The input lies over its quantity cell, and the refused cell is tinted
    // red around it; in a narrow window once the grid is scrolled to it.
    auto& scroller = grid->table().grid_view().scroller();
    if (!opening()) {
      auto sideways = scroller.get_hadjustment();
      sideways->set_value(sideways->get_upper() - sideways->get_page_size());
    }
    test::run_until([&] { return entry->get_child_visible() && entry->get_mapped(); }, 3s);
    painted_twice();
    int x = 0, y = 0;
    ASSERT_TRUE(entry->translate_coordinates(scroller, 0, 0, x, y));
    ASSERT_TRUE(entry->get_child_visible() && entry->get_mapped()) << "the first row's input is not shown";
    EXPECT_GT(y, 0) << "the input covers the header";
    const auto saved = test::save_png(window, std::string("quantity_cell_") + c.name);
    const auto shot = Gdk::Pixbuf::create_from_file(saved);
    int wx = 0, wy = 0;
    ASSERT_TRUE(entry->translate_coordinates(window, -3, entry->get_allocated_height() / 2, wx, wy));
    ASSERT_TRUE(wx >= 0 && wy >= 0 && wx < shot->get_width() && wy < shot->get_height());
    const guint8* px = shot->get_pixels() + wy * shot->get_rowstride() + wx * shot->get_n_channels();
    EXPECT_GT(px[0], px[1] + 10) << "beside the refused input: rgb(" << int(px[0]) << "," << int(px[1]) << ","
                                 << int(px[2]) << ")";
    if (opening()) {
      // The grid fits the dialog at the opening size: the quantity input
      // lies whole in view, with no sideways scroll.
      EXPECT_LE(x + entry->get_allocated_width(), scroller.get_allocated_width())
          << "the quantity input ends past the grid's view";
      EXPECT_EQ(scroller.get_hadjustment()->get_upper(), scroller.get_hadjustment()->get_page_size())
          << "the grid scrolls sideways";
    }
    picture(std::string("quantity_") + c.name + "_refused");
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin))
        << "Escape left the dialog";
    painted_twice();
  }
}

// An expanded stock's child shows at once, and the divider starts at the
// tree's share of 0.4 again when the screen is entered again.
TEST_P(ScreensFit, TheSupplyPlanTreeShowsAnExpandedChildAndTheDividerStartsAgain) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* screen = open<app::WsSupplyPlanListScreen>("/app/ws/supply-plans");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  ASSERT_TRUE(
      test::run_until([&] { return page.tile("s1") && !page.rebuild_pending(); }, test::kComesWithin));
  page.tile("s1")->tap();
  ASSERT_TRUE(test::run_until(
      [&] { return page.tile("s1") && page.tile("s1")->expander() && !page.rebuild_pending(); },
      test::kComesWithin));
  test::click_button(*page.tile("s1")->expander());
  ASSERT_TRUE(
      test::run_until([&] { return page.tile("s11") && !page.rebuild_pending(); }, test::kComesWithin));
  painted_twice();
  // The tree card keeps its least height: the child is a turn of the wheel
  // away.
  auto* scroller_of_tree = dynamic_cast<Gtk::ScrolledWindow*>(page.tree_rows().get_parent()->get_parent());
  ASSERT_NE(scroller_of_tree, nullptr);
  for (int i = 0; i < 20 && !test::hidden_part(*page.tile("s11")).empty(); ++i) {
    test::scroll_down(*scroller_of_tree);
    test::pump_for(20ms);
  }
  EXPECT_EQ(hidden(*page.tile("s11")), "") << "the expanded stock's child";
  if (opening()) picture("supply_plans");

  // Dragging the divider down, leaving and coming back (the smallest window
  // leaves the divider no room to move).
  if (!opening()) return;
  // At the opening size the tree card and the balances both stand at their
  // least heights too: a taller window gives the divider room.
  window.resize(GetParam().size.width, 900);
  ASSERT_TRUE(test::run_until([&] { return window.get_allocated_height() == 900; }, test::kComesWithin));
  painted_twice();
  Gtk::Paned& divider = page.divider();
  const int start = divider.get_position();
  const int body = divider.get_allocated_height();
  EXPECT_EQ(start, std::lround(0.4 * (body - 8))) << "the taller window moved the tree's share off 0.4";
  const int moved = start + 30;
  divider.set_position(moved);
  painted_twice();
  ASSERT_EQ(divider.get_position(), moved) << "the divider did not follow the drag";
  ASSERT_NE(open<app::WsStockListScreen>("/app/ws/warehouses"), nullptr);
  auto* again = open<app::WsSupplyPlanListScreen>("/app/ws/supply-plans");
  ASSERT_NE(again, nullptr);
  painted_twice();
  EXPECT_TRUE(
      test::run_until([&] { return again->page().divider().get_position() == start; }, test::kComesWithin))
      << "the divider is at " << again->page().divider().get_position() << ", starts at " << start
      << " (body " << again->page().divider().get_allocated_height() << ", first body " << body << ")";
}

// Every column of a wide administrators' table, headers included, is
// reached: the last one is brought into view by the table's own scrolling.
TEST_P(ScreensFit, WideTablesShowTheirLastColumns) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  struct Screen {
    const char* route;
    const char* picture;
    std::function<app::GenericTable*(Gtk::Widget&)> table;
  };
  const Screen screens[] = {
      {"/app/admin/promo", "promo_codes",
       [](Gtk::Widget& w) {
         return &dynamic_cast<app::AdminPromoListScreen&>(w).page().table_box().table();
       }},
      {"/app/admin/user-audit", "user_audit",
       [](Gtk::Widget& w) { return &dynamic_cast<app::UserAuditScreen&>(w).table(); }},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.route);
    auto* screen = open<Gtk::Widget>(s.route);
    ASSERT_NE(screen, nullptr) << route();
    app::GenericTable* table = s.table(*screen);
    ASSERT_TRUE(test::run_until(
        [&] { return table->model().grid().row_count() == 1u && table->grid_view().get_mapped(); },
        test::kComesWithin));
    painted_twice();
    if (opening()) picture(s.picture);
    auto columns = headers(*table);
    ASSERT_FALSE(columns.empty());
    // Scrolled to the right end as far as the table lets the user, again
    // while the table still settles its widths (a scroll bar coming in
    // narrows it and moves the end): until, two painted frames after the
    // scroll, the end is still where it was scrolled to.
    auto h = table->grid_view().scroller().get_hadjustment();
    test::run_until(
        [&] {
          h->set_value(h->get_upper() - h->get_page_size());
          painted_twice();
          return h->get_value() == h->get_upper() - h->get_page_size() &&
                 test::hidden_part(*columns.back()).empty();
        },
        test::kComesWithin);
    EXPECT_EQ(hidden(*columns.back()), "") << "the last column's header";
  }
}

// Every entry of the administrator's left menu shows its title on one line
// (a title longer than the bar is cut at the bar's edge, without an
// ellipsis), so that all entries are equally high, and the support-requests
// counter lies inside the bar.
TEST_P(ScreensFit, TheLeftMenuShowsOneLineTitlesAndItsCounterWhole) {
  quenlo::IssuesListResponse issues;
  issues.set_total(12);
  server.reply("/quenlo.IssuesService/ListIssues", issues);
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* bar = admin_left_bar();
  ASSERT_FALSE(HasFailure());
  // The smallest window keeps the menu in its drawer.
  if (!bar || !bar->get_mapped()) {
    EXPECT_FALSE(opening()) << "no left menu at the opening size";
    return;
  }
  // The counters stand over their entries: each lies whole inside the bar.
  std::vector<app::InboxCountBadge*> badges;
  ASSERT_TRUE(test::run_until(
      [&] {
        badges = test::find_all<app::InboxCountBadge>(*bar);
        return !badges.empty() && std::all_of(badges.begin(), badges.end(),
                                              [](app::InboxCountBadge* b) { return b->get_mapped(); });
      },
      test::kComesWithin))
      << "no support-requests counter";
  painted_twice();
  for (app::InboxCountBadge* badge : badges) EXPECT_EQ(hidden(*badge), "");
  ASSERT_FALSE(bar->entry_buttons().empty());
  // A menu longer than the bar scrolls: each entry is read once the wheel
  // has brought it in.
  const std::vector<Gtk::Button*> entries = bar->entry_buttons();
  Gtk::ScrolledWindow* menu = menu_of(*bar);
  ASSERT_NE(menu, nullptr);
  for (Gtk::Button* entry : entries) {
    for (int i = 0; i < 40 && !test::hidden_part(*entry).empty(); ++i) {
      test::scroll_down(*menu);
      test::pump_for(20ms);
    }
    EXPECT_EQ(entry->get_allocated_height(), entries.front()->get_allocated_height())
        << "an entry higher than the first pushes those below it";
    for (Gtk::Label* label : test::find_all<Gtk::Label>(*entry)) {
      if (label->get_text().empty()) continue;
      SCOPED_TRACE(label->get_text().raw());
      // What holds the text lies whole in the bar; the text ends at its edge.
      EXPECT_EQ(hidden(*label->get_parent()), "");
      EXPECT_EQ(label->get_layout()->get_line_count(), 1) << "the title takes more than one line";
      EXPECT_FALSE(label->get_layout()->is_ellipsized()) << "the title ends in an ellipsis";
    }
  }
}

// Every screen a root administrator reaches inside a workspace, and the
// dialog of its floating button: each button, field and list on it is in
// view or a scroll away, none under the floating button, and each table has
// room for a row.
TEST_P(ScreensFit, EveryScreenAndItsDialogKeepTheirControlsWithinReach) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  std::size_t dialogs = 0;
  std::size_t popups = 0;  // the drop-downs of the screens and their dialogs
  std::size_t role_boxes = 0;
  for_every_route([&](const std::string& path, Gtk::Widget& screen) {
    for (const std::string& fault : unreachable_controls(screen)) ADD_FAILURE() << fault;
    for (const std::string& fault : test::cut_captions(screen)) ADD_FAILURE() << fault;
    for (const std::string& fault : test::popups_below_faults(screen, window, popups)) ADD_FAILURE() << fault;
    expect_long_texts_bare(screen, "screen");
    note_title_height(path, screen);
    for (app::GenericTable* table : test::find_all<app::GenericTable>(screen)) {
      auto& rows = table->grid_view().scroller();
      if (!rows.get_mapped()) continue;  // the table's empty or failed state instead
      EXPECT_EQ(test::unreachable_part(rows), "") << "the table's rows";
      auto columns = headers(*table);
      const int header =
          columns.empty() || !columns.front()->get_mapped() ? 0 : columns.front()->get_allocated_height();
      if (table->model().grid().row_count() > 0) {
        EXPECT_GE(rows.get_allocated_height(), header + table->grid_view().row_height())
            << "no room for a row";
      }
      // A failed load's notice and retry stand below the header row.
      Gtk::Button& retry = table->retry_button();
      if (retry.get_mapped() && header > 0) {
        const auto notice = test::area_in(retry, window), head = test::area_in(*columns.front(), window);
        ASSERT_TRUE(notice && head);
        EXPECT_GE(notice->get_y(), head->get_y() + header) << "the retry lies on the header row";
      }
    }
    std::string name = path.substr(5);
    std::replace(name.begin(), name.end(), '/', '_');
    picture("screen_" + name);
    for (const std::string& fault : floating_table_faults(screen)) ADD_FAILURE() << fault;
    // The floating button's dialog, if it opens one.
    Gtk::Button* fab = nullptr;
    for (Gtk::Button* b : floating_buttons())
      if (!fab && b->get_sensitive()) fab = b;
    if (!fab) return;
    test::click_button(*fab);
    if (!test::run_until([&] { return !layer().empty(); }, 3s)) return;
    ++dialogs;
    painted_twice();
    Gtk::Box* card = layer().card(layer().top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(test::hidden_part(*card), "") << "the dialog's card";
    for (const std::string& fault : unreachable_controls(*card, true)) ADD_FAILURE() << "dialog: " << fault;
    for (const std::string& fault : test::cut_captions(*card)) ADD_FAILURE() << "dialog: " << fault;
    for (const std::string& fault : test::popups_below_faults(*card, window, popups))
      ADD_FAILURE() << "dialog: " << fault;
    for (app::AclRolesSelectorBox* box : test::find_all<app::AclRolesSelectorBox>(*card)) {
      ++role_boxes;
      for (const std::string& fault : role_box_faults(*box, kRoleBoxMost))
        ADD_FAILURE() << "dialog: " << fault;
    }
    expect_long_texts_bare(*card, "dialog");
    picture("dialog_" + name);
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin))
        << "Escape left the dialog";
  });
  expect_titles_level();
  expect_titles_read();
  EXPECT_GE(dialogs, 5u) << "the floating buttons open their dialogs";
  EXPECT_GE(popups, 1u) << "the audience of a broadcast's dialog";
  EXPECT_GE(role_boxes, 1u) << "the new user's roles";
  RecordProperty("popups", static_cast<int>(popups));
}

// The catalogue's units, served sorted by name as the service does, twenty
// to a page; a created unit takes its place in that order.
struct ServedUnits {
  std::mutex mutex;
  std::vector<quenlo::Unit> units;
  std::int32_t next = 1;
  void add(const std::string& name) {
    quenlo::Unit u;
    u.set_id(next++);
    u.set_name(name);
    u.mutable_units()->mutable_base()->set_name(name.substr(0, 3));
    u.mutable_units()->mutable_base()->set_full_name(name);
    units.push_back(u);
    std::sort(units.begin(), units.end(),
              [](const quenlo::Unit& a, const quenlo::Unit& b) { return a.name() < b.name(); });
  }
};

void serve_units(test::StandInGrpcServer& server, const std::shared_ptr<ServedUnits>& served, int count) {
  for (int i = 0; i < count; ++i) served->add("Unit " + std::string(1, static_cast<char>('B' + i)));
  server.respond("/quenlo.UnitsService/List", [served](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListUnitsRequest>();
    std::lock_guard lock(served->mutex);
    quenlo::UnitsListResponse answer;
    const int limit = 20;
    const int page = std::max(1, request.page());
    const int size = static_cast<int>(served->units.size());
    for (int i = (page - 1) * limit; i < std::min(size, page * limit); ++i)
      *answer.add_units() = served->units[i];
    answer.set_total(size);
    answer.set_page(page);
    answer.set_limit(limit);
    answer.set_total_pages(std::max(1, (size + limit - 1) / limit));
    return test::ok(answer);
  });
  server.respond("/quenlo.UnitsService/GetBatch", [served](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::GetUnitBatchRequest>();
    std::lock_guard lock(served->mutex);
    quenlo::GetUnitBatchResponse answer;
    for (const auto& u : served->units)
      if (std::find(request.ids().begin(), request.ids().end(), u.id()) != request.ids().end())
        *answer.add_units() = u;
    return test::ok(answer);
  });
  server.respond("/quenlo.UnitsService/Create", [served](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::CreateUnitRequest>();
    std::lock_guard lock(served->mutex);
    served->add(request.name());
    quenlo::UnitResponse answer;
    answer.mutable_unit()->set_name(request.name());
    return test::ok(answer);
  });
}

// Every list screen whose table fills the work area (the wide frame does
// not scroll it) gives the table the whole height down to the page's own
// margins, and every table's headers read whole, a scroll bar in sight
// where the columns are wider than the table. Pictures of the units list
// go to screenshots/layout.
TEST_P(ScreensFit, ListTablesFillTheWorkAreaAndReadWhole) {
  auto served = std::make_shared<ServedUnits>();
  serve_units(server, served, 12);
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  std::size_t filled = 0;
  for_every_route([&](const std::string& path, Gtk::Widget& screen) {
    auto* frame = test::find_widget<app::Layout>(screen);
    if (path == "/app/admin/unit_list") {
      auto& table = dynamic_cast<app::UnitListScreen&>(screen).page().table_box().table();
      ASSERT_TRUE(
          test::run_until([&] { return table.model().grid().row_count() == 12u; }, test::kComesWithin));
      painted_twice();
    }
    std::vector<app::GenericTable*> tables;
    for (app::GenericTable* table : test::find_all<app::GenericTable>(screen))
      if (table->get_mapped()) tables.push_back(table);
    // The narrow form keeps room below for the floating button.
    if (frame && !frame->scrollable() && frame->form() == app::LayoutForm::wide && !tables.empty()) {
      // The lowest table ends at the page's margins above the bottom area.
      int lowest = 0;
      for (app::GenericTable* table : tables) {
        const auto at = test::area_in(*table, window);
        ASSERT_TRUE(at);
        lowest = std::max(lowest, at->get_y() + at->get_height());
      }
      const auto bottom = test::area_in(frame->bottom_area(), window);
      ASSERT_TRUE(bottom);
      const int end = frame->bottom_area().get_mapped() ? bottom->get_y() : window.get_allocated_height();
      EXPECT_LE(end - lowest, 48) << "the table leaves " << end - lowest << " px of the page empty";
      ++filled;
    }
    for (app::GenericTable* table : tables) {
      auto& grid = table->grid_view();
      if (!grid.get_mapped()) continue;
      // A column without a stored width keeps its own width, so a long
      // header may be cut; the rows' reach is what is read here.
      auto h = grid.scroller().get_hadjustment();
      if (h->get_upper() - h->get_lower() > h->get_page_size() + 1) {
        Gtk::Scrollbar* bar = grid.scroller().get_hscrollbar();
        EXPECT_TRUE(bar && bar->get_mapped() && bar->get_opacity() > 0.5 && bar->get_allocated_height() >= 2)
            << "columns wider than the table without a scroll bar in sight";
      }
    }
    if (path == "/app/admin/unit_list") picture("units_list");
  });
  if (opening()) EXPECT_GE(filled, 8u) << "the list screens were not reached";
}

// A unit created through the list starts the list again from its first
// page, wherever the list stood: it is read afresh and shown from its top.
TEST_P(ScreensFit, ACreatedUnitStartsTheListAgainFromItsTop) {
  auto served = std::make_shared<ServedUnits>();
  serve_units(server, served, 18);
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* screen = open<app::UnitListScreen>("/app/admin/unit_list");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 18u; }, test::kComesWithin));
  painted_twice();
  auto& scroller = table.grid_view().scroller();
  auto v = scroller.get_vadjustment();
  for (int i = 0; i < 20 && v->get_value() + v->get_page_size() < v->get_upper(); ++i) {
    test::scroll_down(scroller);
    test::pump_for(20ms);
  }
  ASSERT_GT(v->get_value(), 0) << "the list did not scroll";
  const std::size_t reads = server.calls_to("/quenlo.UnitsService/List");
  app::UnitData data;
  data.base.name = "zz";
  data.base.full_name = "Zeta";
  ASSERT_TRUE(test::run_task(page.controller().create_unit("Unit Zeta", data)));
  ASSERT_TRUE(test::run_until(
      [&] {
        return server.calls_to("/quenlo.UnitsService/List") > reads &&
               table.model().grid().row_count() == 19u;
      },
      test::kComesWithin))
      << "the list was not read again from its first page";
  painted_twice();
  EXPECT_EQ(v->get_value(), 0) << "the list read again is not shown from its top";
}

// After the change of the language on a screen, none of the texts it shows
// (labels, hints, table headers and cells) still reads in the old one: a
// text counts as old when it is the other language's translation of a key
// whose two translations differ. Every route of the route table.
TEST_P(ScreensFit, EveryRouteFollowsALanguageSwitch) {
  if (std::string(GetParam().language) != "en")
    GTEST_SKIP() << "the English looks switch to Russian and back";
  std::set<std::string> only_en, only_ru;
  for (const auto& entry : std::filesystem::directory_iterator(test::source_dir() / "assets" / "lang")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const auto texts = nlohmann::json::parse(in, nullptr, false);
    if (!texts.is_object()) continue;
    for (const auto& item : texts.items()) {
      const auto& value = item.value();
      if (!value.is_object() || !value.contains("en") || !value.contains("ru")) continue;
      if (!value.at("en").is_string() || !value.at("ru").is_string()) continue;
      const auto en = value.at("en").get<std::string>(), ru = value.at("ru").get<std::string>();
      if (en == ru) continue;
      only_en.insert(en);
      only_ru.insert(ru);
    }
  }
  // A text both languages use is no sign of either.
  for (auto it = only_en.begin(); it != only_en.end();)
    it = only_ru.erase(*it) ? only_en.erase(it) : std::next(it);
  const auto shown_texts = [this] {
    std::vector<std::string> out;
    const auto visit = [&out](auto& self, Gtk::Widget& w) -> void {
      if (!w.get_mapped()) return;
      if (auto* label = dynamic_cast<Gtk::Label*>(&w)) out.push_back(label->get_text());
      if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) out.push_back(entry->get_placeholder_text());
      if (auto* table = dynamic_cast<app::GenericTable*>(&w)) {
        const auto& grid = table->model().grid();
        for (std::size_t r = 0; r < std::min<std::size_t>(grid.row_count(), 50); ++r)
          for (const auto& column : table->model().columns())
            out.push_back(std::string(grid.row(r).text(column.field)));
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(&w))
        container->forall([&](Gtk::Widget& child) { self(self, child); });
    };
    visit(visit, window);
    return out;
  };
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  const auto switch_to = [this](const char* code) {
    root().frame().actions.change_language(app::Language::from_code(code));
    return test::run_until(
        [&] {
          return root().frame().customizer.current_language().code == code &&
                 !root().frame().actions.language_switch_running();
        },
        test::kComesWithin);
  };
  std::size_t routes = 0;
  for_every_route([&](const std::string&, Gtk::Widget&) {
    ++routes;
    for (const char* code : {"ru", "en"}) {
      // A notice shown before the switch is the page's past, not its text.
      notices().clear();
      ASSERT_TRUE(switch_to(code));
      const std::set<std::string>& old = std::string(code) == "ru" ? only_en : only_ru;
      std::vector<std::string> stale;
      test::run_until(
          [&] {
            stale.clear();
            for (const std::string& text : shown_texts())
              if (old.contains(text)) stale.push_back(text);
            return stale.empty();
          },
          test::kComesWithin);
      EXPECT_TRUE(stale.empty()) << "still in the other language after switching to " << code << ": "
                                 << testing::PrintToString(stale);
    }
  });
  EXPECT_GE(routes, 20u);
}

// How a left-menu entry looks: its background and text colour, its icon's
// colour and its indicator's background, as its style gives them.
std::string menu_entry_look(Gtk::Button& entry) {
  const auto colour = [](Gtk::Widget& w, const char* property) {
    GdkRGBA* rgba = nullptr;
    gtk_style_context_get(w.get_style_context()->gobj(), gtk_widget_get_state_flags(w.gobj()), property,
                          &rgba, nullptr);
    std::string text = rgba ? Gdk::RGBA(rgba, true).to_string() : "none";
    if (rgba) gdk_rgba_free(rgba);
    return text;
  };
  std::string look = "background " + colour(entry, "background-color") + ", text " + colour(entry, "color");
  const auto visit = [&](auto& self, Gtk::Widget& w) -> void {
    if (dynamic_cast<Gtk::Image*>(&w)) look += ", icon " + colour(w, "color");
    if (w.get_style_context()->has_class("frame-menu-indicator"))
      look += ", indicator " + colour(w, "background-color");
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  if (Gtk::Widget* child = entry.get_child()) visit(visit, *child);
  return look;
}

// An entry picked from the lower part of the left menu leaves the menu where
// it was on the next screen, and the entry that then lies under the resting
// pointer is highlighted as the current one is.
TEST_P(ScreensFit, TheLeftMenuKeepsItsPlaceAndHighlightsTheHoveredEntry) {
  if (!opening()) GTEST_SKIP() << "the smallest window keeps the menu in its drawer";
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* bar = admin_left_bar();
  ASSERT_TRUE(bar && bar->get_mapped());
  Gtk::Widget* screen = screen_as<Gtk::Widget>();
  Gtk::ScrolledWindow* menu = menu_of(*bar);
  ASSERT_NE(menu, nullptr);
  auto v = menu->get_vadjustment();
  ASSERT_GT(v->get_upper() - v->get_page_size(), 40) << "the menu does not scroll at this size";
  v->set_value(v->get_upper() - v->get_page_size());
  const double left_at = v->get_value();
  Gtk::Button* last = bar->entry_buttons().back();
  const std::size_t index = bar->entry_buttons().size() - 1;
  last->clicked();
  ASSERT_TRUE(test::run_until(
      [&] {
        auto* next = screen_as<Gtk::Widget>();
        auto* next_bar = next ? test::find_widget<app::LeftBar>(*next) : nullptr;
        return next && next != screen && next_bar && next_bar->get_mapped();
      },
      test::kComesWithin));
  painted_twice();
  auto* next_bar = test::find_widget<app::LeftBar>(*screen_as<Gtk::Widget>());
  ASSERT_EQ(next_bar->entry_buttons().size(), index + 1);
  Gtk::ScrolledWindow* next_menu = menu_of(*next_bar);
  ASSERT_NE(next_menu, nullptr);
  EXPECT_TRUE(test::run_until(
      [&] { return std::abs(next_menu->get_vadjustment()->get_value() - left_at) < 1; }, test::kComesWithin))
      << "the menu went back to " << next_menu->get_vadjustment()->get_value() << " from " << left_at;
  Gtk::Button* current = next_bar->entry_buttons()[index];
  ASSERT_TRUE(current->get_style_context()->has_class("current"));
  // The entry above it, under the pointer, against the current one: the
  // same background, colours and indicator; without the pointer it has none
  // of them.
  Gtk::Button* hovered = next_bar->entry_buttons()[index - 1];
  EXPECT_NE(menu_entry_look(*hovered), menu_entry_look(*current)) << "an entry away from the pointer";
  hovered->set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
  // Once its colours' transition has run.
  test::run_until([&] { return menu_entry_look(*hovered) == menu_entry_look(*current); }, 2s);
  EXPECT_EQ(menu_entry_look(*hovered), menu_entry_look(*current)) << "the entry under the pointer";
  hovered->unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
}

// Every entry of the administrator's left menu, clicked with the real
// pointer where the user sees it, opens its screen at the first click: one
// the menu shows only in part (its top above the bar's end, the rest a
// scroll away) too, clicked on the part in view.
TEST_P(ScreensFit, EveryLeftMenuEntryOpensAtItsFirstClick) {
  if (!opening()) GTEST_SKIP() << "the smallest window keeps the menu in its drawer";
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(admin_left_bar(), nullptr);
  const auto shown_bar = [this]() -> app::LeftBar* {
    auto* screen = screen_as<Gtk::Widget>();
    auto* bar = screen ? test::find_widget<app::LeftBar>(*screen) : nullptr;
    return bar && bar->get_mapped() ? bar : nullptr;
  };
  ASSERT_NE(shown_bar(), nullptr);
  const std::size_t count = shown_bar()->menu().entries().size();
  ASSERT_GE(count, 10u);
  std::size_t in_part = 0;  // entries clicked while partly shown
  for (std::size_t i = 0; i < count; ++i) {
    app::LeftBar* bar = shown_bar();
    ASSERT_NE(bar, nullptr);
    const std::string target = bar->menu().entries()[i]->route;
    SCOPED_TRACE(target);
    if (route() == target) {
      // The entry of the screen shown: another screen first.
      const std::string other = bar->menu().entries()[i == 0 ? 1 : 0]->route;
      ASSERT_TRUE(root().navigator().off_all(other));
      ASSERT_TRUE(test::run_until([&] { return route() == other && shown_bar(); }, test::kComesWithin));
      painted_twice();
      bar = shown_bar();
    }
    Gtk::ScrolledWindow* menu = menu_of(*bar);
    ASSERT_NE(menu, nullptr);
    Gtk::Button* entry = bar->entry_buttons()[i];
    auto at = test::area_in(*entry, *menu);
    ASSERT_TRUE(at);
    const int page = menu->get_allocated_height();
    if (at->get_y() < 0 || at->get_y() + at->get_height() > page) {
      // Out of view: the menu scrolled until its top 20 px show at the
      // bar's end, as the wheel may leave it.
      auto v = menu->get_vadjustment();
      v->set_value(std::clamp(v->get_value() + at->get_y() + 20 - page, v->get_lower(),
                              v->get_upper() - v->get_page_size()));
      painted_twice();
      at = test::area_in(*entry, *menu);
      ASSERT_TRUE(at);
    }
    const int top = std::max(0, at->get_y());
    const int bottom = std::min(page, at->get_y() + at->get_height());
    ASSERT_GT(bottom - top, 4) << "the entry is not in view";
    if (bottom - top < at->get_height()) ++in_part;
    const double scrolled = menu->get_vadjustment()->get_value();
    test::real_click(window,
                     test::root_point(window, *menu, at->get_x() + at->get_width() / 2, (top + bottom) / 2));
    ASSERT_FALSE(HasFatalFailure());
    const bool opened = test::run_until([&] { return route() == target; }, test::kComesWithin);
    EXPECT_TRUE(opened) << "the first click on the entry (" << bottom - top << " of " << at->get_height()
                        << " px in view) did nothing; the menu went from " << scrolled << " to "
                        << menu->get_vadjustment()->get_value();
    if (!opened) return;
    ASSERT_TRUE(test::run_until([&] { return shown_bar() != nullptr; }, test::kComesWithin));
    painted_twice();
    // The next screen's menu stands where the click found it.
    Gtk::ScrolledWindow* next = menu_of(*shown_bar());
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->get_vadjustment()->get_value(), scrolled, 1) << "the click scrolled the menu";
  }
  EXPECT_GE(in_part, 1u) << "no entry was partly in view";
}

// A click in a list's cell (a row's tick, or a cell that opens the row,
// whose dialog is closed again by its ×), then a click on a left-menu entry,
// with the real pointer moving between them: the entry's first click opens
// its screen. The units, users and organisations lists.
TEST_P(ScreensFit, AClickOnTheMenuAfterAClickInATableActs) {
  if (!opening()) GTEST_SKIP() << "the smallest window keeps the menu in its drawer";
  auto served = std::make_shared<ServedUnits>();
  serve_units(server, served, 6);
  quenlo::UsersListResponse users;
  for (int i = 0; i < 4; ++i) {
    auto* u = users.add_users();
    u->set_id("u" + std::to_string(i));
    u->set_email("user" + std::to_string(i) + "@mail.ru");
    u->set_name("User " + std::to_string(i));
    u->set_acl(8);
  }
  users.set_total(4);
  users.set_page(1);
  users.set_limit(20);
  users.set_total_pages(1);
  server.reply("/quenlo.RootService/ListUsers", users);
  quenlo::UserResponse one;
  *one.mutable_user() = users.users(1);
  server.reply("/quenlo.RootService/GetUser", one);
  quenlo::OrgsListResponse orgs;
  for (int i = 0; i < 4; ++i) {
    auto* o = orgs.add_orgs();
    o->set_inn("77360000" + std::to_string(10 + i));
    o->set_short_name("Organisation " + std::to_string(i));
    o->set_full_name("Limited company Organisation " + std::to_string(i));
  }
  orgs.set_total(4);
  orgs.set_page(1);
  orgs.set_limit(20);
  orgs.set_total_pages(1);
  server.reply("/quenlo.OrgsService/List", orgs);
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::WorkspaceSessionService::instance().set_disconnected();
  const std::string target = "/app/admin/tariffs";
  for (const char* list : {"/app/admin/unit_list", "/app/contact/member_list", "/app/contact/org_list"}) {
    for (std::size_t column : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      SCOPED_TRACE(std::string(list) + " column " + std::to_string(column));
      auto* screen = open<Gtk::Widget>(list);
      ASSERT_NE(screen, nullptr) << route();
      app::GenericTable* rows = nullptr;
      ASSERT_TRUE(test::run_until(
          [&] {
            for (app::GenericTable* t : test::find_all<app::GenericTable>(*screen))
              if (t->get_mapped() && t->model().grid().row_count() >= 2u && t->grid_view().get_mapped())
                rows = t;
            return rows != nullptr;
          },
          test::kComesWithin));
      painted_twice();
      auto* bar = test::find_widget<app::LeftBar>(*screen);
      ASSERT_NE(bar, nullptr);
      Gtk::Button* entry = nullptr;
      for (std::size_t i = 0; i < bar->menu().entries().size(); ++i)
        if (bar->menu().entries()[i]->route == target) entry = bar->entry_buttons()[i];
      ASSERT_NE(entry, nullptr);
      const Gdk::Rectangle cell = test::cell_area(*rows, 1, column);
      Gtk::TreeView& view = *rows->grid_view().view_of(column);
      int wx = 0, wy = 0;
      view.convert_bin_window_to_widget_coords(cell.get_x() + cell.get_width() / 2,
                                               cell.get_y() + cell.get_height() / 2, wx, wy);
      const std::size_t ticked = rows->model().grid().checked_count();
      test::real_click(window, test::root_point(window, view, wx, wy));
      ASSERT_FALSE(HasFatalFailure());
      // The hand rests a moment, long enough for the cell's tooltip.
      test::pump_for(1200ms);
      // A tick takes; a cell may open its row, whose dialog is closed by a
      // click on its ×, as a hand closes it.
      ASSERT_TRUE(
          test::run_until([&] { return !layer().empty() || rows->model().grid().checked_count() != ticked; },
                          test::kComesWithin))
          << "the click in the table did nothing";
      if (!layer().empty()) {
        painted_twice();
        // A user's card shows the roles whole.
        for (app::AclRolesSelectorBox* box :
             test::find_all<app::AclRolesSelectorBox>(*layer().card(layer().top())))
          for (const std::string& fault : role_box_faults(*box, kRoleBoxMost)) ADD_FAILURE() << fault;
        Gtk::Widget* close = nullptr;
        for (Gtk::Image* image : test::find_all<Gtk::Image>(*layer().card(layer().top()))) {
          if (image->get_storage_type() == Gtk::IMAGE_ICON_NAME) {
            if (image->property_icon_name().get_value() == "window-close-symbolic") {
              for (Gtk::Widget* w = image; w; w = w->get_parent())
                if (dynamic_cast<Gtk::Button*>(w)) {
                  close = w;
                  break;
                }
            }
          }
        }
        ASSERT_NE(close, nullptr);
        test::real_click(window, test::root_point(window, *close, close->get_allocated_width() / 2,
                                                  close->get_allocated_height() / 2));
        ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin));
        test::pump_for(300ms);
      }
      painted_twice();
      test::real_click(window, test::root_point(window, *entry, entry->get_allocated_width() / 2,
                                                entry->get_allocated_height() / 2));
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_TRUE(test::run_until([&] { return route() == target; }, test::kComesWithin))
          << "the first click on the menu did nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreensFit,
                         ::testing::Values(Look{kSizes[0], "en"}, Look{kSizes[0], "ru"},
                                           Look{kSizes[1], "en"}, Look{kSizes[1], "ru"}),
                         look_name);

}  // namespace
