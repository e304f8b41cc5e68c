/*
 * Turns a report answer into a display-free table. build_report_table_data picks the function for
 * the held report type; that function declares its columns on a TableBuilder, adds one row of
 * texts per entry and finishes the table, some with context lines. Cells are tied to columns by
 * position alone, so each col list and the row call below it must change together. The percentage
 * helpers at the end read the server's texts as decimals, both to filter rows and to work out the
 * average line.
 */
#include "app/controller/apps/workspace/reports/report_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "app/helpers/services/localizations/localization_extension.h"

namespace app {
namespace {

// One table under construction: columns and, per row, the texts by key.
class TableBuilder {
 public:
  explicit TableBuilder(std::string table_id) { data_.table_id = std::move(table_id); }

  // The title is translated here, once, and stored as text. Columns must be declared before the
  // first row, because row() fits its cells to the columns known at that moment.
  void col(const char* title_key, std::string key, double width) {
    data_.columns.push_back({std::move(key), tr(TrKey(title_key)), width});
  }
  // The five leading columns of the tables that list products. product_cells gives their texts in
  // this same order; a column added here needs its cell there, or all later cells move under the
  // wrong title.
  void product_cols() {
    col("rpt_col_name", "p_name", 200);
    col("rpt_col_model", "p_model", 140);
    col("rpt_col_article", "p_article", 120);
    col("rpt_col_manufacturer", "p_mfr", 160);
    col("rpt_col_unit", "p_unit", 80);
  }
  // The cells of one row, in column order.
  void row(std::vector<std::string> cells) {
    // Keeps every row exactly as wide as the grid: missing cells at the end become empty texts and
    // surplus ones are cut. supply_fulfillment relies on the cut when it leaves out its last
    // column.
    cells.resize(data_.columns.size());
    rows_.push_back(std::move(cells));
  }
  // Ends the building: the rows and the table are moved out, so call it once, as the last step.
  // From here on the rows are const behind a shared pointer, so several readers can hold them
  // without a copy.
  ReportTableData finish(std::vector<std::string> info_lines = {}, std::vector<std::string> header = {},
                         bool wraps = false) {
    data_.rows = std::make_shared<const ReportRows>(std::move(rows_));
    data_.info_lines = std::move(info_lines);
    data_.header_lines = std::move(header);
    data_.header_wraps = wraps;
    return std::move(data_);
  }

 private:
  ReportTableData data_;
  ReportRows rows_;
};

std::vector<std::string> product_cells(const ReportProductInfo& p) {
  return {p.product_name, p.product_model, p.product_article, p.manufacturer.short_name, p.unit_name()};
}

// The product's five cells followed by the given ones, pushed from left to right, so the arguments
// must stand in the order of the columns declared after product_cols. Each must convert to a
// string; numbers go through count first.
template <typename... Tail>
std::vector<std::string> with_product(const ReportProductInfo& p, Tail&&... tail) {
  auto cells = product_cells(p);
  (cells.push_back(std::forward<Tail>(tail)), ...);
  return cells;
}

std::string count(std::int32_t n) {
  return std::to_string(n);
}

ReportTableData abc(const AbcAnalysisReport& r) {
  TableBuilder t("rpt_abc");
  t.product_cols();
  t.col("rpt_col_movement", "movement", 100);
  t.col("rpt_col_ops", "ops", 90);
  t.col("rpt_col_share", "share", 80);
  t.col("rpt_col_cumul", "cumul", 90);
  t.col("rpt_col_category", "cat", 100);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.total_movement, count(e.operation_count), e.share_pct, e.cumulative_pct,
                       e.category));
  }
  return t.finish();
}

// The entries are people, not products, so the product columns are left out and the row starts
// with the user.
ReportTableData user_activity(const UserActivityReport& r) {
  TableBuilder t("rpt_activity");
  t.col("rpt_col_user", "user", 160);
  t.col("rpt_col_email", "email", 180);
  t.col("rpt_col_ops", "ops", 90);
  t.col("rpt_col_total_qty", "total", 110);
  t.col("rpt_col_moves", "moves", 110);
  t.col("rpt_col_inv", "inv", 120);
  t.col("rpt_col_storno_count", "storno", 80);
  for (const auto& e : r.entries) {
    t.row({e.user_name, e.user_email, count(e.operation_count), e.total_quantity, count(e.move_count),
           count(e.inventory_count), count(e.storno_count)});
  }
  return t.finish();
}

