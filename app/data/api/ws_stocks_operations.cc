// WsStocksService operations of GrpcApiClient: all with the given token and
// the default deadline (a CSV file too). The five batch writes pass their
// count and errors through the batch authentication check.
#include "app/data/api/api_stubs.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using WsStocksStub = quenlo::WsStocksService::Stub;

// Used by the calls in this service whose message is built in place. The two CSV uploads at the
// end do not come through here; they go to call_rpc_off_loop with a function that makes the
// request.
template <typename Request, typename Reply>
Task<Reply> ws_stocks_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                          UnaryMethod<WsStocksStub, Request, Reply> stub_method) {
  // Adds the service prefix, so callers pass the short name: "MoveStock" becomes
  // "WsStocksService.MoveStock". A caller that passed the full name would get the prefix twice.
  return client.call_rpc<WsStocksStub>(std::string("WsStocksService.") + method, std::move(request),
                                       CallOptionsSpec::auth(std::move(token)),
                                       client.stubs().ws_stocks.get(), stub_method);
}

// Shared by the three stock listings, which answer with the same message. The result is a flat
// vector in the order of the reply; an empty reply gives an empty vector.
std::vector<StockModel> stock_list(quenlo::ListStocksArrayResponse reply) {
  std::vector<StockModel> out;
  // Protobuf returns the size as a signed int, hence the cast. Reserving once means that a reply
  // with 500 stocks is filled in without the vector growing on the way.
  out.reserve(static_cast<std::size_t>(reply.stocks_size()));
  for (const auto& stock : reply.stocks()) out.push_back(StockModel::from_proto(stock));
  return out;
}

// The count and errors of a batch write, checked for a lapsed sign-in.
template <typename Reply>
MoveProductResultDto checked_batch(Reply reply) {
  MoveProductResultDto result;
  result.count = reply.count();
  result.errors.assign(reply.errors().begin(), reply.errors().end());
  // The result leaves through this check and on no other path, and both fields must be filled
  // before it runs. A new batch write has to use this mapper too, or its errors would reach the
  // caller unchecked.
  return check_batch_auth_errors(std::move(result));
}

// A reversal answers the entry it wrote (read as sent, an empty entry when
// the reply has none; nobody uses it).
StockJournalModel reversal_entry(quenlo::StockJournalResponse reply) {
  return StockJournalModel::from_proto(reply.entry());
}

// For messages whose single input is an id: deleting, blocking and unblocking a stock, and
// deleting a journal entry. The caller names the message type, which has to match the stub method.
template <typename Request>
Request id_request(std::string id) {
  Request r;
  r.set_id(std::move(id));
  return r;
}

// Shared by the journal entry, the move, the inventory and the reversal. An absent value leaves
// its field untouched, whereas a given one is set even if empty: nullopt skips set_note, while ""
// calls it with an empty string.
template <typename Request>
void put_note_and_documents(Request& request, std::optional<std::string> note,
                            std::optional<std::vector<std::string>> document_ids) {
  if (note) request.set_note(std::move(*note));
  // Assign copies the ids and replaces what the field held. A present but empty vector leaves the
  // field empty, just as an absent one does.
  if (document_ids) request.mutable_document_ids()->Assign(document_ids->begin(), document_ids->end());
}

// The CSV counterpart of put_note_and_documents, without a note: the two uploads have no note
// parameter.
void put_documents(quenlo::StockCSVRequest& request, std::optional<std::vector<std::string>> document_ids) {
  if (document_ids) request.mutable_document_ids()->Assign(document_ids->begin(), document_ids->end());
}

// Made on a worker: the file's bytes are copied into the request there.
std::function<quenlo::StockCSVRequest()> csv_request(SharedBytes data, std::string stock_id,
                                                     std::string user_id,
                                                     std::optional<std::vector<std::string>> document_ids) {
  // The captures own their data, so the function can run after the caller's arguments are gone. It
  // is returned as a std::function, which must be copyable, so a capture that can only be moved
  // would not compile here.
  return [data = std::move(data), stock_id = std::move(stock_id), user_id = std::move(user_id),
          document_ids = std::move(document_ids)] {
    // The lambda is not mutable, so its captures are const and are copied into the message, not
    // moved. Running it a second time therefore gives an equal request.
    quenlo::StockCSVRequest r;
    r.set_stock_id(stock_id);
    r.set_user_id(user_id);
    // The form with a length copies exactly size() bytes, so zero bytes inside the file do not cut
    // it short.
    r.set_data(data.begin(), data.size());
    put_documents(r, document_ids);
    return r;
  };
}

