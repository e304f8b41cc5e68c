// The stock journal controller over a scripted repository: paging with a
// search, select-all that stays inside the search, deleting one entry (a
// second request while it runs is refused), a batch delete whose per-item
// errors are shown, and the reversal by the signed-in user.
#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"

#include <gtest/gtest.h>

#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/warehouses/scripted_stocks_repository.h"

namespace {

using test::run_task;
using Strings = std::vector<std::string>;

// Drives the journal controller against five scripted entries and checks both what it shows and
// which requests reach the repository. Its notices are collected in two lists, infos and errors,
// so a test can also prove that nothing was said. Tests load a page first when they need rows,
// then select, delete or reverse, and look at the selection, the busy marks and the request to
// read the grid again.
app::Task<std::string> session_user(std::string id) {
  if (id.empty()) throw std::runtime_error("nobody is signed in");
  co_return id;
}

app::StockJournalFull entry(std::string id, std::string product) {
  app::StockJournalFull e;
  e.id = std::move(id);
  e.product_name = std::move(product);
  e.quantity = "1";
  e.is_active = true;
  return e;
}

class StockJournal : public ::testing::Test {
 protected:
  StockJournal() {
    // Three of the five names contain "Bolt" (e1, e3, e5). With two entries a page the journal has
    // three pages and the search two, so e5 is on the second page of the search.
    repo.journal = {entry("e1", "Bolt"), entry("e2", "Nut"), entry("e3", "Bolt long"), entry("e4", "Washer"),
                    entry("e5", "Bolt short")};
    repo.journal_page_size = 2;
    app::WsJournalEnvironment env;
    env.stocks = [this] { return &use_cases; };
    // user_id is read at each call, so a test can sign the user out midway.
    env.acting_user_id = [this] { return session_user(user_id); };
    app::CatalogNotices notices;
    notices.info = [this](std::string text) { infos.push_back(text); };
    notices.error_text = [this](std::string text) { errors.push_back(text); };
    // Keeps the message key and drops the exception; errors thus holds both keys and finished
    // texts.
    notices.error = [this](std::exception_ptr, std::string key) { errors.push_back(key); };
    controller =
        std::make_unique<app::WsJournalListController>(appearance, std::move(env), std::move(notices));
  }
  Strings ids() {
    Strings out;
    for (const auto& e : controller->rows()) out.push_back(e.id);
    return out;
  }

