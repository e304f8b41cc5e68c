// The bookings' pure rules: a receipt's quantity in the base unit, the
// counted and moved quantities of the inventory and transfer grids, and the
// stock CSV file of ticked balances.
#include "app/controller/apps/workspace/warehouses/stock_operations.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/utils/files/csv_io.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::QuantityCellState;
using app::QuantityGridKind;

// Feeds small hand-made units and balance lines to the functions behind stock bookings and
// compares the exact strings they return. Most tests are tables of cases, and the grid tests keep
// one grid through the whole table, so a text set for one case is still there for the next. The
// acting-user test goes through the process-wide service locator, which it empties before and
// after itself. The notice test needs a loaded translation, because it compares finished Russian
// sentences.
app::UnitData pieces_and_boxes(int precision = 3) {
  app::UnitData u;
  u.base = {"pcs", "pieces", "1"};
  // Each additional unit serves a receipt case: box has a real factor of 12, pack a factor that
  // cannot be parsed, and the second pcs a factor of 2 that must lose to the base unit (3 pcs stay
  // 3.000, not 6.000).
  u.additional = {{"box", {"box", "box of 12", "12"}},
                  {"pack", {"pack", "", "not a number"}},
                  {"pcs", {"pcs", "double", "2"}}};
  // The number of digits after the point in a converted quantity: 3 gives "24.000", 2 gives
  // "1.50", 0 gives "6" with no point.
  u.precision = precision;
  return u;
}

// Answers the signed-in user and counts how often it was asked.
class CountingUsers final : public app::UserRepository {
 public:
  // Read at the moment of the call, so a test can change the user between two calls; empty stands
  // for nobody signed in.
  std::string id = "u1";
  int reads = 0;
  app::Task<app::User> get_current_user() override {
    ++reads;
    app::User user;
    user.id = id;
    co_return user;
  }
  // This and the other overrides that throw are plain functions, not coroutines, so an unexpected
  // call fails at once and not when its task is awaited.
  app::Task<app::User> update_name(std::string) override { throw std::logic_error("unused"); }
  app::Task<void> change_password(std::string, std::string, std::string) override {
    throw std::logic_error("unused");
  }
  app::Task<app::UserAvatar> upload_avatar(std::vector<std::uint8_t>, std::string) override {
    throw std::logic_error("unused");
  }
  app::Task<void> delete_avatar() override { throw std::logic_error("unused"); }
  app::Task<std::vector<std::uint8_t>> download_avatar(std::string, std::optional<std::string>) override {
    throw std::logic_error("unused");
  }
  app::Task<app::SelfDeletionChallenge> request_self_deletion(std::string) override {
    throw std::logic_error("unused");
  }
  app::Task<void> confirm_self_deletion(std::string, std::optional<std::string>) override {
    throw std::logic_error("unused");
  }
  app::Task<void> cancel_self_deletion() override { throw std::logic_error("unused"); }
};

// Sets only what the grids and the CSV test need; units, full name and the rest stay at their
// defaults. The name is built from e.product_id because id has been moved from by then: "a" gives
// "Bolt a".
app::StockProductEntry line(std::string id, std::string balance) {
  app::StockProductEntry e;
  e.product_id = std::move(id);
  e.product_name = "Bolt " + e.product_id;
  e.balance = std::move(balance);
  return e;
}

TEST(ReceiptQuantity, ConvertsToTheBaseUnitExactlyAndRefusesWhatIsNoNumber) {
  const std::optional<app::UnitData> units = pieces_and_boxes();
  const std::optional<app::UnitData> none;
  // Columns: units, chosen unit, typed text, expected quantity. The typed number is trimmed,
  // multiplied by the unit's factor and written with the precision's digits: 0.1 box is 0.1 * 12 =
  // 1.2, written "1.200". An empty optional means refused, which must stay distinct from "0.000".
  const std::tuple<std::optional<app::UnitData>, std::optional<std::string>, std::string,
                   std::optional<std::string>>
      cases[] = {
          {units, "box", "2", "24.000"},  // 2 boxes of 12
          {pieces_and_boxes(2), "pcs", " 1.5 ", "1.50"},
          {units, "pcs", "3", "3.000"},          // the base unit wins over an additional of its name
          {units, "pack", "4", "4.000"},         // a factor that is no number counts as 1
          {units, "crate", "4", "4.000"},        // an unknown unit too
          {none, std::nullopt, "0.1", "0.100"},  // no units: factor 1, three digits
          {pieces_and_boxes(0), "box", "0.5", "6"},
          {units, "box", "0.1", "1.200"},       // exact: no binary rounding
          {units, "pcs", "1,5", std::nullopt},  // a decimal comma is refused, never booked as zero
          {units, "pcs", "abc", std::nullopt},
          {units, "pcs", "0", "0.000"},     // a number is booked as typed, zero and
          {units, "box", "-2", "-24.000"},  // negative amounts too
      };
  for (const auto& [u, unit, typed, expected] : cases) {
    EXPECT_EQ(app::receipt_quantity(u, unit, typed), expected) << typed << " " << unit.value_or("-");
  }
  // The base unit comes first, then the additional ones in their own order; a repeated name is
  // kept, so "pcs" appears twice.
  EXPECT_EQ(app::receipt_units(units), (std::vector<std::string>{"pcs", "box", "pack", "pcs"}));
  EXPECT_TRUE(app::receipt_units(none).empty());
  // Without units the hint has two digits, although a quantity without units is written with three
  // (0.1 gives "0.100").
  EXPECT_EQ(app::receipt_quantity_hint(none), "0.00");
  EXPECT_EQ(app::receipt_quantity_hint(units), "0.000");
  EXPECT_EQ(app::receipt_quantity_hint(pieces_and_boxes(0)), "0.") << "whole units: the bare prefix";
}

