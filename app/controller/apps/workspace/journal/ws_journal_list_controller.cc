/*
 * Feeds the paged journal grid from the workspace stock use cases and runs its deletes and
 * reversals. The protected overrides supply the base class with pages, ids and delete calls, while
 * the three write methods first await changes() with the name of their change. Deletes then go
 * through the base's delete_one and run_on_selection; a reversal handles its own busy mark, error
 * notice and reload.
 */
#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"

#include <stdexcept>

#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"

namespace app {
namespace {

CatalogSetup journal_setup() {
  CatalogSetup setup;
  setup.table_region = WsJournalListController::kTableRegion;
  setup.toolbar_region = WsJournalListController::kToolbarRegion;
  setup.dialogs_region = WsJournalListController::kDialogsRegion;
  setup.list_failed_key = "root.journal_list.failed";
  setup.select_all_failed_key = "root.journal_list_ids.failed";
  setup.delete_failed_key = "root.journal_delete.failed";
  setup.delete_change = "change_journal_delete";
  setup.deleted_text_key = "admin_journal_deleted";
  // A delete tells nothing of its own: the journal is read again. Refused
  // entries are told.
  setup.batch.done = BatchDoneNotice::none;
  // delete_entry makes no reload call of its own and relies on this setting for the fresh read.
  setup.delete_one_refetches = true;
  return setup;
}

}  // namespace

WsJournalEnvironment ws_journal_environment() {
  WsJournalEnvironment env;
  // The locator is asked at each call, so use cases registered after the controller was built are
  // still found.
  env.stocks = [] {
    auto& l = ServiceLocator::instance();
    return l.is_registered<WsStocksUseCases>() ? &l.get<WsStocksUseCases>() : nullptr;
  };
  env.acting_user_id = [] { return signed_in_user_id(); };
  return env;
}

WsJournalListController::WsJournalListController(AppearanceNotifier& appearance, WsJournalEnvironment env,
                                                 CatalogNotices notices)
    : PagedCatalogController(appearance, journal_setup(), std::move(notices)), env_(std::move(env)) {}

// An empty function and a null answer end in the same exception, so callers need no null check.
WsStocksUseCases& WsJournalListController::stocks() {
  WsStocksUseCases* use_cases = env_.stocks ? env_.stocks() : nullptr;
  if (!use_cases) throw std::logic_error("the workspace stocks are not registered");
  return *use_cases;
}

Task<CatalogPage<StockJournalFull>> WsJournalListController::list_page(int page,
                                                                       std::optional<std::string> search) {
  auto list = stocks().list_journal_full(page, std::move(search));
  PaginatedJournalFull answer = co_await std::move(list);
  co_return CatalogPage<StockJournalFull>{std::move(answer.items), answer.page, answer.total,
                                          answer.total_pages};
}

// Not a coroutine: when the use cases are missing, stocks() throws from this call itself and not
// when the task is awaited.
Task<std::vector<std::string>> WsJournalListController::list_all_keys() {
  return stocks().list_journal_ids();
}

Task<void> WsJournalListController::delete_single(std::string id) {
  auto remove = stocks().delete_journal_entry(std::move(id));
  std::string message = co_await std::move(remove);
  (void)message;
}

Task<BatchResult> WsJournalListController::delete_batch(std::vector<std::string> ids) {
  return stocks().delete_journal_batch(std::move(ids));
}

Work<bool> WsJournalListController::delete_selected_entries() {
  co_await changes("change_journal_delete");
  // The function holds the bare controller pointer, so the controller must outlive the batch.
  std::function<Task<BatchResult>(std::vector<std::string>)> send = [this](std::vector<std::string> ids) {
    return delete_batch(std::move(ids));
  };
  auto run = run_on_selection(std::move(send), setup().deleted_text_key, "root.journal_delete_batch.failed");
  const bool deleted = co_await std::move(run);
  co_return deleted;
}

void WsJournalListController::reload_from_server() {
  request_grid_reset();
  update_table_and_toolbar();
}

Work<bool> WsJournalListController::delete_entry(std::string id) {
  co_await changes("change_journal_delete");
  auto remove = delete_one(id);
  const bool deleted = co_await std::move(remove);
  co_return deleted;
}

Work<bool> WsJournalListController::storno_entry(std::string entry_id,
                                                 std::optional<std::vector<std::string>> document_ids,
                                                 std::optional<std::string> note) {
  co_await changes("change_journal_storno");
  begin_busy(entry_id);
  bool done = false;
  // The user id is awaited inside the try as well, so a failed read of it is reported like a
  // failed reversal and no reversal is sent.
  try {
    if (!env_.acting_user_id) throw std::logic_error("no acting user");
    auto reading = env_.acting_user_id();
    std::string user_id = co_await std::move(reading);
    JournalStorno storno;
    // Copied, not moved: end_busy needs the id again after the call.
    storno.entry_id = entry_id;
    storno.user_id = std::move(user_id);
    storno.note = std::move(note);
    storno.document_ids = std::move(document_ids);
    auto call = stocks().storno_journal_entry(std::move(storno));
    StockJournal reversal = co_await std::move(call);
    (void)reversal;
    done = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.journal_storno.failed");
  }
  // Reached after success and failure alike, as the catch does not rethrow; without it the entry
  // would stay busy. The reload follows only a reversal that went through.
  end_busy(entry_id);
  if (done) reload_from_server();
  co_return done;
}

}  // namespace app
