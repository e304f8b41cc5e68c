// The catalogue controllers over scripted repositories: paging with a
// search, select-all with and without one, batch deletes that partly fail,
// creating from the register, and saving an edit with the contact lists the
// server holds.
#include <gtest/gtest.h>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/controller/apps/admin/unit_list_controller.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"
#include "tests/unit/admin/recorded_notices.h"
#include "tests/unit/admin/scripted_catalog_repositories.h"

namespace app {
namespace {

// Builds a row that can be checked by its INN alone: for "7701" the OGRN is "17701" and the full
// name "Org 7701". The other fields keep their defaults, so a test that needs phones or emails
// sets them itself.
Org org(std::string inn) {
  Org o;
  o.inn = inn;
  o.ogrn = "1" + inn;
  o.full_name = "Org " + inn;
  return o;
}

// Five organisations in pages of two; a search keeps those whose INN holds it.
PaginatedOrgs orgs_page(int page, const std::optional<std::string>& search) {
  // Filtering comes before paging, so total and total_pages describe the matches. With "77" the
  // list is 7701, 7702, 7703 and the INNs keep the order written here.
  std::vector<Org> all;
  for (const char* inn : {"7701", "7702", "5001", "7703", "5002"}) {
    if (!search || std::string(inn).find(*search) != std::string::npos) all.push_back(org(inn));
  }
  PaginatedOrgs out;
  out.page = page;
  out.total = static_cast<std::int64_t>(all.size());
  // Rounds up to whole pages of two: 3 matches give (3 + 1) / 2 = 2 pages, 5 give 3, and none
  // gives 0.
  out.total_pages = (out.total + 1) / 2;
  // Pages count from 1. Page 2 of the three "77" rows starts at index 2 and holds one item; a page
  // past the end comes back empty but still carries the totals.
  for (std::size_t i = (page - 1) * 2; i < all.size() && i < static_cast<std::size_t>(page) * 2; ++i)
    out.items.push_back(all[i]);
  return out;
}

using Notices = test::RecordedNotices;

// The member order matters: the use cases are built on the repository, and the controller on the
// appearance, the use cases and the notices, so each must be declared before what takes it.
// GoogleTest builds a new fixture for each test, so the recorded calls and notices do not carry
// over between tests, but they do add up within one.
class OrgCatalog : public ::testing::Test {
 protected:
  OrgCatalog() {
    repo.on_list = orgs_page;
    repo.on_list_inns = [] { return std::vector<std::string>{"7701", "7702", "5001", "7703", "5002"}; };
  }
  test::ScriptedOrgsRepository repo;
  OrgsUseCases use_cases{repo};
  AppearanceNotifier appearance;
  Notices notices;
  OrgListController controller{appearance, &use_cases, notices.bind()};
};

// Follows one search through both of its pages and then drops it. Passing true starts the list
// over at page 1, and false asks for the page after the last one loaded.
TEST_F(OrgCatalog, PagesTheSearchedListFromPageOne) {
  controller.reset_search_state("77");
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_EQ(first.items.size(), 2u);
  // The page held two rows although 20 were asked for, so a short page must not be read as the
  // last one. Here page 1 of 2 has been loaded.
  EXPECT_FALSE(first.is_last);
  auto second = test::run_task(controller.fetch_page_for_scroll(false));
  EXPECT_EQ(second.items.size(), 1u) << "only what the page added";
  EXPECT_TRUE(second.is_last);
  EXPECT_EQ(controller.rows().size(), 3u);
  EXPECT_EQ(controller.total(), 3);
  // The log shows page, page size and search. The size is the controller's own 20; the scripted
  // repository ignores it and cuts pages of two.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list 1 20 77", "list 2 20 77"}));
  controller.reset_search_state("");
  EXPECT_TRUE(controller.rows().empty());
  // Page 0 means that nothing is loaded, so a new search also takes the rows of the old one away
  // at once.
  EXPECT_EQ(controller.page(), 0);
}

// The two ways to select all cost different calls: a search walks the pages of the list, while no
// search asks once for the INNs of the whole catalogue.
TEST_F(OrgCatalog, SelectAllTakesTheMatchingRowsWithASearchAndTheCatalogueWithout) {
  controller.reset_search_state("77");
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"7701", "7702", "7703"}))
      << "every row matching the search, loaded or not";
  EXPECT_TRUE(controller.all_selected());
  // No page was loaded beforehand, so both calls come from the select-all itself, which has to go
  // on to page 2 to reach 7703.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list 1 20 77", "list 2 20 77"}));
  controller.deselect_all_filtered();
  controller.reset_search_state("");
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_count(), 5u);
  // As the last call recorded, this also shows that no page was listed after the INNs came in.
  EXPECT_EQ(repo.calls.back(), "list_inns");
}

