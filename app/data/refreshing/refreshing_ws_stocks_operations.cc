// The stock operations of RefreshingApiClient: one line each, the wrapper
// the operation runs in around the inner client's operation. All run with
// the active token: the workspace token while a workspace is entered, else
// the account token.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Needs no argument besides the token that is dropped, so active_call gets the member pointer
// alone.
Task<std::vector<StockModel>> RefreshingApiClient::list_top_level_stocks(std::string) {
  return active_call(&WsStocksApiClient::list_top_level_stocks);
}

// The parent id is required; the top of the tree has its own operation, list_top_level_stocks.
Task<std::vector<StockModel>> RefreshingApiClient::list_next_level_stocks(std::string,
                                                                          std::string parent_id) {
  return active_call(&WsStocksApiClient::list_next_level_stocks, std::move(parent_id));
}

// Page and limit are neighbouring ints, so a swap would compile: page 2 with limit 50 must reach
// the inner client as 2, 50. Neither is range-checked here, and an absent search stays absent
// instead of becoming an empty string.
Task<ListStockProductsResponseDto> RefreshingApiClient::list_products_paginated(
    std::string, std::string stock_id, int page, int limit, std::optional<std::string> search) {
  return active_call(&WsStocksApiClient::list_products_paginated, std::move(stock_id), page, limit,
                     std::move(search));
}

// The same signature as list_next_level_stocks; only the member pointer makes the request cover
// the subtree and not the next level.
Task<std::vector<StockModel>> RefreshingApiClient::list_stock_subtree(std::string, std::string parent_id) {
  return active_call(&WsStocksApiClient::list_stock_subtree, std::move(parent_id));
}

// Three strings stand in a row, inn, name and path, and the compiler would accept them in another
// order. The path is passed on as text, without being split or checked.
Task<std::string> RefreshingApiClient::create_stock(std::string, std::string inn, std::string name,
                                                    std::string path, bool is_provider) {
  return active_call(&WsStocksApiClient::create_stock, std::move(inn), std::move(name), std::move(path),
                     is_provider);
}

// Only the name can be changed through this call; a new parent goes through move_stock.
Task<std::string> RefreshingApiClient::update_stock(std::string, std::string id, std::string name) {
  return active_call(&WsStocksApiClient::update_stock, std::move(id), std::move(name));
}

// The stock to move comes first and its new parent second; reversed, the call would ask to move
// the parent under the stock.
Task<std::string> RefreshingApiClient::move_stock(std::string, std::string id, std::string new_parent_id) {
  return active_call(&WsStocksApiClient::move_stock, std::move(id), std::move(new_parent_id));
}

// Takes one id and asks for no confirmation, so a caller that wants one has to get it beforehand.
Task<std::string> RefreshingApiClient::delete_stock(std::string, std::string id) {
  return active_call(&WsStocksApiClient::delete_stock, std::move(id));
}

// Block and unblock are two operations, not one with a flag; they differ here in the member
// pointer only.
Task<std::string> RefreshingApiClient::block_stock(std::string, std::string id) {
  return active_call(&WsStocksApiClient::block_stock, std::move(id));
}

// The reverse of block_stock. The stock's present state is not looked at before the call.
Task<std::string> RefreshingApiClient::unblock_stock(std::string, std::string id) {
  return active_call(&WsStocksApiClient::unblock_stock, std::move(id));
}

// The quantity stays a string from end to end, so no number parsing or rounding happens here.
// Product, quantity, stock and user are four strings in a row, and their order is the only thing
// that keeps them apart.
Task<std::string> RefreshingApiClient::create_journal_entry(
    std::string, std::string product_id, std::string quantity, std::string stock_dt_id, std::string user_id,
    std::optional<std::string> note, std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::create_journal_entry, std::move(product_id), std::move(quantity),
                     std::move(stock_dt_id), std::move(user_id), std::move(note), std::move(document_ids));
}

