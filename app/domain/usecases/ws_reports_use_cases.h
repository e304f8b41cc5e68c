// What the report screen calls: every report forwarded unchanged, no
// defaults fixed.
#pragma once

#include "app/domain/repositories/ws_reports_repository.h"

namespace app {

// Gives the report screen one entry point for each report and passes the request to the reports
// repository. Each method moves its filters into a single call and returns the report task
// unawaited; no report is kept, so asking twice makes two calls. Several reports share a result
// type, so the type alone doesn't tell which report was requested. Periods and ids aren't checked
// here, and where a period is taken it comes first.
class WsReportsUseCases {
 public:
  explicit WsReportsUseCases(WsReportsRepository& repository) : repository_(repository) {}

  Task<SupplyFulfillmentReport> get_supply_fulfillment(std::string stock_id) {
    return repository_.get_supply_fulfillment(std::move(stock_id));
  }
  Task<SupplyFulfillmentReport> get_over_supply(std::string stock_id) {
    // Returns the same report type as get_supply_fulfillment, so a caller holding both must track
    // which is which.
    return repository_.get_over_supply(std::move(stock_id));
  }
  Task<StockBalanceReport> get_multi_stock_balance(std::vector<std::string> stock_ids) {
    return repository_.get_multi_stock_balance(std::move(stock_ids));
  }
  Task<SupplyStatementReport> get_supply_statement(std::vector<std::string> stock_ids,
                                                   std::map<std::string, std::string> stock_names,
                                                   std::string supply_stock_id,
                                                   std::string supply_stock_name) {
    // The ids keep the caller's order and any duplicates, while the map holds one name per key.
    // Nothing here checks that every id has a name.
    return repository_.get_supply_statement(std::move(stock_ids), std::move(stock_names),
                                            std::move(supply_stock_id), std::move(supply_stock_name));
  }
  Task<StockBalanceReport> get_org_balance(std::string inn) {
    return repository_.get_org_balance(std::move(inn));
  }
  Task<TurnoverReport> get_turnover(ReportPeriod period, std::string stock_id) {
    return repository_.get_turnover(std::move(period), std::move(stock_id));
  }
  Task<ProductCardReport> get_product_card(ReportPeriod period, std::string stock_id,
                                           std::string product_id) {
    return repository_.get_product_card(std::move(period), std::move(stock_id), std::move(product_id));
  }
  Task<ProductCardReport> get_product_movements(ReportPeriod period, std::string product_id) {
    // Shares its result type with get_product_card but takes no stock id.
    return repository_.get_product_movements(std::move(period), std::move(product_id));
  }
  Task<StockTransfersReport> get_stock_transfers(ReportPeriod period, std::string source_stock_id,
                                                 std::string dest_stock_id) {
    // Source before destination: from A to B is passed as A, B. Swapping them still compiles but
    // asks for the opposite direction.
    return repository_.get_stock_transfers(std::move(period), std::move(source_stock_id),
                                           std::move(dest_stock_id));
  }
  Task<StockTransfersReport> get_incoming(ReportPeriod period, std::string stock_id) {
    return repository_.get_incoming(std::move(period), std::move(stock_id));
  }
  Task<StockTransfersReport> get_outgoing(ReportPeriod period, std::string stock_id) {
    // Incoming and outgoing differ only in the method called; both take one stock and return the
    // type used for transfers between two.
    return repository_.get_outgoing(std::move(period), std::move(stock_id));
  }
  Task<SettlementReport> get_settlement_by_provider(std::string provider_id) {
    return repository_.get_settlement_by_provider(std::move(provider_id));
  }
  Task<SettlementReport> get_settlement_by_target(std::string target_id) {
    return repository_.get_settlement_by_target(std::move(target_id));
  }
  Task<SettlementReport> get_settlement_summary() { return repository_.get_settlement_summary(); }
  Task<OrganizationDebtsReport> get_organization_debts(std::string target_id, std::string creditor_id) {
    // Target first, creditor second; both are strings.
    return repository_.get_organization_debts(std::move(target_id), std::move(creditor_id));
  }
  Task<InventoryReport> get_inventory_report(ReportPeriod period, std::string stock_id) {
    return repository_.get_inventory_report(std::move(period), std::move(stock_id));
  }
  Task<StornoReport> get_storno_report(ReportPeriod period) {
    return repository_.get_storno_report(std::move(period));
  }
  Task<UserActivityReport> get_user_activity(ReportPeriod period) {
    return repository_.get_user_activity(std::move(period));
  }
  Task<AbcAnalysisReport> get_abc_analysis(ReportPeriod period, std::string stock_id) {
    return repository_.get_abc_analysis(std::move(period), std::move(stock_id));
  }

 private:
  // Not owned; it must outlive this object.
  WsReportsRepository& repository_;
};

}  // namespace app
