// The workspace's reference lists over scripted repositories: the units
// (paging with a search, select-all with a search, a batch delete the
// server partly refused, copying a catalogue unit), the organisations
// (select-all and deleting the selection, saving requisites with the
// copy's own fields, copying by INN, a contact change read back) and the
// members (paging, no workspace, refresh, role labels).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/controller/apps/admin/units_json.h"
#include "app/controller/apps/workspace/reference/ws_members_controller.h"
#include "app/controller/apps/workspace/reference/ws_org_list_controller.h"
#include "app/controller/apps/workspace/reference/ws_unit_list_controller.h"
#include "app/core/async/work_origin.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/domain/usecases/ws_units_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"
#include "tests/unit/admin/recorded_notices.h"
#include "tests/unit/admin/scripted_catalog_repositories.h"
#include "tests/unit/workspace/scripted_ws_reference_repositories.h"

namespace app {
namespace {

using Notices = ::test::RecordedNotices;

// `all` in pages of two; a search keeps the items whose key holds it.
template <typename Page, typename Item, typename Key>
Page paged(const std::vector<Item>& all, int page, const std::optional<std::string>& search, Key key) {
  // Filters before cutting pages, so the total and the page count describe the search result and
  // not the whole list.
  std::vector<Item> found;
  for (const auto& item : all) {
    if (!search || key(item).find(*search) != std::string::npos) found.push_back(item);
  }
  Page out;
  out.page = page;
  out.total = static_cast<std::int64_t>(found.size());
  // Rounds up: 3 found items give (3 + 1) / 2 = 2 pages, and 2 give (2 + 1) / 2 = 1.
  out.total_pages = (out.total + 1) / 2;
  // Pages count from 1. Page 2 of 3 found items starts at index 2 and ends at the list's size, so
  // it holds one item. A page past the end comes out empty.
  for (std::size_t i = (page - 1) * 2; i < found.size() && i < static_cast<std::size_t>(page) * 2; ++i)
    out.items.push_back(found[i]);
  return out;
}

// --- units --------------------------------------------------------------------

WsUnit ws_unit(std::int32_t id, std::string name) {
  WsUnit u;
  u.id = id;
  u.workspace_id = "ws-1";
  u.name = std::move(name);
  u.units.base = UnitItem{"кг", "килограмм", "1"};
  // The factor is text with a decimal comma, which the JSON test below relies on to show that it
  // is never turned into a number.
  u.units.additional = {{"т", UnitItem{"т", "тонна", "1000,5"}}};
  u.units.precision = 3;
  return u;
}

// Four units over a scripted repository. The members are declared in the order they depend on each
// other: the use cases work on the repositories and the controller on the use cases, so the
// controller is built last and destroyed first. The constructor body runs after all of them, and
// its scripts still take effect because the use cases call the same repo object.
class WsUnits : public ::testing::Test {
 protected:
  WsUnits() {
    const std::vector<WsUnit> all{ws_unit(1, "kg"), ws_unit(2, "km"), ws_unit(3, "m"), ws_unit(4, "kw")};
    // The list is captured by value because it is local to the constructor, while the script runs
    // later, in the test bodies.
    repo.on_list = [all](int page, std::optional<std::string> search) {
      return paged<PaginatedWsUnits>(all, page, search, [](const WsUnit& u) { return u.name; });
    };
    // Answers the request for ids without a search, which returns all of them in one call and
    // takes no pages.
    repo.on_list_ids = [] { return std::vector<std::int32_t>{1, 2, 3, 4}; };
  }
  test::ScriptedWsUnitsRepository repo;
  WsUnitsUseCases use_cases{repo};
  test::ScriptedUnitsRepository catalogue_repo;
  UnitsUseCases catalogue{catalogue_repo};
  AppearanceNotifier appearance;
  Notices notices;
  WsUnitListController controller{appearance, &use_cases, &catalogue, notices.bind()};
};

TEST_F(WsUnits, PagesTheSearchedListAndSelectsOnlyWhatMatches) {
  // "k" matches kg, km and kw but not m: three units, hence two pages of the script.
  controller.reset_search_state("k");
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_EQ(first.items.size(), 2u);
  EXPECT_FALSE(first.is_last);
  // Passing true starts at page 1 and false asks for the next page. The rows pile up across both,
  // so kw, alone on page 2, becomes row 2.
  auto second = test::run_task(controller.fetch_page_for_scroll(false));
  EXPECT_TRUE(second.is_last);
  ASSERT_EQ(controller.rows().size(), 3u);
  EXPECT_EQ(controller.rows()[2].name, "kw");
  // The log holds the page, the limit and the search. The 20 is the limit the controller asks for;
  // the script ignores it and cuts pages of two.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list 1 20 k", "list 2 20 k"}));

  // Empties the log so that the calls made by select-all can be compared on their own.
  repo.calls.clear();
  // With a search set, select-all walks the filtered pages itself, calling list until the last
  // page, since list_ids takes no search text.
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::int32_t>{1, 2, 4}))
      << "the units matching the search, not the whole workspace";
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list 1 20 k", "list 2 20 k"}));
  controller.deselect_all_filtered();
  controller.reset_search_state("");
  // With an empty search the controller takes the shorter way, a single list_ids call, and selects
  // m as well.
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_count(), 4u);
  EXPECT_EQ(repo.calls.back(), "list_ids");
}