// Both rounds send three keys. In the first the server deletes one and refuses two, which gives
// one warning and no success notice; in the second it counts 2, yet the notice says 3.
TEST_F(OrgCatalog, ABatchDeleteReportsWhatTheServerDid) {
  struct Case {
    BatchResult answer;
    std::vector<std::string> infos;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases{
      {{1, {"5001: in use", "5002: in use"}},
       {},
       {batch_outcome_text(tr("admin_org_deleted"), {1, {"5001: in use", "5002: in use"}})}},
      {{2, {}}, {tr("admin_org_deleted") + " (3)"}, {}},
  };
  for (const auto& c : cases) {
    notices = {};
    // A new list for each round starts with an empty selection, and it is bound to the notices
    // after they were emptied.
    OrgListController list(appearance, &use_cases, notices.bind());
    // The handler holds a reference to the current case, so it is replaced in each round before
    // the delete runs.
    repo.on_delete_batch = [&c](std::vector<std::string>) { return c.answer; };
    // The selection is kept by key: this list has loaded no rows, and the three INNs can be
    // checked all the same.
    for (const char* inn : {"7701", "5001", "5002"}) list.set_selected(inn, true);
    test::run_task(list.delete_selected());
    EXPECT_EQ(notices.infos, c.infos) << "the number sent, not the server's count";
    EXPECT_EQ(notices.warnings, c.warnings);
    // The selection is emptied after refusals too, so the refused INNs do not stay checked for
    // another try.
    EXPECT_EQ(list.selected_count(), 0u);
    EXPECT_FALSE(list.any_busy());
    EXPECT_EQ(repo.calls.back(), "list 1 20 -") << "page 1 again";
  }
}

// A refresh of the checked organisations tells the count the server updated,
// "(0)" when it updated none, or only its error lines.
TEST_F(OrgCatalog, ARefreshTellsTheCountUpdatedOrOnlyTheErrors) {
  struct Case {
    FetchUpdateBatchResult answer;
    std::vector<std::string> infos;
    std::vector<std::string> errors;
  };
  // The last case has both a count and an error: the server updated 2, but the error line is told
  // and the count is dropped.
  const std::vector<Case> cases{
      {{0, {}}, {tr("admin_org_updated") + " (0)"}, {}},
      {{3, {}}, {tr("admin_org_updated") + " (3)"}, {}},
      {{2, {"5001: not found"}}, {}, {"5001: not found"}},
  };
  for (const auto& c : cases) {
    notices = {};
    OrgListController list(appearance, &use_cases, notices.bind());
    repo.on_fetch_update_batch = [&c](std::vector<std::string>) { return c.answer; };
    for (const char* inn : {"7701", "5001", "5002"}) list.set_selected(inn, true);
    test::run_task(list.refresh_selected_orgs());
    EXPECT_EQ(notices.infos, c.infos);
    EXPECT_EQ(notices.error_texts, c.errors);
    // The number logged is how many INNs were sent. Being the last call, it also shows that no
    // list page was requested after the refresh, unlike after a batch delete.
    EXPECT_EQ(repo.calls.back(), "fetch_update_batch 3") << "one call, no retry";
    EXPECT_EQ(list.selected_count(), 0u);
    EXPECT_FALSE(list.any_busy());
  }
}

// Three outcomes: a blank number is refused before any call, a padded one is trimmed and sent, and
// a failing server makes create_org return false instead of throwing.
TEST_F(OrgCatalog, CreatesFromTheRegisterByTaxpayerNumber) {
  struct Case {
    std::string inn;
    bool server_fails;
    bool created;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"  ", false, false, {}},
      {" 7707083893 ", false, true, {"fetch_create 7707083893"}},
      {"7707083893", true, false, {"fetch_create 7707083893"}},
  };
  for (const auto& c : cases) {
    notices = {};
    // The repository is shared by the rounds, so its log is emptied to let the whole list of calls
    // be compared below.
    repo.calls.clear();
    repo.on_fetch_create = [&c](std::string) -> std::string {
      if (c.server_fails) throw std::runtime_error("not in the register");
      return "ok";
    };
    OrgListController list(appearance, &use_cases, notices.bind());
    Org picked;
    picked.inn = c.inn;
    EXPECT_EQ(test::run_task(list.create_org(picked)), c.created) << c.inn;
    // Comparing the whole log shows that the controller lists nothing itself after a create; it
    // only raises the request checked next.
    EXPECT_EQ(repo.calls, c.calls);
    EXPECT_EQ(list.grid_reset_requested(), c.created) << "the grid fetches page 1 after a create";
    EXPECT_FALSE(list.is_create_submitting());
    if (c.inn == "  ") {
      EXPECT_EQ(notices.error_texts, std::vector<std::string>{tr("admin_org_inn_required")});
    }
    // A thrown failure is recorded under its fallback key, while the blank number above is told as
    // a ready text.
    if (c.server_fails) {
      EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"root.create_org.failed"});
    }
    if (c.created) {
      EXPECT_EQ(notices.infos, std::vector<std::string>{tr("admin_org_created")});
    }
  }
}

