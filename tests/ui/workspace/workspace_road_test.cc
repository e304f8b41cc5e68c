// The road into a workspace, against the stand-in server: sign in, see the
// server's workspaces on "/app/workspace/list", create one, click a row and
// land on "/app/ws/warehouses" with the workspace session connected; and
// joining by an invitation link with the interface in Russian. The
// not-found page never shows on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "app/controller/layout/frame_actions.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/workspace_dialogs.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/main_loop.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::find_widget;
using test::shows_text;

class WorkspaceRoadTest : public test::AppRoadTest {
 protected:
  // `joined` is declared further down but has a default member initializer, so it already points
  // at its flag when this body hands it to the responders.
  WorkspaceRoadTest() { test::script_workspace_replies(server, joined); }
  // The list screen with `rows` rows laid out.
  app::WorkspaceListScreen* list_with(std::size_t rows) {
    app::WorkspaceListScreen* list = nullptr;
    // This expectation is not fatal: after 20 seconds the test is marked failed and the last
    // screen seen is returned, which may be null. Callers therefore assert on null before they use
    // it.
    EXPECT_TRUE(test::run_until(
        [&] {
          list = screen_as<app::WorkspaceListScreen>();
          if (!list) return false;
          auto& table = list->page().table_box().table();
          // The count has to match exactly, so a table that is still empty keeps the wait going.
          // The grid must also be mapped, since the tests go on to click its cells.
          return table.model().grid().row_count() == rows && table.grid_view().get_mapped();
        },
        20s));
    return list;
  }
  std::shared_ptr<std::atomic<bool>> joined = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(WorkspaceRoadTest, SignInListCreateAndEnterAWorkspace) {
  start();
  sign_in();
  app::WorkspaceListScreen* list = list_with(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(route(), "/app/workspace/list");
  auto& grid = list->page().table_box().table().model().grid();
  EXPECT_EQ(grid.row(0).text("name"), "Site 7");
  EXPECT_EQ(grid.row(1).text("owner_email"), "u2@quenlo.test");
  EXPECT_EQ(grid.row(0).text("status"), "active");
  EXPECT_TRUE(shows_text(*list, "My workspaces"));
  EXPECT_TRUE(test::run_until([&] { return list->page().table_box().counter_text() == "2 / 2"; }));

  painted_twice();
  test::save_png(window, "workspace_list_light");
  root().frame().actions.set_theme(app::ThemeMode::dark);
  painted_twice();
  test::save_png(window, "workspace_list_dark");
  root().frame().actions.set_theme(app::ThemeMode::light);

  // Creating: the dialog closes at once; a blank name is told then, and
  // nothing is sent.
  list->show_create_dialog();
  app::WorkspaceCreateDialog* create = nullptr;
  // The dialog is searched for again on each turn of the loop, and the null test comes first
  // because the button is reached through the pointer.
  ASSERT_TRUE(test::run_until([&] {
    create = find_widget<app::WorkspaceCreateDialog>(window);
    return create && test::clickable(create->save_button());
  }));
  // The dialog opens with the cursor in Name.
  const auto focus_in = [&](Gtk::Widget& field) {
    // The focus may sit on a widget inside the field rather than on the field itself, so an
    // ancestor match counts too. Without any focus the pointer is null and the answer is false.
    Gtk::Widget* focus = window.get_focus();
    return focus && (focus == &field || focus->is_ancestor(field));
  };
  // The result of this wait is left unchecked: the two expectations below say which field has the
  // focus, so a timeout shows up there with its own message.
  test::run_until([&] { return focus_in(create->name_field()); }, 2s);
  painted_twice();
  EXPECT_FALSE(focus_in(create->description_field())) << "the description has the focus";
  EXPECT_TRUE(focus_in(create->name_field())) << "the name has no focus";
  // Three spaces rather than no text, so that a check for an empty string alone would not be
  // enough to refuse the name.
  create->name_field().entry().set_text("   ");
  painted_twice();
  // Every notice shown from here on.
  auto& notices = app::ServiceLocator::instance().get<app::SnackBarQueue>();
  std::vector<std::string> messages;
  // The signal can fire several times for one notice, so a message equal to the last one recorded
  // is skipped. The record keeps notices that have gone from the screen before the loop below
  // looks.
  sigc::connection watch = notices.signal_changed().connect([&] {
    if (notices.current() && (messages.empty() || messages.back() != notices.current()->message))
      messages.push_back(notices.current()->message);
  });
  test::click_button(create->save_button());
  const bool refused = test::run_until([&] {
    // The record is searched, not the current notice, so the refusal counts even if it has already
    // been replaced.
    if (std::find(messages.begin(), messages.end(), "Enter the workspace name") != messages.end())
      return true;
    // Another notice may be showing ahead of the awaited one, so it is dismissed to let the queue
    // move on. One that is already leaving is left to finish.
    if (notices.current() && !notices.leaving()) notices.dismiss_current();
    return false;
  });
  // The handler refers to the local `messages`, so it is disconnected before the assertions below,
  // which can return from the test early.
  watch.disconnect();
  ASSERT_TRUE(refused) << ::testing::PrintToString(messages);
  ASSERT_TRUE(test::run_until([&] { return find_widget<app::WorkspaceCreateDialog>(window) == nullptr; }))
      << "the dialog stays open";
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/CreateAndConnect"), 0u);
  list->show_create_dialog();
  // `create` still holds the address of the dialog that was closed, so it must be assigned anew
  // before it is used again.
  ASSERT_TRUE(test::run_until([&] {
    create = find_widget<app::WorkspaceCreateDialog>(window);
    return create && test::clickable(create->save_button());
  }));
  create->name_field().entry().set_text("Bridge 12");
  // The description is a field of several lines with its hint while empty.
  EXPECT_TRUE(create->description_field().hint_shown());
  EXPECT_EQ(create->description_field().hint_text(), "Description");
  // The outer spaces are expected to be trimmed and the inner line break kept: the request checked
  // below carries "Gate 3\nnorth side".
  create->description_field().text_view().get_buffer()->set_text(" Gate 3\nnorth side ");
  EXPECT_FALSE(create->description_field().hint_shown());
  // Signing in has already fetched the list, so the count is taken before the click and only its
  // growth is checked.
  const std::size_t listed = calls_to("/quenlo.WorkspaceService/ListPaginated");
  test::click_button(create->save_button());
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.WorkspaceService/CreateAndConnect") == 1; }));
  ASSERT_TRUE(test::run_until([&] { return find_widget<app::WorkspaceCreateDialog>(window) == nullptr; }));
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.WorkspaceService/ListPaginated") > listed; }))
      << "the list is fetched again from the first page";
  EXPECT_EQ(route(), "/app/workspace/list") << "creating stays on the list";
  for (const auto& call : server.calls()) {
    if (call.path != "/quenlo.WorkspaceService/CreateAndConnect") continue;
    EXPECT_EQ(call.request<quenlo::CreateWorkspaceRequest>().name(), "Bridge 12");
    EXPECT_EQ(call.request<quenlo::CreateWorkspaceRequest>().description(), "Gate 3\nnorth side");
  }

  list = list_with(2);
  ASSERT_NE(list, nullptr);
  // Two rows may also be those from before the refetch, so the click waits until no fetch is
  // running.
  ASSERT_TRUE(test::run_until([&] { return !list->page().table_box().table().model().fetching(); }));
  painted_twice();
  // Row 0 is "Site 7", id w1, which the session and the Connect request are checked against below.
  test::click_table_cell(list->page().table_box().table(), 0, 1);
  ASSERT_TRUE(test::run_until(
      [&] { return route() == "/app/ws/warehouses" && screen_as<app::WsStockListScreen>(); }, 20s));
  auto& session = app::WorkspaceSessionService::instance();
  EXPECT_TRUE(session.connected());
  EXPECT_EQ(session.workspace_name(), "Site 7");
  EXPECT_EQ(session.workspace_id(), "w1");
  // The value is 8, the acl that the scripted ListMembers reply gives to u1, so a match shows that
  // the rights were read from the member list.
  EXPECT_EQ(session.member_acl(), std::optional<std::int64_t>(std::int64_t{1} << 3));
  std::optional<test::CapturedCall> connect;
  for (const auto& call : server.calls()) {
    if (call.path == "/quenlo.WorkspaceService/Connect") connect = call;
  }
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->request<quenlo::ConnectWorkspaceRequest>().workspace_id(), "w1");
  expect_no_not_found();
}

// A row clicked while the server holds the entering, a workspace created
// meanwhile (its change keeps the list's controller), the user moved on to
// another screen: the late answer saves the workspace's pair and enters it
// as from the list, its rights read, the session connected to it and the
// warehouses shown, never a session left under another workspace's name.
TEST_F(WorkspaceRoadTest, AnEnteringAnsweredAfterTheListWentStillEntersTheWorkspace) {
  // This pair replaces the fixture's for Connect only. CreateAndConnect still answers with
  // "ws-access", so the saved token tells which of the two calls it came from.
  quenlo::TokenPairResponse entered;
  entered.set_access_token("w1-access");
  entered.set_refresh_token("w1-refresh");
  server.reply("/quenlo.WorkspaceService/Connect", entered);
  start();
  sign_in();
  app::WorkspaceListScreen* list = list_with(2);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(test::run_until([&] { return !list->page().table_box().table().model().fetching(); }));
  // Both holds are set before the click, so neither call can be answered until its release further
  // down.
  server.hold("/quenlo.WorkspaceService/Connect");
  server.hold("/quenlo.WorkspaceService/CreateAndConnect");
  painted_twice();
  test::click_table_cell(list->page().table_box().table(), 0, 1);
  // The entering must have reached the server before the test goes on, otherwise the creation
  // could overtake it.
  ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.WorkspaceService/Connect") == 1u; }));
  list->show_create_dialog();
  app::WorkspaceCreateDialog* create = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    create = find_widget<app::WorkspaceCreateDialog>(window);
    return create && test::clickable(create->save_button());
  }));
  create->name_field().entry().set_text("Bridge 12");
  test::click_button(create->save_button());
  ASSERT_TRUE(
      test::run_until([&] { return server.held("/quenlo.WorkspaceService/CreateAndConnect") == 1u; }));
  // The user leaves the list while both calls are unanswered, which is the state this test is
  // about.
  root().frame().actions.open_menu_route("/app/issues/mine");
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/issues/mine"; }));

  server.release("/quenlo.WorkspaceService/Connect");
  const auto& pair = app::ServiceLocator::instance().get<app::WsTokenManager>().cached();
  ASSERT_TRUE(test::run_until([&] { return pair && pair->access_token == "w1-access"; }));
  EXPECT_TRUE(test::run_until([&] { return route() == "/app/ws/warehouses"; }))
      << "left on " << route() << " with the workspace's pair saved";
  auto& session = app::WorkspaceSessionService::instance();
  EXPECT_TRUE(session.connected());
  EXPECT_EQ(session.workspace_id(), "w1");
  EXPECT_EQ(session.workspace_name(), "Site 7");
  EXPECT_EQ(session.member_acl(), std::optional<std::int64_t>(std::int64_t{1} << 3)) << "no rights read";
  // A single entry means that neither the list nor "/app/issues/mine" is left behind the
  // warehouses to go back to.
  EXPECT_EQ(root().navigator().history(), std::vector<std::string>{"/app/ws/warehouses"});
  // Released only after the checks, so that the creation's own answer cannot affect the saved pair
  // or the session while they run.
  server.release("/quenlo.WorkspaceService/CreateAndConnect");
  expect_no_not_found();
}

