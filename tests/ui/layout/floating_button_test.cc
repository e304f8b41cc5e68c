// The floating button over the lists, at the opening size in English and
// Russian, in the running application as a root administrator against the
// stand-in server: with the real pointer, the last rows' buttons beside the
// folded menu act at the first click (units, products), every row's
// buttons lie clear of the button in a list too short to scroll (users),
// the menu unfolds and folds on its run before the chosen action opens its
// dialog, and the users' button turns into a progress ring while the roles
// load. Pictures of the three lists with six rows go to the build
// directory's screenshots/layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/apps/workspace/products/ws_product_list_screen.h"
#include "app/view/layouts/layout.h"
#include "quenlo/root.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/ws_products.pb.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/layout/layout_picture.h"
#include "tests/ui/runner/real_pointer.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRows = 6;

class FloatingButton : public test::AdminInAppTest, public ::testing::WithParamInterface<const char*> {
 protected:
  FloatingButton() {
    window.set_default_size(1280, 720);
    test::script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
    server.reply("/quenlo.InfoService/GetAclInfo", test::service_roles());
    quenlo::UnitsListResponse units;
    for (int i = 0; i < kRows; ++i) {
      auto* u = units.add_units();
      u->set_id(i + 1);
      u->set_name("Unit " + std::string(1, static_cast<char>('A' + i)));
      u->mutable_units()->mutable_base()->set_name("u" + std::to_string(i));
      u->mutable_units()->mutable_base()->set_full_name("Unit " + std::to_string(i));
    }
    units.set_total(kRows);
    units.set_page(1);
    units.set_limit(20);
    server.reply("/quenlo.UnitsService/List", units);
    quenlo::UsersListResponse users;
    for (int i = 0; i < kRows; ++i) {
      auto* u = users.add_users();
      u->set_id("u" + std::to_string(i));
      u->set_email("user" + std::to_string(i) + "@mail.ru");
      u->set_name("User " + std::to_string(i));
      u->set_acl(8);
    }
    users.set_total(kRows);
    users.set_page(1);
    users.set_limit(20);
    users.set_total_pages(1);
    server.reply("/quenlo.RootService/ListUsers", users);
    quenlo::ListProductsResponse products;
    for (int i = 0; i < kRows; ++i) {
      auto* p = products.add_products();
      p->set_id("p" + std::to_string(i));
      p->set_name(i == kRows - 1 ? "Cable VVG 3x2.5" : "Brick 250x120x65 no. " + std::to_string(i));
      p->set_model("M-" + std::to_string(i));
      p->set_is_active(true);
      *p->mutable_units() = test::kilogram_unit().units();
    }
    products.set_total(kRows);
    products.set_page(1);
    products.set_total_pages(1);
    server.reply("/quenlo.WsProductsService/List", products);
    server.respond("/quenlo.WsProductsService/Get", [products](const test::CapturedCall& call) {
      quenlo::ProductResponse one;
      const std::string id = call.request<quenlo::GetProductRequest>().id();
      for (const auto& p : products.products())
        if (p.id() == id) *one.mutable_product() = p;
      return test::ok(one);
    });
  }