ReportTableData storno(const StornoReport& r) {
  TableBuilder t("rpt_storno");
  t.product_cols();
  t.col("rpt_col_qty", "qty", 90);
  t.col("rpt_col_orig_date", "orig_date", 150);
  t.col("rpt_col_storno_date", "storno_date", 150);
  t.col("rpt_col_source", "source", 140);
  t.col("rpt_col_dest", "dest", 140);
  t.col("rpt_col_author", "orig_user", 120);
  t.col("rpt_col_storno_user", "storno_user", 120);
  t.col("rpt_col_note", "note", 160);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.quantity, format_report_date_time(e.original_date),
                       format_report_date_time(e.storno_date), e.source_stock_name, e.dest_stock_name,
                       e.original_user, e.storno_user, e.note));
  }
  return t.finish();
}

ReportTableData inventory(const InventoryReport& r) {
  TableBuilder t("rpt_inventory");
  t.product_cols();
  t.col("rpt_col_date", "date", 140);
  t.col("rpt_col_stock", "stock", 150);
  t.col("rpt_col_before", "before", 90);
  t.col("rpt_col_after", "after", 90);
  t.col("rpt_col_diff", "diff", 90);
  t.col("rpt_col_user", "user", 140);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, format_report_date_time(e.date), e.stock_name, e.before_qty, e.after_qty,
                       e.diff_qty, e.user));
  }
  return t.finish();
}

// Besides the grid, collects the distinct debtors of all rows into one info line. Without a named
// debtor there is no such line.
ReportTableData organization_debts(const OrganizationDebtsReport& r) {
  TableBuilder t("rpt_org_debts");
  t.product_cols();
  t.col("rpt_col_target_path", "tgt", 200);
  t.col("rpt_col_debtor", "debtor", 160);
  t.col("rpt_col_creditor_path", "cre", 200);
  t.col("rpt_col_source_path", "src", 220);
  t.col("rpt_col_debt", "debt", 90);
  std::set<std::string> debtors;  // ascending by character code
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.target_path, e.debtor_path, e.creditor_path, e.source_stock_path,
                       e.debt_qty));
    // An entry without a debtor must not add an empty name to the joined line. The set names a
    // debtor with several rows once: rows for B, A and B give "A, B".
    if (!e.debtor_path.empty()) debtors.insert(e.debtor_path);
  }
  std::vector<std::string> info;
  if (!debtors.empty()) {
    std::string joined;
    for (const auto& d : debtors) joined += (joined.empty() ? "" : ", ") + d;
    info.push_back(tr("rpt_info_debtor", {{"value", joined}}));
  }
  return t.finish(std::move(info));
}

ReportTableData settlement(const SettlementReport& r) {
  TableBuilder t("rpt_settlement");
  t.product_cols();
  t.col("rpt_col_provider", "provider", 160);
  t.col("rpt_col_target", "target", 160);
  t.col("rpt_col_planned", "planned", 90);
  t.col("rpt_col_delivered", "delivered", 100);
  t.col("rpt_col_debt", "debt", 90);
  t.col("rpt_col_actual_source", "actual", 140);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.provider_name, e.target_name, e.planned_qty, e.delivered_qty, e.debt_qty,
                       e.actual_source));
  }
  return t.finish();
}

ReportTableData stock_transfers(const StockTransfersReport& r) {
  TableBuilder t("rpt_transfers");
  t.product_cols();
  t.col("rpt_col_date", "date", 140);
  t.col("rpt_col_qty", "qty", 90);
  t.col("rpt_col_source", "source", 150);
  t.col("rpt_col_dest", "dest", 150);
  t.col("rpt_col_user", "user", 140);
  t.col("rpt_col_note", "note", 160);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, format_report_date_time(e.date), e.quantity, e.source_stock_name,
                       e.dest_stock_name, e.user, e.note));
  }
  return t.finish();
}

// The product name gets its line even when it is empty; the other properties get one only when
// they have a text, so the number of lines varies between products.
std::vector<std::string> product_info_lines(const ReportProductInfo& p) {
  std::vector<std::string> lines{tr("rpt_info_product", {{"value", p.product_name}})};
  const auto add = [&lines](const char* key, const std::string& value) {
    if (!value.empty()) lines.push_back(tr(TrKey(key), {{"value", value}}));
  };
  add("rpt_info_model", p.product_model);
  add("rpt_info_article", p.product_article);
  add("rpt_info_manufacturer", p.manufacturer.short_name);
  add("rpt_info_unit", p.unit_name());
  return lines;
}