// The items travel as one vector in one call and are not split into a request per item. The source
// stock goes before the destination, and the user follows the items.
Task<MoveProductResultDto> RefreshingApiClient::move_product(
    std::string, std::string from_stock_id, std::string to_stock_id, std::vector<MoveProductItemDto> items,
    std::string user_id, std::optional<std::string> note,
    std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::move_product, std::move(from_stock_id), std::move(to_stock_id),
                     std::move(items), std::move(user_id), std::move(note), std::move(document_ids));
}

// Replies with the same type as move_product but names a single stock, and its items are of
// another type, so the two item lists cannot be mixed up.
Task<MoveProductResultDto> RefreshingApiClient::inventory_stock(
    std::string, std::string stock_id, std::vector<InventoryItemDto> items, std::string user_id,
    std::optional<std::string> note, std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::inventory_stock, std::move(stock_id), std::move(items),
                     std::move(user_id), std::move(note), std::move(document_ids));
}

// The entry id goes before the user id, both strings. An absent note or document list is passed on
// as absent, which stays distinct from an empty one.
Task<StockJournalModel> RefreshingApiClient::storno_journal_entry(
    std::string, std::string entry_id, std::string user_id, std::optional<std::string> note,
    std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::storno_journal_entry, std::move(entry_id), std::move(user_id),
                     std::move(note), std::move(document_ids));
}

// Takes no filter or page.
Task<std::vector<std::string>> RefreshingApiClient::list_journal_ids(std::string) {
  return active_call(&WsStocksApiClient::list_journal_ids);
}

// Deletes by a single id; for several, delete_journal_batch sends the ids in one call.
Task<std::string> RefreshingApiClient::delete_journal_entry(std::string, std::string id) {
  return active_call(&WsStocksApiClient::delete_journal_entry, std::move(id));
}

// Returns a result object, not the string of the single delete, so the caller has to read the
// reply to learn how the batch went.
Task<MoveProductResultDto> RefreshingApiClient::delete_journal_batch(std::string,
                                                                     std::vector<std::string> ids) {
  return active_call(&WsStocksApiClient::delete_journal_batch, std::move(ids));
}

// The three filters have one type, so position alone gives them meaning: to filter by stock only,
// pass nullopt, the stock id, nullopt.
Task<ListJournalResponseDto> RefreshingApiClient::list_journal(std::string,
                                                               std::optional<std::string> product_id,
                                                               std::optional<std::string> stock_id,
                                                               std::optional<std::string> supply_plan_id) {
  return active_call(&WsStocksApiClient::list_journal, std::move(product_id), std::move(stock_id),
                     std::move(supply_plan_id));
}

// Unlike list_products_paginated, takes a page but no limit, so the caller cannot choose the page
// size here.
Task<ListJournalFullResponseDto> RefreshingApiClient::list_journal_full(std::string, int page,
                                                                        std::optional<std::string> search) {
  return active_call(&WsStocksApiClient::list_journal_full, page, std::move(search));
}

// Returns the entries as a plain vector, with no page or total beside them.
Task<std::vector<StockProductEntryModel>> RefreshingApiClient::get_stock_balances(std::string,
                                                                                  std::string stock_id) {
  return active_call(&WsStocksApiClient::get_stock_balances, std::move(stock_id));
}

// The bytes are passed on unparsed, so a malformed CSV is not noticed here. The stock goes before
// the user, both strings.
Task<MoveProductResultDto> RefreshingApiClient::add_product_csv(
    std::string, SharedBytes data, std::string stock_id, std::string user_id,
    std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::add_product_csv, std::move(data), std::move(stock_id),
                     std::move(user_id), std::move(document_ids));
}

// The same parameters and reply as add_product_csv; the member pointer alone makes this an
// inventory and not an addition.
Task<MoveProductResultDto> RefreshingApiClient::inventory_csv(
    std::string, SharedBytes data, std::string stock_id, std::string user_id,
    std::optional<std::vector<std::string>> document_ids) {
  return active_call(&WsStocksApiClient::inventory_csv, std::move(data), std::move(stock_id),
                     std::move(user_id), std::move(document_ids));
}

}  // namespace app
