// Report models to the report entities: only what the report screen shows
// and exports is carried over, entries in the server's order.
#pragma once

#include <map>
#include <string>

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/ws_report_models.h"
#include "app/domain/entities/ws_report.h"

namespace app {

// Name, model and article; the manufacturer's short name; the base unit's
// name when the product has units.
ReportProductInfo to_domain(const ReportProductInfoDto& dto);

SupplyFulfillmentEntry to_domain(const SupplyFulfillmentEntryDto& dto);
SupplyFulfillmentReport to_domain(const SupplyFulfillmentResponseDto& dto);

SupplyStatementEntry to_domain(const SupplyStatementEntryDto& dto);
// `stock_names` are the caller's names of the stocks it chose: each id the
// reply lists as having entries is named from them, in the reply's order;
// an id the caller did not name is skipped, a repeated id named again.
SupplyStatementReport to_domain(const SupplyStatementResponseDto& dto,
                                const std::map<std::string, std::string>& stock_names,
                                std::string supply_stock_name);

StockBalanceEntry to_domain(const ReportStockBalanceEntryDto& dto);
StockBalanceReport to_domain(const ReportStockBalanceResponseDto& dto);
StockBalanceReport to_domain(const MultiStockBalanceResponseDto& dto);

TurnoverEntry to_domain(const TurnoverEntryDto& dto);
TurnoverReport to_domain(const TurnoverResponseDto& dto);

ProductCardEntry to_domain(const ProductCardEntryDto& dto);
ProductCardReport to_domain(const ProductCardResponseDto& dto);

StockTransferEntry to_domain(const StockTransferEntryDto& dto);
StockTransfersReport to_domain(const StockTransfersResponseDto& dto);

SettlementEntry to_domain(const SettlementEntryDto& dto);
SettlementReport to_domain(const SettlementResponseDto& dto);

OrganizationDebtEntry to_domain(const OrganizationDebtEntryDto& dto);
OrganizationDebtsReport to_domain(const OrganizationDebtsResponseDto& dto);

InventoryReportEntry to_domain(const InventoryReportEntryDto& dto);
InventoryReport to_domain(const InventoryReportResponseDto& dto);

StornoReportEntry to_domain(const StornoReportEntryDto& dto);
StornoReport to_domain(const StornoReportResponseDto& dto);

UserActivityEntry to_domain(const UserActivityEntryDto& dto);
UserActivityReport to_domain(const UserActivityResponseDto& dto);

AbcAnalysisEntry to_domain(const AbcAnalysisEntryDto& dto);
AbcAnalysisReport to_domain(const AbcAnalysisResponseDto& dto);

}  // namespace app
