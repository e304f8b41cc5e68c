// The report answers from the server into the report tables: every kind of
// report with any texts, counts and dates. Every entry gives a row with one
// cell per column, the rows under 100 % are those whose percentage reads
// below 100, and the average fulfilment line is built for any percentages
// without overflow.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/controller/apps/workspace/reports/report_tables.h"
#include "fuzz/fuzz_check.h"

namespace {

// Turns one fuzz input into a supply mode and a report, builds the table for them and checks its
// shape. Source wraps the single data provider that the mode, the kind of report and the cell
// texts are drawn from, so adding or reordering a draw changes what existing corpus inputs mean.
// report() picks the kind, entries() fills it through a pointer to one of the entry builders, and
// the entry point then checks columns, rows and height, with further checks for supply fulfilment.
struct Source {
  FuzzedDataProvider in;
  std::string text() { return in.ConsumeRandomLengthString(24); }
  std::int32_t count() { return in.ConsumeIntegral<std::int32_t>(); }
  std::optional<app::DateTime> date() {
    if (!in.ConsumeBool()) return std::nullopt;
    // Stays within the date limit on both sides of the epoch; a missing date is the nullopt case
    // above.
    return app::DateTime::in_utc(in.ConsumeIntegralInRange(-app::kMaxDateMicros, app::kMaxDateMicros));
  }
  app::ReportProductInfo product() {
    app::ReportProductInfo p{text(), text(), text(), {text()}, std::nullopt};
    if (in.ConsumeBool()) p.unit = app::ReportUnitData{app::ReportUnitItem{text()}};
    return p;
  }
  // Callers name only Report; Entry is deduced from the member pointer, so &Source::abc gives
  // AbcAnalysisEntry. The builder must return what the report's entries vector holds.
  template <typename Report, typename Entry>
  Report entries(Entry (Source::*entry)()) {
    Report r;
    // Zero is included, so the table checks also meet reports with no entries.
    const int n = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < n; ++i) r.entries.push_back((this->*entry)());
    return r;
  }

  app::AbcAnalysisEntry abc() { return {product(), text(), count(), text(), text(), text()}; }
  app::UserActivityEntry activity() { return {text(), text(), count(), text(), count(), count(), count()}; }
  app::StornoReportEntry storno() {
    return {product(), date(), date(), text(), text(), text(), text(), text(), text()};
  }
  app::InventoryReportEntry inventory() {
    return {product(), date(), text(), text(), text(), text(), text()};
  }
  app::OrganizationDebtEntry debt() { return {product(), text(), text(), text(), text(), text()}; }
  app::SettlementEntry settlement() { return {product(), text(), text(), text(), text(), text(), text()}; }
  app::StockTransferEntry transfer() { return {product(), date(), text(), text(), text(), text(), text()}; }
  app::ProductCardEntry card() {
    return {date(), text(), text(), text(), in.ConsumeBool(), text(), text(), text()};
  }
  app::TurnoverEntry turnover() { return {product(), text(), text(), text(), text()}; }
  app::StockBalanceEntry balance() { return {product(), text()}; }
  app::SupplyStatementEntry statement() { return {product(), text(), text(), text(), text(), text()}; }
  app::SupplyFulfillmentEntry fulfillment() { return {product(), text(), text(), text(), text()}; }

  app::WsReport report() {
    // The range has thirteen values: 0 to 11 each pick a report, and 12 reaches the default, which
    // leaves the variant at monostate. A new case needs a higher upper bound too, or it is never
    // drawn.
    switch (in.ConsumeIntegralInRange(0, 12)) {
      case 0:
        return entries<app::AbcAnalysisReport>(&Source::abc);
      case 1:
        return entries<app::UserActivityReport>(&Source::activity);
      case 2:
        return entries<app::StornoReport>(&Source::storno);
      case 3:
        return entries<app::InventoryReport>(&Source::inventory);
      case 4:
        return entries<app::OrganizationDebtsReport>(&Source::debt);
      case 5:
        return entries<app::SettlementReport>(&Source::settlement);
      case 6:
        return entries<app::StockTransfersReport>(&Source::transfer);
      // The braces give r its own scope; without them the later case labels would jump past its
      // initialization, which does not compile.
      case 7: {
        auto r = entries<app::ProductCardReport>(&Source::card);
        r.product = product();
        return r;
      }
      case 8:
        return entries<app::TurnoverReport>(&Source::turnover);
      case 9:
        return entries<app::StockBalanceReport>(&Source::balance);
      case 10: {
        auto r = entries<app::SupplyStatementReport>(&Source::statement);
        r.supply_stock_name = text();
        const int n = in.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < n; ++i) r.stock_names_with_entries.push_back(text());
        return r;
      }
      case 11:
        return entries<app::SupplyFulfillmentReport>(&Source::fulfillment);
      default:
        return std::monostate{};
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Source source{FuzzedDataProvider(data, size)};
  const auto mode = static_cast<app::SupplyReportMode>(source.in.ConsumeIntegralInRange(0, 2));
  const app::WsReport report = source.report();
  const auto table = app::build_report_table_data(report, mode);
  // With no report there must be a fallback text and no rows. The return keeps this case away from
  // the checks below, which demand columns.
  if (std::holds_alternative<std::monostate>(report)) {
    FUZZ_CHECK(table.fallback_text.has_value() && table.rows->empty());
    return 0;
  }
  FUZZ_CHECK(!table.columns.empty());
  FUZZ_CHECK(table.headers().size() == table.columns.size());
  // Cells are matched to columns by position, so a short or long row would break the table's
  // layout.
  for (const auto& row : *table.rows) FUZZ_CHECK(row.size() == table.columns.size());
  const double height = table.natural_height();
  // The bounds hold for empty reports as well as for the longest ones drawn here.
  FUZZ_CHECK(height >= 200 && height <= 500);

  if (const auto* supply = std::get_if<app::SupplyFulfillmentReport>(&report)) {
    const auto under = app::under_fulfillment_rows(*supply);
    FUZZ_CHECK(under.entries.size() <= supply->entries.size());
    static const app::Decimal hundred(100);
    for (const auto& e : under.entries) {
      // The comparison is strict: "99.9" may be listed, "100" may not. A text that gives no
      // percentage is replaced by a default Decimal, which has to be below 100 as well.
      FUZZ_CHECK(app::report_percent(e.fulfillment_pct).value_or(app::Decimal()) < hundred);
    }
    // Also called when the report has no entries, so the line needs some text even with nothing to
    // average.
    FUZZ_CHECK(!app::supply_fulfillment_line(*supply).empty());
    // The table shows the entries it is given (the screen passes the rows
    // under 100 % for that mode).
    FUZZ_CHECK(table.rows->size() == supply->entries.size());
  }
  return 0;
}
