/*
 * Drives the frame's controllers and actions against a real registry, navigator and preference
 * store, with a fake session standing in for the account and workspace services. FrameActions
 * receives the taps and passes route changes to FrameNavigation, which carries them out on a later
 * turn of the main loop, so the tests run the loop before they look at the route. Controllers
 * report through their update signal, and the tests record the region ids or count the emissions
 * to see how often a view would be rebuilt. The fixture's members refer to one another, so their
 * order of declaration matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/controller/layout/about_controller.h"
#include "app/controller/layout/error_404_controller.h"
#include "app/controller/layout/frame_actions.h"
#include "app/controller/layout/home_controller.h"
#include "app/controller/layout/layout_controller.h"
#include "app/controller/layout/top_bar_actions_controller.h"
#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/theme_customizer.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/frame/fake_frame_session.h"

namespace {

using namespace std::chrono_literals;
using app::ThemeMode;

TEST(AccountPanel, RightAlignedUnderTheButtonAndInsideTheWindow) {
  struct Row {
    int right, bottom, width;
    app::PanelOrigin origin;
  };
  // The rows follow from a panel 280 wide, placed 6 below the button: 1200 - 280 = 920 and 52 + 6
  // = 58. In the second row 1276 - 280 = 996 passes the limit of 1280 - 8 - 280 = 992. In the last
  // two the result would be negative, so the left margin of 8 wins.
  const Row rows[] = {
      {1200, 52, 1280, {920, 58}},  // under the button
      {1276, 52, 1280, {992, 58}},  // kept 8 from the right edge
      {250, 40, 270, {8, 46}},      // a window narrower than the panel: 8 from the left
      {100, 40, 800, {8, 46}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app::account_panel_origin(row.right, row.bottom, row.width), row.origin) << row.right;
  }
}

TEST(TopBarActions, OnePermanentControllerThatClearsOnlyWhatIsShown) {
  app::ControllerRegistry registry;
  // The controller is created while route 7 is active. If it were bound to that route, removing
  // the route at the end would take it along.
  registry.set_active_route(7);
  auto& actions = app::TopBarActionsController::ensure(registry);
  EXPECT_EQ(&app::TopBarActionsController::ensure(registry), &actions);
  std::vector<std::vector<std::string>> updates;
  actions.signal_update().connect([&](const std::vector<std::string>& ids) { updates.push_back(ids); });

  actions.clear_actions();
  actions.set_filter_visible(false);
  EXPECT_TRUE(updates.empty()) << "nothing to clear, nothing changed";
  actions.set_filter_visible(true);
  // Setting the value already held emits nothing, so the two calls count as one update.
  actions.set_filter_visible(true);
  EXPECT_EQ(updates.size(), 1u);
  actions.set_actions({{"refresh", "refresh", [] {}}});
  actions.set_filter("steel", 40, 3);
  // Visibility, actions, filter text and count are all reset under one update. It is the fourth,
  // after showing the filter, setting the actions and setting the filter text.
  actions.clear_actions();
  EXPECT_FALSE(actions.filter_visible());
  EXPECT_TRUE(actions.actions().empty());
  EXPECT_EQ(actions.filter_text(), "");
  EXPECT_EQ(actions.total_count(), 0);
  ASSERT_EQ(updates.size(), 4u);
  EXPECT_EQ(updates.back(), std::vector<std::string>{"top_bar_actions"});

  registry.remove_route(7);
  EXPECT_TRUE(registry.is_registered<app::TopBarActionsController>()) << "kept for the whole process";
}

TEST(LayoutControllerTest, EverySettingsChangeRebuildsTheFrameAndClosesTheDrawer) {
  app::AppearanceNotifier appearance;
  app::LayoutController controller(appearance);
  controller.on_init();
  std::vector<std::vector<std::string>> updates;
  controller.signal_update().connect([&](const std::vector<std::string>& ids) { updates.push_back(ids); });
  controller.set_right_bar_open(true);
  const app::AppearanceState light{ThemeMode::light, "English", false};
  // Mode and language are the same on both sides and just the last field differs, which is still
  // enough to rebuild the frame.
  appearance.notify(light, app::AppearanceState{ThemeMode::light, "English", true});
  EXPECT_FALSE(controller.right_bar_open());
  // The first update came from opening the drawer. The settings change adds a single one that
  // names both the frame and the right bar, so the two are redrawn together.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_TRUE(app::Controller::targets(updates[1], app::LayoutController::kFrameRegion));
  EXPECT_TRUE(app::Controller::targets(updates[1], app::LayoutController::kRightBarRegion));
  controller.on_close();
  appearance.notify(light, light);
  EXPECT_EQ(updates.size(), 2u);
}

TEST(AboutInfo, ServerVersionOrUnavailable) {
  // The texts are handed to load() as JSON below, so the folder given here plays no part.
  app::Translator translator("unused");
  ASSERT_TRUE(translator.load(app::Language::from_code("en"), {std::string(R"({"unavailable": ["n/a"]})")}));
  app::CurrentTranslator current(translator);
  struct Fail {
    static app::Task<std::string> run() {
      throw std::runtime_error("unreachable");
      // Never reached, but the co_return makes run a coroutine. Without it the throw would leave
      // the call itself instead of coming from the body of a task.
      co_return std::string();
    }
  };
  struct Answer {
    // The text is taken by value so that the coroutine keeps its own copy. A reference could
    // outlive the temporary string built from the literal.
    static app::Task<std::string> run(std::string text) { co_return text; }
  };
  const auto ok = test::run_task(app::load_about_info([] { return Answer::run("2.4.1"); }));
  EXPECT_EQ(ok, (app::AboutInfo{"1.12.0", "2.4.1"}));
  // A no-break space, an em space and a byte order mark count as blank too, so trimming ASCII
  // blanks alone would let these answers through as versions.
  for (const char* blank : {" \t", "\u00A0\u2003", "\uFEFF\n"}) {
    EXPECT_EQ(test::run_task(app::load_about_info([blank] { return Answer::run(blank); })).server_version,
              "n/a")
        << blank;
  }
  // A loader that throws and a loader that was not given both end in the translated "unavailable"
  // text, so the caller sees no exception.
  EXPECT_EQ(test::run_task(app::load_about_info(&Fail::run)).server_version, "n/a");
  EXPECT_EQ(test::run_task(app::load_about_info({})).server_version, "n/a");

  app::AboutController controller([] { return Answer::run("3.0"); });
  int updates = 0;
  controller.signal_update().connect([&](const std::vector<std::string>&) { ++updates; });
  controller.load();
  // load() hands back no result, so the loop runs until the info is there. The whole load is
  // expected to cost one update.
  ASSERT_TRUE(test::run_until([&] { return controller.info().has_value(); }));
  EXPECT_EQ(controller.info()->server_version, "3.0");
  EXPECT_EQ(updates, 1);
}

struct Page final : app::RouteContent {};

// A small navigator, the frame's services and a session.
class FrameActionsTest : public ::testing::Test {
 protected:
  FrameActionsTest() {
    // The pages cover the routes that the tests below open. Their content is empty because the
    // tests look at the route, the history and the registry.
    std::vector<app::RoutePage> pages;
    for (const char* name : {"/", "/auth/login", "/error/404", "/app/workspace/list", "/app/ws/warehouses",
                             "/app/contact/member_list", "/app/issues/mine", "/app/admin/tariffs"}) {
      pages.push_back({name, [] { return std::make_unique<Page>(); }, {}});
    }
    navigator.set_pages(std::move(pages));
    navigator.set_unknown_route("/error/404");
    // The store is opened before the notifier is attached, because the notifier saves settings to
    // it.
    test::run_task(storage.init());
    customizer.set_app_notifier(&notifier);
  }
  // Members are destroyed in reverse order, so the notifier goes before the customizer. Detaching
  // it here, while both exist, keeps the customizer from holding a dangling pointer.
  ~FrameActionsTest() override { customizer.set_app_notifier(nullptr); }

  // Gives an empty string while no route is open, which matches none of the routes compared
  // against.
  std::string route() const { return navigator.current_route().value_or(""); }

  // Members further down take references to those above: the notifier needs the customizer and the
  // storage, and the actions need nearly everything. Keep this order when adding one.
  test::TempDir dir;
  app::InMemorySecretStore secrets;
  app::LocalStorage storage{secrets, dir / "preferences.json"};
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  app::AppMessageCatalog catalog{test::source_dir() / "assets"};
  app::ThemeCustomizer customizer{translator, catalog};
  app::AppNotifier notifier{customizer, storage};
  app::ControllerRegistry registry;
  app::Navigator navigator{registry};
  app::FrameNavigation navigation{navigator};
  test::FakeFrameSession session;
  app::FrameActions actions{customizer, notifier, session, navigation};
};

TEST_F(FrameActionsTest, MenuNavigationWaitsForTheNextTurnAndReplacesTheHistory) {
  navigator.to("/app/workspace/list");
  navigator.to("/app/issues/mine");
  actions.open_menu_route("/app/admin/tariffs");
  EXPECT_EQ(route(), "/app/issues/mine") << "not inside the tap's handler";
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/admin/tariffs"; }));
  // The two routes opened before are gone from the history, so there is no way back from a menu
  // choice.
  EXPECT_EQ(navigator.history(), std::vector<std::string>{"/app/admin/tariffs"});

  actions.open_my_issues();
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/issues/mine"; }));
  // Unlike a menu entry, the issues shortcut adds its route on top of the history.
  EXPECT_EQ(navigator.history(), (std::vector<std::string>{"/app/admin/tariffs", "/app/issues/mine"}));

  {
    // The inner scope destroys the navigation while its route change is still waiting. The loop is
    // then run for a while, so that a change that had outlived its owner would show up as "/".
    app::FrameNavigation doomed(navigator);
    doomed.replace_all_later("/");
    EXPECT_EQ(doomed.pending(), 1u);
  }
  test::pump_for(20ms);
  EXPECT_EQ(route(), "/app/issues/mine") << "dropped with its owner";
}

TEST_F(FrameActionsTest, BrandActionTable) {
  struct Row {
    bool workspace;
    std::optional<std::int64_t> acl;
    const char* route;
  };
  // No two rows share a route, so the wait below cannot be satisfied by the route the row before
  // left open. The first row shows that an open workspace decides before the roles do.
  const Row rows[] = {{true, 0, "/app/ws/warehouses"},
                      {false, test::kUserBit, "/app/workspace/list"},
                      {false, test::kAdminBit, "/app/contact/member_list"},
                      {false, 0, "/"}};
  for (const auto& row : rows) {
    session.workspace_ = row.workspace;
    session.set_roles(row.acl);
    actions.brand_action(
        app::MenuRoles::of(session.account_acl(), app::AclRoleBits(app::SystemInfoService())));
    EXPECT_TRUE(test::run_until([&] { return route() == row.route; })) << row.route;
  }
}

TEST_F(FrameActionsTest, SigningOutOpensTheSignInScreenAfterTheSessionEnded) {
  navigator.to("/app/workspace/list");
  std::string route_at_logout;
  // The hook runs inside the session's logout and notes the route at that moment. Finding the old
  // page there shows that the session ends first and the sign-in screen opens after it.
  session.on_logout = [&] { route_at_logout = route(); };
  actions.log_out();
  EXPECT_EQ(session.logouts, 1);
  ASSERT_TRUE(test::run_until([&] { return route() == "/auth/login"; }));
  EXPECT_EQ(route_at_logout, "/app/workspace/list");
  EXPECT_EQ(navigator.history(), std::vector<std::string>{"/auth/login"});

  actions.leave_workspace();
  EXPECT_EQ(session.leaves, 1);
}

TEST_F(FrameActionsTest, ThemeToggleAndLanguageSwitchNotifyWithTheNewSettings) {
  std::vector<std::string> seen;
  auto listener =
      customizer.add_listener([&](const app::AppearanceState& before, const app::AppearanceState& now) {
        seen.push_back(before.language_name + ">" + now.language_name + " " +
                       std::string(app::theme_mode_name(now.theme)));
      });
  actions.toggle_theme();
  actions.toggle_theme();
  actions.change_language(app::Language::from_code("ru"));
  // The switch goes on after the call returns, and the flag stays set until it has finished. The
  // third notification is therefore checked after the wait.
  EXPECT_TRUE(actions.language_switch_running());
  ASSERT_TRUE(test::run_until([&] { return !actions.language_switch_running(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"English>English dark", "English>English light",
                                            "English>Russian light"}));
  EXPECT_EQ(translator.language().code, "ru");
}

TEST_F(FrameActionsTest, HomeLandsOnceAndSurvivesBeingReplacedByTheLanding) {
  auto& top_bar = app::TopBarActionsController::ensure(registry);
  top_bar.set_filter_visible(true);
  // Landing on "/" itself: the welcome follows.
  navigator.to("/");
  auto& home = registry.put(std::make_unique<app::HomeController>(customizer.notifier(), actions, registry));
  int updates = 0;
  home.signal_update().connect([&](const std::vector<std::string>&) { ++updates; });
  // The second start() must do nothing, as the counts of one landing and one update show. Starting
  // also clears the top bar filter that an earlier page left visible.
  home.start();
  home.start();
  EXPECT_EQ(session.landings, 1);
  EXPECT_FALSE(top_bar.filter_visible());
  EXPECT_FALSE(home.is_loading());
  EXPECT_EQ(updates, 1);
  customizer.set_theme(ThemeMode::dark);
  EXPECT_EQ(session.landings, 1) << "a theme change does not land again";

  // Landing elsewhere: the route and its controller go inside the landing.
  navigator.off_all("/");
  auto& replaced =
      registry.put(std::make_unique<app::HomeController>(customizer.notifier(), actions, registry));
  // This navigation runs inside start() and removes the home route, so the registry drops the
  // controller while its own start() is still on the stack. The reference must not be used after
  // start() returns.
  session.on_landing = [&] { navigator.off_all("/app/workspace/list"); };
  replaced.start();
  EXPECT_EQ(route(), "/app/workspace/list");
  EXPECT_FALSE(registry.is_registered<app::HomeController>());
}

TEST_F(FrameActionsTest, NotFoundLeadsHomeKeepingTheRoutesBelow) {
  navigator.to("/app/workspace/list");
  navigator.to("/error/404");
  // The controller is registered under a tag, so looking it up takes the same tag as well as the
  // type.
  auto& controller =
      registry.put(std::make_unique<app::Error404Controller>(navigation), app::Error404Controller::kTag);
  EXPECT_TRUE(registry.is_registered<app::Error404Controller>(app::Error404Controller::kTag));
  controller.go_to_dashboard_screen();
  ASSERT_TRUE(test::run_until([&] { return route() == "/"; }));
  // The dashboard takes the place of the error page alone: the list page below stays, so going
  // back still leads there.
  EXPECT_EQ(navigator.history(), (std::vector<std::string>{"/app/workspace/list", "/"}));
  EXPECT_FALSE(registry.is_registered<app::Error404Controller>(app::Error404Controller::kTag))
      << "it left with its page";
}

}  // namespace