// A filter is sent only when given and not empty.
bool given(const std::optional<std::string>& filter) {
  // The test for presence comes first, so an absent optional is never dereferenced. Both nullopt
  // and "" give false, and "42" gives true.
  return filter && !filter->empty();
}

}  // namespace

// Needs no parent id, so its request is empty; it is the starting point for walking down with
// list_next_level_stocks.
Task<std::vector<StockModel>> GrpcApiClient::list_top_level_stocks(std::string token) {
  return map_reply(
      ws_stocks_rpc(*this, std::move(token), "ListTopLevelStocks", quenlo::ListTopLevelStocksRequest{},
                    &WsStocksStub::PrepareAsyncListTopLevelStocks),
      &stock_list);
}

// The ids for this call can be taken from the stocks of an earlier listing, since the three
// listings return the same model.
Task<std::vector<StockModel>> GrpcApiClient::list_next_level_stocks(std::string token,
                                                                    std::string parent_id) {
  quenlo::ListNextLevelStocksRequest request;
  request.set_parent_id(std::move(parent_id));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "ListNextLevelStocks", std::move(request),
                                 &WsStocksStub::PrepareAsyncListNextLevelStocks),
                   &stock_list);
}

// Page and limit go out as given, with no defaults and no range check. A missing search is sent as
// an empty string.
Task<ListStockProductsResponseDto> GrpcApiClient::list_products_paginated(std::string token,
                                                                          std::string stock_id, int page,
                                                                          int limit,
                                                                          std::optional<std::string> search) {
  quenlo::ListStockProductsRequest request;
  request.set_stock_id(std::move(stock_id));
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  return map_reply(
      ws_stocks_rpc(*this, std::move(token), "ListProductsPaginated", std::move(request),
                    &WsStocksStub::PrepareAsyncListProductsPaginated),
      [](quenlo::ListStockProductsResponse r) { return ListStockProductsResponseDto::from_proto(r); });
}

// Takes the same parent id and returns the same flat vector as list_next_level_stocks; the request
// type and stub method are what set the two apart. Nesting is not rebuilt here.
Task<std::vector<StockModel>> GrpcApiClient::list_stock_subtree(std::string token, std::string parent_id) {
  quenlo::ListStockSubtreeRequest request;
  request.set_parent_id(std::move(parent_id));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "ListStockSubtree", std::move(request),
                                 &WsStocksStub::PrepareAsyncListStockSubtree),
                   &stock_list);
}

// The inn, name and path are neighbouring strings, so a mix-up in their order is not caught by the
// compiler. The method returns the reply's text, not a model of the new stock.
Task<std::string> GrpcApiClient::create_stock(std::string token, std::string inn, std::string name,
                                              std::string path, bool is_provider) {
  quenlo::CreateStockRequest request;
  request.set_inn(std::move(inn));
  request.set_name(std::move(name));
  request.set_path(std::move(path));
  request.set_is_provider(is_provider);
  return map_reply(ws_stocks_rpc(*this, std::move(token), "CreateStock", std::move(request),
                                 &WsStocksStub::PrepareAsyncCreateStock),
                   &message_text);
}

// Sends the id and the name and nothing else, so the path, the inn and the provider flag cannot be
// changed through this call.
Task<std::string> GrpcApiClient::update_stock(std::string token, std::string id, std::string name) {
  quenlo::UpdateStockRequest request;
  request.set_id(std::move(id));
  request.set_name(std::move(name));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "UpdateStock", std::move(request),
                                 &WsStocksStub::PrepareAsyncUpdateStock),
                   &message_text);
}

