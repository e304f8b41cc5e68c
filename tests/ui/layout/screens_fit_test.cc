// The working screens at the main window's opening size and at the smallest
// window the program allows, in English and Russian, as a root administrator
// inside a workspace: each screen's working content (tree rows, table
// columns, the dialog's buttons) lies whole inside the visible area and under
// nothing else. Pictures of the warehouse, supply-plan, promo-code and
// user-audit screens go to the build directory's screenshots/layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <tuple>

#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/routes.h"
#include "app/view/apps/admin/promo_list_screen.h"
#include "app/view/apps/admin/user_audit_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "app/view/layouts/layout.h"
#include "app/view/layouts/left_bar.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "quenlo/issues.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/popup_checks.h"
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
  }

  // Signed in, in the look's language, inside workspace "Site 7".
  void arrive() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    // The landing comes after the frame: moving on before it would be undone.
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, 20s)) << route();
    if (std::string(GetParam().language) != "en") {
      root().frame().actions.change_language(app::Language::from_code(GetParam().language));
      // Done once its texts are read and the screens have taken them: a
      // screen built before shows the old language's texts until then.
      ASSERT_TRUE(test::run_until([&] {
        return root().frame().customizer.current_language().code == GetParam().language &&
               !root().frame().actions.language_switch_running();
      }));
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
                    20s);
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
    const auto saved = test::save_png(window, name);
    const std::filesystem::path dir = QUENLO_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(saved, dir / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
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

  // The shown buttons of the screen's floating area.
  std::vector<Gtk::Button*> floating_buttons() {
    std::vector<Gtk::Button*> out;
    for (auto* layout : test::find_all<app::Layout>(window))
      if (layout->get_mapped())
        for (auto* b : test::find_all<Gtk::Button>(layout->floating_area()))
          if (b->get_mapped()) out.push_back(b);
    return out;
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
  auto* screen = open<app::WsStockListScreen>("/app/ws/warehouses");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  ASSERT_TRUE(test::run_until([&] { return page.tile("s4") && !page.rebuild_pending(); }, 20s));
  page.tile("s1")->tap();
  ASSERT_TRUE(
      test::run_until([&] { return page.products().shown().size() == 6u && !page.rebuild_pending(); }, 20s));
  painted_twice();

  // The first stocks are shown whole; the rest are a turn of the wheel away.
  for (const char* id : opening() ? std::vector<const char*>{"s1", "s2"} : std::vector<const char*>{"s1"}) {
    EXPECT_EQ(hidden(*page.tile(id)), "") << id;
  }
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

  // The balances show several rows; the smallest window has them below the
  // tree, where the wheel over the page brings them.
  auto& table = page.products().table();
  auto& scroller = table.grid_view().scroller();
  if (!opening()) {
    auto* frame = test::find_widget<app::Layout>(*screen);
    Gtk::ScrolledWindow* page_scroller = frame ? frame->scroller() : nullptr;
    ASSERT_NE(page_scroller, nullptr) << "the page does not scroll as a whole";
    for (int i = 0; i < 40 && !test::hidden_part(scroller).empty(); ++i) {
      test::scroll_down(*page_scroller);
      test::pump_for(20ms);
    }
  }
  EXPECT_EQ(hidden(scroller), "");
  const int rows = opening() ? 3 : 1;
  EXPECT_GE(scroller.get_allocated_height(), (rows + 1) * table.grid_view().row_height())
      << "room for fewer than " << rows << " balance rows";
}

// An expanded stock's child shows at once, and the divider stays where the
// user left it when the screen is entered again.
TEST_P(ScreensFit, TheSupplyPlanTreeShowsAnExpandedChildAndKeepsTheDivider) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  auto* screen = open<app::WsSupplyPlanListScreen>("/app/ws/supply-plans");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  ASSERT_TRUE(test::run_until([&] { return page.tile("s1") && !page.rebuild_pending(); }, 20s));
  page.tile("s1")->tap();
  ASSERT_TRUE(test::run_until(
      [&] { return page.tile("s1") && page.tile("s1")->expander() && !page.rebuild_pending(); }));
  test::click_button(*page.tile("s1")->expander());
  ASSERT_TRUE(test::run_until([&] { return page.tile("s11") && !page.rebuild_pending(); }, 20s));
  painted_twice();
  EXPECT_EQ(hidden(*page.tile("s11")), "") << "the expanded stock's child";
  if (opening()) picture("supply_plans");

  // Dragging the divider up, leaving and coming back (the smallest window
  // leaves the divider no room to move).
  if (!opening()) return;
  Gtk::Paned& divider = page.divider();
  const int moved = divider.get_position() - 30;
  divider.set_position(moved);
  painted_twice();
  ASSERT_EQ(divider.get_position(), moved) << "the divider did not follow the drag";
  ASSERT_NE(open<app::WsStockListScreen>("/app/ws/warehouses"), nullptr);
  auto* again = open<app::WsSupplyPlanListScreen>("/app/ws/supply-plans");
  ASSERT_NE(again, nullptr);
  painted_twice();
  EXPECT_TRUE(test::run_until([&] { return again->page().divider().get_position() == moved; }))
      << "the divider is back at " << again->page().divider().get_position() << ", was left at " << moved;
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
        [&] { return table->model().grid().row_count() == 1u && table->grid_view().get_mapped(); }, 20s));
    painted_twice();
    if (opening()) picture(s.picture);
    auto columns = headers(*table);
    ASSERT_FALSE(columns.empty());
    // Scrolled to the right end as far as the table lets the user.
    auto h = table->grid_view().scroller().get_hadjustment();
    h->set_value(h->get_upper() - h->get_page_size());
    painted_twice();
    EXPECT_EQ(hidden(*columns.back()), "") << "the last column's header";
  }
}

