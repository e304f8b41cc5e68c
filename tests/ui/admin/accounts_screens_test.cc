// The administrators' accounts inside the running application against the
// stand-in server: an administrator signs in and lands on the user list,
// creates a user with roles, edits them, blocks and unblocks them and opens
// their legal consents; the user audit finds a deleted user by its address
// and opens its card. Pictures go to the widgets' test build directory.
#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/generic_table/table_cell_renderers.h"
#include "app/helpers/widgets/round_avatar.h"
#include "app/view/app_overlay.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/user_audit_card.h"
#include "app/view/apps/admin/user_audit_screen.h"
#include "app/view/apps/admin/user_dialogs.h"
#include "app/view/legal/legal_consents_dialog.h"
#include "quenlo/root.pb.h"
#include "quenlo/user.pb.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using namespace std::chrono_literals;

// The acl is a bit mask, not a role number: 8 is 1 << 3, the bit service_roles() calls "user". The
// creation time is fixed, so pictures do not change with the day.
quenlo::User proto_user(const std::string& id, const std::string& email, std::int64_t acl) {
  quenlo::User u;
  u.set_id(id);
  u.set_email(email);
  u.set_name("User " + id);
  u.set_acl(acl);
  *u.mutable_created_at() = google::protobuf::util::TimeUtil::SecondsToTimestamp(1733000000);
  return u;
}

// The accounts as the stand-in server holds them (responders run on its threads).
struct ServerAccounts {
  std::mutex mutex;
  std::vector<quenlo::User> users;
  // Takes no lock itself: the caller must hold the mutex for as long as it uses the pointer. An
  // insert into users may move the elements and leave the pointer dangling.
  quenlo::User* find(const std::string& id) {
    for (auto& u : users)
      if (u.id() == id) return &u;
    return nullptr;
  }
};

// Gives each test a server with two accounts that differ on purpose: a1 has no avatar and an
// unverified address, a2 has both an avatar and a verified address. The tests rely on that order
// and on these ids.
class AccountsInTheApp : public test::AppRoadTest {
 protected:
  // Root and admin: the hard delete shows, and the audit opens.
  AccountsInTheApp() : test::AppRoadTest((std::int64_t{1} << 1) | (std::int64_t{1} << 2)) {
    server.reply("/quenlo.InfoService/GetAclInfo", test::service_roles());
    // Bit 40 of a2 belongs to none of the three roles served above. It lets a test see whether the
    // list hides such a bit and whether an edit preserves it.
    accounts->users = {proto_user("a1", "boris@mail.ru", 8),
                       proto_user("a2", "vera@mail.ru", 8 | (1ll << 40))};
    accounts->users[0].set_name("Анна Кузнецова");
    accounts->users[1].set_avatar_id(std::string(64, 'a'));
    accounts->users[1].set_vemail(true);
    quenlo::AvatarContentResponse avatar;
    avatar.set_data(png_bytes());
    server.reply("/quenlo.UserService/DownloadAvatar", avatar);
    serve_accounts();
  }

  // The responders capture the shared pointer by value, so the accounts live as long as any
  // responder does. Creating and updating change the same vector that listing reads, so a reloaded
  // list shows what a test has done.
  void serve_accounts() {
    auto a = accounts;
    server.respond("/quenlo.RootService/ListUsers", [a](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListUsersRequest>();
      std::lock_guard lock(a->mutex);
      quenlo::UsersListResponse answer;
      // An empty search is found at position 0 of any address, so it lets all accounts through;
      // "vera" lets through a2 alone. Names are not searched.
      for (const auto& u : a->users)
        if (u.email().find(request.search()) != std::string::npos) *answer.add_users() = u;
      // The total is counted after the filter, and the whole result goes out as one page whatever
      // page was asked for.
      answer.set_total(answer.users_size());
      answer.set_page(request.page());
      answer.set_limit(20);
      answer.set_total_pages(1);
      return test::ok(answer);
    });
    server.respond("/quenlo.RootService/CreateUser", [a](const test::CapturedCall& call) {
      auto request = call.request<quenlo::CreateUserRequest>();
      std::lock_guard lock(a->mutex);
      auto user = proto_user("n1", request.email(), request.acl());
      user.set_name(request.name());
      // A new account goes to the front, so it becomes row 0 and pushes the others down by one: a2
      // moves from row 1 to row 2.
      a->users.insert(a->users.begin(), user);
      quenlo::UserIdResponse answer;
      answer.set_id("n1");
      return test::ok(answer);
    });
    server.respond("/quenlo.RootService/GetUser", [a](const test::CapturedCall& call) {
      std::lock_guard lock(a->mutex);
      quenlo::UserResponse answer;
      // An unknown id still gets an OK answer, with the user field left unset.
      if (auto* u = a->find(call.request<quenlo::GetUserRequest>().id())) *answer.mutable_user() = *u;
      return test::ok(answer);
    });
    server.respond("/quenlo.RootService/UpdateUser", [a](const test::CapturedCall& call) {
      auto request = call.request<quenlo::UpdateUserRequest>();
      std::lock_guard lock(a->mutex);
      // Just the name and the mask are taken over; the address, avatar and verified mark stay as
      // they were.
      if (auto* u = a->find(request.id())) {
        u->set_name(request.name());
        u->set_acl(request.acl());
      }
      quenlo::UserIdResponse answer;
      answer.set_id(request.id());
      return test::ok(answer);
    });
    // Blocking and unblocking are acknowledged without touching the accounts, so a blocked status
    // seen in the table cannot have come from this server's list.
    quenlo::UserIdResponse done;
    server.reply("/quenlo.RootService/BlockUser", done);
    server.reply("/quenlo.RootService/UnblockUser", done);
    quenlo::UserConsentsRootResponse consents;
    auto* c = consents.add_items();
    c->set_kind("privacy");
    c->set_action("granted");
    c->set_policy_version("2024-11");
    server.reply("/quenlo.RootService/GetUserConsentsRoot", consents);
  }