// The stock's own id comes first and the new parent's second. Both are strings, and swapping them
// would ask to move the parent under the child.
Task<std::string> GrpcApiClient::move_stock(std::string token, std::string id, std::string new_parent_id) {
  quenlo::MoveStockRequest request;
  request.set_id(std::move(id));
  request.set_new_parent_id(std::move(new_parent_id));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "MoveStock", std::move(request),
                                 &WsStocksStub::PrepareAsyncMoveStock),
                   &message_text);
}

// Sends the id alone, with no flag for stocks that still hold products or children; a refusal
// would have to come from the server.
Task<std::string> GrpcApiClient::delete_stock(std::string token, std::string id) {
  return map_reply(ws_stocks_rpc(*this, std::move(token), "DeleteStock",
                                 id_request<quenlo::DeleteStockRequest>(std::move(id)),
                                 &WsStocksStub::PrepareAsyncDeleteStock),
                   &message_text);
}

// Carries no reason or end time. Blocking and unblocking are two methods and not one with a flag,
// so the request type states the direction.
Task<std::string> GrpcApiClient::block_stock(std::string token, std::string id) {
  return map_reply(ws_stocks_rpc(*this, std::move(token), "BlockStock",
                                 id_request<quenlo::BlockStockRequest>(std::move(id)),
                                 &WsStocksStub::PrepareAsyncBlockStock),
                   &message_text);
}

// Undoes nothing on the client, which keeps no blocked state here; a caller has to list the stocks
// again to see the new state.
Task<std::string> GrpcApiClient::unblock_stock(std::string token, std::string id) {
  return map_reply(ws_stocks_rpc(*this, std::move(token), "UnblockStock",
                                 id_request<quenlo::UnblockStockRequest>(std::move(id)),
                                 &WsStocksStub::PrepareAsyncUnblockStock),
                   &message_text);
}

// The quantity stays text from the caller to the message, so "0.1" is sent as those characters and
// is not rounded through a floating-point number.
Task<std::string> GrpcApiClient::create_journal_entry(std::string token, std::string product_id,
                                                      std::string quantity, std::string stock_dt_id,
                                                      std::string user_id, std::optional<std::string> note,
                                                      std::optional<std::vector<std::string>> document_ids) {
  quenlo::CreateJournalEntryRequest request;
  request.set_product_id(std::move(product_id));
  request.set_quantity(std::move(quantity));
  request.set_stock_dt_id(std::move(stock_dt_id));
  request.set_user_id(std::move(user_id));
  // The note and the documents are moved in here and are spent afterwards; the request itself is
  // passed by reference and can still be added to before it is moved into the call.
  put_note_and_documents(request, std::move(note), std::move(document_ids));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "CreateJournalEntry", std::move(request),
                                 &WsStocksStub::PrepareAsyncCreateJournalEntry),
                   &message_text);
}

// Moves a list of products between two stocks in one request. The answer is a count with errors
// that has gone through checked_batch, not a message text as for a single journal entry.
Task<MoveProductResultDto> GrpcApiClient::move_product(std::string token, std::string from_stock_id,
                                                       std::string to_stock_id,
                                                       std::vector<MoveProductItemDto> items,
                                                       std::string user_id, std::optional<std::string> note,
                                                       std::optional<std::vector<std::string>> document_ids) {
  quenlo::MoveProductRequest request;
  request.set_from_stock_id(std::move(from_stock_id));
  request.set_to_stock_id(std::move(to_stock_id));
  for (auto& item : items) {
    // add_items() appends a line and returns a pointer to it that the request owns, so it must not
    // be deleted. Lines are not merged: the same product given twice with "2" and "3" is sent as
    // two lines.
    quenlo::MoveProductItem* line = request.add_items();
    line->set_product_id(std::move(item.product_id));
    line->set_quantity(std::move(item.quantity));
  }
  request.set_user_id(std::move(user_id));
  put_note_and_documents(request, std::move(note), std::move(document_ids));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "MoveProduct", std::move(request),
                                 &WsStocksStub::PrepareAsyncMoveProduct),
                   &checked_batch<quenlo::MoveProductResponse>);
}

