// The workspace's units, organisations and members screens in the running
// application against the stand-in server, reached from a signed-in session
// inside workspace "ws-1": the units screen lists, searches, creates by
// hand and copies a unit of the service's catalogue; the organisations
// screen lists, searches, copies an organisation found by INN and saves an
// edit with the copy's own fields; the members screen lists, searches and
// opens a member's card. Pictures go to the widgets' test build directory.
#include "app/view/apps/workspace/reference/ws_reference_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using namespace std::chrono_literals;

// An empty search matches everything, as a list request without a filter needs. Otherwise this is
// a plain, case-sensitive substring test, so "Vera" finds "Vera Sokolova" and "vera" does not.
bool matches(const std::string& text, const std::string& search) {
  return search.empty() || text.find(search) != std::string::npos;
}

// The workspace id and a precision of 2 are fixed here. The Create responder overwrites the whole
// units part afterwards, so there the precision is the client's.
quenlo::WsUnit ws_unit(int id, const std::string& name, const std::string& base) {
  quenlo::WsUnit u;
  u.set_id(id);
  u.set_workspace_id("ws-1");
  u.set_name(name);
  u.mutable_units()->mutable_base()->set_name(base);
  u.mutable_units()->set_precision(2);
  return u;
}

// The other fields are derived from the two arguments: "Sberbank" gets the alias "our Sberbank"
// and the short name "Sber". Alias, own flag and notes are given values that are not defaults, so
// an edit that dropped one of them would show in the Update request.
quenlo::WsOrg ws_org(const std::string& inn, const std::string& name) {
  quenlo::WsOrg o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  // substr counts bytes, not letters, so the names passed in are kept to ASCII: a cut inside a
  // Cyrillic letter would not be valid UTF-8 for a protobuf string.
  o.set_short_name(name.substr(0, 4));
  o.set_alias("our " + name);
  o.set_is_own(true);
  o.set_notes("pays late");
  return o;
}

// The workspace as the stand-in server holds it (responders run on the
// server's threads).
struct ServerWorkspace {
  // Held by each responder that reads or changes the lists or the counter. The fixture fills each
  // list without it, before registering the responders that use that list.
  std::mutex mutex;
  std::vector<quenlo::WsUnit> units;
  std::vector<quenlo::WsOrg> orgs;
  // Starts above the ids 1 and 2 of the units present from the start, so created units get 10, 11
  // and so on without a clash.
  int next_unit = 10;
};

// The responders are registered in the constructor, ahead of start(), and work on one
// ServerWorkspace. What a test creates, copies or edits through the screens therefore comes back
// in the next List reply, and the row counts follow from it.
class WsReferenceInTheApp : public test::AppRoadTest {
 protected:
  WsReferenceInTheApp() {
    // The workspace list the user lands on after signing in.
    server.reply("/quenlo.WorkspaceService/ListPaginated", quenlo::ListWorkspacesDetailResponse());
    serve_members();
    serve_units();
    serve_orgs();
  }

