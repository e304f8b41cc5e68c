// The workspace reports as the wire carries them. Unlike the other
// families' models these have no JSON form. Times are UTC dates (see
// report_ts_to_date); where an entry names a user, the model keeps the
// e-mail when the server sent one, else the name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace google::protobuf {
// The messages appear in this header only as const references in parameters, so incomplete types
// are enough and no generated protobuf header is pulled in. A source file that reads a message has
// to include the generated header itself.
class Timestamp;
}
namespace quenlo {
// These names must match the generated classes. A misspelt one still compiles here, as a new
// incomplete type, and fails only where a real message is passed.
class ReportManufacturer;
class ReportProductInfo;
class UnitData;
class UnitItem;
class SupplyFulfillmentEntry;
class SupplyFulfillmentResponse;
class SupplyStatementEntry;
class SupplyStatementResponse;
class ReportStockBalanceEntry;
class ReportStockBalanceResponse;
class ReportMultiStockBalanceResponse;
class TurnoverEntry;
class TurnoverResponse;
class ProductCardEntry;
class ProductCardResponse;
class StockTransferEntry;
class StockTransfersResponse;
class SettlementEntry;
class SettlementResponse;
class OrganizationDebtEntry;
class OrganizationDebtsResponse;
class InventoryReportEntry;
class InventoryReportResponse;
class StornoReportEntry;
class StornoReportResponse;
class UserActivityEntry;
class UserActivityResponse;
class AbcAnalysisEntry;
class AbcAnalysisResponse;
}  // namespace quenlo