// Has one stock where move_product has two. Its reply type is also the one that the CSV uploads
// answer with, so the three share one instance of checked_batch.
Task<MoveProductResultDto> GrpcApiClient::inventory_stock(
    std::string token, std::string stock_id, std::vector<InventoryItemDto> items, std::string user_id,
    std::optional<std::string> note, std::optional<std::vector<std::string>> document_ids) {
  quenlo::InventoryStockRequest request;
  request.set_stock_id(std::move(stock_id));
  for (auto& item : items) {
    // The inventory line is a message type of its own, although it has the same two setters as a
    // move line. An empty item list adds no lines, and the request is still sent.
    quenlo::InventoryItem* line = request.add_items();
    line->set_product_id(std::move(item.product_id));
    line->set_quantity(std::move(item.quantity));
  }
  request.set_user_id(std::move(user_id));
  put_note_and_documents(request, std::move(note), std::move(document_ids));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "InventoryStock", std::move(request),
                                 &WsStocksStub::PrepareAsyncInventoryStock),
                   &checked_batch<quenlo::InventoryStockResponse>);
}

// Refers to an existing entry by entry_id and sends no quantity or product, so a partial reversal
// cannot be asked for. The note and documents belong to this request and are left out when absent.
Task<StockJournalModel> GrpcApiClient::storno_journal_entry(
    std::string token, std::string entry_id, std::string user_id, std::optional<std::string> note,
    std::optional<std::vector<std::string>> document_ids) {
  quenlo::StornoJournalEntryRequest request;
  request.set_entry_id(std::move(entry_id));
  request.set_user_id(std::move(user_id));
  put_note_and_documents(request, std::move(note), std::move(document_ids));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "StornoJournalEntry", std::move(request),
                                 &WsStocksStub::PrepareAsyncStornoJournalEntry),
                   &reversal_entry);
}

// Returns bare ids without paging or filters. They have the form that delete_journal_batch takes,
// so the vector can be passed on directly.
Task<std::vector<std::string>> GrpcApiClient::list_journal_ids(std::string token) {
  return map_reply(ws_stocks_rpc(*this, std::move(token), "ListJournalIDs", quenlo::ListJournalIDsRequest{},
                                 &WsStocksStub::PrepareAsyncListJournalIDs),
                   [](quenlo::UUIDArrayResponse r) { return list_of<std::string>(r.ids()); });
}

// The single delete answers with a text; the batch variant answers with a count and errors, so
// callers have to handle the two results differently.
Task<std::string> GrpcApiClient::delete_journal_entry(std::string token, std::string id) {
  return map_reply(ws_stocks_rpc(*this, std::move(token), "DeleteJournalEntry",
                                 id_request<quenlo::DeleteJournalEntryRequest>(std::move(id)),
                                 &WsStocksStub::PrepareAsyncDeleteJournalEntry),
                   &message_text);
}

// Sends the ids in one call. Its result type is the one used for moves, with count and errors read
// from a JournalBatchResponse.
Task<MoveProductResultDto> GrpcApiClient::delete_journal_batch(std::string token,
                                                               std::vector<std::string> ids) {
  quenlo::UUIDArrayRequest request;
  // The strings are copied, with order and repeats kept. There is no early return for an empty
  // vector.
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(ws_stocks_rpc(*this, std::move(token), "DeleteJournalBatch", std::move(request),
                                 &WsStocksStub::PrepareAsyncDeleteJournalBatch),
                   &checked_batch<quenlo::JournalBatchResponse>);
}

