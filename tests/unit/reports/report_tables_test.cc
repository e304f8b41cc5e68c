// The report tables' texts on small answers: table ids, column titles and
// cells, the report's own lines, the heights, the dates and the
// fulfilment filter and average.
#include "app/controller/apps/workspace/reports/report_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"

namespace {

using Strings = std::vector<std::string>;

// Moscow time all year: UTC+3 without summer time.
struct MoscowTime : test::ScopedTimeZone {
  MoscowTime() : ScopedTimeZone("Europe/Moscow") {}
};

// Fixture for the table tests. Its members are built before the constructor body runs, so the time
// zone is set and a translator exists when English is loaded. The expected titles and cells are
// English texts, so a test without this setup would compare against other strings.
class ReportTables : public ::testing::Test {
 protected:
  // run_task drives the language change to its end before the test body starts. The check is an
  // EXPECT because a gtest ASSERT returns from its function and cannot be used in a constructor.
  ReportTables() { EXPECT_TRUE(test::run_task(translator.change_language(app::Language::from_code("en")))); }

  // Model and article are fixed at M-1 and A-7, so they can be expected in rows without being
  // passed in. An empty manufacturer leaves an empty short name.
  static app::ReportProductInfo product(std::string name, std::string mfr = "", std::string unit = "") {
    app::ReportProductInfo p;
    p.product_name = std::move(name);
    p.product_model = "M-1";
    p.product_article = "A-7";
    p.manufacturer.short_name = std::move(mfr);
    // With no unit given the optional stays unset, so the builder meets a missing unit and not one
    // with an empty name.
    if (!unit.empty()) p.unit = app::ReportUnitData{app::ReportUnitItem{std::move(unit)}};
    return p;
  }
  // Returns a copy of the row, because callers pass a temporary table that is gone at the end of
  // their statement.
  static Strings cells(const app::ReportTableData& t, std::size_t row) { return t.rows->at(row); }
  // 14 March 2026, 09:05 in Moscow (06:05 UTC).
  static app::DateTime march14() { return app::DateTime::in_utc(1773468300LL * 1000000); }