  test::ScriptedStocksRepository repo;
  app::WsStocksUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  Strings infos;
  Strings errors;
  std::string user_id = "u1";
  // Declared last and so destroyed first, while the repository, the use cases and the lists its
  // callbacks write to still exist.
  std::unique_ptr<app::WsJournalListController> controller;
};

TEST_F(StockJournal, PagesAppendAndASearchStartsOver) {
  // true starts again at page 1, false asks for the page after the last one read.
  auto first = run_task(controller->fetch_page_for_scroll(true));
  EXPECT_FALSE(first.is_last);
  auto second = run_task(controller->fetch_page_for_scroll(false));
  EXPECT_EQ(ids(), (Strings{"e1", "e2", "e3", "e4"}));
  // The total is the repository's count for the whole journal, not the four rows loaded so far.
  EXPECT_EQ(controller->total(), 5);
  run_task(controller->fetch_page_for_scroll(false));
  EXPECT_EQ(repo.calls, (Strings{"journal:1", "journal:2", "journal:3"}));

  controller->reset_search_state("Bolt");
  auto searched = run_task(controller->fetch_page_for_scroll(true));
  EXPECT_EQ(repo.calls.back(), "journal:1|Bolt");
  // The total now counts the matches, e1, e3 and e5, while the first page holds two of them.
  EXPECT_EQ(controller->total(), 3);
  EXPECT_EQ(ids(), (Strings{"e1", "e3"}));
}

TEST_F(StockJournal, SelectAllStaysInsideTheSearch) {
  controller->reset_search_state("Bolt");
  run_task(controller->fetch_page_for_scroll(true));
  run_task(controller->select_all_filtered());
  EXPECT_EQ(controller->selected_keys(), (Strings{"e1", "e3", "e5"})) << "not yet loaded, but matching";
  // The list of ids covers the whole journal, so using it here would also select e2 and e4.
  EXPECT_EQ(repo.count("journal_ids:"), 0);

  controller->deselect_all_filtered();
  controller->reset_search_state("");
  run_task(controller->select_all_filtered());
  EXPECT_EQ(controller->selected_count(), 5u) << "without a search, every entry of the journal";

  // Empties the selection, so that the two entries counted at the end can only come from the
  // failed call.
  controller->deselect_all_filtered();
  // Loads e1 and e2, the rows that select-all falls back on when the ids cannot be read.
  run_task(controller->fetch_page_for_scroll(true));
  repo.failing = {"journal_ids"};
  run_task(controller->select_all_filtered());
  EXPECT_EQ(errors, Strings{"root.journal_list_ids.failed"});
  EXPECT_EQ(controller->selected_count(), 2u) << "the displayed entries stay selected";
}

TEST_F(StockJournal, BatchDeleteTellsOnlyTheServersRefusals) {
  run_task(controller->fetch_page_for_scroll(true));
  controller->set_selected("e1", true);
  controller->set_selected("e2", true);
  // One entry deleted, one refused with a reason.
  repo.batch_answer = {1, {"e2: entry is part of a closed period"}};
  // True although e2 was refused: the request itself was answered, so the confirmation may close.
  EXPECT_TRUE(run_task(controller->delete_selected_entries()));
  EXPECT_EQ(repo.calls.back(), "journal:1") << "the journal is read again";
  EXPECT_EQ(repo.count("journal_delete_batch:e1,e2"), 1);
  // The expected text is built by the same function from the same answer, so the test does not
  // depend on a translation.
  EXPECT_EQ(errors, Strings{app::batch_outcome_text(app::tr("admin_journal_deleted"),
                                                    {1, {"e2: entry is part of a closed period"}})});
  EXPECT_TRUE(infos.empty()) << "a partial failure is not reported as success";
  // The refused e2 loses its tick too.
  EXPECT_EQ(controller->selected_count(), 0u);

  errors.clear();
  controller->set_selected("e3", true);
  repo.batch_answer = {1, {}};
  EXPECT_TRUE(run_task(controller->delete_selected_entries()));
  EXPECT_TRUE(infos.empty() && errors.empty()) << "a batch delete has no success notice";

  // Now the request as a whole fails, unlike the refusal of a single entry above.
  repo.failing = {"journal_delete_batch"};
  controller->set_selected("e4", true);
  EXPECT_FALSE(run_task(controller->delete_selected_entries())) << "the confirmation stays open";
  EXPECT_EQ(errors, Strings{"root.journal_delete_batch.failed"});
  EXPECT_EQ(controller->selected_keys(), Strings{"e4"}) << "a failed batch keeps the selection";
  EXPECT_FALSE(controller->any_busy());
}

TEST_F(StockJournal, ASecondRequestForABusyEntryIsStillSent) {
  test::FakeClock clock;
  // Holds the answers back, so all three requests are under way at the same time.
  repo.gate = &clock;
  run_task(controller->fetch_page_for_scroll(true));
  controller->set_selected("e1", true);
  int finished = 0;
  std::vector<bool> results;
  // Each waits for its answer as a dialog would.
  app::UiScope dialogs;
  auto wait = [&](app::Work<bool> request) {
    // The lambda captures nothing: it is a temporary, and a coroutine that read captures after its
    // first wait would find them gone. Parameters live in the coroutine's own frame.
    dialogs.spawn([](app::Work<bool> r, std::vector<bool>* out, int* count) -> app::Task<void> {
      const bool ok = co_await std::move(r);
      out->push_back(ok);
      ++*count;
    }(std::move(request), &results, &finished));
  };
  wait(controller->delete_entry("e1"));
  // The mark is set as soon as the request is made, before any answer.
  EXPECT_TRUE(controller->is_busy("e1"));
  wait(controller->delete_entry("e1"));
  wait(controller->storno_entry("e1", std::nullopt, std::nullopt));
  clock.advance(std::chrono::seconds(1));
  // Waits for all three, because the checks below are about the state after the last answer.
  ASSERT_TRUE(test::run_until([&] { return finished == 3; }));
  EXPECT_EQ(repo.count("journal_delete:e1"), 2) << "the busy entry's second delete is sent as well";
  EXPECT_EQ(repo.stornos.size(), 1u) << "and so is its reversal";
  EXPECT_FALSE(controller->is_busy("e1"));
  // e1 was ticked at the start; a deleted entry must not stay in the selection.
  EXPECT_FALSE(controller->is_selected("e1"));
  EXPECT_TRUE(controller->take_grid_reset_request()) << "the grid reads page 1 again";
  EXPECT_TRUE(controller->rows().empty()) << "the rows come from that read, not a local drop";
  EXPECT_TRUE(infos.empty()) << "a single delete has no notice";
}

TEST_F(StockJournal, ReversalActsForTheSignedInUser) {
  run_task(controller->fetch_page_for_scroll(true));
  // No user is passed in: the controller asks the environment for the one signed in.
  EXPECT_TRUE(run_task(controller->storno_entry("e2", Strings{"d1"}, std::string("wrong stock"))));
  ASSERT_EQ(repo.stornos.size(), 1u);
  EXPECT_EQ(repo.stornos[0].user_id, "u1");
  EXPECT_EQ(repo.stornos[0].note, std::optional<std::string>("wrong stock"));
  EXPECT_EQ(repo.stornos[0].document_ids, std::optional<Strings>(Strings{"d1"}));
  EXPECT_FALSE(controller->is_busy("e2"));
  EXPECT_TRUE(controller->take_grid_reset_request());

  repo.failing = {"storno"};
  EXPECT_FALSE(run_task(controller->storno_entry("e2", std::nullopt, std::nullopt)));
  EXPECT_EQ(errors, Strings{"root.journal_storno.failed"});
  EXPECT_FALSE(controller->is_busy("e2"));

  errors.clear();
  // With the repository working again, the next failure can only come from the missing user.
  repo.failing.clear();
  user_id.clear();
  EXPECT_FALSE(run_task(controller->storno_entry("e2", std::nullopt, std::nullopt)));
  EXPECT_EQ(errors, Strings{"root.journal_storno.failed"});
  // Still the one reversal from the start of the test: the user is asked for before anything is
  // sent.
  EXPECT_EQ(repo.stornos.size(), 1u) << "nothing is sent without a signed-in user";
}

}  // namespace