TEST_F(WsUnits, ABatchDeleteTellsTheNumberSentOrWhatWasRefused) {
  struct Case {
    BatchResult answer;
    std::vector<std::string> infos;
    std::vector<std::string> warnings;
  };
  // Both answers claim 1 deleted out of 2 sent. With a refusal there is a warning built from the
  // answer and no success notice; without one, the success notice tells 2, the number sent.
  const std::vector<Case> cases{
      {{1, {"unit 2 is used by products"}},
       {},
       {batch_outcome_text(tr("admin_unit_deleted"), {1, {"unit 2 is used by products"}})}},
      {{1, {}}, {tr("admin_unit_deleted") + " (2)"}, {}},
  };
  for (const auto& c : cases) {
    notices = {};
    // A fresh controller per case, so no rows or selection leak from one case to the next. The
    // notices object itself stays the same and is emptied by assignment.
    WsUnitListController list(appearance, &use_cases, &catalogue, notices.bind());
    // Capturing c by reference is fine: it refers to an element of cases, which lives until the
    // end of the test.
    repo.on_delete_batch = [&c](std::vector<std::int32_t>) { return c.answer; };
    // No page has been loaded, and both ids still count as sent. For units the selection alone
    // decides, unlike the organisations below, where unloaded keys are skipped.
    list.set_selected(1, true);
    list.set_selected(2, true);
    test::run_task(list.delete_selected());
    EXPECT_EQ(notices.infos, c.infos) << "the number sent, not the server's count";
    EXPECT_EQ(notices.warnings, c.warnings);
    // The selection is emptied after a partly refused batch too, so a refused unit has to be
    // selected again before another try.
    EXPECT_EQ(list.selected_count(), 0u);
    EXPECT_FALSE(list.any_busy());
    EXPECT_EQ(repo.calls.back(), "list 1 20 -") << "page 1 again";
  }
}

TEST_F(WsUnits, CopiesACatalogueUnitAsAnOrdinaryWorkspaceUnit) {
  catalogue_repo.on_list = [](int page, std::optional<std::string> search) {
    PaginatedUnits out;
    out.page = page;
    Unit u;
    u.id = 77;
    u.name = "Тонна";
    u.units.base = UnitItem{"т", "тонна", "1"};
    // Gives a unit for exactly this search text, so a search lost or altered on the way would show
    // as an empty page.
    if (search == std::optional<std::string>("Тон")) out.items.push_back(u);
    out.total = static_cast<std::int64_t>(out.items.size());
    return out;
  };
  auto page = test::run_task(controller.list_catalogue_units(1, 20, "Тон"));
  ASSERT_EQ(page.items.size(), 1u);
  EXPECT_EQ(catalogue_repo.calls, std::vector<std::string>{"list 1 20 Тон"}) << "the service's catalogue";
  EXPECT_TRUE(repo.calls.empty()) << "nothing asked of the workspace";

  std::string created_name;
  UnitData created_data;
  repo.on_create = [&](std::string name, UnitData data) {
    created_name = name;
    created_data = data;
    return std::string("ok");
  };
  // The name is trimmed before it is sent, while the unit data goes through as it is. The
  // catalogue id 77 is not passed on: the repository's create takes just a name and the data.
  EXPECT_TRUE(test::run_task(controller.create_unit("  Копия Тонна ", page.items[0].units)));
  EXPECT_EQ(created_name, "Копия Тонна");
  EXPECT_EQ(created_data, page.items[0].units);
  EXPECT_TRUE(controller.grid_reset_requested()) << "page 1 is fetched again";
  EXPECT_EQ(notices.infos, std::vector<std::string>{tr("admin_unit_created")});
}