TEST(ActingUser, EveryJournalWriteReadsTheSignedInUserFromTheServer) {
  auto& locator = app::ServiceLocator::instance();
  // The locator is one object for the whole process, so anything an earlier test registered must
  // go first.
  locator.reset();
  CountingUsers users;
  locator.register_instance(std::make_shared<app::UserUseCases>(users));
  EXPECT_EQ(test::run_task(app::signed_in_user_id()), "u1");
  EXPECT_EQ(test::run_task(app::signed_in_user_id()), "u1");
  EXPECT_EQ(users.reads, 2) << "one GetCurrentUser per booking, none remembered";
  // The use cases read this same object, so clearing the id here changes the next answer. An empty
  // id has to end in an exception, otherwise a booking would carry no user.
  users.id.clear();
  EXPECT_THROW(test::run_task(app::signed_in_user_id()), std::runtime_error) << "nobody signed in";
  // Drops the use cases before users, a local they still work on, leaves scope.
  locator.reset();
}

TEST(QuantityGrid, InventoryCountsStartAtTheBalanceAndNeedOneChange) {
  // b is the unchanged neighbour, c has a balance that cannot be parsed, and a is the line the
  // table below edits.
  app::QuantityGrid grid(QuantityGridKind::inventory, {line("a", "12.5"), line("b", "3"), line("c", "x")});
  EXPECT_EQ(grid.text("a"), "12.5");
  EXPECT_EQ(grid.state("c"), QuantityCellState::invalid) << "a balance that is no number starts red";
  // An invalid line blocks the whole grid, so c gets a valid text first. From here on a's text
  // alone decides whether the grid can be submitted.
  grid.set_text("c", "0");
  EXPECT_FALSE(grid.can_submit()) << "a balance that is no number compares as 0: no change";
  // Columns: text, state, changed. The comparison is by value, so "12.50" is no change from
  // "12.5". Zero is a valid count, a negative one is not, and an empty or invalid text never
  // counts as changed.
  const std::tuple<const char*, QuantityCellState, bool> cases[] = {
      {"12.50", QuantityCellState::valid, false}, {"13", QuantityCellState::valid, true},
      {"0", QuantityCellState::valid, true},      {"", QuantityCellState::empty, false},
      {"1,5", QuantityCellState::invalid, false}, {"-1", QuantityCellState::invalid, false},
  };
  for (const auto& [text, state, changed] : cases) {
    grid.set_text("a", text);
    EXPECT_EQ(grid.state("a"), state) << text;
    EXPECT_EQ(grid.changed("a"), changed) << text;
    EXPECT_EQ(grid.can_submit(), changed) << text;
  }
  // The blanks around the number are dropped in what is sent: " 13 " goes out as "13".
  grid.set_text("a", " 13 ");
  const app::StockQuantities expected{{"a", "13"}, {"b", "3"}, {"c", "0"}};
  EXPECT_EQ(grid.items(), expected) << "every product is sent, unchanged ones with their text";
}

TEST(QuantityGrid, TransferQuantitiesAreAboveZeroAndAtMostTheBalance) {
  app::QuantityGrid grid(QuantityGridKind::transfer, {line("a", "5.000"), line("b", "oops")});
  // A transfer starts with empty cells, unlike an inventory, which starts with the balances.
  EXPECT_EQ(grid.text("a"), "");
  // The valid range is above 0 up to and including the balance: "5" equals the balance 5.000 and
  // passes, "5.0001" is just over it and fails.
  const std::tuple<const char*, QuantityCellState> cases[] = {
      {"5", QuantityCellState::valid},        {"0.001", QuantityCellState::valid},
      {"5.0001", QuantityCellState::invalid}, {"0", QuantityCellState::invalid},
      {"1,5", QuantityCellState::invalid},    {"", QuantityCellState::empty},
  };
  for (const auto& [text, state] : cases) {
    grid.set_text("a", text);
    EXPECT_EQ(grid.state("a"), state) << text;
  }
  grid.set_text("a", "2");
  EXPECT_FALSE(grid.can_submit()) << "every ticked product needs a quantity";
  // With a balance counted as 0, the quantity 1 is already too much; 0 itself is refused as well,
  // so b can never be transferred.
  grid.set_text("b", "1");
  EXPECT_EQ(grid.state("b"), QuantityCellState::invalid) << "a balance that is no number is 0";
}

