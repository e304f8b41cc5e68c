/*
 * Turns report replies into report entities. The overload for a reply passes its rows to
 * to_domain_list, the overload for a row maps one line, and rows about a product call the
 * ReportProductInfo overload for it. Most results are filled by position, so a change in the order
 * of an entity's fields must be followed here: two neighbours of the same type that trade places
 * still compile and show up only as wrong figures. The supply statement is the one report that
 * also needs data from the caller.
 */
#include "app/data/mappers/ws_report_mappers.h"

namespace app {

ReportProductInfo to_domain(const ReportProductInfoDto& dto) {
  ReportProductInfo info;
  info.product_name = dto.product_name;
  info.product_model = dto.product_model;
  info.product_article = dto.product_article;
  info.manufacturer.short_name = dto.manufacturer.short_name;
  // Three cases stay apart: without a unit info.unit stays empty, a unit without a base gives a
  // set info.unit whose base is empty, and a unit with a base carries over the base's name alone.
  if (dto.unit) {
    ReportUnitData unit;
    if (dto.unit->base) unit.base = ReportUnitItem{dto.unit->base->name};
    info.unit = std::move(unit);
  }
  return info;
}

SupplyFulfillmentEntry to_domain(const SupplyFulfillmentEntryDto& dto) {
  return {to_domain(dto.product), dto.planned_qty, dto.balance_qty, dto.diff_qty, dto.fulfillment_pct};
}

SupplyFulfillmentReport to_domain(const SupplyFulfillmentResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

SupplyStatementEntry to_domain(const SupplyStatementEntryDto& dto) {
  return {to_domain(dto.product), dto.planned_qty,   dto.delivered_qty,
          dto.remaining_qty,      dto.on_stocks_qty, dto.need_qty};
}

SupplyStatementReport to_domain(const SupplyStatementResponseDto& dto,
                                const std::map<std::string, std::string>& stock_names,
                                std::string supply_stock_name) {
  SupplyStatementReport report;
  report.entries = to_domain_list(dto.entries);
  report.supply_stock_name = std::move(supply_stock_name);
  // Walking the reply's ids, not the map, is what keeps the server's order. With the ids b, a, x,
  // b and the names a = "Main", b = "Yard", the result is "Yard", "Main", "Yard".
  for (const std::string& id : dto.stock_ids_with_entries) {
    const auto named = stock_names.find(id);
    if (named != stock_names.end()) report.stock_names_with_entries.push_back(named->second);
  }
  return report;
}

StockBalanceEntry to_domain(const ReportStockBalanceEntryDto& dto) {
  return {to_domain(dto.product), dto.balance};
}

StockBalanceReport to_domain(const ReportStockBalanceResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

// Gives the same report type as the overload above, so code that shows balances needs no second
// path for this reply.
StockBalanceReport to_domain(const MultiStockBalanceResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

TurnoverEntry to_domain(const TurnoverEntryDto& dto) {
  return {to_domain(dto.product), dto.opening_balance, dto.incoming, dto.outgoing, dto.closing_balance};
}

TurnoverReport to_domain(const TurnoverResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

// A row here has no product of its own, because the whole card is about one product and the report
// holds it once.
ProductCardEntry to_domain(const ProductCardEntryDto& dto) {
  return {dto.date,
          dto.source_stock_name,
          dto.dest_stock_name,
          dto.quantity,
          dto.is_incoming,
          dto.balance_after,
          dto.note,
          dto.user};
}

ProductCardReport to_domain(const ProductCardResponseDto& dto) {
  return {to_domain_list(dto.entries), to_domain(dto.product)};
}

StockTransferEntry to_domain(const StockTransferEntryDto& dto) {
  return {to_domain(dto.product), dto.date, dto.quantity, dto.source_stock_name,
          dto.dest_stock_name,    dto.note, dto.user};
}

StockTransfersReport to_domain(const StockTransfersResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

SettlementEntry to_domain(const SettlementEntryDto& dto) {
  return {to_domain(dto.product), dto.provider_name, dto.target_name,  dto.planned_qty,
          dto.delivered_qty,      dto.debt_qty,      dto.actual_source};
}

SettlementReport to_domain(const SettlementResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

// The paths are not listed together: the debtor's path comes last, after the quantity. Keep this
// order, since swapped paths would name the wrong party without a compile error.
OrganizationDebtEntry to_domain(const OrganizationDebtEntryDto& dto) {
  return {to_domain(dto.product), dto.target_path, dto.creditor_path,
          dto.source_stock_path,  dto.debt_qty,    dto.debtor_path};
}

OrganizationDebtsReport to_domain(const OrganizationDebtsResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

InventoryReportEntry to_domain(const InventoryReportEntryDto& dto) {
  return {to_domain(dto.product), dto.date, dto.before_qty, dto.after_qty,
          dto.diff_qty,           dto.user, dto.stock_name};
}

InventoryReport to_domain(const InventoryReportResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

// Each row has two dates and two users, the original ones and those of the storno; within each
// pair the original comes first.
StornoReportEntry to_domain(const StornoReportEntryDto& dto) {
  return {to_domain(dto.product), dto.original_date, dto.storno_date, dto.quantity, dto.source_stock_name,
          dto.dest_stock_name,    dto.original_user, dto.storno_user, dto.note};
}

StornoReport to_domain(const StornoReportResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

UserActivityEntry to_domain(const UserActivityEntryDto& dto) {
  return {dto.user_name,  dto.user_email,      dto.operation_count, dto.total_quantity,
          dto.move_count, dto.inventory_count, dto.storno_count};
}

UserActivityReport to_domain(const UserActivityResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

AbcAnalysisEntry to_domain(const AbcAnalysisEntryDto& dto) {
  return {to_domain(dto.product), dto.total_movement, dto.operation_count,
          dto.share_pct,          dto.cumulative_pct, dto.category};
}

AbcAnalysisReport to_domain(const AbcAnalysisResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

}  // namespace app