TEST_F(WorkspaceRoadTest, JoinByAnInvitationLinkInRussian) {
  start();
  // The language is switched before signing in, so the list screen is built with Russian already
  // current.
  root().frame().actions.change_language(app::Language::from_code("ru"));
  ASSERT_TRUE(test::run_until([&] { return root().frame().customizer.current_language().code == "ru"; }));
  sign_in();
  app::WorkspaceListScreen* list = list_with(2);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(test::run_until([&] { return shows_text(*list, "Мои пространства"); }));
  EXPECT_EQ(list->page().table_box().table().model().columns()[1].title, "Название");

  test::click_button(list->fab().main_button());
  ASSERT_TRUE(list->fab().open());
  ASSERT_TRUE(test::run_until([&] { return test::clickable(list->fab().join_button()); }));
  test::click_button(list->fab().join_button());
  EXPECT_FALSE(list->fab().open()) << "using an entry closes the menu";
  app::WorkspaceTextDialog* join = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    join = find_widget<app::WorkspaceTextDialog>(window);
    return join && join->get_mapped();
  }));
  EXPECT_TRUE(shows_text(window, "Присоединиться к пространству"));
  EXPECT_FALSE(join->can_submit()) << "nothing typed yet";
  painted_twice();
  test::save_png(window, "workspace_join_dialog_ru");

  // Outer spaces and a trailing slash surround the useful part: the request is expected to carry
  // just "TOK-1", the last segment of the link.
  join->field().entry().set_text("  https://quenlo.app/invite/TOK-1/ ");
  ASSERT_TRUE(join->can_submit());
  test::click_button(join->submit_button());
  ASSERT_TRUE(test::run_until(
      [&] { return route() == "/app/ws/warehouses" && screen_as<app::WsStockListScreen>(); }, 20s));
  std::optional<test::CapturedCall> invite;
  for (const auto& call : server.calls()) {
    if (call.path == "/quenlo.WorkspaceService/ConnectByInvite") invite = call;
  }
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->request<quenlo::ConnectByInviteRequest>().invite_token(), "TOK-1");
  // The invitation's reply holds only tokens. The id w3 and its name occur in the scripted lists
  // alone, and there only after ConnectByInvite has set `joined`.
  EXPECT_EQ(app::WorkspaceSessionService::instance().workspace_id(), "w3") << "the new workspace";
  EXPECT_EQ(app::WorkspaceSessionService::instance().workspace_name(), "Bridge 12");
  expect_no_not_found();
  root().frame().actions.change_language(app::Language::from_code("en"));
}

TEST(WorkspacePageMargin, TheWindowWidthIsTakenToTheNearestTwenty) {
  // 1190 / 20 is 59.5, which rounds up to 60 and gives 1200, with a margin of 24. 1189 / 20 is
  // 59.45, which rounds down to 59 and gives 1180, with a margin of 12.
  EXPECT_EQ(app::workspace_page_margin(1190), 24);
  EXPECT_EQ(app::workspace_page_margin(1189), 12);
}

}  // namespace