// The whole report is about one product, so it is described in lines instead of being repeated in
// columns on every row.
ReportTableData product_card(const ProductCardReport& r) {
  TableBuilder t("rpt_pcard");
  t.col("rpt_col_date", "date", 140);
  t.col("rpt_col_source", "source", 150);
  t.col("rpt_col_dest", "dest", 150);
  t.col("rpt_col_type", "type", 80);
  t.col("rpt_col_qty", "qty", 90);
  t.col("rpt_col_after_balance", "after", 90);
  t.col("rpt_col_user", "user", 140);
  t.col("rpt_col_note", "note", 160);
  for (const auto& e : r.entries) {
    t.row({format_report_date_time(e.date), e.source_stock_name, e.dest_stock_name,
           e.is_incoming ? tr("rpt_op_incoming") : tr("rpt_op_outgoing"), e.quantity, e.balance_after, e.user,
           e.note});
  }
  auto lines = product_info_lines(r.product);
  // The same lines serve twice, as the report's info lines and as the texts above the grid. The
  // arguments are taken by value, so both get their own copy.
  return t.finish(lines, lines);
}

ReportTableData turnover(const TurnoverReport& r) {
  TableBuilder t("rpt_turnover");
  t.product_cols();
  t.col("rpt_col_opening", "opening", 110);
  t.col("rpt_col_incoming", "incoming", 100);
  t.col("rpt_col_outgoing", "outgoing", 100);
  t.col("rpt_col_closing", "closing", 110);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.opening_balance, e.incoming, e.outgoing, e.closing_balance));
  }
  return t.finish();
}

ReportTableData stock_balance(const StockBalanceReport& r) {
  TableBuilder t("rpt_balance");
  t.product_cols();
  t.col("rpt_col_balance", "balance", 100);
  for (const auto& e : r.entries) t.row(with_product(e.product, e.balance));
  return t.finish();
}

ReportTableData supply_statement(const SupplyStatementReport& r) {
  TableBuilder t("rpt_supply_statement");
  t.product_cols();
  t.col("rpt_col_planned", "planned", 90);
  t.col("rpt_col_delivered", "delivered", 100);
  t.col("rpt_col_remaining", "remaining", 110);
  t.col("rpt_col_on_stocks", "on_stocks", 100);
  t.col("rpt_col_need", "need", 100);
  for (const auto& e : r.entries) {
    t.row(with_product(e.product, e.planned_qty, e.delivered_qty, e.remaining_qty, e.on_stocks_qty,
                       e.need_qty));
  }
  auto lines = supply_statement_context_lines(r);
  // The last argument lets the lines above the grid wrap: the second one joins all stock names and
  // can grow long.
  return t.finish(lines, lines, true);
}

// One report type serves three tables, so the mode, which the answer does not carry, decides the
// table id, whether there is a percentage column, and whether the average line is added. A wrong
// mode still builds a table, but under another table's id.
ReportTableData supply_fulfillment(const SupplyFulfillmentReport& r, SupplyReportMode mode) {
  const char* id = mode == SupplyReportMode::fulfillment         ? "rpt_supply"
                   : mode == SupplyReportMode::under_fulfillment ? "rpt_underfulfillment"
                                                                 : "rpt_oversupply";
  const bool pct = mode != SupplyReportMode::over_supply;
  TableBuilder t(id);
  t.product_cols();
  t.col("rpt_col_planned", "planned", 90);
  t.col("rpt_col_fact", "balance", 90);
  t.col("rpt_col_diff", "diff", 90);
  if (pct) t.col("rpt_col_pct", "pct", 70);
  for (const auto& e : r.entries) {
    // The percentage is passed in every mode. For over_supply there are nine columns and ten
    // cells, and row() cuts the tenth, which is the percentage; it must therefore stay last.
    t.row(with_product(e.product, e.planned_qty, e.balance_qty, e.diff_qty, e.fulfillment_pct));
  }
  // The average line belongs to the full list only; the under- and over-supply tables go out
  // without lines.
  if (mode != SupplyReportMode::fulfillment) return t.finish();
  std::vector<std::string> line{supply_fulfillment_line(r)};
  return t.finish(line, line);
}

}  // namespace

std::string supply_report_mode_text(SupplyReportMode mode) {
  switch (mode) {
    case SupplyReportMode::fulfillment:
      return "SupplyReportMode.fulfillment";
    case SupplyReportMode::over_supply:
      return "SupplyReportMode.overSupply";
    case SupplyReportMode::under_fulfillment:
      return "SupplyReportMode.underFulfillment";
  }
  // Reached only with a value outside the enumerators. The switch has no default, so a compiler
  // that checks switches over enums can point out a mode added later.
  return {};
}

std::vector<std::string> ReportTableData::headers() const {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (const auto& c : columns) out.push_back(c.title);
  return out;
}

// The added 1 leaves room for one more line than there are rows. 2 rows give 3 x 44 = 132, raised
// to 200; 5 rows give 264; 11 rows give 528, lowered to 500.
double ReportTableData::natural_height() const {
  return std::clamp((static_cast<double>(rows->size()) + 1) * kRowHeight, 200.0, 500.0);
}

