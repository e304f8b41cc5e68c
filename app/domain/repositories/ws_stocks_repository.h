// The warehouses of the current workspace, their balances and the stock
// journal. Nothing is cached: every operation goes to the server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

class WsStocksRepository {
 public:
  virtual ~WsStocksRepository() = default;

  // The tree, level by level, in the server's order.
  virtual Task<std::vector<Stock>> list_top_level_stocks() = 0;
  virtual Task<std::vector<Stock>> list_next_level_stocks(std::string parent_id) = 0;
  // Every stock below the parent, as the server lists it.
  virtual Task<std::vector<Stock>> list_stock_subtree(std::string parent_id) = 0;
  virtual Task<PaginatedStockProducts> list_products_paginated(std::string stock_id, int page, int limit,
                                                               std::optional<std::string> search) = 0;
  // Every product of the stock with its balance, unpaged.
  virtual Task<std::vector<StockProductEntry>> get_stock_balances(std::string stock_id) = 0;

  // The changes answer the server's message text.
  virtual Task<std::string> create_stock(std::string inn, std::string name, std::string path,
                                         bool is_provider) = 0;
  virtual Task<std::string> update_stock(std::string id, std::string name) = 0;
  virtual Task<std::string> move_stock(std::string id, std::string new_parent_id) = 0;
  virtual Task<std::string> delete_stock(std::string id) = 0;
  virtual Task<std::string> block_stock(std::string id) = 0;
  virtual Task<std::string> unblock_stock(std::string id) = 0;

  virtual Task<std::string> create_journal_entry(JournalReceipt receipt) = 0;
  // The multi-line writes answer the lines done and the per-line errors.
  virtual Task<MoveProductResult> move_product(StockTransfer transfer) = 0;
  virtual Task<MoveProductResult> inventory_stock(StockInventory inventory) = 0;
  virtual Task<MoveProductResult> add_product_csv(StockCsvImport import) = 0;
  virtual Task<MoveProductResult> inventory_csv(StockCsvImport import) = 0;
  // The reversal entry the server wrote.
  virtual Task<StockJournal> storno_journal_entry(JournalStorno storno) = 0;

  virtual Task<std::vector<std::string>> list_journal_ids() = 0;
  virtual Task<std::string> delete_journal_entry(std::string id) = 0;
  virtual Task<MoveProductResult> delete_journal_batch(std::vector<std::string> ids) = 0;
  // The newest 100 entries matching the filter.
  virtual Task<PaginatedJournal> list_journal(JournalFilter filter) = 0;
  // One page of 20 rows of the whole journal.
  virtual Task<PaginatedJournalFull> list_journal_full(int page, std::optional<std::string> search) = 0;
};

}  // namespace app
