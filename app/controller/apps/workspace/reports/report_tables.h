// The report tables without their display: for every kind of report answer
// the table id, the columns, the cell texts of every row, the report's own
// info lines and the lines shown above the grid. The report dialog draws
// them; the spreadsheet export writes the same texts. Values are the
// server's texts unchanged; only dates, counts and the movement direction
// are formatted here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/domain/entities/ws_report.h"
#include "app/utils/decimal/decimal.h"

namespace app {

enum class SupplyReportMode { fulfillment, over_supply, under_fulfillment };

// "SupplyReportMode.fulfillment", "SupplyReportMode.overSupply", ...
std::string supply_report_mode_text(SupplyReportMode mode);

// Any answer of the report family; none before the first answer.
using WsReport =
    std::variant<std::monostate, AbcAnalysisReport, UserActivityReport, StornoReport, InventoryReport,
                 OrganizationDebtsReport, SettlementReport, StockTransfersReport, ProductCardReport,
                 TurnoverReport, StockBalanceReport, SupplyStatementReport, SupplyFulfillmentReport>;

struct ReportColumnSpec {
  std::string key;
  std::string title;  // translated
  double width = 100;
  bool operator==(const ReportColumnSpec&) const = default;
};

using ReportRows = std::vector<std::vector<std::string>>;

struct ReportTableData {
  static constexpr const char* kNumberKey = "_num";
  static constexpr double kRowHeight = 44;
  static constexpr double kMinWidth = 80;

  std::string table_id;
  std::vector<ReportColumnSpec> columns;  // without the row-number column
  // Per row the cell texts in column order ("" for a cell without value);
  // shared with the export, which reads them on a worker thread.
  std::shared_ptr<const ReportRows> rows = std::make_shared<const ReportRows>();
  std::vector<std::string> info_lines;
  // Small texts above the grid, and whether they wrap.
  std::vector<std::string> header_lines;
  bool header_wraps = false;
  // A report of no known kind: only this text, no grid.
  std::optional<std::string> fallback_text;

  std::vector<std::string> headers() const;
  // (rows + 1) x 44 within 200..500: the height when nothing bounds the table.
  double natural_height() const;
};

ReportTableData build_report_table_data(const WsReport& report, SupplyReportMode mode);

// The supply stock line, then the stocks line when the report names stocks.
std::vector<std::string> supply_statement_context_lines(const SupplyStatementReport& report);

// Local "DD.MM.YYYY HH:MM"; "—" without a date.
std::string format_report_date_time(const std::optional<DateTime>& date);

// A fulfilment percentage as a number: "%" removed, "," read as ".", blanks
// trimmed; none when it does not read as a number.
std::optional<Decimal> report_percent(std::string_view text);

// The rows whose percentage is below 100 (a text that is no number counts
// as 0), in the server's order.
SupplyFulfillmentReport under_fulfillment_rows(const SupplyFulfillmentReport& report);

// The average fulfilment line (each row counted at most 100, two decimals),
// or the empty-report text.
std::string supply_fulfillment_line(const SupplyFulfillmentReport& report);

}  // namespace app