  // Signs in, enters workspace "ws-1" and opens `name`.
  template <typename T>
  T* open(const std::string& name) {
    // The workspace is entered by hand instead of through the list: tokens first, then the rights,
    // then the connected mark, and only then the navigation. Null is returned if a step fails, so
    // callers assert on the result.
    start();
    // A fatal assertion inside start() returns from start() alone, so the failure has to be asked
    // for here to stop the rest.
    if (::testing::Test::HasFatalFailure()) return nullptr;
    sign_in();
    // Any route will do as long as the login screen is gone; the list the user lands on is not
    // used by these tests.
    if (!test::run_until([&] { return !route().empty() && screen_as<app::LoginScreen>() == nullptr; }, 20s))
      return nullptr;
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("ws-1"));
    app::WorkspaceSessionService::instance().set_connected("Site 7");
    if (!root().navigator().to(name)) return nullptr;
    T* screen = nullptr;
    // `screen` is assigned only once the route matches, and a non-null value ends the wait, so a
    // timeout leaves it null.
    test::run_until([&] { return route() == name && (screen = screen_as<T>()) != nullptr; }, 20s);
    return screen;
  }

  // The members are fixed and built anew for each call, so this responder shares nothing and takes
  // no lock.
  void serve_members() {
    server.respond("/quenlo.WorkspaceService/ListMembers", [](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListMembersRequest>();
      quenlo::ListMembersResponse answer;
      struct Row {
        const char* id;
        const char* name;
        std::int64_t acl;
        bool online;
      };
      for (const Row& r : {Row{"u1", "Anna Petrova", 1 << 3, true}, Row{"u2", "Boris Orlov", 0, false},
                           Row{"u3", "Vera Sokolova", 0b101, true}}) {
        // Only the name is searched: the text "u3" would find nobody, although it is part of an
        // e-mail.
        if (!matches(r.name, request.search())) continue;
        auto* m = answer.add_members();
        m->set_user_id(r.id);
        m->set_name(r.name);
        m->set_email(std::string(r.id) + "@site7.ru");
        m->set_acl(r.acl);
        m->set_online(r.online);
      }
      // The total is taken after the filter, so it shrinks with the search. There is one page
      // whatever was found, and the page number is the one asked for.
      answer.set_total(answer.members_size());
      answer.set_page(request.page());
      answer.set_total_pages(1);
      return test::ok(answer);
    });
  }

  void serve_units() {
    ws->units = {ws_unit(1, "Килограмм", "кг"), ws_unit(2, "Метр", "м")};
    // The responders capture this copy of the shared pointer rather than the fixture, so the state
    // stays alive for as long as the server keeps them.
    auto state = ws;
    server.respond("/quenlo.WsUnitsService/List", [state](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListWsUnitsRequest>();
      std::lock_guard lock(state->mutex);
      quenlo::ListWsUnitsResponse answer;
      for (const auto& u : state->units)
        if (matches(u.name(), request.search())) *answer.add_units() = u;
      answer.set_total(answer.units_size());
      answer.set_page(request.page());
      answer.set_total_pages(1);
      return test::ok(answer);
    });
    server.respond("/quenlo.WsUnitsService/Create", [state](const test::CapturedCall& call) {
      auto request = call.request<quenlo::CreateWsUnitRequest>();
      std::lock_guard lock(state->mutex);
      // The empty base name is a placeholder: the next line replaces the whole units message with
      // the one sent, so what is stored is what the form filled in.
      quenlo::WsUnit u = ws_unit(state->next_unit++, request.name(), "");
      *u.mutable_units() = request.units();
      // The reply carries no unit, so the stored one, with its new id, goes out to the client
      // through the next List.
      state->units.push_back(u);
      return test::ok(quenlo::MessageResponse());
    });
    // The catalogue holds one unit, apart from the workspace's own. Its precision of 3 differs
    // from the 2 that ws_unit() sets, and it has a full base name, so both can be recognised when
    // the copy is saved.
    server.respond("/quenlo.UnitsService/List", [](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListUnitsRequest>();
      quenlo::UnitsListResponse answer;
      quenlo::Unit tonne;
      tonne.set_id(77);
      tonne.set_name("Тонна");
      tonne.mutable_units()->mutable_base()->set_name("т");
      tonne.mutable_units()->mutable_base()->set_full_name("тонна");
      tonne.mutable_units()->set_precision(3);
      if (matches(tonne.name(), request.search())) *answer.add_units() = tonne;
      answer.set_total(answer.units_size());
      answer.set_page(request.page());
      answer.set_total_pages(1);
      return test::ok(answer);
    });
  }

  void serve_orgs() {
    ws->orgs = {ws_org("7707083893", "Sberbank")};
    auto state = ws;
    server.respond("/quenlo.WsOrgsService/List", [state](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListWsOrgsRequest>();
      std::lock_guard lock(state->mutex);
      quenlo::ListWsOrgsResponse answer;
      // An organisation is found by its name or its INN. An empty search satisfies both tests, yet
      // the single condition adds the row once.
      for (const auto& o : state->orgs)
        if (matches(o.full_name(), request.search()) || matches(o.inn(), request.search()))
          *answer.add_orgs() = o;
      answer.set_total(answer.orgs_size());
      answer.set_page(request.page());
      answer.set_total_pages(1);
      return test::ok(answer);
    });
    // An INN that is not held gives an answer without an organisation, not an error.
    server.respond("/quenlo.WsOrgsService/Get", [state](const test::CapturedCall& call) {
      const auto inn = call.request<quenlo::GetWsOrgRequest>().inn();
      std::lock_guard lock(state->mutex);
      quenlo::WsOrgResponse answer;
      for (const auto& o : state->orgs)
        if (o.inn() == inn) *answer.mutable_org() = o;
      return test::ok(answer);
    });
    // The copy is built from the INN alone and is named "Gazprom" whichever number is sent,
    // matching the one entry the catalogue search returns.
    server.respond("/quenlo.WsOrgsService/CopyGlobal", [state](const test::CapturedCall& call) {
      const auto inn = call.request<quenlo::CopyGlobalOrgRequest>().inn();
      std::lock_guard lock(state->mutex);
      quenlo::WsOrgResponse answer;
      *answer.mutable_org() = ws_org(inn, "Gazprom");
      state->orgs.push_back(answer.org());
      return test::ok(answer);
    });
    // Only these four fields are written, from the request as it is. An alias or note that the
    // client left out would be stored empty, which is why the edit has to send back the values it
    // holds.
    server.respond("/quenlo.WsOrgsService/Update", [state](const test::CapturedCall& call) {
      auto request = call.request<quenlo::UpdateWsOrgRequest>();
      std::lock_guard lock(state->mutex);
      for (auto& o : state->orgs) {
        if (o.inn() != request.inn()) continue;
        o.set_full_name(request.full_name());
        o.set_alias(request.alias());
        o.set_is_own(request.is_own());
        o.set_notes(request.notes());
      }
      return test::ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.OrgsService/Search", [](const test::CapturedCall& call) {
      auto request = call.request<quenlo::SearchOrgsRequest>();
      quenlo::SearchOrgsResponse answer;
      // The query is looked for inside the number, so the first digits, such as "7736", are enough
      // for a hit.
      if (matches("7736050003", request.query())) {
        auto* o = answer.add_orgs();
        o->set_inn("7736050003");
        o->set_full_name("Gazprom");
        o->set_source("db");
      }
      return test::ok(answer);
    });
  }

  // Everything below works on the topmost dialog only: the first child of its card, or null while
  // no dialog is open.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // Buttons are found by their translated caption, so tests name a key and not a text. Buttons
  // without a label or not mapped are passed over, and null means "not there yet", which press()
  // polls for.
  app::FormButtonBase* button(const std::string& key) {
    if (!top()) return nullptr;
    const std::string caption = app::tr(app::TrKey(key));
    for (auto* b : test::find_all<app::FormButtonBase>(*top())) {
      if (b->label() && b->label()->get_text() == caption && b->get_mapped()) return b;
    }
    return nullptr;
  }
  // The button may appear only after the dialog is built, so it is waited for. A failed assertion
  // here ends press() alone; the caller carries on and its own next check has to stop the test.
  void press(const std::string& key) {
    app::FormButtonBase* b = nullptr;
    ASSERT_TRUE(test::run_until([&] { return (b = button(key)) != nullptr; })) << key;
    painted_twice();
    test::click_button(*b);
  }
  // The fields come in the order the widget search meets them, and the tests rely on it by index.
  // With no dialog open the result is empty, so the size must be checked before an element is
  // used.
  std::vector<app::QuenloTextField*> fields() {
    return top() ? test::find_all<app::QuenloTextField>(*top()) : std::vector<app::QuenloTextField*>{};
  }
  static std::size_t rows(app::ServerPagedTableBox& box) { return box.table().model().grid().row_count(); }

  std::shared_ptr<ServerWorkspace> ws = std::make_shared<ServerWorkspace>();
};