TEST(WsUnitsJson, AWorkspaceUnitGoesToTheFileAndBackUnchanged) {
  const WsUnit unit = ws_unit(5, "Килограмм");
  const std::string text = encode_units_json({to_unit(unit), to_unit(ws_unit(6, "Тонна"))});
  // is_units_json works on raw bytes, as read from a file, so the encoded text is copied into a
  // byte vector.
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_TRUE(is_units_json(bytes));
  const auto json = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["name"], "Килограмм");
  EXPECT_EQ(json[0]["units"]["base"]["full_name"], "килограмм");
  // Had the factor been parsed as a number, the comma would not have survived.
  EXPECT_EQ(json[0]["units"]["additional"]["т"]["to_base"], "1000,5") << "the factor as typed";
  EXPECT_NE(text.find("Килограмм"), std::string::npos) << "no escapes for Cyrillic";
  // A slash in a unit's name would be read as a directory separator, so it becomes an underscore
  // in the file name.
  EXPECT_EQ(unit_file_name("Метр/погонный"), "Метр_погонный.json");
}

// --- organisations ----------------------------------------------------------------

WsOrg ws_org(std::string inn) {
  // Builds each field from the INN, so a test can tell whose value it sees. Just 7701 is marked as
  // own, which lets the update tests check both true and false.
  WsOrg o;
  o.inn = inn;
  o.ogrn = "1" + inn;
  o.full_name = "Org " + inn;
  o.alias = "alias " + inn;
  o.is_own = inn == "7701";
  o.notes = "notes " + inn;
  return o;
}

// Four organisations, of which a search for "77" finds three and leaves out 5001. There is no
// script for listing keys, as select-all works here from the rows already loaded. As with the
// units, the members are declared in dependency order and the scripts are set once the controller
// exists.
class WsOrgs : public ::testing::Test {
 protected:
  WsOrgs() {
    const std::vector<WsOrg> all{ws_org("7701"), ws_org("7702"), ws_org("5001"), ws_org("7703")};
    repo.on_list = [all](int page, std::optional<std::string> search) {
      return paged<PaginatedWsOrgs>(all, page, search, [](const WsOrg& o) { return o.inn; });
    };
  }
  test::ScriptedWsOrgsRepository repo;
  WsOrgsUseCases use_cases{repo};
  test::ScriptedOrgsRepository catalogue_repo;
  OrgsUseCases catalogue{catalogue_repo};
  AppearanceNotifier appearance;
  Notices notices;
  WsOrgListController controller{appearance, &use_cases, &catalogue, notices.bind()};
};