// Visit needs an overload for every alternative of WsReport, so a report type added there without
// one here normally fails to compile instead of showing nothing. The mode travels as a member
// because a local struct cannot reach the function's parameters; only the supply fulfilment
// overload reads it.
ReportTableData build_report_table_data(const WsReport& report, SupplyReportMode mode) {
  struct Visit {
    SupplyReportMode mode;
    ReportTableData operator()(std::monostate) const {
      ReportTableData out;
      // The only place where fallback_text gets a value. The rows keep their default, an empty
      // list and not a null pointer, so headers() and natural_height() still work on this result.
      out.fallback_text = "";
      return out;
    }
    ReportTableData operator()(const AbcAnalysisReport& r) const { return abc(r); }
    ReportTableData operator()(const UserActivityReport& r) const { return user_activity(r); }
    ReportTableData operator()(const StornoReport& r) const { return storno(r); }
    ReportTableData operator()(const InventoryReport& r) const { return inventory(r); }
    ReportTableData operator()(const OrganizationDebtsReport& r) const { return organization_debts(r); }
    ReportTableData operator()(const SettlementReport& r) const { return settlement(r); }
    ReportTableData operator()(const StockTransfersReport& r) const { return stock_transfers(r); }
    ReportTableData operator()(const ProductCardReport& r) const { return product_card(r); }
    ReportTableData operator()(const TurnoverReport& r) const { return turnover(r); }
    ReportTableData operator()(const StockBalanceReport& r) const { return stock_balance(r); }
    ReportTableData operator()(const SupplyStatementReport& r) const { return supply_statement(r); }
    ReportTableData operator()(const SupplyFulfillmentReport& r) const { return supply_fulfillment(r, mode); }
  };
  return std::visit(Visit{mode}, report);
}

// The stock names are joined in the report's order, without sorting or removing repeats, unlike
// the debtors of organization_debts.
std::vector<std::string> supply_statement_context_lines(const SupplyStatementReport& report) {
  std::vector<std::string> lines{tr("rpt_info_supply_stock", {{"value", report.supply_stock_name}})};
  if (!report.stock_names_with_entries.empty()) {
    std::string joined;
    for (const auto& name : report.stock_names_with_entries) joined += (joined.empty() ? "" : ", ") + name;
    lines.push_back(tr("rpt_info_stocks", {{"value", joined}}));
  }
  return lines;
}

std::string format_report_date_time(const std::optional<DateTime>& date) {
  return date ? local_date_text(*date, "dd.MM.yyyy HH:mm") : std::string("—");
}

// Drops "%" wherever it stands and turns each comma into a point: "87,5%" is parsed as "87.5".
// Other characters are left for Decimal::parse to accept or refuse, so a text such as "n/a" gives
// none.
std::optional<Decimal> report_percent(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c == '%') continue;
    cleaned.push_back(c == ',' ? '.' : c);
  }
  return Decimal::parse(cleaned);
}

// Only the entries are carried over; any other field of the result keeps its default. The
// comparison is strict and made on decimals, not on texts: "99,99%" stays, "100%" and "100,0%" go,
// and an unreadable text stays because it counts as 0.
SupplyFulfillmentReport under_fulfillment_rows(const SupplyFulfillmentReport& report) {
  static const Decimal hundred = Decimal::parse_or_zero("100");
  SupplyFulfillmentReport out;
  for (const auto& e : report.entries) {
    if (report_percent(e.fulfillment_pct).value_or(Decimal::parse_or_zero("0")) < hundred)
      out.entries.push_back(e);
  }
  return out;
}

// Each row is capped at 100 before summing, so that a surplus in one row cannot hide a shortage in
// another: 50 and 150 give (50 + 100) / 2 = 75, not 100. An unreadable percentage adds 0 but still
// counts in the divisor. There is no lower cap, so a negative value pulls the average down.
std::string supply_fulfillment_line(const SupplyFulfillmentReport& report) {
  // Must stay ahead of the division below, which would otherwise divide by zero rows.
  if (report.entries.empty()) return tr("rpt_avg_fulfillment_empty");
  static const Decimal hundred = Decimal::parse_or_zero("100");
  Decimal sum = Decimal::parse_or_zero("0");
  for (const auto& e : report.entries) {
    Decimal v = report_percent(e.fulfillment_pct).value_or(Decimal::parse_or_zero("0"));
    sum = sum + (v > hundred ? hundred : v);
  }
  // Exact at any magnitude the server sends ("-1e50" included), rounded
  // half away from zero to hundredths.
  const std::string pct = sum.divided(report.entries.size(), 2).to_string();
  return tr("rpt_avg_fulfillment_line", {{"pct", pct}, {"count", report.entries.size()}});
}

}  // namespace app
