// The reports of the current workspace, each fetched anew and shaped for
// the report screen. A period is the first and last day as the caller
// formats them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/ws_report.h"

namespace app {

class WsReportsRepository {
 public:
  virtual ~WsReportsRepository() = default;

  virtual Task<SupplyFulfillmentReport> get_supply_fulfillment(std::string stock_id) = 0;
  virtual Task<SupplyFulfillmentReport> get_over_supply(std::string stock_id) = 0;
  virtual Task<StockBalanceReport> get_multi_stock_balance(std::vector<std::string> stock_ids) = 0;
  // `stock_names`: the caller's names of the chosen stocks, by id; the
  // report names those of them that have entries, and the supply stock as
  // `supply_stock_name`.
  virtual Task<SupplyStatementReport> get_supply_statement(std::vector<std::string> stock_ids,
                                                           std::map<std::string, std::string> stock_names,
                                                           std::string supply_stock_id,
                                                           std::string supply_stock_name) = 0;
  virtual Task<StockBalanceReport> get_org_balance(std::string inn) = 0;
  virtual Task<TurnoverReport> get_turnover(ReportPeriod period, std::string stock_id) = 0;
  virtual Task<ProductCardReport> get_product_card(ReportPeriod period, std::string stock_id,
                                                   std::string product_id) = 0;
  virtual Task<ProductCardReport> get_product_movements(ReportPeriod period, std::string product_id) = 0;
  virtual Task<StockTransfersReport> get_stock_transfers(ReportPeriod period, std::string source_stock_id,
                                                         std::string dest_stock_id) = 0;
  virtual Task<StockTransfersReport> get_incoming(ReportPeriod period, std::string stock_id) = 0;
  virtual Task<StockTransfersReport> get_outgoing(ReportPeriod period, std::string stock_id) = 0;
  virtual Task<SettlementReport> get_settlement_by_provider(std::string provider_id) = 0;
  virtual Task<SettlementReport> get_settlement_by_target(std::string target_id) = 0;
  virtual Task<SettlementReport> get_settlement_summary() = 0;
  virtual Task<OrganizationDebtsReport> get_organization_debts(std::string target_id,
                                                               std::string creditor_id) = 0;
  virtual Task<InventoryReport> get_inventory_report(ReportPeriod period, std::string stock_id) = 0;
  virtual Task<StornoReport> get_storno_report(ReportPeriod period) = 0;
  virtual Task<UserActivityReport> get_user_activity(ReportPeriod period) = 0;
  virtual Task<AbcAnalysisReport> get_abc_analysis(ReportPeriod period, std::string stock_id) = 0;
};

}  // namespace app