// The three filters are independent: those that are given are set together in the same request,
// and with none the request asks for the latest entries without narrowing.
Task<ListJournalResponseDto> GrpcApiClient::list_journal(std::string token,
                                                         std::optional<std::string> product_id,
                                                         std::optional<std::string> stock_id,
                                                         std::optional<std::string> supply_plan_id) {
  // The newest 100 entries; the author, period and activity filters are
  // never sent.
  quenlo::ListJournalRequest request;
  // Page and limit are fixed, so older entries beyond the first 100 cannot be reached through this
  // method; list_journal_full lets the caller choose the page.
  request.set_page(1);
  request.set_limit(100);
  // The sort field and direction are plain text that the compiler cannot check, and the
  // newest-first order depends on both being set.
  request.set_sort_by("created_at");
  request.set_sort_order("desc");
  // given() has to guard the dereference. An empty id is skipped, so clearing a filter to "" has
  // the same effect as not passing it.
  if (given(product_id)) request.set_product_id(std::move(*product_id));
  if (given(stock_id)) request.set_stock_id(std::move(*stock_id));
  if (given(supply_plan_id)) request.set_supply_plan_id(std::move(*supply_plan_id));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "ListJournal", std::move(request),
                                 &WsStocksStub::PrepareAsyncListJournal),
                   [](quenlo::ListJournalResponse r) { return ListJournalResponseDto::from_proto(r); });
}

// The page is chosen by the caller but its size is fixed at 20, so code that works out a page
// number has to use the same 20.
Task<ListJournalFullResponseDto> GrpcApiClient::list_journal_full(std::string token, int page,
                                                                  std::optional<std::string> search) {
  quenlo::ListJournalFullRequest request;
  request.set_page(page);
  request.set_limit(20);
  request.set_search(search.value_or(""));
  return map_reply(
      ws_stocks_rpc(*this, std::move(token), "ListJournalFull", std::move(request),
                    &WsStocksStub::PrepareAsyncListJournalFull),
      [](quenlo::ListJournalFullResponse r) { return ListJournalFullResponseDto::from_proto(r); });
}

// Asks for one stock and gets one model for each entry in the reply, in the same order.
Task<std::vector<StockProductEntryModel>> GrpcApiClient::get_stock_balances(std::string token,
                                                                            std::string stock_id) {
  quenlo::GetStockBalancesRequest request;
  request.set_stock_id(std::move(stock_id));
  return map_reply(ws_stocks_rpc(*this, std::move(token), "GetStockBalances", std::move(request),
                                 &WsStocksStub::PrepareAsyncGetStockBalances),
                   [](quenlo::BalanceEntriesResponse r) {
                     std::vector<StockProductEntryModel> out;
                     // Room for the whole reply is made first; with no entries the loop does not
                     // run and an empty vector is returned.
                     out.reserve(static_cast<std::size_t>(r.entries_size()));
                     for (const auto& entry : r.entries())
                       out.push_back(StockProductEntryModel::from_proto(entry));
                     return out;
                   });
}

// The file's bytes arrive as SharedBytes and are not parsed on this side. The result is checked in
// the same way as for the other batch writes.
Task<MoveProductResultDto> GrpcApiClient::add_product_csv(
    std::string token, SharedBytes data, std::string stock_id, std::string user_id,
    std::optional<std::vector<std::string>> document_ids) {
  // What comes back is a function and not a message: no request exists yet at this point, and
  // building it is left to whoever calls the function.
  auto request =
      csv_request(std::move(data), std::move(stock_id), std::move(user_id), std::move(document_ids));
  // No stub method pointer is passed, so the full name has to be written out and the reply type
  // given explicitly. The compiler checks neither against the service.
  return map_reply(
      call_rpc_off_loop<quenlo::InventoryStockResponse>("WsStocksService.AddProductCSV", std::move(request),
                                                        CallOptionsSpec::auth(std::move(token))),
      &checked_batch<quenlo::InventoryStockResponse>);
}

// Takes the same inputs, request and reply type as add_product_csv. The name text is the sole
// difference between the two calls, so a wrong name here would compile and send the file to the
// other operation.
Task<MoveProductResultDto> GrpcApiClient::inventory_csv(
    std::string token, SharedBytes data, std::string stock_id, std::string user_id,
    std::optional<std::vector<std::string>> document_ids) {
  auto request =
      csv_request(std::move(data), std::move(stock_id), std::move(user_id), std::move(document_ids));
  return map_reply(
      call_rpc_off_loop<quenlo::InventoryStockResponse>("WsStocksService.InventoryCSV", std::move(request),
                                                        CallOptionsSpec::auth(std::move(token))),
      &checked_batch<quenlo::InventoryStockResponse>);
}

}  // namespace app
