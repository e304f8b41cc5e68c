// What a stock journal entry shows as its quantity and sign, seen from one
// stock (the viewed stock) or from none, and the quantities that
// inventories counted, reconstructed backwards from a stock's current
// balance. Quantities are decimal texts and all arithmetic is exact.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/ws_stock.h"
#include "app/utils/decimal/decimal.h"

namespace app {

// The facts the quantity rules read, so both entry types share one set of
// rules.
struct JournalQtyView {
  std::string quantity;
  std::optional<std::string> debit_stock_id;   // receives the quantity
  std::optional<std::string> credit_stock_id;  // gives the quantity
  bool active = false;
  bool inventory = false;

  static JournalQtyView from_full(const StockJournalFull& entry);
  static JournalQtyView from_journal(const StockJournal& entry);
};

// Trimmed; a point as separator and an optional exponent. None for a
// missing, blank or malformed text ("1,5", "NaN" and "Infinity" included).
std::optional<Decimal> parse_journal_quantity(const std::optional<std::string>& text);
// Integral values without a fraction ("5.000" is "5"), others without
// trailing zeros; a text that does not parse comes back unchanged.
std::optional<std::string> format_journal_quantity(const std::optional<std::string>& text);

// "+" or "-". Only inventories are signed by the side of the viewed stock;
// other entries by their active flag.
std::string journal_movement_sign(const JournalQtyView& entry,
                                  const std::optional<std::string>& viewed_stock_id);
std::string journal_movement_sign(const StockJournal& entry,
                                  const std::optional<std::string>& viewed_stock_id);
std::string journal_movement_sign_full(const StockJournalFull& entry);

// The formatted quantity; an inventory shows its counted quantity when one
// is given, else its quantity signed by the side of the viewed stock.
std::string journal_quantity_display(const JournalQtyView& entry, const std::optional<std::string>& counted,
                                     const std::optional<std::string>& viewed_stock_id);
std::string journal_quantity_display(const StockJournal& entry, const std::optional<std::string>& counted,
                                     const std::optional<std::string>& viewed_stock_id);
std::string journal_quantity_display_full(const StockJournalFull& entry);

// The entry's effect on the viewed stock: +quantity when it receives,
// -quantity when it gives, 0 otherwise (also for a malformed quantity).
Decimal signed_stock_effect(const JournalQtyView& entry, const std::string& viewed_stock_id);
// Milliseconds since the epoch, rounded down; 0 without a creation time.
std::int64_t journal_entry_time(const StockJournal& entry);

// Entry id to the stock's balance right after each inventory that is not
// cancelled, walking the entries newest first from the current balance.
// Empty when the balance does not parse.
std::map<std::string, std::string> build_inventory_counted_quantities(
    const std::optional<std::string>& balance, const std::vector<StockJournal>& entries,
    const std::string& viewed_stock_id);

}  // namespace app