  // Declared first, so it is set up before the translator and released after it.
  MoscowTime zone;
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  // Refers to the translator above and must stay declared after it, so that it is destroyed first.
  app::CurrentTranslator current{translator};
};

TEST_F(ReportTables, EachKindHasItsTableIdAndColumns) {
  struct Case {
    app::WsReport report;
    app::SupplyReportMode mode;
    std::string id;
    Strings keys;
  };
  const Strings p{"p_name", "p_model", "p_article", "p_mfr", "p_unit"};
  // Copies the five shared product columns and appends the tail, e.g. with({"balance"}) gives
  // p_name, p_model, p_article, p_mfr, p_unit, balance.
  const auto with = [&p](Strings tail) {
    Strings keys = p;
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
  };
  using M = app::SupplyReportMode;
  // SupplyFulfillmentReport appears three times because the mode, not the type, picks its table
  // id; over_supply also drops the pct column. User activity and the product card go without the
  // shared product columns.
  const std::vector<Case> cases = {
      {app::AbcAnalysisReport{}, M::fulfillment, "rpt_abc",
       with({"movement", "ops", "share", "cumul", "cat"})},
      {app::UserActivityReport{},
       M::fulfillment,
       "rpt_activity",
       {"user", "email", "ops", "total", "moves", "inv", "storno"}},
      {app::StornoReport{}, M::fulfillment, "rpt_storno",
       with({"qty", "orig_date", "storno_date", "source", "dest", "orig_user", "storno_user", "note"})},
      {app::InventoryReport{}, M::fulfillment, "rpt_inventory",
       with({"date", "stock", "before", "after", "diff", "user"})},
      {app::OrganizationDebtsReport{}, M::fulfillment, "rpt_org_debts",
       with({"tgt", "debtor", "cre", "src", "debt"})},
      {app::SettlementReport{}, M::fulfillment, "rpt_settlement",
       with({"provider", "target", "planned", "delivered", "debt", "actual"})},
      {app::StockTransfersReport{}, M::fulfillment, "rpt_transfers",
       with({"date", "qty", "source", "dest", "user", "note"})},
      {app::ProductCardReport{},
       M::fulfillment,
       "rpt_pcard",
       {"date", "source", "dest", "type", "qty", "after", "user", "note"}},
      {app::TurnoverReport{}, M::fulfillment, "rpt_turnover",
       with({"opening", "incoming", "outgoing", "closing"})},
      {app::StockBalanceReport{}, M::fulfillment, "rpt_balance", with({"balance"})},
      {app::SupplyStatementReport{}, M::fulfillment, "rpt_supply_statement",
       with({"planned", "delivered", "remaining", "on_stocks", "need"})},
      {app::SupplyFulfillmentReport{}, M::fulfillment, "rpt_supply",
       with({"planned", "balance", "diff", "pct"})},
      {app::SupplyFulfillmentReport{}, M::under_fulfillment, "rpt_underfulfillment",
       with({"planned", "balance", "diff", "pct"})},
      {app::SupplyFulfillmentReport{}, M::over_supply, "rpt_oversupply",
       with({"planned", "balance", "diff"})},
  };
  for (const auto& c : cases) {
    const auto t = app::build_report_table_data(c.report, c.mode);
    EXPECT_EQ(t.table_id, c.id);
    Strings keys;
    for (const auto& col : t.columns) keys.push_back(col.key);
    // Compares the whole list, so a changed column order fails as well as a missing key.
    EXPECT_EQ(keys, c.keys) << c.id;
    // No rows: every title is still there, and the smallest height.
    EXPECT_EQ(t.headers().size(), c.keys.size()) << c.id;
    EXPECT_TRUE(t.rows->empty());
    EXPECT_EQ(t.natural_height(), 200);
  }
  const auto abc = app::build_report_table_data(app::AbcAnalysisReport{}, M::fulfillment);
  EXPECT_EQ(abc.headers().at(0), "Name");
  EXPECT_EQ(abc.columns.at(0).width, 200);
  EXPECT_EQ(abc.columns.back().width, 100);
  EXPECT_FALSE(abc.fallback_text);
  // An empty report variant gives a fallback text in place of a table, while a real report without
  // rows, as just above, does not.
  EXPECT_TRUE(app::build_report_table_data(std::monostate{}, M::fulfillment).fallback_text.has_value());
  EXPECT_EQ(app::supply_report_mode_text(M::over_supply), "SupplyReportMode.overSupply");
}

// Three rows still get the floor of 200, ten give 484 between the limits, and from eleven on the
// height stays at the ceiling of 500.
TEST_F(ReportTables, NaturalHeightFollowsTheRowsWithinItsLimits) {
  for (const auto& [count, height] :
       std::vector<std::pair<int, double>>{{3, 200}, {10, 484}, {11, 500}, {40, 500}}) {
    app::StockBalanceReport r;
    // Default-made entries are enough here, since the expected height depends on the row count
    // alone.
    r.entries.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(app::build_report_table_data(r, {}).natural_height(), height) << count;
  }
}

TEST_F(ReportTables, CellsKeepTheServersTextsAndFormatDatesCountsAndDirections) {
  app::AbcAnalysisReport abc;
  // The quantity keeps its trailing zeros and the shares their decimal comma, as the server sent
  // them; the integer 7 is turned into text.
  abc.entries.push_back({product("Bolt", "Krepezh", "pcs"), "12.500", 7, "41,2", "41,2", "A"});
  EXPECT_EQ(cells(app::build_report_table_data(abc, {}), 0),
            (Strings{"Bolt", "M-1", "A-7", "Krepezh", "pcs", "12.500", "7", "41,2", "41,2", "A"}));

  // Without manufacturer and units the cells are empty.
  app::StornoReport storno;
  app::StornoReportEntry s;
  s.product = product("Nut");
  // The original date is set and the storno date is not. The missing date shows as a dash, while
  // missing texts such as source, destination and note stay empty.
  s.original_date = march14();
  s.quantity = "3";
  s.original_user = "ann@x.ru";
  storno.entries.push_back(s);
  EXPECT_EQ(cells(app::build_report_table_data(storno, {}), 0),
            (Strings{"Nut", "M-1", "A-7", "", "", "3", "14.03.2026 09:05", "—", "", "", "ann@x.ru", "", ""}));

  app::UserActivityReport activity;
  activity.entries.push_back({"Ann", "ann@x.ru", 12, "30.5", 4, 2, 1});
  EXPECT_EQ(cells(app::build_report_table_data(activity, {}), 0),
            (Strings{"Ann", "ann@x.ru", "12", "30.5", "4", "2", "1"}));

  app::ProductCardReport card;
  card.product = product("Bolt");
  // Model and article are cleared so that the product's own lines shrink to the name; manufacturer
  // and unit are already empty.
  card.product.product_model.clear();
  card.product.product_article.clear();
  // Entries are filled by position, with the note "n" before the user "ann", but the table puts
  // the user column first, so the expected row ends in "ann", "n". The flag true becomes
  // "Incoming".
  card.entries.push_back({march14(), "Central", "Shelf", "2", true, "10", "n", "ann"});
  card.entries.push_back({std::nullopt, "Shelf", "", "1", false, "9", "", "bob"});
  const auto t = app::build_report_table_data(card, {});
  EXPECT_EQ(cells(t, 0),
            (Strings{"14.03.2026 09:05", "Central", "Shelf", "Incoming", "2", "10", "ann", "n"}));
  EXPECT_EQ(cells(t, 1).at(3), "Outgoing");
  EXPECT_EQ(cells(t, 1).at(0), "—");
  // A product with only its name has one product line, above the grid too.
  EXPECT_EQ(t.info_lines, (Strings{"Product: Bolt"}));
  EXPECT_EQ(t.header_lines, t.info_lines);
}

TEST_F(ReportTables, ReportLinesOfProductsDebtorsAndSupplyStatement) {
  app::ProductCardReport card;
  card.product = product("Bolt", "Krepezh", "pcs");
  EXPECT_EQ(app::build_report_table_data(card, {}).info_lines,
            (Strings{"Product: Bolt", "Model: M-1", "Article: A-7", "Manufacturer: Krepezh", "Unit: pcs"}));

  app::OrganizationDebtsReport debts;
  // The list holds a duplicate, an empty path and an unsorted order on purpose: 2.1, empty, 1.4,
  // 2.1 must come out as "1.4, 2.1".
  for (const char* debtor : {"2.1", "", "1.4", "2.1"}) {
    app::OrganizationDebtEntry e;
    e.debtor_path = debtor;
    debts.entries.push_back(e);
  }
  const auto t = app::build_report_table_data(debts, {});
  EXPECT_EQ(t.info_lines, (Strings{"Debtor: 1.4, 2.1"}));
  EXPECT_TRUE(t.header_lines.empty());  // written to the spreadsheet only
  // Keeps just the entry with the empty debtor. The line must then disappear altogether, not
  // remain as a label without a value.
  debts.entries = {debts.entries[1]};
  EXPECT_TRUE(app::build_report_table_data(debts, {}).info_lines.empty());

  app::SupplyStatementReport statement;
  statement.supply_stock_name = "Main";
  // Without stock names the "Stocks" line is left out; it appears once names are set below.
  EXPECT_EQ(app::supply_statement_context_lines(statement), (Strings{"Supply stock: Main"}));
  statement.stock_names_with_entries = {"North", "Shelf 2"};
  const auto st = app::build_report_table_data(statement, {});
  EXPECT_EQ(st.info_lines, (Strings{"Supply stock: Main", "Stocks: North, Shelf 2"}));
  EXPECT_EQ(st.header_lines, st.info_lines);
  EXPECT_TRUE(st.header_wraps);
}

TEST_F(ReportTables, FulfilmentFilterAndAverage) {
  // Builds a report with one entry per text and nothing else filled, since the filter and the
  // average are tested on the percentage alone.
  const auto report = [](Strings pcts) {
    app::SupplyFulfillmentReport r;
    for (auto& p : pcts) {
      app::SupplyFulfillmentEntry e;
      e.fulfillment_pct = p;
      r.entries.push_back(e);
    }
    return r;
  };
  // Below 100 stays (a text that is no number counts as 0); 100 and above go.
  const auto under = app::under_fulfillment_rows(report({"100%", "85,5 %", "n/a", "120", " 99.99 "}));
  Strings kept;
  for (const auto& e : under.entries) kept.push_back(e.fulfillment_pct);
  // The kept rows hold their original order and raw text: the comma, the percent sign and the
  // spaces are read past for the comparison but not removed.
  EXPECT_EQ(kept, (Strings{"85,5 %", "n/a", " 99.99 "}));
  EXPECT_TRUE(app::under_fulfillment_rows(report({"100", "150 %"})).entries.empty());

  // Each value is capped at 100 before averaging, so 120 and 50 give (100 + 50) / 2 = 75, not 85.
  EXPECT_EQ(app::supply_fulfillment_line(report({"120 %", "50"})),
            "Average fulfilment: 75.00 % over 2 positions");
  // A text that is no number adds 0 but still counts as a position.
  EXPECT_EQ(app::supply_fulfillment_line(report({"abc"})), "Average fulfilment: 0.00 % over 1 positions");
  // 33.335 / 3 = 11.1116..., which rounds to 11.11.
  EXPECT_EQ(app::supply_fulfillment_line(report({"33,335", "0", "0"})),
            "Average fulfilment: 11.11 % over 3 positions");
  EXPECT_EQ(app::supply_fulfillment_line(report({"0.005"})), "Average fulfilment: 0.01 % over 1 positions");
  // No entries means nothing to divide by, so a separate text is shown.
  EXPECT_EQ(app::supply_fulfillment_line(report({})), app::tr("rpt_avg_fulfillment_empty"));
  // Values far past any machine integer and negative ones are averaged exactly.
  EXPECT_EQ(app::supply_fulfillment_line(report({"-1e50", "50"})),
            "Average fulfilment: -" + std::string("4") + std::string(47, '9') + "75.00 % over 2 positions");
  // A negative value that rounds to zero is shown without a minus sign.
  EXPECT_EQ(app::supply_fulfillment_line(report({"-0.004"})), "Average fulfilment: 0.00 % over 1 positions");
  // Negative values are not raised to 0: (-3 - 0.005) / 2 = -1.5025, shown as -1.50.
  EXPECT_EQ(app::supply_fulfillment_line(report({"-3", "-0.005"})),
            "Average fulfilment: -1.50 % over 2 positions");

  // Only the fulfilment mode shows the average, above the grid and as its line.
  const auto t = app::build_report_table_data(report({"50"}), app::SupplyReportMode::fulfillment);
  EXPECT_EQ(t.info_lines, (Strings{"Average fulfilment: 50.00 % over 1 positions"}));
  EXPECT_EQ(t.header_lines, t.info_lines);
  EXPECT_TRUE(app::build_report_table_data(report({"50"}), app::SupplyReportMode::under_fulfillment)
                  .info_lines.empty());
}

TEST_F(ReportTables, DatesInLocalTime) {
  EXPECT_EQ(app::format_report_date_time(march14()), "14.03.2026 09:05");
  // The same instant already converted to local time must not be shifted by three hours a second
  // time.
  EXPECT_EQ(app::format_report_date_time(march14().to_local()), "14.03.2026 09:05");
  EXPECT_EQ(app::format_report_date_time(std::nullopt), "—");
}

}  // namespace
