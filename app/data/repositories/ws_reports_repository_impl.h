// WsReportsRepositoryImpl: the reports over "authorizedClient", with the
// account-token check before every call (the refreshing client then sends
// the workspace token, or fails outside a workspace).
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ws_reports_repository.h"

namespace app {

// Presents the workspace reports as asynchronous methods that return domain types, so callers
// handle neither tokens nor transport replies. Reports that cover a span of time take a
// ReportPeriod, while the balance, settlement and debt reports are selected by ids alone or by
// nothing. Several methods share a result type, which means the caller has to remember which
// question was asked. No report is cached in the object: its only members are references to the
// API client and the token manager.
class WsReportsRepositoryImpl final : public WsReportsRepository {
 public:
  WsReportsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<SupplyFulfillmentReport> get_supply_fulfillment(std::string stock_id) override;
  Task<SupplyFulfillmentReport> get_over_supply(std::string stock_id) override;
  Task<StockBalanceReport> get_multi_stock_balance(std::vector<std::string> stock_ids) override;
  // stock_names and supply_stock_name serve only to label the result and are not sent with the
  // request. The map is consulted after the reply arrives, so it is taken by value to stay valid
  // until then.
  Task<SupplyStatementReport> get_supply_statement(std::vector<std::string> stock_ids,
                                                   std::map<std::string, std::string> stock_names,
                                                   std::string supply_stock_id,
                                                   std::string supply_stock_name) override;
  Task<StockBalanceReport> get_org_balance(std::string inn) override;
  Task<TurnoverReport> get_turnover(ReportPeriod period, std::string stock_id) override;
  Task<ProductCardReport> get_product_card(ReportPeriod period, std::string stock_id,
                                           std::string product_id) override;
  Task<ProductCardReport> get_product_movements(ReportPeriod period, std::string product_id) override;
  Task<StockTransfersReport> get_stock_transfers(ReportPeriod period, std::string source_stock_id,
                                                 std::string dest_stock_id) override;
  Task<StockTransfersReport> get_incoming(ReportPeriod period, std::string stock_id) override;
  Task<StockTransfersReport> get_outgoing(ReportPeriod period, std::string stock_id) override;
  Task<SettlementReport> get_settlement_by_provider(std::string provider_id) override;
  Task<SettlementReport> get_settlement_by_target(std::string target_id) override;
  Task<SettlementReport> get_settlement_summary() override;
  Task<OrganizationDebtsReport> get_organization_debts(std::string target_id,
                                                       std::string creditor_id) override;
  Task<InventoryReport> get_inventory_report(ReportPeriod period, std::string stock_id) override;
  Task<StornoReport> get_storno_report(ReportPeriod period) override;
  Task<UserActivityReport> get_user_activity(ReportPeriod period) override;
  Task<AbcAnalysisReport> get_abc_analysis(ReportPeriod period, std::string stock_id) override;

 private:
  // Both references are bound at construction and cannot be reseated. The objects behind them are
  // owned elsewhere and must stay alive while a report method can still use them.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