// The form's copy of the contacts can be older than the server's, so the save reads both lists
// again and sends those in place of what the form holds.
TEST_F(OrgCatalog, SavingAnEditSendsTheContactListsTheServerHoldsNow) {
  // Loads the row for 7701 first, since the find near the end is dereferenced and needs the row to
  // be there.
  test::run_task(controller.fetch_page_for_scroll(true));
  Org edited = org("7701");
  edited.phones = std::vector<std::string>{"89990000000"};  // as the form loaded them
  edited.full_name = "  Renamed ";
  // These differ from the number in the form, so the lists that are sent show which source was
  // used.
  repo.on_get_phones = [](std::string) { return std::vector<std::string>{"89991234567", "89997654321"}; };
  repo.on_get_emails = [](std::string) { return std::vector<std::string>{"a@b.ru"}; };
  Org sent;
  // Keeps the organisation as the repository receives it, after trimming and after the contact
  // lists were replaced.
  repo.on_update = [&sent](Org o) {
    sent = o;
    return std::string("ok");
  };
  EXPECT_TRUE(test::run_task(controller.update_org(edited)));
  EXPECT_EQ(sent.full_name, "Renamed");
  EXPECT_EQ(sent.phones, (std::vector<std::string>{"89991234567", "89997654321"}));
  EXPECT_EQ(sent.emails, std::vector<std::string>{"a@b.ru"});
  // The scripted list would still answer "Org 7701", so the new name can only come from the saved
  // edit being put into the loaded row.
  EXPECT_EQ(controller.find("7701")->full_name, "Renamed");
  EXPECT_TRUE(controller.row_sync_requested());
}