TEST(QuantityGrid, TheTableKeepsItsWidthsUnderAnIdOfItsKindAndTitle) {
  EXPECT_EQ(app::quantity_table_id(QuantityGridKind::inventory, "Inventory"), "ws_stock_inventory");
  // FNV-1a of "Transfer": the same number on every run.
  EXPECT_EQ(app::quantity_table_id(QuantityGridKind::transfer, "Transfer"), "ws_stock_op_144042150");
  // The title goes into the id as it is shown, so the same grid under a translated title keeps
  // separate widths.
  EXPECT_NE(app::quantity_table_id(QuantityGridKind::transfer, "Перемещение"),
            app::quantity_table_id(QuantityGridKind::transfer, "Transfer"));
}

TEST(StockCsv, FieldsOfABalanceLineAndTheSavedFile) {
  app::StockProductEntry a = line("a", "5.000");
  a.product_name = "Bolt; M8";
  a.product_full_name = "Bolt \"hex\"";
  a.manufacturer_inn = "7700";
  a.product_units = pieces_and_boxes();
  app::StockProductEntry b = line("b", "2.50");
  // An empty second text in the unit leaves out the slash: "kg", where the other unit gives
  // "pcs/pieces".
  b.product_units = app::UnitData{{"kg", "", "1"}, {}, 3};
  app::StockProductEntry c = line("c", "n/a");
  // Nine columns, with the unit at index 6 and the balance at 7. Trailing zeros go ("5.000"
  // becomes "5"), while a balance that is no number is kept as it is. The fields are still raw
  // here; quoting comes with the export text.
  EXPECT_EQ(app::stock_product_csv_fields(a), (std::vector<std::string>{"Bolt; M8", "Bolt \"hex\"", "", "",
                                                                        "", "7700", "pcs/pieces", "5", ""}));
  EXPECT_EQ(app::stock_product_csv_fields(b)[6], "kg");
  EXPECT_EQ(app::stock_product_csv_fields(b)[7], "2.5");
  EXPECT_EQ(app::stock_product_csv_fields(c)[6], "");
  EXPECT_EQ(app::stock_product_csv_fields(c)[7], "n/a");

  EXPECT_EQ(app::ticked_stock_lines({a, b, c}, {"c", "a"}), (std::vector<app::StockProductEntry>{a, c}))
      << "list order, not tick order";
  // A semicolon separates the fields, so a field containing one is put in quotes, and quotes
  // inside a field are doubled. Plain fields such as h1 stay bare.
  const std::string text = app::CsvIo::build_export_text({"h1", "h2"}, {{"Bolt; M8", "Bolt \"hex\""}});
  EXPECT_EQ(text, "h1;h2\n\"Bolt; M8\";\"Bolt \"\"hex\"\"\"\n");
  // Encoding adds the UTF-8 byte order mark in front and turns the "\n" line ends into "\r\n".
  const auto bytes = app::CsvIo::encode_for_download(text);
  const std::string saved(bytes.begin(), bytes.end());
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
}

TEST(BatchNotice, AWarningWithTheCountAndErrorsOrTheCountAlone) {
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  // Asserted, not just expected: without the Russian texts the comparisons below mean nothing.
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("ru"))));
  // batch_notice takes no translator as an argument and finds this one as the current one.
  app::CurrentTranslator current(translator);
  const app::MoveProductResult partly{3, {"a", "b"}};
  const app::MoveProductResult whole{4, {}};
  // Errors in the result choose the first key and make it a warning; none choose the second. The
  // text gives the number of errors (2 here), not their wording.
  const auto warning = app::batch_notice(partly, "ws_stock_transfer_partial", "ws_stock_transfer_done");
  EXPECT_TRUE(warning.warning);
  EXPECT_EQ(warning.text, "Перемещено 3, ошибок: 2");
  const auto info = app::batch_notice(whole, "ws_stock_inventory_partial", "ws_stock_inventory_done");
  EXPECT_FALSE(info.warning);
  EXPECT_EQ(info.text, "Инвентаризация выполнена (4)");
}

}  // namespace