  // A 40 x 40 red square.
  static std::string png_bytes() {
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 40, 40);
    // The colour is read as RGBA, but the pixbuf has no alpha channel, so the last byte has no
    // effect.
    picture->fill(0xdd2222ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    picture->save_to_buffer(buffer, size, "png");
    // PNG data contains zero bytes, so the string is built with its size. The buffer was allocated
    // by GLib and has to go back through g_free.
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
  }
  // A click in the middle of a cell, as the pointer gives it.
  static void click_cell(app::GenericTable& table, std::size_t row, std::size_t column) {
    // The table splits its columns between views, so the click goes to the view that holds this
    // column. A cell at x 100 and 51 wide is clicked at 125.5.
    const Gdk::Rectangle area = test::cell_area(table, row, column);
    test::click_at(*table.grid_view().view_of(column), area.get_x() + area.get_width() / 2.0,
                   area.get_y() + area.get_height() / 2.0);
  }

  // Members declared here are initialized before the fixture's constructor body runs, which is why
  // that body can already fill the accounts.
  std::shared_ptr<ServerAccounts> accounts = std::make_shared<ServerAccounts>();
};

// One long walk through create, edit, block, unblock and consents on the same running application.
// Later steps depend on earlier ones: the row numbers after the creation count the new account,
// and the final list holds three rows.
TEST_F(AccountsInTheApp, AnAdministratorLandsOnTheListAndManagesAUser) {
  start();
  // A fatal assertion inside start() would return from start() alone, so the test has to look for
  // it and stop by itself.
  ASSERT_FALSE(HasFatalFailure());
  sign_in();
  app::MemberListScreen* screen = nullptr;
  // The route is compared first, so the screen is looked up just when the address is right. The
  // lambda stores the pointer it found, which is then valid to use below.
  ASSERT_TRUE(test::run_until(
      [&] { return route() == "/app/contact/member_list" && (screen = screen_as<app::MemberListScreen>()); },
      20s))
      << "landed on " << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  // The rows can be in the model before the grid is on screen, so both are waited for: the clicks
  // below need a mapped widget.
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && table.grid_view().get_mapped(); }, 20s));
  // The mask of a2 holds bits 3 and 40, and the text must name the first alone.
  EXPECT_EQ(table.model().grid().row(1).text("role"), "user") << "only the roles the list names";
  // Avatars: the downloaded picture, decoded and scaled for the cell; the
  // person glyph without one; the verified mark before a verified address.
  ASSERT_TRUE(test::run_until([&] {
    auto image = test::cell_image(table, 1, "name");
    return image && image->picture;
  }));
  EXPECT_LE(test::cell_image(table, 1, "name")->picture->pixbuf->get_width(), 48);
  const auto plain = test::cell_image(table, 0, "name");
  ASSERT_TRUE(plain.has_value());
  // Loading must be false too: a cell still waiting for a picture would also have none, and would
  // pass the first half by accident.
  EXPECT_TRUE(!plain->picture && !plain->loading);
  EXPECT_TRUE(plain->initials.empty()) << "the person glyph, not the initials";
  // The empty fallback turns a missing image into a failed count of marks instead of a read from
  // an empty optional.
  const auto verified = test::cell_image(table, 1, "email").value_or(app::TableImage{});
  ASSERT_EQ(verified.marks.size(), 1u);
  EXPECT_EQ(verified.marks[0].icon, "emblem-ok-symbolic");
  EXPECT_FALSE(test::cell_image(table, 0, "email").has_value()) << "no mark before an unverified address";
  painted_twice();
  test::save_png(window, "member_list_in_app_light_en");

  // Create a user with the role "admin".
  test::click_button(page.create_button());
  app::UserFormContent* form = nullptr;
  ASSERT_TRUE(
      test::run_until([&] { return (form = on_top<app::UserFormContent>()) && form->get_mapped(); }, 10s));
  form->name_field().entry().set_text("Galina");
  form->email_field().entry().set_text("galina@mail.ru");
  // Roles are looked up by bit number, so 2 is "admin". Ticking it alone must give the mask 1 <<
  // 2, the 4 expected in the request below.
  ASSERT_NE(form->roles().check_of(2), nullptr);
  form->roles().check_of(2)->set_active(true);
  painted_twice();
  test::save_png(window, "member_list_create_user");
  test::click_button(form->save_button());
  ASSERT_TRUE(test::run_until([&] { return rows() == 3u; }, 10s));
  auto created = last_request<quenlo::CreateUserRequest>("/quenlo.RootService/CreateUser");
  EXPECT_EQ(created.email(), "galina@mail.ru");
  EXPECT_EQ(created.acl(), 4);
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Galina");

  // Edit the second account by clicking its row: the bit no role names stays.
  const std::size_t vera = 2;
  // The text of the action column is the user's id, so this confirms that row 2 really is a2
  // before it is clicked.
  ASSERT_EQ(table.model().grid().row(vera).text("action"), "a2");
  painted_twice();
  click_cell(table, vera, test::column_of(table, "name"));
  // The pointer still holds the closed create form until this lambda overwrites it with the dialog
  // now on top.
  ASSERT_TRUE(
      test::run_until([&] { return (form = on_top<app::UserFormContent>()) && form->get_mapped(); }, 10s));
  EXPECT_EQ(form->email_field().entry().get_text(), "vera@mail.ru");
  form->name_field().entry().set_text("Vera Orlova");
  // The picture's actions are round 36 x 36 icon chips with their text as
  // the tooltip.
  app::RoundIconChip* chip = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    chip = form->avatar_upload_button();
    // GTK gives a widget a 1 x 1 allocation before its first layout, so a larger width shows that
    // the size checked next is real.
    return chip && chip->get_mapped() && chip->get_allocated_width() > 1;
  }));
  EXPECT_EQ(chip->get_allocated_width(), 36);
  EXPECT_EQ(chip->get_allocated_height(), 36);
  EXPECT_TRUE(chip->get_tooltip_text() == "Upload a picture" ||
              chip->get_tooltip_text() == "Change the picture")
      << chip->get_tooltip_text();
  // Its picture's disc shows a 28-px ring while the picture loads.
  auto pictures = test::find_all<app::RoundAvatar>(form->avatar_column_box());
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures.front()->ring_size(), std::optional<double>(28));
  painted_twice();
  test::save_png(window, "member_list_edit_user");
  // A narrow window: the avatar column stands above the form.
  EXPECT_TRUE(form->side_by_side());
  window.resize(600, 860);
  ASSERT_TRUE(test::run_until([&] { return !form->side_by_side(); }));
  painted_twice();
  int x = 0, y = 0;
  // Translates the name field's top left corner into the avatar column's coordinates. With a
  // column 200 high, a y of 200 or more means the field starts below it.
  ASSERT_TRUE(form->name_field().translate_coordinates(form->avatar_column_box(), 0, 0, x, y));
  EXPECT_GE(y, form->avatar_column_box().get_allocated_height()) << "the form below the avatar";
  test::save_png(window, "member_list_edit_user_narrow");
  // Narrower still: save and cancel stand one above the other.
  // (Each layout is waited for: a loaded machine may paint a passing one first.)
  EXPECT_TRUE(test::run_until([&] { return form->buttons_in_a_row(); })) << "save and cancel side by side";
  window.resize(400, 860);
  ASSERT_TRUE(test::run_until([&] { return !form->buttons_in_a_row(); }));
  painted_twice();
  // The same measure as for the avatar column, now from the cancel button to the save button. It
  // is polled because the row flag can change before the buttons have their new places.
  EXPECT_TRUE(test::run_until([&] {
    return form->cancel_button().translate_coordinates(form->save_button(), 0, 0, x, y) &&
           y >= form->save_button().get_allocated_height();
  })) << "cancel below save";
  test::save_png(window, "member_list_edit_user_phone");
  // Back to a wide window, so that the table steps after the dialog run in the wide layout.
  window.resize(1400, 860);
  ASSERT_TRUE(test::run_until([&] { return form->side_by_side(); }));
  painted_twice();
  test::click_button(form->save_button());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, 10s)) << "a saved edit closes the dialog";
  auto updated = last_request<quenlo::UpdateUserRequest>("/quenlo.RootService/UpdateUser");
  EXPECT_EQ(updated.name(), "Vera Orlova");
  // A form that built the mask from its named roles alone would send 8 here and take bit 40 away
  // from the account.
  EXPECT_EQ(updated.acl(), 8 | (1ll << 40)) << "the unnamed bit is kept";
  // The dialog may close before the table has its new data, so the row is polled. An update does
  // not reorder the accounts, so the index still fits.
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row(vera).text("name") == "Vera Orlova"; }));

  // Block, then unblock, from the row's buttons.
  const std::size_t action = test::column_of(table, "action");
  painted_twice();
  // The button is found by its translated label, and the label wanted changes with the status. The
  // wait after each click makes sure the other button is due before it is looked for.
  ASSERT_TRUE(test::click_cell_button(table, vera, action, app::tr("admin_action_block")));
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row(vera).text("status") == app::tr("admin_status_blocked"); }, 10s));
  EXPECT_EQ(calls_to("/quenlo.RootService/BlockUser"), 1u);
  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, vera, action, app::tr("admin_action_unblock")));
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row(vera).text("status") == app::tr("admin_status_active"); }, 10s));
  EXPECT_EQ(calls_to("/quenlo.RootService/UnblockUser"), 1u);

  // The user's legal consents from the edit dialog.
  painted_twice();
  click_cell(table, vera, test::column_of(table, "email"));
  ASSERT_TRUE(
      test::run_until([&] { return (form = on_top<app::UserFormContent>()) && form->get_mapped(); }, 10s));
  // The form hands this button out as a pointer that may be null, so it is checked before it is
  // dereferenced.
  ASSERT_NE(form->consents_button(), nullptr);
  painted_twice();
  test::click_button(*form->consents_button());
  ASSERT_TRUE(test::run_until(
      [&] {
        auto* consents = on_top<app::LegalConsentsDialogContent>();
        return consents && consents->get_mapped();
      },
      10s));
  // The dialog can be on screen before its request has reached the server; reading the last
  // request without this wait could come too early.
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.RootService/GetUserConsentsRoot") == 1u; }));
  EXPECT_EQ(last_request<quenlo::GetUserConsentsRootRequest>("/quenlo.RootService/GetUserConsentsRoot").id(),
            "a2");
  painted_twice();
  test::save_png(window, "member_list_user_consents");
  expect_no_not_found();
}