  // Signed in, in the look's language, inside workspace "Site 7".
  void arrive() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, test::kComesWithin))
        << route();
    if (std::string(GetParam()) != "en") ASSERT_TRUE(switch_language(GetParam()));
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    app::WorkspaceSessionService::instance().set_connected("Site 7");
  }
  // The list at `path` once its six rows are drawn.
  app::GenericTable* list(const std::string& path) {
    if (path.rfind("/app/ws/", 0) == 0) {
      app::WorkspaceSessionService::instance().set_connected("Site 7");
    } else {
      app::WorkspaceSessionService::instance().set_disconnected();
    }
    if (!root().navigator().off_all(path)) return nullptr;
    app::GenericTable* rows = nullptr;
    test::run_until(
        [&] {
          auto* screen = route() == path ? screen_as<Gtk::Widget>() : nullptr;
          rows = nullptr;
          if (screen)
            for (app::GenericTable* t : test::find_all<app::GenericTable>(*screen))
              if (t->get_mapped() && t->model().grid().row_count() == std::size_t{kRows} &&
                  t->grid_view().get_mapped())
                rows = t;
          return rows != nullptr;
        },
        20s);
    if (rows) painted_twice();
    return rows;
  }
  app::FloatingActionMenu* fab() {
    for (auto* layout : test::find_all<app::Layout>(window))
      if (layout->get_mapped())
        if (auto* menu = test::find_widget<app::FloatingActionMenu>(layout->floating_area())) return menu;
    return nullptr;
  }
  void picture(const std::string& name) {
    painted_twice();
    const std::string file = name + "_opening_" + GetParam();
    test::keep_layout_picture(window, file);
  }
  // The buttons of a row's action cell, by their ids: the part of each
  // one the table shows (in the window), none that lies out of its view.
  std::map<std::string, Gdk::Rectangle> row_buttons(app::GenericTable& table, std::size_t row) {
    std::map<std::string, Gdk::Rectangle> out;
    const std::size_t column = test::column_of(table, "action");
    if (column >= table.model().columns().size()) return out;
    auto& grid = table.grid_view();
    Gtk::TreeView& view = *grid.view_of(column);
    // The rows' part of the view in its own coordinates: below the header,
    // within the view's width.
    int left = 0, header = 0;
    view.convert_bin_window_to_widget_coords(0, 0, left, header);
    const Gdk::Rectangle cell = test::cell_area(table, row, column);
    const int y = cell.get_y() + cell.get_height() / 2;
    int wx = 0, wy = 0;
    view.convert_bin_window_to_widget_coords(0, y, wx, wy);
    if (wy < header || wy >= view.get_allocated_height()) return out;
    int top = 0, bottom = 0;
    view.convert_bin_window_to_widget_coords(0, cell.get_y(), wx, top);
    view.convert_bin_window_to_widget_coords(0, cell.get_y() + cell.get_height(), wx, bottom);
    top = std::max(top, header);
    bottom = std::min(bottom, view.get_allocated_height());
    for (int x = cell.get_x(); x < cell.get_x() + cell.get_width(); ++x) {
      const std::optional<std::string> id = grid.button_at(view, x, y);
      if (!id || id->empty()) continue;
      view.convert_bin_window_to_widget_coords(x, y, wx, wy);
      if (wx < 0 || wx >= view.get_allocated_width()) continue;
      int ox = 0, oy = 0;
      if (!view.translate_coordinates(window, wx, top, ox, oy)) continue;
      auto [it, fresh] = out.try_emplace(*id, ox, oy, 1, bottom - top);
      if (!fresh) it->second.set_width(ox - it->second.get_x() + 1);
    }
    return out;
  }
  // Clicks the middle of `area` (in the window) with the real pointer and
  // answers whether a dialog opened.
  bool click_opens_dialog(const Gdk::Rectangle& area) {
    test::real_click(window, test::root_point(window, window, area.get_x() + area.get_width() / 2,
                                              area.get_y() + area.get_height() / 2));
    if (HasFatalFailure()) return false;
    const bool opened = test::run_until([&] { return !layer().empty(); }, test::kComesWithin);
    if (opened) {
      painted_twice();
      test::press_key(window, GDK_KEY_Escape);
      EXPECT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin))
          << "Escape left the dialog";
      painted_twice();
    }
    return opened;
  }
};

