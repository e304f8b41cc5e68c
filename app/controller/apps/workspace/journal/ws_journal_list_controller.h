// The workspace's stock journal (route "/app/ws/journal"): entries paged
// from the server by 20 with the table's search, the selection, the entries
// with a delete or reversal in flight, and the three writes of the screen:
// delete one entry, delete the selection, reverse one entry. After each the
// journal is read again from its first page; nothing is patched locally.
// No GTK.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

class WsStocksUseCases;

struct WsJournalEnvironment {
  std::function<WsStocksUseCases*()> stocks;  // null while not registered
  std::function<Task<std::string>()> acting_user_id;
};

// The application's: the locator's use cases and the session's user.
WsJournalEnvironment ws_journal_environment();

class WsJournalListController : public PagedCatalogController<StockJournalFull, std::string> {
 public:
  static constexpr const char* kTableRegion = "ws_journal_list_table";
  static constexpr const char* kToolbarRegion = "ws_journal_list_toolbar";
  static constexpr const char* kDialogsRegion = "ws_journal_list_dialogs";

  WsJournalListController(AppearanceNotifier& appearance, WsJournalEnvironment env = ws_journal_environment(),
                          CatalogNotices notices = catalog_notices());

  // One entry; while it runs the entry is busy (a second request for it is
  // sent as well: the views offer none for a busy entry).
  Work<bool> delete_entry(std::string id);
  // The selection in one batch; false (the selection kept) when nothing was
  // selected or the call failed, so the confirmation stays open.
  Work<bool> delete_selected_entries();
  // The reversal of one entry by the signed-in user (read from the server
  // for each reversal).
  Work<bool> storno_entry(std::string entry_id, std::optional<std::vector<std::string>> document_ids,
                          std::optional<std::string> note);

 protected:
  std::string key_of(const StockJournalFull& entry) const override { return entry.id; }
  Task<CatalogPage<StockJournalFull>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string id) override;
  Task<BatchResult> delete_batch(std::vector<std::string> ids) override;

 private:
  WsStocksUseCases& stocks();
  // The journal changed on the server: the grid reads it again from page 1.
  void reload_from_server();

  WsJournalEnvironment env_;
};

}  // namespace app