// Select-all takes the rows loaded so far, and the batch delete sends the
// selected INNs of the loaded rows only, in their order.
TEST_F(WsOrgs, SelectAllAndTheBatchDeleteKeepToTheLoadedRows) {
  controller.reset_search_state("77");
  test::run_task(controller.fetch_page_for_scroll(true));
  ASSERT_EQ(controller.rows().size(), 2u) << "one page of two";
  // 7703 matches the search but sits on page 2, so it is not loaded. Its key can be selected all
  // the same.
  controller.set_selected("7703", true);
  const std::size_t calls = repo.calls.size();
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(repo.calls.size(), calls) << "the server is not asked";
  // The selection keeps the order in which keys were added: 7703 was picked first, and select-all
  // adds the loaded rows after it.
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"7703", "7701", "7702"}));

  // Two or more go as a batch; its refusals are joined, then the number
  // sent is told all the same. One goes alone.
  std::vector<std::string> sent;
  repo.on_delete_batch = [&sent](std::vector<std::string> inns) {
    sent = inns;
    return BatchResult{0, {"7701: used by a stock", "7702: used by a plan"}};
  };
  test::run_task(controller.delete_selected());
  // The batch follows the order of the rows and not that of the selection, which began with 7703.
  EXPECT_EQ(sent, (std::vector<std::string>{"7701", "7702"})) << "the unloaded 7703 is not deleted";
  EXPECT_EQ(notices.error_texts, std::vector<std::string>{"7701: used by a stock, 7702: used by a plan"});
  // The count is the 2 sent, although the server answered with 0 deleted and two refusals.
  EXPECT_EQ(notices.infos, std::vector<std::string>{tr("admin_org_deleted") + " (2)"});
  // The unloaded 7703 leaves the selection as well, even though it was never sent.
  EXPECT_EQ(controller.selected_count(), 0u);
  notices = {};

  repo.calls.clear();
  repo.on_delete = [](std::string) { return std::string("ok"); };
  // The scripted list does not shrink after a delete, so 7702 is still there to be selected.
  controller.set_selected("7702", true);
  test::run_task(controller.delete_selected());
  // Looks at the first call alone, so a list request made after the delete does not matter.
  EXPECT_EQ(repo.calls.front(), "delete 7702");
  EXPECT_EQ(notices.infos, std::vector<std::string>{tr("admin_org_deleted") + " (1)"});
}

TEST_F(WsOrgs, SavingRequisitesKeepsTheCopysOwnFieldsAndShowsWhatWasStored) {
  // Loads 7701 and 7702. The alias, the own flag and the notes expected in the update come from
  // this loaded row, as the edited organisation is used just for its requisites.
  test::run_task(controller.fetch_page_for_scroll(true));
  WsOrgUpdate sent;
  repo.on_update = [&sent](WsOrgUpdate u) {
    sent = u;
    return std::string("ok");
  };
  repo.on_get = [](std::string inn) {
    WsOrg stored = ws_org(inn);
    // Differs from the typed name on purpose, so the row shown at the end can be traced to the
    // read after the update and not to the form.
    stored.full_name = "Stored name";
    return stored;
  };
  Org edited = to_org(ws_org("7701"));
  edited.full_name = "  Typed name ";
  edited.ogrn = "";  // not sent, so not required
  EXPECT_TRUE(test::run_task(controller.update_org(edited)));
  EXPECT_EQ(sent.inn, "7701");
  EXPECT_EQ(sent.full_name, "Typed name");
  EXPECT_EQ(sent.alias, std::optional<std::string>("alias 7701"));
  EXPECT_TRUE(sent.is_own);
  EXPECT_EQ(sent.notes, std::optional<std::string>("notes 7701"));
  EXPECT_EQ(controller.find("7701")->full_name, "Stored name") << "the row as read back";
  EXPECT_EQ(notices.infos, std::vector<std::string>{tr("admin_org_updated")});

  Org blank = edited;
  // A name of spaces is empty once trimmed. The update is refused with an error text before
  // anything is sent, and the method returns false.
  blank.full_name = " ";
  EXPECT_FALSE(test::run_task(controller.update_org(blank)));
  EXPECT_EQ(notices.error_texts, std::vector<std::string>{tr("admin_org_inn_required")});
}