// The rows' buttons that lie left of the folded menu, inside the frame's
// floating area (the menu's 220 px column beside its round button), act at
// the first click of the real pointer; the main button itself still
// unfolds the menu.
TEST_P(FloatingButton, TheFoldedMenuTakesNoClickBesideItsButton) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* path : {"/app/admin/unit_list", "/app/ws/products"}) {
    SCOPED_TRACE(path);
    app::GenericTable* table = list(path);
    ASSERT_NE(table, nullptr) << route();
    picture(std::string(path) == "/app/ws/products" ? "products_six_rows" : "units_six_rows");
    app::FloatingActionMenu* menu = fab();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->open());
    Gtk::Widget* area = menu->get_parent();
    ASSERT_NE(area, nullptr);
    const auto area_at = test::area_in(*area, window);
    const auto main_at = test::area_in(menu->main_button(), window);
    ASSERT_TRUE(area_at && main_at);
    // Every "edit" and "delete" button of a row whose middle lies in the
    // area beside the round button: each opens its dialog.
    std::size_t clicked = 0;
    for (std::size_t row = 0; row < std::size_t{kRows}; ++row) {
      for (const auto& [id, at] : row_buttons(*table, row)) {
        if (id != "edit" && id != "delete") continue;
        const int x = at.get_x() + at.get_width() / 2, y = at.get_y() + at.get_height() / 2;
        const auto inside = [x, y](const Gdk::Rectangle& r) {
          return x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() &&
                 y < r.get_y() + r.get_height();
        };
        if (!inside(*area_at) || inside(*main_at)) continue;
        ++clicked;
        EXPECT_TRUE(click_opens_dialog(at))
            << "the click on row " << row + 1 << "'s " << id << " (" << test::describe(at)
            << ") beside the folded menu (" << test::describe(*area_at) << ") did nothing";
      }
    }
    EXPECT_GE(clicked, 1u) << "no row's button lies in the floating area (" << test::describe(*area_at)
                           << ")";
  }
  // The main button still takes its click.
  app::FloatingActionMenu* menu = fab();
  ASSERT_NE(menu, nullptr);
  const auto main_at = test::area_in(menu->main_button(), window);
  ASSERT_TRUE(main_at);
  test::real_click(window, test::root_point(window, window, main_at->get_x() + main_at->get_width() / 2,
                                            main_at->get_y() + main_at->get_height() / 2));
  EXPECT_TRUE(test::run_until([&] { return menu->open(); })) << "the main button did not unfold the menu";
}

// Each row's buttons of a short list, which does not scroll, lie clear of
// the floating button and act at the first click; the table keeps room for
// the button below its last row.
TEST_P(FloatingButton, EveryRowsButtonsLieClearOfTheButton) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* path : {"/app/contact/member_list", "/app/admin/unit_list", "/app/ws/products"}) {
    SCOPED_TRACE(path);
    app::GenericTable* table = list(path);
    ASSERT_NE(table, nullptr) << route();
    if (std::string(path) == "/app/contact/member_list") picture("users_six_rows");
    app::FloatingActionMenu* menu = fab();
    ASSERT_NE(menu, nullptr);
    // As far down as the list goes.
    auto v = table->grid_view().scroller().get_vadjustment();
    v->set_value(v->get_upper() - v->get_page_size());
    painted_twice();
    const auto main_at = test::area_in(menu->main_button(), window);
    ASSERT_TRUE(main_at);
    const auto buttons = row_buttons(*table, kRows - 1);
    ASSERT_FALSE(buttons.empty());
    for (const auto& [tip, at] : buttons) {
      Gdk::Rectangle overlap = at;
      EXPECT_FALSE(overlap.intersects(*main_at))
          << "the last row's " << tip << " (" << test::describe(at) << ") lies under the floating button ("
          << test::describe(*main_at) << "), the list scrolled " << v->get_value() << " of "
          << v->get_upper() - v->get_page_size();
    }
    // The last button of the row, nearest the floating button, acts.
    const auto last = std::max_element(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
      return a.second.get_x() < b.second.get_x();
    });
    EXPECT_TRUE(click_opens_dialog(last->second))
        << "the click on the last row's " << last->first << " did nothing";
  }
}