// Both routes show one controller: replacing the whole history by the other
// route, pushing it and going back never removes it under the screen shown.
TEST_F(AccountsInTheApp, MovingBetweenTheTwoRoutesKeepsTheListController) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  sign_in();
  ASSERT_TRUE(test::run_until(
      [&] { return route() == "/app/contact/member_list" && screen_as<app::MemberListScreen>(); }, 20s));
  // The workspace session is put together by hand, tokens first, then the access data, then the
  // connected mark, before the first move to the workspace route.
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
  test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("ws-1"));
  app::WorkspaceSessionService::instance().set_connected("Site 7");

  auto& registry = root().frame().registry;
  // Returns null on a timeout and leaves the assertion to the caller, because ASSERT macros work
  // in functions returning void and this one returns a pointer. The address comparison catches a
  // screen that holds a controller other than the registered one.
  const auto shows_working_list = [&](const std::string& name) -> app::MemberListScreen* {
    app::MemberListScreen* screen = nullptr;
    if (!test::run_until([&] { return route() == name && (screen = screen_as<app::MemberListScreen>()); },
                         20s))
      return nullptr;
    EXPECT_EQ(registry.find<app::MemberListController>(), &screen->page().controller())
        << "the controller under " << name << " is the registered one";
    return screen;
  };
  auto& nav = root().navigator();
  const std::string ws_users = "/app/ws/admin/users", members = "/app/contact/member_list";
  ASSERT_TRUE(nav.off_all(ws_users));
  app::MemberListScreen* screen = shows_working_list(ws_users);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(nav.to(members));
  ASSERT_NE(shows_working_list(members), nullptr);
  ASSERT_TRUE(nav.back());
  // The pointer is taken again after the move, since a screen found before it may be gone. The
  // last one assigned is the one the search below uses.
  ASSERT_NE(screen = shows_working_list(ws_users), nullptr);
  ASSERT_TRUE(nav.off(members));
  ASSERT_NE(screen = shows_working_list(members), nullptr);
  ASSERT_TRUE(nav.off_all(members));
  ASSERT_NE(screen = shows_working_list(members), nullptr) << "a route replaced by itself";

  // The list still works: a search reaches the server and fills the table.
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until([&] { return table.grid_view().get_mapped(); }, 20s));
  // Both accounts have names like "User a2" or a Cyrillic one, so "vera" can match just the
  // address of a2.
  table.filter_entry().set_text("vera");
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 1u && table.model().grid().row(0).text("action") == "a2";
  }));
  painted_twice();
  test::save_png(window, "member_list_after_route_switches");
  ASSERT_TRUE(nav.off_all("/app/notifications"));
  // Removal is waited for rather than checked at once, as it need not happen within the navigation
  // call.
  EXPECT_TRUE(test::run_until([&] { return registry.find<app::MemberListController>() == nullptr; }))
      << "gone with the last route showing it";
  expect_no_not_found();
}

