// The report models and the report entities built from them for display
// and spreadsheet export: the product block, the user shown in an entry,
// UTC report dates, the supply statement's stock names, and replies shared
// by several reports.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/data/mappers/ws_report_mappers.h"
#include "quenlo/ws_reports.pb.h"

namespace {

// Reads a message written in protobuf text format. ParseFromString returns false on a syntax error
// or an unknown field, and the throw then fails the test at once, where a half-filled message
// would give misleading mismatches later. The message type cannot be deduced from the argument, so
// callers name it.
template <typename Message>
Message parse(const std::string& text) {
  Message m;
  if (!google::protobuf::TextFormat::ParseFromString(text, &m)) throw std::runtime_error("bad text");
  return m;
}

// Sends each text through both steps, protocol to DTO and DTO to domain, and checks the unit after
// each of them, so a failure shows which step lost it.
TEST(ReportModels, ProductBlockKeepsWhatTheReportShows) {
  struct Case {
    const char* text;
    std::string manufacturer;
    bool has_unit;
    std::string unit_name;
  };
  // The second case has a unit with a precision but no base: the unit is still present, while its
  // name is empty. The third has an additional unit "кор" as well, and the name must come from the
  // base, "шт".
  const std::vector<Case> cases = {
      {R"(product_name: "Болт" product_model: "M8" product_article: "A-1")", "", false, ""},
      {R"(product_name: "Болт" manufacturer { inn: "7707" short_name: "Завод" } unit { precision: 2 })",
       "Завод", true, ""},
      {R"(product_name: "Болт" unit { base { name: "шт" full_name: "Штука" to_base: "1" }
          additional { key: "box" value { name: "кор" to_base: "10" } } })",
       "", true, "шт"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // from_proto returns a DTO that owns its data, as the parsed message is a temporary gone at
    // the end of this statement.
    const auto dto = app::ReportProductInfoDto::from_proto(parse<quenlo::ReportProductInfo>(c.text));
    EXPECT_EQ(dto.unit.has_value(), c.has_unit);
    const app::ReportProductInfo info = app::to_domain(dto);
    EXPECT_EQ(info.product_name, "Болт");
    EXPECT_EQ(info.manufacturer.short_name, c.manufacturer);
    EXPECT_EQ(info.unit.has_value(), c.has_unit);
    EXPECT_EQ(info.unit_name(), c.unit_name);
  }
  // Every text of the block read: only name, model and article stay, and
  // the base unit's name.
  EXPECT_EQ(
      app::to_domain(app::ReportProductInfoDto::from_proto(parse<quenlo::ReportProductInfo>(
          R"(product_id: "p" product_name: "Болт" product_full_name: "Болт М8" product_model: "M8"
                   product_article: "A-1" product_description: "d" unit { base { name: "шт" } })"))),
      (app::ReportProductInfo{"Болт", "M8", "A-1", {""}, app::ReportUnitData{app::ReportUnitItem{"шт"}}}));
}

// The same three name and email pairs go through four kinds of entry, as each kind has its own
// mapper and could choose differently.
TEST(ReportModels, EntriesShowTheUsersEmailElseTheName) {
  struct Case {
    const char* name;
    const char* email;
    std::string shown;
  };
  // With an email the name is not shown at all; with neither the user is an empty text, not a
  // placeholder.
  for (const Case& c : std::vector<Case>{{"Иван", "", "Иван"}, {"Иван", "i@x.ru", "i@x.ru"}, {"", "", ""}}) {
    SCOPED_TRACE(c.name + std::string("/") + c.email);
    quenlo::InventoryReportEntry inventory;
    // Both fields are set even when empty, so an email set to an empty text must count as no
    // email.
    inventory.set_user_name(c.name);
    inventory.set_user_email(c.email);
    EXPECT_EQ(app::to_domain(app::InventoryReportEntryDto::from_proto(inventory)).user, c.shown);

    quenlo::StockTransferEntry transfer;
    transfer.set_user_name(c.name);
    transfer.set_user_email(c.email);
    EXPECT_EQ(app::to_domain(app::StockTransferEntryDto::from_proto(transfer)).user, c.shown);

    quenlo::ProductCardEntry card;
    card.set_user_name(c.name);
    card.set_user_email(c.email);
    EXPECT_EQ(app::to_domain(app::ProductCardEntryDto::from_proto(card)).user, c.shown);

    // A reversal's two users are chosen each on its own.
    quenlo::StornoReportEntry storno;
    storno.set_original_user(c.name);
    storno.set_original_user_email(c.email);
    storno.set_storno_user("Пётр");
    storno.set_storno_user_email("p@x.ru");
    const app::StornoReportEntry reversal = app::to_domain(app::StornoReportEntryDto::from_proto(storno));
    EXPECT_EQ(reversal.original_user, c.shown);
    EXPECT_EQ(reversal.storno_user, "p@x.ru");
  }
}

// Changes the TZ variable of the whole process, so it is put back at the end for the tests that
// run after this one.
TEST(ReportModels, ReportDatesAreUtcAndAZeroOrMissingTimeIsNone) {
  // A time zone far from UTC, so a local reading would show another day.
  const char* old_tz = std::getenv("TZ");
  // A copy is needed because setenv below may invalidate the text that getenv points to.
  const std::string saved = old_tz ? old_tz : "";
  // POSIX writes the offset with the sign reversed, so "VLA-10" means ten hours ahead of UTC.
  // Midnight UTC would read as 10:00 here, which the hour checked below would reveal.
  setenv("TZ", "VLA-10", 1);
  // Makes the C library take up the new TZ; without it, later local conversions could go on using
  // the old zone.
  tzset();

  const auto transfers = app::to_domain(app::StockTransfersResponseDto::from_proto(
      parse<quenlo::StockTransfersResponse>(R"(entries { date { seconds: 1704067200 nanos: 1500 } })")));
  ASSERT_EQ(transfers.entries.size(), 1u);
  ASSERT_TRUE(transfers.entries[0].date);
  EXPECT_TRUE(transfers.entries[0].date->utc);
  // 1704067200 seconds make 1704067200000000 microseconds, and 1500 nanoseconds add 1, the
  // remaining 500 being cut off.
  EXPECT_EQ(transfers.entries[0].date->micros, 1704067200'000001LL);
  // The date carries its own utc mark, so the conversion gives 2024-01-01 00:00 in spite of the
  // zone set above.
  const app::CivilTime shown = app::civil_time(*transfers.entries[0].date);
  EXPECT_EQ(std::make_tuple(shown.year, shown.month, shown.day, shown.hour, shown.minute),
            std::make_tuple(std::int64_t{2024}, 1, 1, 0, 0));

  const auto storno = app::to_domain(app::StornoReportResponseDto::from_proto(
      parse<quenlo::StornoReportResponse>(R"(entries { original_date { seconds: 0 nanos: 0 } }
                                              entries { original_date { seconds: 1 } storno_date { seconds: 2 } })")));
  ASSERT_EQ(storno.entries.size(), 2u);
  // The first entry has a date message holding zero and no second date at all; both must come out
  // as no date, not as 1970.
  EXPECT_FALSE(storno.entries[0].original_date);
  EXPECT_FALSE(storno.entries[0].storno_date);
  // One second past zero is already a real date, so zero alone stands for "none" here.
  EXPECT_EQ(storno.entries[1].original_date, app::DateTime::in_utc(1'000'000));
  EXPECT_EQ(storno.entries[1].storno_date, app::DateTime::in_utc(2'000'000));

  // old_tz is compared with null and not read, as its text may be gone by now. A variable that was
  // not set is removed again, since an empty TZ is not the same as none.
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The reply carries stock ids, and the names come from the caller: a map for the stocks with
// entries and a ready text for the supply stock.
TEST(ReportModels, SupplyStatementNamesTheChosenStocksThatHaveEntries) {
  const auto dto = app::SupplyStatementResponseDto::from_proto(parse<quenlo::SupplyStatementResponse>(
      R"(entries { product { product_name: "Болт" } planned_qty: "10" delivered_qty: "4" remaining_qty: "6"
                   on_stocks_qty: "3" need_qty: "3" substituted_qty: "1" analog_in_qty: "2" }
         supply_stock_id: "ignored" stock_ids_with_entries: "s2" stock_ids_with_entries: "s1"
         stock_ids_with_entries: "s3" stock_ids_with_entries: "s1")"));
  // s2 is left out on purpose: it comes first in the reply and must be skipped without leaving an
  // empty name.
  const std::map<std::string, std::string> names = {{"s1", "Склад 1"}, {"s3", "Склад 3"}};
  const app::SupplyStatementReport report = app::to_domain(dto, names, "Главный");
  EXPECT_EQ(report.supply_stock_name, "Главный");
  // The reply lists s2, s1, s3, s1. Its order is kept and the repeated s1 gives its name twice, so
  // the mapper neither sorts nor removes duplicates.
  EXPECT_EQ(report.stock_names_with_entries, (std::vector<std::string>{"Склад 1", "Склад 3", "Склад 1"}));
  ASSERT_EQ(report.entries.size(), 1u);
  // The six quantities stay as texts; substituted_qty and analog_in_qty from the reply have no
  // place in the entity.
  EXPECT_EQ(report.entries[0],
            (app::SupplyStatementEntry{{"Болт", "", "", {""}, std::nullopt}, "10", "4", "6", "3", "3"}));

  // Names only for stocks the reply does not list: none at all.
  EXPECT_TRUE(app::to_domain(dto, {{"s9", "Другой"}}, "").stock_names_with_entries.empty());
}

// "Б" is sent before "А", so sorting by name in a mapper would fail here. The other replies check
// which fields are kept and that server texts are not reformatted.
TEST(ReportModels, EntriesAreShapedInTheServersOrder) {
  const auto settlement = app::to_domain(app::SettlementResponseDto::from_proto(parse<
                                                                                quenlo::SettlementResponse>(
      R"(entries { product { product_name: "Б" } provider_id: "s1" provider_name: "Поставщик" target_id: "s2"
                   target_name: "Объект" planned_qty: "5" delivered_qty: "2" debt_qty: "3" actual_source: "Склад"
                   substituted_qty: "9" }
         entries { product { product_name: "А" } })")));
  ASSERT_EQ(settlement.entries.size(), 2u);
  // The provider and target ids and the substituted quantity are dropped; the two names stay.
  EXPECT_EQ(settlement.entries[0],
            (app::SettlementEntry{
                {"Б", "", "", {""}, std::nullopt}, "Поставщик", "Объект", "5", "2", "3", "Склад"}));
  EXPECT_EQ(settlement.entries[1].product.product_name, "А");

  const auto fulfilment = app::to_domain(app::SupplyFulfillmentResponseDto::from_proto(
      parse<quenlo::SupplyFulfillmentResponse>(R"(entries { planned_qty: "10" balance_qty: "7" diff_qty: "-3"
                                                            fulfillment_pct: "70,0%" effective_plan_qty: "1" })")));
  ASSERT_EQ(fulfilment.entries.size(), 1u);
  // The percentage is a finished text with a decimal comma and its sign, and it must not be parsed
  // into a number on the way.
  EXPECT_EQ(fulfilment.entries[0].fulfillment_pct, "70,0%");
  EXPECT_EQ(fulfilment.entries[0].diff_qty, "-3");

  const auto debts =
      app::to_domain(app::OrganizationDebtsResponseDto::from_proto(parse<quenlo::OrganizationDebtsResponse>(
          R"(entries { target_path: "1.2" creditor_path: "1" source_stock_path: "3"
                                                            source_stock_id: "s3" debt_qty: "4" debtor_id: "s2"
                                                            debtor_path: "1.2.5" })")));
  // The ids s3 and s2 are dropped and the paths kept. With no product in the entry, its block is
  // the default one; at() fails the test with an exception if the list is empty.
  EXPECT_EQ(debts.entries.at(0), (app::OrganizationDebtEntry{{}, "1.2", "1", "3", "4", "1.2.5"}));

  const auto activity = app::to_domain(app::UserActivityResponseDto::from_proto(parse<
                                                                                quenlo::UserActivityResponse>(
      R"(entries { user_id: "u1" user_name: "Иван" user_email: "i@x.ru" operation_count: 7 total_quantity: "12.5"
                   move_count: 4 inventory_count: 2 storno_count: 1 })")));
  // Unlike the entries above that show one user text, this one keeps name and email side by side.
  EXPECT_EQ(activity.entries.at(0), (app::UserActivityEntry{"Иван", "i@x.ru", 7, "12.5", 4, 2, 1}));

  const auto abc = app::to_domain(app::AbcAnalysisResponseDto::from_proto(parse<quenlo::AbcAnalysisResponse>(
      R"(entries { total_movement: "100" operation_count: 3 share_pct: "80" cumulative_pct: "80" category: "A" }
         stock_name: "Склад")")));
  // The operation count is a number, while both percentages remain texts as sent.
  EXPECT_EQ(abc.entries.at(0), (app::AbcAnalysisEntry{{}, "100", 3, "80", "80", "A"}));
}

// The product belongs to the reply and not to its entries, so it must survive an empty list.
TEST(ReportModels, AProductCardWithoutEntriesStillNamesItsProduct) {
  const auto card = app::to_domain(app::ProductCardResponseDto::from_proto(
      parse<quenlo::ProductCardResponse>(R"(product { product_name: "Болт" } stock_name: "Склад")")));
  EXPECT_TRUE(card.entries.empty());
  EXPECT_EQ(card.product.product_name, "Болт");

  // No product in the reply: an empty product block, never a failure.
  const auto bare = app::to_domain(app::ProductCardResponseDto::from_proto(parse<quenlo::ProductCardResponse>(
      R"(entries { quantity: "2" is_incoming: true balance_after: "5" })")));
  // The missing product equals a default-built block, so callers can read its texts without a
  // check.
  EXPECT_EQ(bare.product, app::ReportProductInfo{});
  ASSERT_EQ(bare.entries.size(), 1u);
  EXPECT_TRUE(bare.entries[0].is_incoming);
  // An entry sent without a date has none, as in the other reports.
  EXPECT_FALSE(bare.entries[0].date);
}

}  // namespace