TEST_F(WsReferenceInTheApp, UnitsAreListedSearchedCreatedAndCopiedFromTheCatalogue) {
  auto* screen = open<app::WsUnitListScreen>("/app/ws/units");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& box = page.table_box();
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 2u && box.table().grid_view().get_mapped(); }, 20s));
  EXPECT_EQ(box.table().model().grid().row(0).text("name"), "Килограмм");

  box.table().filter_entry().set_text(" Метр ");
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 1u; }));
  EXPECT_EQ(last_request<quenlo::ListWsUnitsRequest>("/quenlo.WsUnitsService/List").search(), "Метр");
  box.table().filter_entry().set_text("");
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 2u; }));

  // By hand, from the floating menu.
  painted_twice();
  test::click_button(page.menu_button());
  ASSERT_TRUE(test::run_until([&] { return page.menu_open() && page.manual_button().get_mapped(); }));
  painted_twice();
  test::click_button(page.manual_button());
  // The form is known by its four fields. The first is the name and the second the short name of
  // the base unit, as the copied unit confirms below.
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 4u; }));
  fields()[0]->entry().set_text("Литр");
  fields()[1]->entry().set_text("л");
  press("save");
  // Two units from the start and the one just created make three. The dialog must be gone as well,
  // since the next step uses the menu beneath it.
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows(box) == 3u; }));
  EXPECT_EQ(last_request<quenlo::CreateWsUnitRequest>("/quenlo.WsUnitsService/Create").name(), "Литр");

  // Copied: the catalogue's picker, then the create form filled from the pick.
  painted_twice();
  test::click_button(page.menu_button());
  ASSERT_TRUE(test::run_until([&] { return page.menu_open() && page.copy_button().get_mapped(); }));
  painted_twice();
  test::click_button(page.copy_button());
  app::WsCopyUnitPicker* picker = nullptr;
  // The item count alone could not tell an unloaded picker from an empty catalogue, so the first
  // load is waited for too.
  ASSERT_TRUE(test::run_until([&] {
    picker = on_top<app::WsCopyUnitPicker>();
    return picker && picker->loaded_once() && picker->items().size() == 1u;
  }));
  EXPECT_EQ(picker->items()[0].name, "Тонна");
  EXPECT_EQ(picker->counter_text(), "1 / 1");
  painted_twice();
  test::save_png(window, "ws_unit_copy_picker_light_en");
  picker->pick(0);
  // The pick swaps one dialog for another. The picker must be gone and four fields present before
  // the first is read; its text is the translated prefix followed by " Тонна".
  ASSERT_TRUE(test::run_until([&] {
    return on_top<app::WsCopyUnitPicker>() == nullptr && fields().size() == 4u &&
           fields()[0]->entry().get_text() == app::tr("admin_unit_copy_prefix") + " Тонна";
  }));
  EXPECT_EQ(fields()[1]->entry().get_text(), "т");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows(box) == 4u; }));
  auto copied = last_request<quenlo::CreateWsUnitRequest>("/quenlo.WsUnitsService/Create");
  EXPECT_EQ(copied.name(), app::tr("admin_unit_copy_prefix") + " Тонна");
  // The full name and the precision of 3 were not typed in this test, so they can only have come
  // from the picked unit.
  EXPECT_EQ(copied.units().base().full_name(), "тонна");
  EXPECT_EQ(copied.units().precision(), 3);
  // One request served the whole copying: filling and saving the form did not ask the catalogue
  // again.
  EXPECT_EQ(calls_to("/quenlo.UnitsService/List"), 1u);
  painted_twice();
  test::save_png(window, "ws_unit_list_light_en");
  expect_no_not_found();
}