// A units file goes to the server as it was picked: the file's one buffer
// reaches the request, never a copy made on the main loop.
// A bank account's or branch's change catches nothing: its failure goes to
// the dialog that asked (which tells a failed save), the controller shows
// nothing of its own.
TEST_F(OrgCatalog, RecordChangesLeaveTheirFailuresToTheAskingDialog) {
  // Each entry is a function, so its task is made when its turn comes and a failure is tied to its
  // own name. No answer is scripted for these six calls, and each of them is expected to throw.
  const std::vector<std::pair<const char*, std::function<Task<void>()>>> cases = {
      {"create a bank account", [&] { return Task<void>(controller.create_bank_account("7701", {})); }},
      {"update a bank account", [&] { return Task<void>(controller.update_bank_account("7701", {})); }},
      {"delete a bank account", [&] { return Task<void>(controller.delete_bank_account("7701", "4070")); }},
      {"create a branch", [&] { return Task<void>(controller.create_branch("7701", {})); }},
      {"update a branch", [&] { return Task<void>(controller.update_branch("7701", {})); }},
      {"delete a branch", [&] { return Task<void>(controller.delete_branch("7701", "770101001")); }},
  };
  for (const auto& [name, run] : cases) {
    EXPECT_ANY_THROW(test::run_task(run())) << name << ": the failure stopped in the controller";
  }
  // Checked after all six have failed, so a notice from any of them would show here.
  EXPECT_TRUE(notices.fallbacks.empty());
}

TEST(UnitCatalog, AnImportSendsThePickedFileWithoutCopyingIt) {
  test::ScriptedUnitsRepository repo;
  repo.on_import = [] { return std::string("imported"); };
  repo.on_list = [](int page, std::optional<std::string>) {
    PaginatedUnits out;
    out.page = page;
    return out;
  };
  UnitsUseCases use_cases(repo);
  AppearanceNotifier appearance;
  Notices notices;
  UnitListController controller(appearance, &use_cases, notices.bind());
  // One mebibyte of the same character is no valid units document, so success here does not depend
  // on the content: the answer is scripted.
  const SharedBytes file(std::vector<std::uint8_t>(1 << 20, '['));
  EXPECT_TRUE(test::run_task(controller.import_units_from_file(file)));
  // The size is checked first and ends the test if it differs. The pointers are compared next
  // because a copy would have equal bytes and only the holder tells the two apart.
  ASSERT_EQ(repo.imported.size(), file.size());
  EXPECT_EQ(repo.imported.holder().get(), file.holder().get())
      << "the file was copied on its way to the request";
  EXPECT_EQ(notices.infos, std::vector<std::string>{app::tr("admin_unit_imported")});
}

TEST(UnitCatalog, SelectAllAndBatchDeleteFollowTheSameRules) {
  test::ScriptedUnitsRepository repo;
  // Any search finds unit 2 alone, and no search lists units 1 to 3, each on a single page.
  repo.on_list = [](int page, std::optional<std::string> search) {
    PaginatedUnits out;
    out.page = page;
    out.total = search ? 1 : 3;
    out.total_pages = 1;
    for (int id : search ? std::vector<int>{2} : std::vector<int>{1, 2, 3}) {
      Unit u;
      u.id = id;
      out.items.push_back(u);
    }
    return out;
  };
  // Unit 4 is missing from the scripted page, so finding it in the selection shows that the keys
  // came from this call and not from the listed rows.
  repo.on_list_ids = [] { return std::vector<std::int32_t>{1, 2, 3, 4}; };
  repo.on_delete_batch = [](std::vector<std::int32_t>) {
    return BatchResult{0, {"unit 2 is used by products"}};
  };
  UnitsUseCases use_cases(repo);
  AppearanceNotifier appearance;
  Notices notices;
  UnitListController controller(appearance, &use_cases, notices.bind());
  controller.reset_search_state("kg");
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_keys(), std::vector<std::int32_t>{2});
  controller.reset_search_state("");
  test::run_task(controller.select_all_filtered());
  // Unit 2 stays checked when the search is cleared and keeps its first place; the other ids
  // follow in the server's order, and 2 is not added twice.
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::int32_t>{2, 1, 3, 4}));
  test::run_task(controller.delete_selected());
  EXPECT_TRUE(notices.infos.empty()) << "nothing was deleted: no success notice";
  // With a count of 0 the refusal is told as an error; the organisations' batch above, with one
  // deleted, gives a warning.
  EXPECT_EQ(notices.error_texts, std::vector<std::string>{batch_outcome_text(
                                     tr("admin_unit_deleted"), {0, {"unit 2 is used by products"}})})
      << "nothing deleted: an error that says so";
}

}  // namespace
}  // namespace app
