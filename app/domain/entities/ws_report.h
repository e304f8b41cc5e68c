// The workspace reports, shaped for the report screen and its spreadsheet
// export: each report keeps the server's order of entries and only what is
// shown. Quantities, balances and percentages are decimal texts as the
// server formats them; report dates are UTC (a caller that shows local time
// converts them). Distinct from the protocol messages of the same names in
// namespace quenlo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace app {

// The first and last day of a report's period, "YYYY-MM-DD" as the caller
// formats them; sent unchanged.
struct ReportPeriod {
  std::string date_from;
  std::string date_to;
  bool operator==(const ReportPeriod&) const = default;
};

struct ReportManufacturer {
  std::string short_name;  // "" when the product has no manufacturer
  bool operator==(const ReportManufacturer&) const = default;
};

struct ReportUnitItem {
  std::string name;
  bool operator==(const ReportUnitItem&) const = default;
};

struct ReportUnitData {
  std::optional<ReportUnitItem> base;
  bool operator==(const ReportUnitData&) const = default;
};

// The product of a report entry.
struct ReportProductInfo {
  std::string product_name;
  std::string product_model;
  std::string product_article;
  ReportManufacturer manufacturer;
  std::optional<ReportUnitData> unit;  // none when the product has no units

  // The base unit's name; "" without units or without a base unit.
  std::string unit_name() const { return unit && unit->base ? unit->base->name : std::string(); }
  bool operator==(const ReportProductInfo&) const = default;
};

// Supply fulfilment and over-supply of one supply stock.
struct SupplyFulfillmentEntry {
  ReportProductInfo product;
  std::string planned_qty;
  std::string balance_qty;  // the fact
  std::string diff_qty;
  std::string fulfillment_pct;
  bool operator==(const SupplyFulfillmentEntry&) const = default;
};
struct SupplyFulfillmentReport {
  std::vector<SupplyFulfillmentEntry> entries;
  bool operator==(const SupplyFulfillmentReport&) const = default;
};

struct SupplyStatementEntry {
  ReportProductInfo product;
  std::string planned_qty;
  std::string delivered_qty;
  std::string remaining_qty;
  std::string on_stocks_qty;
  std::string need_qty;
  bool operator==(const SupplyStatementEntry&) const = default;
};
struct SupplyStatementReport {
  std::vector<SupplyStatementEntry> entries;
  // As the caller named the supply stock.
  std::string supply_stock_name;
  // The caller's names of the chosen stocks that have entries, in the
  // server's order; stocks the caller did not name are left out.
  std::vector<std::string> stock_names_with_entries;
  bool operator==(const SupplyStatementReport&) const = default;
};

// Balances of an organisation or over several stocks.
struct StockBalanceEntry {
  ReportProductInfo product;
  std::string balance;
  bool operator==(const StockBalanceEntry&) const = default;
};
struct StockBalanceReport {
  std::vector<StockBalanceEntry> entries;
  bool operator==(const StockBalanceReport&) const = default;
};

struct TurnoverEntry {
  ReportProductInfo product;
  std::string opening_balance;
  std::string incoming;
  std::string outgoing;
  std::string closing_balance;
  bool operator==(const TurnoverEntry&) const = default;
};
struct TurnoverReport {
  std::vector<TurnoverEntry> entries;
  bool operator==(const TurnoverReport&) const = default;
};

// One movement of the product the report is about. `user` is the user's
// e-mail when the server sent one, else the name.
struct ProductCardEntry {
  std::optional<DateTime> date;
  std::string source_stock_name;
  std::string dest_stock_name;
  std::string quantity;
  bool is_incoming = false;
  std::string balance_after;
  std::string note;
  std::string user;
  bool operator==(const ProductCardEntry&) const = default;
};
struct ProductCardReport {
  std::vector<ProductCardEntry> entries;
  ReportProductInfo product;
  bool operator==(const ProductCardReport&) const = default;
};

// Transfers between two stocks, receipts or issues of one stock.
struct StockTransferEntry {
  ReportProductInfo product;
  std::optional<DateTime> date;
  std::string quantity;
  std::string source_stock_name;
  std::string dest_stock_name;
  std::string note;
  std::string user;  // e-mail, else name
  bool operator==(const StockTransferEntry&) const = default;
};
struct StockTransfersReport {
  std::vector<StockTransferEntry> entries;
  bool operator==(const StockTransfersReport&) const = default;
};

struct SettlementEntry {
  ReportProductInfo product;
  std::string provider_name;
  std::string target_name;
  std::string planned_qty;
  std::string delivered_qty;
  std::string debt_qty;
  std::string actual_source;
  bool operator==(const SettlementEntry&) const = default;
};
struct SettlementReport {
  std::vector<SettlementEntry> entries;
  bool operator==(const SettlementReport&) const = default;
};

// Stocks named by their dotted paths in the stock tree.
struct OrganizationDebtEntry {
  ReportProductInfo product;
  std::string target_path;
  std::string creditor_path;
  std::string source_stock_path;
  std::string debt_qty;
  std::string debtor_path;
  bool operator==(const OrganizationDebtEntry&) const = default;
};
struct OrganizationDebtsReport {
  std::vector<OrganizationDebtEntry> entries;
  bool operator==(const OrganizationDebtsReport&) const = default;
};

struct InventoryReportEntry {
  ReportProductInfo product;
  std::optional<DateTime> date;
  std::string before_qty;
  std::string after_qty;
  std::string diff_qty;
  std::string user;  // e-mail, else name
  std::string stock_name;
  bool operator==(const InventoryReportEntry&) const = default;
};
struct InventoryReport {
  std::vector<InventoryReportEntry> entries;
  bool operator==(const InventoryReport&) const = default;
};

// A reversed journal entry; each user is the e-mail, else the name.
struct StornoReportEntry {
  ReportProductInfo product;
  std::optional<DateTime> original_date;
  std::optional<DateTime> storno_date;
  std::string quantity;
  std::string source_stock_name;
  std::string dest_stock_name;
  std::string original_user;
  std::string storno_user;
  std::string note;
  bool operator==(const StornoReportEntry&) const = default;
};
struct StornoReport {
  std::vector<StornoReportEntry> entries;
  bool operator==(const StornoReport&) const = default;
};

struct UserActivityEntry {
  std::string user_name;
  std::string user_email;
  std::int32_t operation_count = 0;
  std::string total_quantity;
  std::int32_t move_count = 0;
  std::int32_t inventory_count = 0;
  std::int32_t storno_count = 0;
  bool operator==(const UserActivityEntry&) const = default;
};
struct UserActivityReport {
  std::vector<UserActivityEntry> entries;
  bool operator==(const UserActivityReport&) const = default;
};

struct AbcAnalysisEntry {
  ReportProductInfo product;
  std::string total_movement;
  std::int32_t operation_count = 0;
  std::string share_pct;
  std::string cumulative_pct;
  std::string category;  // the ABC class as the server sends it
  bool operator==(const AbcAnalysisEntry&) const = default;
};
struct AbcAnalysisReport {
  std::vector<AbcAnalysisEntry> entries;
  bool operator==(const AbcAnalysisReport&) const = default;
};

}  // namespace app
