// The quantity text, sign, counted quantity and status of journal entries.
#include <gtest/gtest.h>

#include "app/controller/apps/workspace/journal/journal_entry_status.h"
#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"

namespace {

using app::StockJournal;
using Id = std::optional<std::string>;

// Builds an entry from the fields these tests use. With millis at 0, created_at is left untouched,
// so tests that depend on the order of entries pass a time for each one.
StockJournal entry(std::string id, std::string quantity, Id debit, Id credit, bool active = true,
                   bool inventory = false, std::int64_t millis = 0, bool cancelled = false) {
  StockJournal e;
  e.id = std::move(id);
  e.quantity = std::move(quantity);
  e.stock_dt_id = std::move(debit);
  e.stock_kt_id = std::move(credit);
  e.is_active = active;
  e.is_inventory = inventory;
  e.is_cancelled = cancelled;
  if (millis) e.created_at = app::DateTime::in_utc(millis * 1000);
  return e;
}

TEST(JournalQuantity, FormatsParsableTextsAndLeavesTheRestUnchanged) {
  // A text that is not a decimal comes back as it was, so "1,5" is not read as 1.5. Empty and
  // absent texts also stay distinct.
  const std::pair<Id, Id> cases[] = {
      {"10.000", "10"}, {" 7 ", "7"},   {"2.50", "2.5"}, {"0.1", "0.1"}, {"-0", "0"},
      {"1,5", "1,5"},   {"abc", "abc"}, {"", ""},        {"NaN", "NaN"}, {std::nullopt, std::nullopt},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(app::format_journal_quantity(text), shown) << text.value_or("none");
  EXPECT_FALSE(app::parse_journal_quantity(std::string("Infinity")));
}

TEST(JournalQuantity, SignAndTextByTheViewedStock) {
  // The sign and the text come from two functions and are checked separately because they can
  // differ: the inventory with s1 on both sides is signed "+" while its text is "-3".
  struct Case {
    StockJournal e;
    Id viewed;
    // A counted quantity replaces the entry's own quantity in the text and carries no sign:
    // "12.50" is shown as "12.5" instead of "+3". An empty one counts as absent, so the last row
    // still shows "+3".
    Id counted;
    const char* sign;
    const char* text;
  };
  const Case cases[] = {
      // Ordinary entries: the active flag alone signs them.
      {entry("r", "2.50", "s1", std::nullopt, false), "s1", std::nullopt, "-", "2.5"},
      {entry("r", "2", "s1", std::nullopt, true), "s9", std::nullopt, "+", "2"},
      {entry("t", "1", "s2", "s1", true), "s1", std::nullopt, "+", "1"},
      // Inventories: by the side of the viewed stock, or by the present side.
      {entry("i", "3.0", std::nullopt, "s1", true, true), "s1", std::nullopt, "-", "-3"},
      {entry("i", "3", "s1", std::nullopt, false, true), "s1", std::nullopt, "+", "+3"},
      {entry("i", "3", "s1", std::nullopt, false, true), "s1", "12.50", "+", "12.5"},
      {entry("i", "3", "s2", std::nullopt, false, true), "s1", std::nullopt, "-", "3"},
      {entry("i", "3", "s1", "s1", true, true), "s1", std::nullopt, "+", "-3"},
      {entry("i", "3", "s1", "s2", true, true), std::nullopt, std::nullopt, "+", "-3"},
      {entry("i", "3", "s1", std::nullopt, false, true), std::nullopt, "", "+", "+3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::journal_movement_sign(c.e, c.viewed), c.sign)
        << c.e.id << " " << c.viewed.value_or("none");
    EXPECT_EQ(app::journal_quantity_display(c.e, c.counted, c.viewed), c.text)
        << c.e.id << " " << c.viewed.value_or("none");
  }
}

TEST(JournalQuantity, CountedQuantitiesAreReconstructedFromTheBalance) {
  // Newest first: a receipt of 2, an inventory that added 3, a transfer of 1 out.
  const std::vector<StockJournal> entries = {
      entry("transfer", "1", "s2", "s1", true, false, 1000),
      entry("receipt", "2", "s1", std::nullopt, true, false, 3000),
      entry("inventory", "3", "s1", std::nullopt, true, true, 2000),
  };
  // The entries are listed out of time order on purpose. By time the receipt is the newest, so 10
  // - 2 = 8 is the balance right after the inventory. Walking the list as given would first undo
  // the older transfer and reach 10 + 1 - 2 = 9.
  EXPECT_EQ(app::build_inventory_counted_quantities("10", entries, "s1"),
            (std::map<std::string, std::string>{{"inventory", "8"}}));
  // Exact: 0.3 - 0.1 - 0.2 leaves 0, never 5.551115123125783e-17.
  const std::vector<StockJournal> tenths = {
      entry("a", "0.1", "s1", std::nullopt, true, false, 3000),
      entry("b", "0.2", "s1", std::nullopt, true, false, 2000),
      entry("c", "5", "s1", std::nullopt, true, true, 1000),
  };
  // A counted quantity of zero is still reported; only an inventory whose own quantity is zero is
  // left out.
  EXPECT_EQ(app::build_inventory_counted_quantities("0.3", tenths, "s1").at("c"), "0");
  // Not counted: a zero inventory, one of another stock, a cancelled one
  // (whose effect is still taken off), and every entry of an unparsable balance.
  const std::vector<StockJournal> others = {
      entry("zero", "0", "s1", std::nullopt, true, true, 4000),
      entry("elsewhere", "4", "s2", std::nullopt, true, true, 3000),
      entry("cancelled", "2", "s1", std::nullopt, true, true, 2000, true),
      entry("kept", "1", "s1", std::nullopt, true, true, 1000),
  };
  // Going back from 5, the zero entry and the one of s2 change nothing and the cancelled one takes
  // off 2, so "kept" was counted at 3.
  EXPECT_EQ(app::build_inventory_counted_quantities("5", others, "s1"),
            (std::map<std::string, std::string>{{"kept", "3"}}));
  // An unparsable or absent balance gives an empty map, not quantities worked out from zero.
  EXPECT_TRUE(app::build_inventory_counted_quantities("n/a", others, "s1").empty());
  EXPECT_TRUE(app::build_inventory_counted_quantities(std::nullopt, others, "s1").empty());
}

TEST(JournalStatus, FirstMatchWins) {
  using K = app::JournalEntryStatusKind;
  struct Case {
    bool cancelled, inventory;
    Id storno;
    K kind;
    const char* key;
  };
  // The first two rows also meet a later condition, which fixes the order: cancelled, then storno,
  // then inventory, then active. The third row shows that an empty storno id counts as none.
  const Case cases[] = {
      {true, false, "x", K::cancelled, "cancelled"},
      {false, true, "x", K::storno, "storno"},
      {false, true, "", K::inventory, "inventory"},
      {false, false, std::nullopt, K::active, "active"},
  };
  // The kind and the key are separate functions over the same three inputs, so both are checked on
  // every row to keep them in step.
  for (const auto& c : cases) {
    EXPECT_EQ(app::journal_entry_status_kind(c.cancelled, c.inventory, c.storno), c.kind);
    EXPECT_EQ(app::journal_entry_status_key(c.cancelled, c.inventory, c.storno), c.key);
  }
}

}  // namespace