TEST_F(WsReferenceInTheApp, OrganisationsAreCopiedByTaxpayerNumberAndEditedKeepingTheirOwnFields) {
  auto* screen = open<app::WsOrgListScreen>("/app/ws/orgs");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& box = page.table_box();
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 1u && box.table().grid_view().get_mapped(); }, 20s));

  // The text is in neither the name nor the INN of the one organisation, so the list empties;
  // clearing the filter brings it back.
  box.table().filter_entry().set_text("nothing like it");
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 0u; }));
  box.table().filter_entry().set_text("");
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 1u; }));

  // Found in the catalogue (already stored there, which a workspace may pick).
  painted_twice();
  test::click_button(page.add_button());
  app::OrgSearchContent* search = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (search = on_top<app::OrgSearchContent>()) != nullptr; }));
  search->query().set_text("7736");
  // One result is not enough by itself: the search must also have finished, so that the pick does
  // not meet a list about to change.
  ASSERT_TRUE(test::run_until([&] { return search->results().size() == 1u && !search->searching(); }));
  EXPECT_TRUE(search->pickable(0));
  painted_twice();
  test::save_png(window, "ws_org_search_dialog_light_en");
  search->pick(0);
  // The organisation held from the start and the copy that CopyGlobal appended make two rows.
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows(box) == 2u; }));
  EXPECT_EQ(last_request<quenlo::CopyGlobalOrgRequest>("/quenlo.WsOrgsService/CopyGlobal").inn(),
            "7736050003");

  // Edit: a click on the row, a new full name, saved with alias, flag and notes as held.
  box.table().model().activate_cell(0, 2);
  ASSERT_TRUE(test::run_until([&] { return button("admin_org_contacts") != nullptr; }));
  app::QuenloTextField* full_name = nullptr;
  for (auto* f : fields()) {
    // Whole texts are compared, so neither the short name "Sber" nor the alias "our Sberbank" can
    // match. Should several fields hold "Sberbank", the first one is kept.
    if (f->entry().get_text() == "Sberbank" && !full_name) full_name = f;
  }
  ASSERT_NE(full_name, nullptr);
  full_name->entry().set_text("Sberbank PJSC");
  painted_twice();
  test::save_png(window, "ws_org_edit_dialog_light_en");
  press("save");
  ASSERT_TRUE(
      test::run_until([&] { return calls_to("/quenlo.WsOrgsService/Update") == 1u && layer().empty(); }));
  auto update = last_request<quenlo::UpdateWsOrgRequest>("/quenlo.WsOrgsService/Update");
  // None of these three was touched in the dialog, so they must equal what ws_org() stored: "our "
  // plus the name, true and "pays late".
  EXPECT_EQ(update.alias(), "our Sberbank");
  EXPECT_TRUE(update.is_own());
  EXPECT_EQ(update.notes(), "pays late");
  EXPECT_GE(calls_to("/quenlo.WsOrgsService/Get"), 1u) << "the row is read back";
  EXPECT_EQ(calls_to("/quenlo.OrgsService/Update"), 0u) << "the catalogue is left alone";
  painted_twice();
  test::save_png(window, "ws_org_list_light_en");
  expect_no_not_found();
}