// The list of deleted users and the search answer from separate fixed replies, both about the user
// d1. They are set before the screen opens, so its first load already finds them.
TEST_F(AccountsInTheApp, TheAuditFindsADeletedUserAndOpensItsCard) {
  quenlo::DeletedUsersListResponse deleted;
  auto* item = deleted.add_items();
  item->set_user_id("d1");
  item->set_deletion_kind("self");
  item->set_reason("moved abroad");
  server.reply("/quenlo.RootService/ListDeletedUsers", deleted);
  quenlo::UserAuditSearchResponse found;
  auto* match = found.add_matches();
  match->set_user_id("d1");
  match->set_state("anonymized");
  match->set_deletion_kind("self");
  match->set_consents_count(1);
  // Agrees with the two journal entries added below, and doubles as the sign by which the test
  // recognizes the search result in the table.
  match->set_journal_entries_count(2);
  server.reply("/quenlo.RootService/SearchUserAudit", found);
  server.reply("/quenlo.RootService/GetUserBillingRoot", quenlo::UserBillingRootResponse());
  quenlo::DeletionJournalSearchResponse journal;
  auto* requested = journal.add_entries();
  requested->set_action("self_requested");
  requested->set_code_sent_fingerprint("sent-fp");
  auto* confirmed = journal.add_entries();
  confirmed->set_action("self_confirmed");
  confirmed->set_code_entered_fingerprint("entered-fp");
  confirmed->set_code_match(true);
  server.reply("/quenlo.RootService/SearchDeletionJournal", journal);

  auto* screen = sign_in_and_open<app::UserAuditScreen>("/app/admin/user-audit");
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u && table.grid_view().get_mapped(); }, 20s));
  EXPECT_EQ(table.model().grid().row(0).text("kind"), app::tr("admin_audit_kind_self"));

  table.filter_entry().set_text("gone@mail.ru");
  ASSERT_TRUE(test::run_until([&] { return screen->controller().search_mode(); }, 10s));
  EXPECT_EQ(last_request<quenlo::SearchUserAuditRequest>("/quenlo.RootService/SearchUserAudit").email(),
            "gone@mail.ru");
  // Both lists have a single row, so the row count cannot tell them apart. The journal text "2"
  // comes from the search reply and shows that the table has switched.
  ASSERT_TRUE(
      test::run_until([&] { return rows() == 1u && table.model().grid().row(0).text("journal") == "2"; }));

  painted_twice();
  click_cell(table, 0, test::column_of(table, "id"));
  app::UserAuditCard* card = nullptr;
  ASSERT_TRUE(
      test::run_until([&] { return (card = on_top<app::UserAuditCard>()) && card->get_mapped(); }, 10s));
  // Opening the card must ask for the journal exactly once; a second request would fail here.
  EXPECT_EQ(calls_to("/quenlo.RootService/SearchDeletionJournal"), 1u);
  EXPECT_TRUE(test::shows_text(*card, app::tr("admin_audit_origin_self")));
  EXPECT_TRUE(test::shows_text(*card, "sent-fp")) << "the sent fingerprint of the request";
  // The reason was set on the deleted-user record and not on the search match, so the card opened
  // from a search result must still get it from the list's data.
  EXPECT_TRUE(test::shows_text(*card, "moved abroad"));
  painted_twice();
  test::save_png(window, "user_audit_card");
  test::click_button(card->close_button());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  expect_no_not_found();
}

}  // namespace
