// WsStocksRepositoryImpl: the workspace's warehouses and stock journal over
// "authorizedClient", with the account-token check before every call (the
// refreshing client sends the workspace token while one is held).
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ws_stocks_repository.h"

namespace app {

// Gives callers domain-typed access to warehouses, their product balances and the journal that
// records stock changes. Public methods start the API work, and two private coroutines finish it
// for the replies that recur: a list of stocks and the outcome of a batch operation. Edits return
// either a string from the API, a batch result or a journal entry, depending on the operation. The
// object itself caches no stock data, so a list fetched before an edit is not updated by it.
class WsStocksRepositoryImpl final : public WsStocksRepository {
 public:
  WsStocksRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<std::vector<Stock>> list_top_level_stocks() override;
  Task<std::vector<Stock>> list_next_level_stocks(std::string parent_id) override;
  Task<std::vector<Stock>> list_stock_subtree(std::string parent_id) override;
  Task<PaginatedStockProducts> list_products_paginated(std::string stock_id, int page, int limit,
                                                       std::optional<std::string> search) override;
  Task<std::vector<StockProductEntry>> get_stock_balances(std::string stock_id) override;
  Task<std::string> create_stock(std::string inn, std::string name, std::string path,
                                 bool is_provider) override;
  Task<std::string> update_stock(std::string id, std::string name) override;
  Task<std::string> move_stock(std::string id, std::string new_parent_id) override;
  Task<std::string> delete_stock(std::string id) override;
  Task<std::string> block_stock(std::string id) override;
  Task<std::string> unblock_stock(std::string id) override;
  Task<std::string> create_journal_entry(JournalReceipt receipt) override;
  Task<MoveProductResult> move_product(StockTransfer transfer) override;
  Task<MoveProductResult> inventory_stock(StockInventory inventory) override;
  Task<MoveProductResult> add_product_csv(StockCsvImport import) override;
  Task<MoveProductResult> inventory_csv(StockCsvImport import) override;
  Task<StockJournal> storno_journal_entry(JournalStorno storno) override;
  Task<std::vector<std::string>> list_journal_ids() override;
  Task<std::string> delete_journal_entry(std::string id) override;
  Task<MoveProductResult> delete_journal_batch(std::vector<std::string> ids) override;
  Task<PaginatedJournal> list_journal(JournalFilter filter) override;
  Task<PaginatedJournalFull> list_journal_full(int page, std::optional<std::string> search) override;

 private:
  // Both helpers consume the task given to them: the caller passes an rvalue and must not await it
  // again. They work only on their argument and touch neither reference below.
  Task<std::vector<Stock>> stocks(Task<std::vector<StockModel>> call);
  Task<MoveProductResult> batch(Task<MoveProductResultDto> call);

  // Borrowed, not owned. Methods read both references when they build a call, so the repository
  // and the two objects have to be alive at that point.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
