/*
 * Fetches workspace reports and turns each reply into its domain type. Each method is a coroutine
 * with the same path: checked_call receives the token manager, the API client, a pointer to the
 * matching WsReportsApiClient method and that method's arguments, then the resulting task is
 * awaited and to_domain maps the reply. The repository stores nothing between calls, and an
 * exception leaving the await skips the mapping. Arguments are forwarded by position without
 * validation, so their order has to follow the API method's signature.
 */
#include "app/data/repositories/ws_reports_repository_impl.h"

#include "app/data/mappers/ws_report_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

// The string is taken by value, so the coroutine frame owns it and the caller's copy may go away
// while the task is pending. It is then moved into the call, which leaves stock_id unusable
// afterwards.
Task<SupplyFulfillmentReport> WsReportsRepositoryImpl::get_supply_fulfillment(std::string stock_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_supply_fulfillment, std::move(stock_id));
  // The task is awaited as an rvalue, so treat call as spent from here on. The reply lives in the
  // frame until the mapping has finished.
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Shares its domain type with get_supply_fulfillment, so only the member pointer decides which
// report is fetched. Nothing in the result type would reveal a wrong pointer.
Task<SupplyFulfillmentReport> WsReportsRepositoryImpl::get_over_supply(std::string stock_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_over_supply, std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<StockBalanceReport> WsReportsRepositoryImpl::get_multi_stock_balance(
    std::vector<std::string> stock_ids) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_multi_stock_balance, std::move(stock_ids));
  const auto reply = co_await std::move(call);
  // The overload of to_domain follows from the type of reply, which is deduced from the API
  // method; changing the member pointer can therefore change the mapper too.
  co_return to_domain(reply);
}

// Only the ids go to the API. The two name arguments stay in the coroutine frame across the await
// and are joined in during mapping, so the names shown come from the caller.
Task<SupplyStatementReport> WsReportsRepositoryImpl::get_supply_statement(
    std::vector<std::string> stock_ids, std::map<std::string, std::string> stock_names,
    std::string supply_stock_id, std::string supply_stock_name) {
  // The API method takes the supply stock first, the reverse of this method's order. With
  // stock_ids {"A", "B"} and supply_stock_id "S", the call receives "S" and then {"A", "B"}.
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_supply_statement,
                           std::move(supply_stock_id), std::move(stock_ids));
  const SupplyStatementResponseDto reply = co_await std::move(call);
  // stock_names is passed without a move and must still be intact here, while supply_stock_name is
  // given up because this is its last use.
  co_return to_domain(reply, stock_names, std::move(supply_stock_name));
}

Task<StockBalanceReport> WsReportsRepositoryImpl::get_org_balance(std::string inn) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_org_balance, std::move(inn));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<TurnoverReport> WsReportsRepositoryImpl::get_turnover(ReportPeriod period, std::string stock_id) {
  auto call =
      checked_call(tokens_, api_, &WsReportsApiClient::get_turnover, std::move(period), std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Both ids are strings, so the order stock then product is not enforced by the compiler.
Task<ProductCardReport> WsReportsRepositoryImpl::get_product_card(ReportPeriod period, std::string stock_id,
                                                                  std::string product_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_product_card, std::move(period),
                           std::move(stock_id), std::move(product_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Yields the same report type as get_product_card but takes no stock id, so the request is
// narrowed only by period and product.
Task<ProductCardReport> WsReportsRepositoryImpl::get_product_movements(ReportPeriod period,
                                                                       std::string product_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_product_movements, std::move(period),
                           std::move(product_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Source comes before destination here and in the API call. For a transfer from "A" to "B" pass
// "A" first; the reverse order compiles just as well and asks about the opposite direction.
Task<StockTransfersReport> WsReportsRepositoryImpl::get_stock_transfers(ReportPeriod period,
                                                                        std::string source_stock_id,
                                                                        std::string dest_stock_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_stock_transfers, std::move(period),
                           std::move(source_stock_id), std::move(dest_stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Incoming, outgoing and source-to-destination transfers share StockTransfersReport. This one and
// get_outgoing take a single stock and differ only in the API method they name.
Task<StockTransfersReport> WsReportsRepositoryImpl::get_incoming(ReportPeriod period, std::string stock_id) {
  auto call =
      checked_call(tokens_, api_, &WsReportsApiClient::get_incoming, std::move(period), std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<StockTransfersReport> WsReportsRepositoryImpl::get_outgoing(ReportPeriod period, std::string stock_id) {
  auto call =
      checked_call(tokens_, api_, &WsReportsApiClient::get_outgoing, std::move(period), std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<SettlementReport> WsReportsRepositoryImpl::get_settlement_by_provider(std::string provider_id) {
  auto call =
      checked_call(tokens_, api_, &WsReportsApiClient::get_settlement_by_provider, std::move(provider_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<SettlementReport> WsReportsRepositoryImpl::get_settlement_by_target(std::string target_id) {
  auto call =
      checked_call(tokens_, api_, &WsReportsApiClient::get_settlement_by_target, std::move(target_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// With no arguments to forward, checked_call gets just the token manager, the client and the
// member pointer. The report type is the same as for the per-provider and per-target settlements.
Task<SettlementReport> WsReportsRepositoryImpl::get_settlement_summary() {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_settlement_summary);
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// The target id precedes the creditor id, and both are plain strings, so keep this order at call
// sites.
Task<OrganizationDebtsReport> WsReportsRepositoryImpl::get_organization_debts(std::string target_id,
                                                                              std::string creditor_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_organization_debts, std::move(target_id),
                           std::move(creditor_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<InventoryReport> WsReportsRepositoryImpl::get_inventory_report(ReportPeriod period,
                                                                    std::string stock_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_inventory_report, std::move(period),
                           std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<StornoReport> WsReportsRepositoryImpl::get_storno_report(ReportPeriod period) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_storno_report, std::move(period));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<UserActivityReport> WsReportsRepositoryImpl::get_user_activity(ReportPeriod period) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_user_activity, std::move(period));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<AbcAnalysisReport> WsReportsRepositoryImpl::get_abc_analysis(ReportPeriod period, std::string stock_id) {
  auto call = checked_call(tokens_, api_, &WsReportsApiClient::get_abc_analysis, std::move(period),
                           std::move(stock_id));
  const auto reply = co_await std::move(call);
  co_return to_domain(reply);
}
}  // namespace app
