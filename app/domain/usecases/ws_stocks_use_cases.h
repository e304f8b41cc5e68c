// What the warehouse, journal, supply-plan and report screens call for the
// workspace's warehouses and stock journal. Every operation is forwarded as
// given; the product journal is always the newest 100 entries and the full
// journal pages by 20 (the client operations fix both). Only the signed-in
// account is required: outside a workspace the calls carry the account
// token.
#pragma once

#include "app/domain/repositories/ws_stocks_repository.h"

namespace app {

class WsStocksUseCases {
 public:
  explicit WsStocksUseCases(WsStocksRepository& repository) : repository_(repository) {}

  // Also handed to the stock pickers as a plain function value.
  Task<std::vector<Stock>> list_top_level_stocks() { return repository_.list_top_level_stocks(); }
  Task<std::vector<Stock>> list_next_level_stocks(std::string parent_id) {
    return repository_.list_next_level_stocks(std::move(parent_id));
  }
  Task<std::vector<Stock>> list_stock_subtree(std::string parent_id) {
    return repository_.list_stock_subtree(std::move(parent_id));
  }
  Task<PaginatedStockProducts> list_products_paginated(std::string stock_id, int page, int limit,
                                                       std::optional<std::string> search = std::nullopt) {
    return repository_.list_products_paginated(std::move(stock_id), page, limit, std::move(search));
  }
  Task<std::vector<StockProductEntry>> get_stock_balances(std::string stock_id) {
    return repository_.get_stock_balances(std::move(stock_id));
  }

  Task<std::string> create_stock(std::string inn, std::string name, std::string path, bool is_provider) {
    return repository_.create_stock(std::move(inn), std::move(name), std::move(path), is_provider);
  }
  Task<std::string> update_stock(std::string id, std::string name) {
    return repository_.update_stock(std::move(id), std::move(name));
  }
  Task<std::string> move_stock(std::string id, std::string new_parent_id) {
    return repository_.move_stock(std::move(id), std::move(new_parent_id));
  }
  Task<std::string> delete_stock(std::string id) { return repository_.delete_stock(std::move(id)); }
  Task<std::string> block_stock(std::string id) { return repository_.block_stock(std::move(id)); }
  Task<std::string> unblock_stock(std::string id) { return repository_.unblock_stock(std::move(id)); }

  Task<std::string> create_journal_entry(JournalReceipt receipt) {
    return repository_.create_journal_entry(std::move(receipt));
  }
  Task<MoveProductResult> move_product(StockTransfer transfer) {
    return repository_.move_product(std::move(transfer));
  }
  Task<MoveProductResult> inventory_stock(StockInventory inventory) {
    return repository_.inventory_stock(std::move(inventory));
  }
  Task<MoveProductResult> add_product_csv(StockCsvImport import) {
    return repository_.add_product_csv(std::move(import));
  }
  Task<MoveProductResult> inventory_csv(StockCsvImport import) {
    return repository_.inventory_csv(std::move(import));
  }
  Task<StockJournal> storno_journal_entry(JournalStorno storno) {
    return repository_.storno_journal_entry(std::move(storno));
  }

  Task<std::vector<std::string>> list_journal_ids() { return repository_.list_journal_ids(); }
  Task<std::string> delete_journal_entry(std::string id) {
    return repository_.delete_journal_entry(std::move(id));
  }
  Task<MoveProductResult> delete_journal_batch(std::vector<std::string> ids) {
    return repository_.delete_journal_batch(std::move(ids));
  }
  Task<PaginatedJournal> list_journal(JournalFilter filter = {}) {
    return repository_.list_journal(std::move(filter));
  }
  Task<PaginatedJournalFull> list_journal_full(int page, std::optional<std::string> search = std::nullopt) {
    return repository_.list_journal_full(page, std::move(search));
  }

 private:
  WsStocksRepository& repository_;
};

}  // namespace app