// Every entry of the administrator's left menu reads whole (a long label
// takes a second line instead of an ellipsis) and the support-requests
// counter lies inside the bar.
TEST_P(ScreensFit, TheLeftMenuShowsItsLabelsAndCounterWhole) {
  quenlo::IssuesListResponse issues;
  issues.set_total(12);
  server.reply("/quenlo.IssuesService/ListIssues", issues);
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::WorkspaceSessionService::instance().set_disconnected();
  // The bar of the promo codes screen once it is shown, not one of the
  // screen being left.
  auto* screen = open<app::AdminPromoListScreen>("/app/admin/promo");
  ASSERT_NE(screen, nullptr) << route();
  painted_twice();
  auto* bar = test::find_widget<app::LeftBar>(*screen);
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
      20s))
      << "no support-requests counter";
  painted_twice();
  for (app::InboxCountBadge* badge : badges) EXPECT_EQ(hidden(*badge), "");
  ASSERT_FALSE(bar->entry_buttons().empty());
  // A menu longer than the bar scrolls: each entry is read once the wheel
  // has brought it in.
  const std::vector<Gtk::Button*> entries = bar->entry_buttons();
  Gtk::ScrolledWindow* menu = nullptr;
  for (Gtk::Widget* w = entries.front(); w && !menu; w = w->get_parent()) {
    menu = dynamic_cast<Gtk::ScrolledWindow*>(w);
  }
  ASSERT_NE(menu, nullptr);
  for (Gtk::Button* entry : entries) {
    for (int i = 0; i < 40 && !test::hidden_part(*entry).empty(); ++i) {
      test::scroll_down(*menu);
      test::pump_for(20ms);
    }
    for (Gtk::Label* label : test::find_all<Gtk::Label>(*entry)) {
      if (label->get_text().empty()) continue;
      SCOPED_TRACE(label->get_text().raw());
      EXPECT_EQ(hidden(*label), "");
      EXPECT_FALSE(label->get_layout()->is_ellipsized()) << "the label is cut";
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
  for (const app::RouteRule& rule : app::route_rules()) {
    if (rule.path.rfind("/app/", 0) != 0) continue;
    SCOPED_TRACE(rule.path);
    auto* screen = open<Gtk::Widget>(rule.path);
    ASSERT_NE(screen, nullptr) << route();
    painted_twice();
    for (const std::string& fault : unreachable_controls(*screen)) ADD_FAILURE() << fault;
    for (const std::string& fault : test::popups_below_faults(*screen, window, popups))
      ADD_FAILURE() << fault;
    for (app::GenericTable* table : test::find_all<app::GenericTable>(*screen)) {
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
    std::string name = rule.path.substr(5);
    std::replace(name.begin(), name.end(), '/', '_');
    picture("screen_" + name);
    // The floating button's dialog, if it opens one.
    Gtk::Button* fab = nullptr;
    for (Gtk::Button* b : floating_buttons())
      if (!fab && b->get_sensitive()) fab = b;
    if (!fab) continue;
    test::click_button(*fab);
    if (!test::run_until([&] { return !layer().empty(); }, 3s)) continue;
    ++dialogs;
    painted_twice();
    Gtk::Box* card = layer().card(layer().top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(test::hidden_part(*card), "") << "the dialog's card";
    for (const std::string& fault : unreachable_controls(*card, true)) ADD_FAILURE() << "dialog: " << fault;
    for (const std::string& fault : test::popups_below_faults(*card, window, popups))
      ADD_FAILURE() << "dialog: " << fault;
    picture("dialog_" + name);
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, 10s)) << "Escape left the dialog";
  }
  EXPECT_GE(dialogs, 5u) << "the floating buttons open their dialogs";
  EXPECT_GE(popups, 1u) << "the audience of a broadcast's dialog";
  RecordProperty("popups", static_cast<int>(popups));
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreensFit,
                         ::testing::Values(Look{kSizes[0], "en"}, Look{kSizes[0], "ru"},
                                           Look{kSizes[1], "en"}, Look{kSizes[1], "ru"}),
                         look_name);

}  // namespace