// The menu unfolds on its run: the plus turns by 0.75 radian into a cross,
// each action comes in on its own share of the run (the lower one first);
// a chosen action folds the menu, and its dialog opens once the menu has
// folded.
TEST_P(FloatingButton, TheMenuRunsItsActionOnceFolded) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(list("/app/ws/products"), nullptr) << route();
  app::FloatingActionMenu* menu = fab();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->action_count(), 2u);
  EXPECT_EQ(menu->main_button().get_name(), "admin_create_product_fab");
  EXPECT_EQ(menu->action_button(0).get_name(), "admin_product_fab_file");
  EXPECT_EQ(menu->action_button(1).get_name(), "admin_product_fab_manual");
  EXPECT_FALSE(menu->action_shown(0) || menu->action_shown(1)) << "a folded menu shows its actions";
  // Seen while it moves: the lower action is never behind the upper one.
  bool ahead = true;
  const auto watch = [&] {
    const double v = menu->value();
    if (v > 0 && v < 1) {
      if (menu->action_value(1) < menu->action_value(0)) ahead = false;
    }
  };
  // How long the run took, read off the clock: a busy machine may draw no
  // frame between the first and the last, but it never makes the run shorter.
  const gint64 clicked_at = g_get_monotonic_time();
  test::click_button(menu->main_button());
  ASSERT_TRUE(test::run_until([&] {
    watch();
    return menu->open() && !menu->moving();
  }));
  const gint64 run_us = g_get_monotonic_time() - clicked_at;
  EXPECT_DOUBLE_EQ(menu->value(), 1.0);
  EXPECT_DOUBLE_EQ(menu->glyph().turn(), 0.75);
  EXPECT_TRUE(menu->glyph().cross());
  EXPECT_TRUE(menu->action_shown(0) && menu->action_shown(1));
  EXPECT_DOUBLE_EQ(menu->action_value(0), 1.0);
  EXPECT_DOUBLE_EQ(menu->action_value(1), 1.0);
  EXPECT_GE(run_us, 200'000) << "the menu unfolded at once";
  EXPECT_TRUE(ahead) << "the upper action came in before the lower one";
  picture("products_menu_open");
  // The menu's value when the dialog came.
  std::optional<double> at_dialog;
  sigc::connection opened = layer().signal_changed().connect([&] {
    if (!layer().empty() && !at_dialog) at_dialog = menu->value();
  });
  test::click_button(menu->action_button(1));
  EXPECT_FALSE(menu->open());
  ASSERT_TRUE(test::run_until([&] { return !layer().empty(); }, test::kComesWithin))
      << "the manual action opened nothing";
  opened.disconnect();
  ASSERT_TRUE(at_dialog);
  EXPECT_DOUBLE_EQ(*at_dialog, 0.0) << "the dialog opened before the menu had folded";
  EXPECT_FALSE(menu->action_shown(0) || menu->action_shown(1));
  EXPECT_DOUBLE_EQ(menu->glyph().turn(), 0.0);
  test::press_key(window, GDK_KEY_Escape);
  EXPECT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin));
}

// While the role list loads for the create dialog, the users' floating
// button shows a progress ring (22 by 22, stroke 2) and takes no click; the
// dialog opens once the roles came.
TEST_P(FloatingButton, TheUsersButtonShowsARingWhilePreparing) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(list("/app/contact/member_list"), nullptr) << route();
  app::FloatingActionMenu* menu = fab();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->main_button().get_name(), "admin_create_user_fab");
  EXPECT_FALSE(menu->glyph().busy());
  server.hold("/quenlo.InfoService/GetAclInfo");
  test::click_button(menu->main_button());
  ASSERT_TRUE(test::run_until([&] { return menu->glyph().busy(); })) << "no ring while the roles load";
  EXPECT_FALSE(menu->main_button().get_sensitive());
  EXPECT_GE(menu->glyph().get_allocated_width(), 22);
  picture("users_preparing_create");
  EXPECT_TRUE(layer().empty());
  server.release("/quenlo.InfoService/GetAclInfo", test::ok(test::service_roles()));
  ASSERT_TRUE(test::run_until([&] { return !layer().empty(); }, test::kComesWithin))
      << "the create dialog did not open";
  EXPECT_FALSE(menu->glyph().busy());
  test::press_key(window, GDK_KEY_Escape);
  EXPECT_TRUE(test::run_until([&] { return layer().empty(); }, test::kComesWithin));
}

INSTANTIATE_TEST_SUITE_P(Languages, FloatingButton, ::testing::Values("en", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
