/*
 * Reads the stock and supply report replies into plain structs, copying the server's figures
 * without computing any. Each reply hands its rows to entries_of, which calls the row type's
 * from_proto; rows that carry a product pass it to ReportProductInfoDto, which goes on to the
 * manufacturer and the unit. Dates go through report_ts_to_date, and users through shown_user
 * except in the activity report. Where a struct is returned as a braced list, values are matched
 * by position, so the list has to keep the order the type expects.
 */
#include "app/data/models/ws_report_models.h"

#include <algorithm>

#include "app/data/mappers/proto_date.h"
#include "quenlo/ws_reports.pb.h"

namespace app {
namespace {

// The e-mail when the server sent one, else the name (which may be "").
std::string shown_user(const std::string& email, const std::string& name) {
  return email.empty() ? name : email;
}

// The caller names Dto, as it cannot be deduced. Rows keep the reply's order, and a reply without
// entries gives an empty vector.
template <typename Dto, typename Repeated>
std::vector<Dto> entries_of(const Repeated& entries) {
  std::vector<Dto> out;
  out.reserve(static_cast<std::size_t>(entries.size()));
  for (const auto& entry : entries) out.push_back(Dto::from_proto(entry));
  return out;
}

}  // namespace

// A timestamp that ts_to_date answers with none stays none; any other date goes through to_utc.
// Callers test the message's has_ flag first, so a none in a row means either an unset field or
// one that did not convert.
std::optional<DateTime> report_ts_to_date(const google::protobuf::Timestamp& ts) {
  const std::optional<DateTime> date = ts_to_date(ts);
  if (!date) return std::nullopt;
  return date->to_utc();
}

ReportManufacturerDto ReportManufacturerDto::from_proto(const quenlo::ReportManufacturer& message) {
  return {message.inn(), message.short_name()};
}

ReportUnitItemDto ReportUnitItemDto::from_proto(const quenlo::UnitItem& message) {
  return {message.name(), message.full_name(), message.to_base()};
}

ReportUnitDataDto ReportUnitDataDto::from_proto(const quenlo::UnitData& message) {
  ReportUnitDataDto dto;
  if (message.has_base()) dto.base = ReportUnitItemDto::from_proto(message.base());
  // This is a protobuf map, whose iteration order is unspecified, so the pairs go into a sequence
  // first and are sorted after.
  for (const auto& [key, item] : message.additional())
    dto.additional.emplace_back(key, ReportUnitItemDto::from_proto(item));
  // Map keys are unique, so comparing keys alone settles the order fully. Without the sort, two
  // reads of the same units could differ by order alone.
  std::sort(dto.additional.begin(), dto.additional.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  dto.precision = message.precision();
  return dto;
}

ReportProductInfoDto ReportProductInfoDto::from_proto(const quenlo::ReportProductInfo& message) {
  ReportProductInfoDto dto;
  dto.product_id = message.product_id();
  dto.product_name = message.product_name();
  dto.product_full_name = message.product_full_name();
  dto.product_model = message.product_model();
  dto.product_article = message.product_article();
  dto.product_description = message.product_description();
  // Manufacturer and unit are read only when sent. The members above are copied without such a
  // test, so an unset one arrives as its default value.
  if (message.has_manufacturer())
    dto.manufacturer = ReportManufacturerDto::from_proto(message.manufacturer());
  if (message.has_unit()) dto.unit = ReportUnitDataDto::from_proto(message.unit());
  return dto;
}

SupplyFulfillmentEntryDto SupplyFulfillmentEntryDto::from_proto(
    const quenlo::SupplyFulfillmentEntry& message) {
  // product() is read without a presence test: for an unset product the getter gives a default
  // message, so the row still gets a product info, with default values and no manufacturer or unit
  // read.
  return {ReportProductInfoDto::from_proto(message.product()), message.planned_qty(), message.balance_qty(),
          message.diff_qty(), message.fulfillment_pct()};
}

SupplyFulfillmentResponseDto SupplyFulfillmentResponseDto::from_proto(
    const quenlo::SupplyFulfillmentResponse& reply) {
  return {entries_of<SupplyFulfillmentEntryDto>(reply.entries())};
}

SupplyStatementEntryDto SupplyStatementEntryDto::from_proto(const quenlo::SupplyStatementEntry& message) {
  return {ReportProductInfoDto::from_proto(message.product()),
          message.planned_qty(),
          message.delivered_qty(),
          message.remaining_qty(),
          message.on_stocks_qty(),
          message.need_qty()};
}

SupplyStatementResponseDto SupplyStatementResponseDto::from_proto(
    const quenlo::SupplyStatementResponse& reply) {
  // The second part builds the id container from an iterator pair; no ids give an empty one.
  return {entries_of<SupplyStatementEntryDto>(reply.entries()),
          {reply.stock_ids_with_entries().begin(), reply.stock_ids_with_entries().end()}};
}

ReportStockBalanceEntryDto ReportStockBalanceEntryDto::from_proto(
    const quenlo::ReportStockBalanceEntry& message) {
  return {ReportProductInfoDto::from_proto(message.product()), message.balance()};
}

ReportStockBalanceResponseDto ReportStockBalanceResponseDto::from_proto(
    const quenlo::ReportStockBalanceResponse& reply) {
  return {entries_of<ReportStockBalanceEntryDto>(reply.entries()), reply.stock_name()};
}

MultiStockBalanceResponseDto MultiStockBalanceResponseDto::from_proto(
    const quenlo::ReportMultiStockBalanceResponse& reply) {
  // Rows are of the same type as in the single-stock report and are read from product and balance
  // alone; the stocks with entries are told once for the whole reply, by the id list.
  return {entries_of<ReportStockBalanceEntryDto>(reply.entries()),
          {reply.stock_ids_with_entries().begin(), reply.stock_ids_with_entries().end()}};
}

TurnoverEntryDto TurnoverEntryDto::from_proto(const quenlo::TurnoverEntry& message) {
  // The closing balance is the server's figure, not opening plus incoming minus outgoing worked
  // out here: 10, 5, 3 and 12 are stored just as they came.
  return {ReportProductInfoDto::from_proto(message.product()), message.opening_balance(), message.incoming(),
          message.outgoing(), message.closing_balance()};
}

TurnoverResponseDto TurnoverResponseDto::from_proto(const quenlo::TurnoverResponse& reply) {
  return {entries_of<TurnoverEntryDto>(reply.entries()), reply.stock_name()};
}

ProductCardEntryDto ProductCardEntryDto::from_proto(const quenlo::ProductCardEntry& message) {
  ProductCardEntryDto dto;
  // Without the test an unset date would reach the conversion as a default Timestamp, zero
  // seconds, as if the server had sent the start of 1970.
  if (message.has_date()) dto.date = report_ts_to_date(message.date());
  dto.source_stock_id = message.source_stock_id();
  dto.source_stock_name = message.source_stock_name();
  dto.dest_stock_id = message.dest_stock_id();
  dto.dest_stock_name = message.dest_stock_name();
  dto.quantity = message.quantity();
  dto.is_incoming = message.is_incoming();
  dto.balance_after = message.balance_after();
  dto.note = message.note();
  // Only one text survives: with both set, the e-mail is kept and the name dropped; with an e-mail
  // of "" and the name "Storekeeper", user is "Storekeeper".
  dto.user = shown_user(message.user_email(), message.user_name());
  return dto;
}

ProductCardResponseDto ProductCardResponseDto::from_proto(const quenlo::ProductCardResponse& reply) {
  // One product serves the whole card, so it is read from the reply and not from the rows.
  return {entries_of<ProductCardEntryDto>(reply.entries()), ReportProductInfoDto::from_proto(reply.product()),
          reply.stock_name()};
}

StockTransferEntryDto StockTransferEntryDto::from_proto(const quenlo::StockTransferEntry& message) {
  StockTransferEntryDto dto;
  // Unlike a product card row, each transfer has its own product and no direction flag or running
  // balance: the source and destination stocks show which way the goods went.
  dto.product = ReportProductInfoDto::from_proto(message.product());
  if (message.has_date()) dto.date = report_ts_to_date(message.date());
  dto.quantity = message.quantity();
  dto.source_stock_id = message.source_stock_id();
  dto.source_stock_name = message.source_stock_name();
  dto.dest_stock_id = message.dest_stock_id();
  dto.dest_stock_name = message.dest_stock_name();
  dto.note = message.note();
  dto.user = shown_user(message.user_email(), message.user_name());
  return dto;
}

StockTransfersResponseDto StockTransfersResponseDto::from_proto(const quenlo::StockTransfersResponse& reply) {
  return {entries_of<StockTransferEntryDto>(reply.entries())};
}

SettlementEntryDto SettlementEntryDto::from_proto(const quenlo::SettlementEntry& message) {
  SettlementEntryDto dto;
  dto.product = ReportProductInfoDto::from_proto(message.product());
  dto.provider_id = message.provider_id();
  dto.provider_name = message.provider_name();
  dto.target_id = message.target_id();
  dto.target_name = message.target_name();
  dto.planned_qty = message.planned_qty();
  dto.delivered_qty = message.delivered_qty();
  // Copied like the other figures, not derived from planned and delivered.
  dto.debt_qty = message.debt_qty();
  dto.actual_source = message.actual_source();
  return dto;
}

SettlementResponseDto SettlementResponseDto::from_proto(const quenlo::SettlementResponse& reply) {
  return {entries_of<SettlementEntryDto>(reply.entries())};
}

OrganizationDebtEntryDto OrganizationDebtEntryDto::from_proto(const quenlo::OrganizationDebtEntry& message) {
  OrganizationDebtEntryDto dto;
  dto.product = ReportProductInfoDto::from_proto(message.product());
  // Target and creditor come by path alone, the source stock and the debtor by id and path.
  dto.target_path = message.target_path();
  dto.creditor_path = message.creditor_path();
  dto.source_stock_id = message.source_stock_id();
  dto.source_stock_path = message.source_stock_path();
  dto.debt_qty = message.debt_qty();
  dto.debtor_id = message.debtor_id();
  dto.debtor_path = message.debtor_path();
  return dto;
}

OrganizationDebtsResponseDto OrganizationDebtsResponseDto::from_proto(
    const quenlo::OrganizationDebtsResponse& reply) {
  return {entries_of<OrganizationDebtEntryDto>(reply.entries())};
}

InventoryReportEntryDto InventoryReportEntryDto::from_proto(const quenlo::InventoryReportEntry& message) {
  InventoryReportEntryDto dto;
  dto.product = ReportProductInfoDto::from_proto(message.product());
  if (message.has_date()) dto.date = report_ts_to_date(message.date());
  dto.before_qty = message.before_qty();
  dto.after_qty = message.after_qty();
  dto.diff_qty = message.diff_qty();
  dto.user = shown_user(message.user_email(), message.user_name());
  dto.stock_name = message.stock_name();
  return dto;
}

InventoryReportResponseDto InventoryReportResponseDto::from_proto(
    const quenlo::InventoryReportResponse& reply) {
  return {entries_of<InventoryReportEntryDto>(reply.entries())};
}

StornoReportEntryDto StornoReportEntryDto::from_proto(const quenlo::StornoReportEntry& message) {
  StornoReportEntryDto dto;
  dto.product = ReportProductInfoDto::from_proto(message.product());
  // The two dates are tested apart, so a row can hold one and lack the other.
  if (message.has_original_date()) dto.original_date = report_ts_to_date(message.original_date());
  if (message.has_storno_date()) dto.storno_date = report_ts_to_date(message.storno_date());
  dto.quantity = message.quantity();
  dto.source_stock_name = message.source_stock_name();
  dto.dest_stock_name = message.dest_stock_name();
  // The e-mail goes first. Both parameters are strings, so swapping the arguments would still
  // compile but would prefer the name.
  dto.original_user = shown_user(message.original_user_email(), message.original_user());
  dto.storno_user = shown_user(message.storno_user_email(), message.storno_user());
  dto.note = message.note();
  return dto;
}

StornoReportResponseDto StornoReportResponseDto::from_proto(const quenlo::StornoReportResponse& reply) {
  return {entries_of<StornoReportEntryDto>(reply.entries())};
}

UserActivityEntryDto UserActivityEntryDto::from_proto(const quenlo::UserActivityEntry& message) {
  UserActivityEntryDto dto;
  dto.user_id = message.user_id();
  // Name and e-mail stay separate here instead of being merged by shown_user, so neither hides the
  // other.
  dto.user_name = message.user_name();
  dto.user_email = message.user_email();
  dto.operation_count = message.operation_count();
  dto.total_quantity = message.total_quantity();
  dto.move_count = message.move_count();
  dto.inventory_count = message.inventory_count();
  dto.storno_count = message.storno_count();
  return dto;
}

UserActivityResponseDto UserActivityResponseDto::from_proto(const quenlo::UserActivityResponse& reply) {
  return {entries_of<UserActivityEntryDto>(reply.entries())};
}

AbcAnalysisEntryDto AbcAnalysisEntryDto::from_proto(const quenlo::AbcAnalysisEntry& message) {
  // The row's own share comes before the cumulative one, and the category is the server's: no
  // threshold is applied here.
  return {ReportProductInfoDto::from_proto(message.product()),
          message.total_movement(),
          message.operation_count(),
          message.share_pct(),
          message.cumulative_pct(),
          message.category()};
}

AbcAnalysisResponseDto AbcAnalysisResponseDto::from_proto(const quenlo::AbcAnalysisResponse& reply) {
  return {entries_of<AbcAnalysisEntryDto>(reply.entries()), reply.stock_name()};
}

}  // namespace app
