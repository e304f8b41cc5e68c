// WsStocksService: the warehouse tree, balances and the stock journal of the
// workspace named by the token. Ids and quantities (decimal texts) are sent
// unchanged; a note or a document list is sent only when given. A reply
// that is the server's message answers its text. The five batch writes
// answer the server's count and errors; one that did nothing because the
// sign-in lapsed fails as UNAUTHENTICATED, so the token is renewed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/ws_stock_model.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;

  virtual Task<std::vector<StockModel>> list_top_level_stocks(std::string token) = 0;
  // The direct children of the stock.
  virtual Task<std::vector<StockModel>> list_next_level_stocks(std::string token, std::string parent_id) = 0;
  // Sort fields empty; the search is sent as "" when absent.
  virtual Task<ListStockProductsResponseDto> list_products_paginated(std::string token, std::string stock_id,
                                                                     int page, int limit,
                                                                     std::optional<std::string> search) = 0;
  // Every stock below the stock, at any depth.
  virtual Task<std::vector<StockModel>> list_stock_subtree(std::string token, std::string parent_id) = 0;
  virtual Task<std::string> create_stock(std::string token, std::string inn, std::string name,
                                         std::string path, bool is_provider) = 0;
  virtual Task<std::string> update_stock(std::string token, std::string id, std::string name) = 0;
  virtual Task<std::string> move_stock(std::string token, std::string id, std::string new_parent_id) = 0;
  virtual Task<std::string> delete_stock(std::string token, std::string id) = 0;
  virtual Task<std::string> block_stock(std::string token, std::string id) = 0;
  virtual Task<std::string> unblock_stock(std::string token, std::string id) = 0;
  // A receipt: the giving stock is never sent.
  virtual Task<std::string> create_journal_entry(std::string token, std::string product_id,
                                                 std::string quantity, std::string stock_dt_id,
                                                 std::string user_id, std::optional<std::string> note,
                                                 std::optional<std::vector<std::string>> document_ids) = 0;
  virtual Task<MoveProductResultDto> move_product(std::string token, std::string from_stock_id,
                                                  std::string to_stock_id,
                                                  std::vector<MoveProductItemDto> items, std::string user_id,
                                                  std::optional<std::string> note,
                                                  std::optional<std::vector<std::string>> document_ids) = 0;
  virtual Task<MoveProductResultDto> inventory_stock(
      std::string token, std::string stock_id, std::vector<InventoryItemDto> items, std::string user_id,
      std::optional<std::string> note, std::optional<std::vector<std::string>> document_ids) = 0;
  // The reversal entry the server wrote.
  virtual Task<StockJournalModel> storno_journal_entry(
      std::string token, std::string entry_id, std::string user_id, std::optional<std::string> note,
      std::optional<std::vector<std::string>> document_ids) = 0;
  virtual Task<std::vector<std::string>> list_journal_ids(std::string token) = 0;
  virtual Task<std::string> delete_journal_entry(std::string token, std::string id) = 0;
  virtual Task<MoveProductResultDto> delete_journal_batch(std::string token,
                                                          std::vector<std::string> ids) = 0;
  // Always page 1 of 100 entries, newest first ("created_at", "desc"); each
  // filter only when given and not empty.
  virtual Task<ListJournalResponseDto> list_journal(std::string token, std::optional<std::string> product_id,
                                                    std::optional<std::string> stock_id,
                                                    std::optional<std::string> supply_plan_id) = 0;
  // Always 20 rows in the server's order; the search is sent as "" when
  // absent.
  virtual Task<ListJournalFullResponseDto> list_journal_full(std::string token, int page,
                                                             std::optional<std::string> search) = 0;
  virtual Task<std::vector<StockProductEntryModel>> get_stock_balances(std::string token,
                                                                       std::string stock_id) = 0;
  // The CSV file's bytes unchanged, with the default deadline.
  virtual Task<MoveProductResultDto> add_product_csv(
      std::string token, SharedBytes data, std::string stock_id, std::string user_id,
      std::optional<std::vector<std::string>> document_ids) = 0;
  virtual Task<MoveProductResultDto> inventory_csv(std::string token, SharedBytes data, std::string stock_id,
                                                   std::string user_id,
                                                   std::optional<std::vector<std::string>> document_ids) = 0;
};

}  // namespace app
