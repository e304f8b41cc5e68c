/*
 * Reads and changes warehouses, their products and the stock journal through checked_call, which
 * is given a pointer to a WsStocksApiClient method and its arguments. Results take one of two
 * routes. When the API's result already has the declared type, the task is returned directly;
 * otherwise the reply is awaited and mapped to the domain, with stocks() and batch() doing this
 * for the methods that share a reply type. Request structs are taken apart field by field, so the
 * order of the moved fields is what ties them to the API signature.
 */
#include "app/data/repositories/ws_stocks_repository_impl.h"

#include "app/data/mappers/ws_stock_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

// Taking the task by value moves it into this coroutine's frame, so the list methods can hand over
// a temporary and return at once. The models stay in the frame until to_domain_list has read them.
Task<std::vector<Stock>> WsStocksRepositoryImpl::stocks(Task<std::vector<StockModel>> call) {
  const std::vector<StockModel> models = co_await std::move(call);
  co_return to_domain_list(models);
}

// Plays the same part as stocks() for operations that report a MoveProductResultDto, including
// moves, inventories, CSV uploads and batch deletion of journal entries.
Task<MoveProductResult> WsStocksRepositoryImpl::batch(Task<MoveProductResultDto> call) {
  const MoveProductResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

// Not a coroutine itself: checked_call is invoked as soon as this method is called, and the
// coroutine returned is that of stocks().
Task<std::vector<Stock>> WsStocksRepositoryImpl::list_top_level_stocks() {
  return stocks(checked_call(tokens_, api_, &WsStocksApiClient::list_top_level_stocks));
}

Task<std::vector<Stock>> WsStocksRepositoryImpl::list_next_level_stocks(std::string parent_id) {
  return stocks(
      checked_call(tokens_, api_, &WsStocksApiClient::list_next_level_stocks, std::move(parent_id)));
}

Task<std::vector<Stock>> WsStocksRepositoryImpl::list_stock_subtree(std::string parent_id) {
  return stocks(checked_call(tokens_, api_, &WsStocksApiClient::list_stock_subtree, std::move(parent_id)));
}

// Page comes before limit: for page 2 with 50 rows, pass 2 and then 50. Both are int, so a swap
// goes unnoticed by the compiler, and neither is range-checked here.
Task<PaginatedStockProducts> WsStocksRepositoryImpl::list_products_paginated(
    std::string stock_id, int page, int limit, std::optional<std::string> search) {
  auto call = checked_call(tokens_, api_, &WsStocksApiClient::list_products_paginated, std::move(stock_id),
                           page, limit, std::move(search));
  const ListStockProductsResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::vector<StockProductEntry>> WsStocksRepositoryImpl::get_stock_balances(std::string stock_id) {
  auto call = checked_call(tokens_, api_, &WsStocksApiClient::get_stock_balances, std::move(stock_id));
  const std::vector<StockProductEntryModel> entries = co_await std::move(call);
  co_return to_domain_list(entries);
}

// The API's string result is passed through unmapped, so no coroutine is needed and the inner task
// is returned as it is.
Task<std::string> WsStocksRepositoryImpl::create_stock(std::string inn, std::string name, std::string path,
                                                       bool is_provider) {
  return checked_call(tokens_, api_, &WsStocksApiClient::create_stock, std::move(inn), std::move(name),
                      std::move(path), is_provider);
}

Task<std::string> WsStocksRepositoryImpl::update_stock(std::string id, std::string name) {
  return checked_call(tokens_, api_, &WsStocksApiClient::update_stock, std::move(id), std::move(name));
}

Task<std::string> WsStocksRepositoryImpl::move_stock(std::string id, std::string new_parent_id) {
  return checked_call(tokens_, api_, &WsStocksApiClient::move_stock, std::move(id), std::move(new_parent_id));
}

Task<std::string> WsStocksRepositoryImpl::delete_stock(std::string id) {
  return checked_call(tokens_, api_, &WsStocksApiClient::delete_stock, std::move(id));
}

Task<std::string> WsStocksRepositoryImpl::block_stock(std::string id) {
  return checked_call(tokens_, api_, &WsStocksApiClient::block_stock, std::move(id));
}

Task<std::string> WsStocksRepositoryImpl::unblock_stock(std::string id) {
  return checked_call(tokens_, api_, &WsStocksApiClient::unblock_stock, std::move(id));
}

// The receipt is unpacked into positional arguments. Each field is moved out exactly once, so no
// field is read after being emptied.
Task<std::string> WsStocksRepositoryImpl::create_journal_entry(JournalReceipt r) {
  return checked_call(tokens_, api_, &WsStocksApiClient::create_journal_entry, std::move(r.product_id),
                      std::move(r.quantity), std::move(r.stock_dt_id), std::move(r.user_id),
                      std::move(r.note), std::move(r.document_ids));
}

Task<MoveProductResult> WsStocksRepositoryImpl::move_product(StockTransfer t) {
  // move_items builds the API's item list from quantities, which is read and not moved. The other
  // arguments move different fields of t, so the unspecified order in which arguments are
  // evaluated cannot affect the result.
  return batch(checked_call(tokens_, api_, &WsStocksApiClient::move_product, std::move(t.from_stock_id),
                            std::move(t.to_stock_id), move_items(t.quantities), std::move(t.user_id),
                            std::move(t.note), std::move(t.document_ids)));
}

Task<MoveProductResult> WsStocksRepositoryImpl::inventory_stock(StockInventory i) {
  // Uses inventory_items where move_product uses move_items; the two requests need their own
  // conversion of quantities. Only one stock id is involved.
  return batch(checked_call(tokens_, api_, &WsStocksApiClient::inventory_stock, std::move(i.stock_id),
                            inventory_items(i.quantities), std::move(i.user_id), std::move(i.note),
                            std::move(i.document_ids)));
}

Task<MoveProductResult> WsStocksRepositoryImpl::add_product_csv(StockCsvImport c) {
  return batch(checked_call(tokens_, api_, &WsStocksApiClient::add_product_csv, std::move(c.data),
                            std::move(c.stock_id), std::move(c.user_id), std::move(c.document_ids)));
}

// Takes the same import struct and forwards the same four fields as add_product_csv. Only the
// member pointer separates the two operations, so take care when copying one from the other.
Task<MoveProductResult> WsStocksRepositoryImpl::inventory_csv(StockCsvImport c) {
  return batch(checked_call(tokens_, api_, &WsStocksApiClient::inventory_csv, std::move(c.data),
                            std::move(c.stock_id), std::move(c.user_id), std::move(c.document_ids)));
}

// Unlike the batch operations, this one returns a single journal entry, mapped from the model that
// the API sends back.
Task<StockJournal> WsStocksRepositoryImpl::storno_journal_entry(JournalStorno s) {
  auto call = checked_call(tokens_, api_, &WsStocksApiClient::storno_journal_entry, std::move(s.entry_id),
                           std::move(s.user_id), std::move(s.note), std::move(s.document_ids));
  const StockJournalModel entry = co_await std::move(call);
  co_return to_domain(entry);
}

Task<std::vector<std::string>> WsStocksRepositoryImpl::list_journal_ids() {
  return checked_call(tokens_, api_, &WsStocksApiClient::list_journal_ids);
}

Task<std::string> WsStocksRepositoryImpl::delete_journal_entry(std::string id) {
  return checked_call(tokens_, api_, &WsStocksApiClient::delete_journal_entry, std::move(id));
}

Task<MoveProductResult> WsStocksRepositoryImpl::delete_journal_batch(std::vector<std::string> ids) {
  return batch(checked_call(tokens_, api_, &WsStocksApiClient::delete_journal_batch, std::move(ids)));
}

// The filter's three fields are the whole request: no page or limit is forwarded, although the
// result is a paginated type.
Task<PaginatedJournal> WsStocksRepositoryImpl::list_journal(JournalFilter f) {
  auto call = checked_call(tokens_, api_, &WsStocksApiClient::list_journal, std::move(f.product_id),
                           std::move(f.stock_id), std::move(f.supply_plan_id));
  const ListJournalResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

// Accepts a page but no limit, so the caller cannot choose the page size here.
Task<PaginatedJournalFull> WsStocksRepositoryImpl::list_journal_full(int page,
                                                                     std::optional<std::string> search) {
  auto call = checked_call(tokens_, api_, &WsStocksApiClient::list_journal_full, page, std::move(search));
  const ListJournalFullResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

}  // namespace app