TEST_F(WsOrgs, SavingWithoutALoadedCopyReadsItsOwnFieldsFirstOrSendsNothing) {
  std::vector<WsOrgUpdate> sent;
  repo.on_update = [&sent](WsOrgUpdate u) {
    sent.push_back(u);
    return std::string("ok");
  };
  // No page was fetched in this test, so update_org has to read the organisation before it can
  // fill in the alias, the notes and the own flag. If that read throws, the update is given up.
  repo.on_get = [](std::string) -> WsOrg { throw std::runtime_error("offline"); };
  Org edited = to_org(ws_org("7702"));
  edited.full_name = "Typed name";
  EXPECT_FALSE(test::run_task(controller.update_org(edited)));
  EXPECT_TRUE(sent.empty()) << "no update with blanks for the copy's own fields";
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"root.update_org.failed"});

  // Now the read succeeds, and the same edit goes out with the typed name joined to the fields
  // that were read.
  repo.on_get = [](std::string inn) { return ws_org(inn); };
  EXPECT_TRUE(test::run_task(controller.update_org(edited)));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].full_name, "Typed name");
  EXPECT_EQ(sent[0].alias, std::optional<std::string>("alias 7702"));
  EXPECT_EQ(sent[0].notes, std::optional<std::string>("notes 7702"));
  // False is the value read for 7702; 7701 is the one ws_org marks as own.
  EXPECT_FALSE(sent[0].is_own);
}

TEST_F(WsOrgs, CopiesByTaxpayerNumberAndReadsBackAContactChange) {
  repo.on_copy = [](std::string inn) { return ws_org(inn); };
  Org picked;
  // The spaces around the number are trimmed before the call. Comparing the whole log shows that
  // copying makes one request and leaves loading the list to the grid.
  picked.inn = " 7707083893 ";
  picked.source = "db";
  EXPECT_TRUE(test::run_task(controller.create_org(picked)));
  EXPECT_EQ(repo.calls, std::vector<std::string>{"copy 7707083893"});
  EXPECT_TRUE(controller.grid_reset_requested());

  // Loads the rows, so that 7701 exists in the grid and can be replaced by what the read returns.
  test::run_task(controller.fetch_page_for_scroll(true));
  repo.on_create_phone = [](std::string, std::string) { return std::string("ok"); };
  int reads = 0;
  repo.on_get = [&reads](std::string inn) {
    ++reads;
    WsOrg stored = ws_org(inn);
    stored.phones = std::vector<std::string>{"89991234567"};
    return stored;
  };
  EXPECT_TRUE(test::run_task(controller.create_phone("7701", "89991234567")));
  // One read per contact change, and its result replaces the loaded row: the phone shown comes
  // from the stored copy.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(controller.find("7701")->phones, std::vector<std::string>{"89991234567"});
  EXPECT_FALSE(controller.any_busy());

  // A read back that fails keeps the loaded row and still counts as done.
  repo.on_get = [](std::string) -> WsOrg { throw std::runtime_error("offline"); };
  EXPECT_TRUE(test::run_task(controller.create_phone("7701", "89990000000")));
  EXPECT_EQ(controller.find("7701")->phones, std::vector<std::string>{"89991234567"});
  EXPECT_FALSE(test::run_task(controller.refresh_org(to_org(ws_org("7701"))))) << "no register for a copy";
}

// A branch's or bank account's change runs marked as one, so its failure after
// its dialog closed is told under its name wherever the user is; it gives
// the server's text and reads no organisation again.
TEST_F(WsOrgs, BranchAndBankAccountChangesRunUnderTheirNamesAndReadNothingBack) {
  test::run_task(controller.fetch_page_for_scroll(true));
  int reads = 0;
  repo.on_get = [&reads](std::string inn) {
    ++reads;
    return ws_org(inn);
  };
  std::vector<std::string> marked;
  repo.on_record = [&marked](std::string what) {
    // Read inside the repository call, while the change is still running, because the mark belongs
    // to the work in progress. A null becomes "unmarked", so a missing mark fails the comparison
    // instead of crashing.
    const char* change = WorkOrigin::current_change();
    marked.push_back(what + " " + (change ? change : "unmarked"));
    return std::string("ok");
  };
  OrgBranch branch;
  branch.kpp = "770701001";
  OrgBankAccount account;
  account.settlement_account = "40702810900000000001";
  // Creating and updating share one name ending in "save", and deleting has its own. Branches and
  // bank accounts have separate names.
  test::run_task(controller.create_branch("7701", branch));
  test::run_task(controller.update_branch("7701", branch));
  test::run_task(controller.delete_branch("7701", "770701001"));
  test::run_task(controller.create_bank_account("7701", account));
  test::run_task(controller.update_bank_account("7701", account));
  test::run_task(controller.delete_bank_account("7701", "40702810900000000001"));
  EXPECT_EQ(marked,
            (std::vector<std::string>{
                "create_branch change_org_branch_save", "update_branch change_org_branch_save",
                "delete_branch change_org_branch_delete", "create_bank_account change_org_bank_account_save",
                "update_bank_account change_org_bank_account_save",
                "delete_bank_account change_org_bank_account_delete"}));
  // 7701 was loaded at the start, so there was a row to refresh; the count shows that none of the
  // six changes did so.
  EXPECT_EQ(reads, 0) << "an organisation was read again after a branch or bank-account change";
}