TEST_F(WsReferenceInTheApp, MembersAreListedSearchedAndShownOnTheirCard) {
  auto* screen = open<app::WsMembersScreen>("/app/ws/users");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& box = page.table_box();
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 3u && box.table().grid_view().get_mapped(); }, 20s));
  EXPECT_EQ(box.table().model().grid().row(1).text("name"), "Boris Orlov");
  EXPECT_EQ(last_request<quenlo::ListMembersRequest>("/quenlo.WorkspaceService/ListMembers").workspace_id(),
            "ws-1");
  EXPECT_TRUE(test::run_until([&] { return box.counter().get_text() == "3 / 3"; }));
  painted_twice();
  test::save_png(window, "ws_members_light_en");

  box.table().filter_entry().set_text("Vera");
  ASSERT_TRUE(test::run_until([&] { return rows(box) == 1u; }));
  EXPECT_EQ(last_request<quenlo::ListMembersRequest>("/quenlo.WorkspaceService/ListMembers").search(),
            "Vera");

  // The filter has already caused several requests, so the refresh is recognised by the count
  // going up.
  const std::size_t before = calls_to("/quenlo.WorkspaceService/ListMembers");
  painted_twice();
  test::click_button(page.refresh_button());
  // One row was showing before the refresh too, so the row count proves nothing alone. A new
  // request, no fetch running, and the controller and table agreeing on one row together mean the
  // reply has been taken in.
  ASSERT_TRUE(test::run_until([&] {
    return calls_to("/quenlo.WorkspaceService/ListMembers") > before && !box.table().model().fetching() &&
           page.controller().rows().size() == 1u && rows(box) == 1u;
  }));

  // With the filter still on, row 0 is Vera Sokolova and not the first member of the full list.
  box.table().model().activate_cell(0, 1);
  app::WsMemberCardBody* card = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (card = on_top<app::WsMemberCardBody>()) != nullptr; }));
  ASSERT_EQ(card->values().size(), 4u);
  EXPECT_EQ(card->values()[0], "Vera Sokolova");
  EXPECT_EQ(card->values()[1], "u3@site7.ru");
  EXPECT_EQ(card->values()[3], app::tr("ws_status_online"));
  EXPECT_FALSE(card->avatar().loading()) << "no avatar id, no download";
  EXPECT_TRUE(test::run_until([&] { return card->side_by_side(); }));
  painted_twice();
  test::save_png(window, "ws_member_card_light_en");
  press("ws_member_card_close");
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  EXPECT_EQ(calls_to("/quenlo.UserService/DownloadAvatar"), 0u);
  expect_no_not_found();
}

}  // namespace
