// The report operations of RefreshingApiClient: one line each, all with the
// workspace token, so every report covers the workspace the client is
// connected to whatever token the caller passed. Without a workspace pair
// they fail before sending; a refused workspace token reconnects once.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// The first parameter, the caller's token, has no name, so the body cannot read it by mistake.
// This is a plain function, not a coroutine: it returns the Task that ws_call builds, and its
// parameters end at that return, so the Task must not refer to them.
Task<SupplyFulfillmentResponseDto> RefreshingApiClient::get_supply_fulfillment(std::string,
                                                                               std::string stock_id) {
  // The member pointer alone selects the request; the arguments after it follow the order of the
  // inner operation, without the token.
  return ws_call(&WsReportsApiClient::get_supply_fulfillment, std::move(stock_id));
}

// Takes and returns the same types as get_supply_fulfillment, so a wrong member pointer here would
// still compile and fetch the other report.
Task<SupplyFulfillmentResponseDto> RefreshingApiClient::get_over_supply(std::string, std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_over_supply, std::move(stock_id));
}

// The whole list goes into one call. An empty list is not caught here and is passed on as it is.
Task<MultiStockBalanceResponseDto> RefreshingApiClient::get_multi_stock_balance(
    std::string, std::vector<std::string> stock_ids) {
  return ws_call(&WsReportsApiClient::get_multi_stock_balance, std::move(stock_ids));
}

// The single supply stock comes before the list of stocks. A string and a vector do not convert
// into each other, so a swap of the two does not compile.
Task<SupplyStatementResponseDto> RefreshingApiClient::get_supply_statement(
    std::string, std::string supply_stock_id, std::vector<std::string> stock_ids) {
  return ws_call(&WsReportsApiClient::get_supply_statement, std::move(supply_stock_id), std::move(stock_ids));
}

// The inn is handed on as given, with no check of its form or of an empty value.
Task<ReportStockBalanceResponseDto> RefreshingApiClient::get_org_balance(std::string, std::string inn) {
  return ws_call(&WsReportsApiClient::get_org_balance, std::move(inn));
}

// The period goes first and the stock second; neither is checked here.
Task<TurnoverResponseDto> RefreshingApiClient::get_turnover(std::string, ReportPeriod period,
                                                            std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_turnover, std::move(period), std::move(stock_id));
}

// Both ids are strings, so the compiler cannot tell them apart: the stock must stay ahead of the
// product.
Task<ProductCardResponseDto> RefreshingApiClient::get_product_card(std::string, ReportPeriod period,
                                                                   std::string stock_id,
                                                                   std::string product_id) {
  return ws_call(&WsReportsApiClient::get_product_card, std::move(period), std::move(stock_id),
                 std::move(product_id));
}

// Shares its reply type with get_product_card but takes no stock, so the product id follows the
// period directly.
Task<ProductCardResponseDto> RefreshingApiClient::get_product_movements(std::string, ReportPeriod period,
                                                                        std::string product_id) {
  return ws_call(&WsReportsApiClient::get_product_movements, std::move(period), std::move(product_id));
}

// The source goes before the destination. With stocks A and B, passing B first compiles and asks
// for transfers from B to A.
Task<StockTransfersResponseDto> RefreshingApiClient::get_stock_transfers(std::string, ReportPeriod period,
                                                                         std::string source_stock_id,
                                                                         std::string dest_stock_id) {
  return ws_call(&WsReportsApiClient::get_stock_transfers, std::move(period), std::move(source_stock_id),
                 std::move(dest_stock_id));
}

// Differs from get_outgoing in the member pointer only; mixing up the two would compile and report
// the opposite direction.
Task<StockTransfersResponseDto> RefreshingApiClient::get_incoming(std::string, ReportPeriod period,
                                                                  std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_incoming, std::move(period), std::move(stock_id));
}

// The counterpart of get_incoming, with the same parameters and reply type.
Task<StockTransfersResponseDto> RefreshingApiClient::get_outgoing(std::string, ReportPeriod period,
                                                                  std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_outgoing, std::move(period), std::move(stock_id));
}

// Takes the provider's id; get_settlement_by_target has the same shape, so the member pointer is
// what decides whose side the id stands for.
Task<SettlementResponseDto> RefreshingApiClient::get_settlement_by_provider(std::string,
                                                                            std::string provider_id) {
  return ws_call(&WsReportsApiClient::get_settlement_by_provider, std::move(provider_id));
}

// The id is a plain string here too, so a provider id passed by mistake is not noticed at this
// level.
Task<SettlementResponseDto> RefreshingApiClient::get_settlement_by_target(std::string,
                                                                          std::string target_id) {
  return ws_call(&WsReportsApiClient::get_settlement_by_target, std::move(target_id));
}

// Has no filter: the ignored token is its only parameter, and ws_call gets nothing but the member
// pointer.
Task<SettlementResponseDto> RefreshingApiClient::get_settlement_summary(std::string) {
  return ws_call(&WsReportsApiClient::get_settlement_summary);
}

// The target goes before the creditor; both are strings, so keep this order when editing the call.
Task<OrganizationDebtsResponseDto> RefreshingApiClient::get_organization_debts(std::string,
                                                                               std::string target_id,
                                                                               std::string creditor_id) {
  return ws_call(&WsReportsApiClient::get_organization_debts, std::move(target_id), std::move(creditor_id));
}

// The period and the stock are both required by the signature; there is no optional form that
// leaves the stock out.
Task<InventoryReportResponseDto> RefreshingApiClient::get_inventory_report(std::string, ReportPeriod period,
                                                                           std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_inventory_report, std::move(period), std::move(stock_id));
}

// Filtered by period alone, with no stock or user to narrow it.
Task<StornoReportResponseDto> RefreshingApiClient::get_storno_report(std::string, ReportPeriod period) {
  return ws_call(&WsReportsApiClient::get_storno_report, std::move(period));
}

// Takes no user id, so a caller cannot ask for one user through this signature.
Task<UserActivityResponseDto> RefreshingApiClient::get_user_activity(std::string, ReportPeriod period) {
  return ws_call(&WsReportsApiClient::get_user_activity, std::move(period));
}

// The same parameter order as get_turnover: period, then stock.
Task<AbcAnalysisResponseDto> RefreshingApiClient::get_abc_analysis(std::string, ReportPeriod period,
                                                                   std::string stock_id) {
  return ws_call(&WsReportsApiClient::get_abc_analysis, std::move(period), std::move(stock_id));
}
}  // namespace app