// --- members ----------------------------------------------------------------------

WorkspaceMember member(std::string id, std::int64_t acl) {
  WorkspaceMember m;
  m.user_id = id;
  m.name = "User " + id;
  m.email = id + "@example.ru";
  m.acl = acl;
  return m;
}

TEST(WsMembers, PagesTheSearchedMembersOfTheCurrentWorkspace) {
  test::ScriptedMembersRepository repo;
  std::vector<WorkspaceMember> all{member("u1", 1), member("u2", 2), member("x3", 4)};
  repo.on_list_members = [all](std::string, std::int64_t page, std::optional<std::string> search) {
    // The workspace id is ignored by the script and checked through the call log instead. The page
    // arrives as a 64-bit number and is narrowed for the paging helper.
    auto out = paged<PaginatedMembers>(all, static_cast<int>(page), search,
                                       [](const WorkspaceMember& m) { return m.user_id; });
    return out;
  };
  WorkspaceUseCases use_cases(repo);
  AppearanceNotifier appearance;
  std::string workspace;
  // The controller gets a function and not a copied id, so changing the variable later moves the
  // same controller into a workspace.
  WsMembersController controller(appearance, &use_cases, [&workspace] { return workspace; });

  // With an empty workspace id the fetch ends at once with an empty last page, which keeps the
  // grid from asking for more.
  auto none = test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_TRUE(none.is_last);
  EXPECT_TRUE(none.items.empty());
  EXPECT_TRUE(repo.calls.empty()) << "outside a workspace nothing is asked";

  workspace = "ws-1";
  controller.reset_search_state("u");
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_EQ(first.items.size(), 2u);
  // "u" finds u1 and u2 but not x3. Two items fill one page of two, so the first page is also the
  // last.
  EXPECT_TRUE(first.is_last);
  EXPECT_EQ(repo.calls, std::vector<std::string>{"members ws-1 1 20 u"});
  ASSERT_NE(controller.find("u2"), nullptr);

  // Makes no request of its own: it drops the rows, raises the generation and leaves a reset
  // request for the grid to pick up.
  controller.refresh_online_status();
  EXPECT_EQ(controller.generation(), 1);
  EXPECT_TRUE(controller.rows().empty());
  EXPECT_TRUE(controller.take_grid_reset_request()) << "the grid fetches page 1 again";
  EXPECT_FALSE(controller.refreshing());
  EXPECT_EQ(controller.search_text(), "u") << "the search stays";
}

TEST(WsMembers, RoleLabelNamesTheSetBitsInAscendingOrder) {
  // Names each bit by its index, so the expected labels do not depend on translated role names.
  const auto name = [](int bit) { return "r" + std::to_string(bit); };
  struct Case {
    std::int64_t acl;
    std::string label;
  };
  // An empty mask is labelled like bit 0. Bit 63 makes the mask negative, so the bits must be
  // tested one by one and not by comparing the number with zero. 0b101 has bits 0 and 2, giving
  // "r0, r2".
  for (const auto& c : std::vector<Case>{{0, "r0"},
                                         {0b101, "r0, r2"},
                                         {std::int64_t{1} << 63, "r63"},
                                         {(std::int64_t{1} << 40) | 2, "r1, r40"}}) {
    EXPECT_EQ(ws_role_label(c.acl, name), c.label) << c.acl;
  }
}

}  // namespace
}  // namespace app