namespace app {

// None for an unset time or one of 0 s and 0 ns; otherwise the instant (to
// the microsecond) as a UTC date, whatever the local time zone.
std::optional<DateTime> report_ts_to_date(const google::protobuf::Timestamp& ts);

// With no manufacturer both texts are empty, so such a value compares equal to one whose
// manufacturer was sent with two empty texts.
struct ReportManufacturerDto {
  std::string inn;
  std::string short_name;
  // The result is returned by value and its strings own their text, so it may outlive the message
  // it was read from.
  static ReportManufacturerDto from_proto(const quenlo::ReportManufacturer& message);
  bool operator==(const ReportManufacturerDto&) const = default;
};

struct ReportUnitItemDto {
  std::string name;
  std::string full_name;
  // Kept as text, so it must be parsed before any arithmetic, and under == the texts "1" and "1.0"
  // are different.
  std::string to_base;
  static ReportUnitItemDto from_proto(const quenlo::UnitItem& message);
  bool operator==(const ReportUnitItemDto&) const = default;
};

struct ReportUnitDataDto {
  // An empty optional is not equal to an item with three empty texts, so "no base unit" stays
  // distinct from "a blank one". Test it before dereferencing.
  std::optional<ReportUnitItemDto> base;  // none when unset
  // Keys unchanged, in key order (the protocol's map keeps none).
  std::vector<std::pair<std::string, ReportUnitItemDto>> additional;
  // The initializer matters: without it a default-constructed value would hold an indeterminate
  // number, which the defaulted == would then read.
  std::int32_t precision = 0;
  static ReportUnitDataDto from_proto(const quenlo::UnitData& message);
  // Vectors compare element by element, in order. The fixed key order of the additional units is
  // what makes two readings of the same map equal; the same pairs stored as b, a and as a, b would
  // differ.
  bool operator==(const ReportUnitDataDto&) const = default;
};

// Report rows embed this block by value. A product that occurs in ten rows is held ten times, and
// changing one copy leaves the others as they were.
struct ReportProductInfoDto {
  std::string product_id;
  std::string product_name;
  std::string product_full_name;
  std::string product_model;
  std::string product_article;
  std::string product_description;
  // An empty INN and name when the product has no manufacturer.
  ReportManufacturerDto manufacturer;
  std::optional<ReportUnitDataDto> unit;  // none when unset
  static ReportProductInfoDto from_proto(const quenlo::ReportProductInfo& message);
  bool operator==(const ReportProductInfoDto&) const = default;
};

// The four figures are independent texts. Nothing here recomputes the difference or the
// percentage, so code that alters planned_qty must also replace the figures that depend on it.
struct SupplyFulfillmentEntryDto {
  ReportProductInfoDto product;
  std::string planned_qty;
  std::string balance_qty;
  std::string diff_qty;
  std::string fulfillment_pct;
  static SupplyFulfillmentEntryDto from_proto(const quenlo::SupplyFulfillmentEntry& message);
  bool operator==(const SupplyFulfillmentEntryDto&) const = default;
};
// Answers both the fulfilment and the over-supply report.
struct SupplyFulfillmentResponseDto {
  // The reply does not record which of its two reports it answers; the caller has to remember what
  // it asked for.
  std::vector<SupplyFulfillmentEntryDto> entries;
  static SupplyFulfillmentResponseDto from_proto(const quenlo::SupplyFulfillmentResponse& reply);
  bool operator==(const SupplyFulfillmentResponseDto&) const = default;
};

// Convert the quantities to numbers before sorting or comparing them by size: as strings, "10"
// comes before "9".
struct SupplyStatementEntryDto {
  ReportProductInfoDto product;
  std::string planned_qty;
  std::string delivered_qty;
  std::string remaining_qty;
  std::string on_stocks_qty;
  std::string need_qty;
  static SupplyStatementEntryDto from_proto(const quenlo::SupplyStatementEntry& message);
  bool operator==(const SupplyStatementEntryDto&) const = default;
};
struct SupplyStatementResponseDto {
  std::vector<SupplyStatementEntryDto> entries;
  // The entries carry no stock id, and nothing pairs the two lists by index, so this list cannot
  // tell which row belongs to which stock.
  std::vector<std::string> stock_ids_with_entries;
  static SupplyStatementResponseDto from_proto(const quenlo::SupplyStatementResponse& reply);
  bool operator==(const SupplyStatementResponseDto&) const = default;
};

// Row type of both balance replies below, so a field added here appears in each of them.
struct ReportStockBalanceEntryDto {
  ReportProductInfoDto product;
  std::string balance;
  static ReportStockBalanceEntryDto from_proto(const quenlo::ReportStockBalanceEntry& message);
  bool operator==(const ReportStockBalanceEntryDto&) const = default;
};
// The organisation balance.
struct ReportStockBalanceResponseDto {
  std::vector<ReportStockBalanceEntryDto> entries;
  std::string stock_name;
  static ReportStockBalanceResponseDto from_proto(const quenlo::ReportStockBalanceResponse& reply);
  bool operator==(const ReportStockBalanceResponseDto&) const = default;
};
// The balance over several stocks.
struct MultiStockBalanceResponseDto {
  std::vector<ReportStockBalanceEntryDto> entries;
  std::vector<std::string> stock_ids_with_entries;
  static MultiStockBalanceResponseDto from_proto(const quenlo::ReportMultiStockBalanceResponse& reply);
  bool operator==(const MultiStockBalanceResponseDto&) const = default;
};

// The struct does not check that the amounts agree: opening 10, incoming 5, outgoing 3 is stored
// just as readily with a closing balance of 13 as with 12.
struct TurnoverEntryDto {
  ReportProductInfoDto product;
  std::string opening_balance;
  std::string incoming;
  std::string outgoing;
  std::string closing_balance;
  static TurnoverEntryDto from_proto(const quenlo::TurnoverEntry& message);
  bool operator==(const TurnoverEntryDto&) const = default;
};
struct TurnoverResponseDto {
  std::vector<TurnoverEntryDto> entries;
  std::string stock_name;
  static TurnoverResponseDto from_proto(const quenlo::TurnoverResponse& reply);
  bool operator==(const TurnoverResponseDto&) const = default;
};

struct ProductCardEntryDto {
  // When sorting by date, note that std::optional orders an empty value before any set one, so
  // undated rows come first in ascending order.
  std::optional<DateTime> date;
  std::string source_stock_id;
  std::string source_stock_name;
  std::string dest_stock_id;
  std::string dest_stock_name;
  std::string quantity;
  // The direction is a flag of its own, separate from the quantity. A default-constructed entry
  // reads as not incoming.
  bool is_incoming = false;
  std::string balance_after;
  std::string note;
  // An e-mail and a name share this one string with no mark of which it is, so it is for display
  // and not a dependable key for a user.
  std::string user;
  static ProductCardEntryDto from_proto(const quenlo::ProductCardEntry& message);
  bool operator==(const ProductCardEntryDto&) const = default;
};
// Answers both the product card and the product movements.
struct ProductCardResponseDto {
  // The rows hold no product of their own. It stands once on the reply, so a row passed on alone
  // loses it.
  std::vector<ProductCardEntryDto> entries;
  ReportProductInfoDto product;  // read whether the reply sets it or not
  std::string stock_name;
  static ProductCardResponseDto from_proto(const quenlo::ProductCardResponse& reply);
  bool operator==(const ProductCardResponseDto&) const = default;
};

// Each row names its own product, unlike a product card row, so one list can mix products.
struct StockTransferEntryDto {
  ReportProductInfoDto product;
  std::optional<DateTime> date;
  std::string quantity;
  std::string source_stock_id;
  std::string source_stock_name;
  std::string dest_stock_id;
  std::string dest_stock_name;
  std::string note;
  std::string user;
  static StockTransferEntryDto from_proto(const quenlo::StockTransferEntry& message);
  bool operator==(const StockTransferEntryDto&) const = default;
};
// Answers the transfers, the receipts and the issues.
struct StockTransfersResponseDto {
  std::vector<StockTransferEntryDto> entries;
  static StockTransfersResponseDto from_proto(const quenlo::StockTransfersResponse& reply);
  bool operator==(const StockTransfersResponseDto&) const = default;
};

// Provider and target each come as an id with a name. Group by the id, since two parties may share
// a name.
struct SettlementEntryDto {
  ReportProductInfoDto product;
  std::string provider_id;
  std::string provider_name;
  std::string target_id;
  std::string target_name;
  std::string planned_qty;
  std::string delivered_qty;
  std::string debt_qty;
  std::string actual_source;
  static SettlementEntryDto from_proto(const quenlo::SettlementEntry& message);
  bool operator==(const SettlementEntryDto&) const = default;
};
// Answers the settlement by provider, by target and the summary.
struct SettlementResponseDto {
  // One row shape serves all three reports and the reply keeps no mark of which one it is, so the
  // caller must keep that itself.
  std::vector<SettlementEntryDto> entries;
  static SettlementResponseDto from_proto(const quenlo::SettlementResponse& reply);
  bool operator==(const SettlementResponseDto&) const = default;
};

// Only the source stock and the debtor have ids here. The target and the creditor are known by
// path alone and can be matched only by that text.
struct OrganizationDebtEntryDto {
  ReportProductInfoDto product;
  std::string target_path;
  std::string creditor_path;
  std::string source_stock_id;
  std::string source_stock_path;
  std::string debt_qty;
  std::string debtor_id;
  std::string debtor_path;
  static OrganizationDebtEntryDto from_proto(const quenlo::OrganizationDebtEntry& message);
  bool operator==(const OrganizationDebtEntryDto&) const = default;
};
struct OrganizationDebtsResponseDto {
  std::vector<OrganizationDebtEntryDto> entries;
  static OrganizationDebtsResponseDto from_proto(const quenlo::OrganizationDebtsResponse& reply);
  bool operator==(const OrganizationDebtsResponseDto&) const = default;
};

struct InventoryReportEntryDto {
  ReportProductInfoDto product;
  std::optional<DateTime> date;
  std::string before_qty;
  std::string after_qty;
  std::string diff_qty;
  std::string user;
  // The stock is named on each row, while the turnover reply names it once for all, so rows of
  // several stocks can stand in one list.
  std::string stock_name;
  static InventoryReportEntryDto from_proto(const quenlo::InventoryReportEntry& message);
  bool operator==(const InventoryReportEntryDto&) const = default;
};
struct InventoryReportResponseDto {
  std::vector<InventoryReportEntryDto> entries;
  static InventoryReportResponseDto from_proto(const quenlo::InventoryReportResponse& reply);
  bool operator==(const InventoryReportResponseDto&) const = default;
};

struct StornoReportEntryDto {
  ReportProductInfoDto product;
  // The two dates are separate optionals and either may be none without the other; test each
  // before use.
  std::optional<DateTime> original_date;
  std::optional<DateTime> storno_date;
  std::string quantity;
  // Both stocks are given by name without an id, so two stocks of the same name cannot be told
  // apart in this report.
  std::string source_stock_name;
  std::string dest_stock_name;
  std::string original_user;
  std::string storno_user;
  std::string note;
  static StornoReportEntryDto from_proto(const quenlo::StornoReportEntry& message);
  bool operator==(const StornoReportEntryDto&) const = default;
};
struct StornoReportResponseDto {
  std::vector<StornoReportEntryDto> entries;
  static StornoReportResponseDto from_proto(const quenlo::StornoReportResponse& reply);
  bool operator==(const StornoReportResponseDto&) const = default;
};

// Name and e-mail stay in separate fields here, where the other reports fold them into a single
// user text.
struct UserActivityEntryDto {
  std::string user_id;
  std::string user_name;
  std::string user_email;
  // Stored as its own number, not derived from the three counts below; the struct does not enforce
  // that they add up to it.
  std::int32_t operation_count = 0;
  std::string total_quantity;
  std::int32_t move_count = 0;
  std::int32_t inventory_count = 0;
  std::int32_t storno_count = 0;
  static UserActivityEntryDto from_proto(const quenlo::UserActivityEntry& message);
  bool operator==(const UserActivityEntryDto&) const = default;
};
struct UserActivityResponseDto {
  std::vector<UserActivityEntryDto> entries;
  static UserActivityResponseDto from_proto(const quenlo::UserActivityResponse& reply);
  bool operator==(const UserActivityResponseDto&) const = default;
};

struct AbcAnalysisEntryDto {
  ReportProductInfoDto product;
  std::string total_movement;
  std::int32_t operation_count = 0;
  std::string share_pct;
  // A stored text that does not follow the row order: after re-sorting or filtering the entries it
  // still shows the figure it was read with.
  std::string cumulative_pct;
  // Plain text and not an enum, so code that branches on it needs a case for a value it does not
  // know.
  std::string category;
  static AbcAnalysisEntryDto from_proto(const quenlo::AbcAnalysisEntry& message);
  bool operator==(const AbcAnalysisEntryDto&) const = default;
};
struct AbcAnalysisResponseDto {
  std::vector<AbcAnalysisEntryDto> entries;
  std::string stock_name;
  static AbcAnalysisResponseDto from_proto(const quenlo::AbcAnalysisResponse& reply);
  bool operator==(const AbcAnalysisResponseDto&) const = default;
};

}  // namespace app
