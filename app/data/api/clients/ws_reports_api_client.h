// WsReportsService: the workspace reports, each computed by the server for
// the workspace the token names. Arguments go into the request unchanged; a
// period travels as the request's date range.
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/ws_report_models.h"
#include "app/domain/entities/ws_report.h"

namespace app {

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;

  virtual Task<SupplyFulfillmentResponseDto> get_supply_fulfillment(std::string token,
                                                                    std::string stock_id) = 0;
  virtual Task<SupplyFulfillmentResponseDto> get_over_supply(std::string token, std::string stock_id) = 0;
  // An empty list is sent as it is.
  virtual Task<MultiStockBalanceResponseDto> get_multi_stock_balance(std::string token,
                                                                     std::vector<std::string> stock_ids) = 0;
  virtual Task<SupplyStatementResponseDto> get_supply_statement(std::string token,
                                                                std::string supply_stock_id,
                                                                std::vector<std::string> stock_ids) = 0;
  virtual Task<ReportStockBalanceResponseDto> get_org_balance(std::string token, std::string inn) = 0;
  virtual Task<TurnoverResponseDto> get_turnover(std::string token, ReportPeriod period,
                                                 std::string stock_id) = 0;
  virtual Task<ProductCardResponseDto> get_product_card(std::string token, ReportPeriod period,
                                                        std::string stock_id, std::string product_id) = 0;
  // The product card without a stock filter.
  virtual Task<ProductCardResponseDto> get_product_movements(std::string token, ReportPeriod period,
                                                             std::string product_id) = 0;
  // Movements from the source stock to the destination stock.
  virtual Task<StockTransfersResponseDto> get_stock_transfers(std::string token, ReportPeriod period,
                                                              std::string source_stock_id,
                                                              std::string dest_stock_id) = 0;
  virtual Task<StockTransfersResponseDto> get_incoming(std::string token, ReportPeriod period,
                                                       std::string stock_id) = 0;
  virtual Task<StockTransfersResponseDto> get_outgoing(std::string token, ReportPeriod period,
                                                       std::string stock_id) = 0;
  virtual Task<SettlementResponseDto> get_settlement_by_provider(std::string token,
                                                                 std::string provider_id) = 0;
  virtual Task<SettlementResponseDto> get_settlement_by_target(std::string token, std::string target_id) = 0;
  // The whole workspace; the request is empty.
  virtual Task<SettlementResponseDto> get_settlement_summary(std::string token) = 0;
  // What the supply to the target stock owes the creditor (a top-level
  // stock).
  virtual Task<OrganizationDebtsResponseDto> get_organization_debts(std::string token, std::string target_id,
                                                                    std::string creditor_id) = 0;
  virtual Task<InventoryReportResponseDto> get_inventory_report(std::string token, ReportPeriod period,
                                                                std::string stock_id) = 0;
  // The whole workspace: the request's stock is never set.
  virtual Task<StornoReportResponseDto> get_storno_report(std::string token, ReportPeriod period) = 0;
  virtual Task<UserActivityResponseDto> get_user_activity(std::string token, ReportPeriod period) = 0;
  virtual Task<AbcAnalysisResponseDto> get_abc_analysis(std::string token, ReportPeriod period,
                                                        std::string stock_id) = 0;
};

}  // namespace app
