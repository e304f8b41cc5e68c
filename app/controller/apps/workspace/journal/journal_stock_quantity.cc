/*
 * Turns journal entries into the sign and quantity text shown for them, and works back from a
 * current balance to what inventories counted. Both entry types are first reduced to a
 * JournalQtyView, so the rules are written once and the overloads only convert and forward. The
 * map built at the end is keyed by entry id, and its values fit the counted argument of
 * journal_quantity_display.
 */
#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"

#include <algorithm>

namespace app {
namespace {

bool present(const std::optional<std::string>& id) {
  return id && !id->empty();
}

bool is(const std::optional<std::string>& id, const std::string& viewed) {
  return id && *id == viewed;
}

}  // namespace

JournalQtyView JournalQtyView::from_full(const StockJournalFull& entry) {
  return {entry.quantity, entry.stock_dt_id, entry.stock_kt_id, entry.is_active, entry.is_inventory};
}

JournalQtyView JournalQtyView::from_journal(const StockJournal& entry) {
  return {entry.quantity, entry.stock_dt_id, entry.stock_kt_id, entry.is_active, entry.is_inventory};
}

std::optional<Decimal> parse_journal_quantity(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return Decimal::parse(*text);
}

// With a text given the result is never empty, since an unparsable one is returned as it came;
// journal_quantity_display dereferences it on that ground.
std::optional<std::string> format_journal_quantity(const std::optional<std::string>& text) {
  const auto value = parse_journal_quantity(text);
  if (!value) return text;
  return value->to_display();
}

// An inventory that names the viewed stock on neither side, or no stock at all when none is
// viewed, falls through the block and is signed by its active flag like other entries.
std::string journal_movement_sign(const JournalQtyView& entry, const std::optional<std::string>& viewed) {
  if (entry.inventory) {
    if (viewed) {
      if (is(entry.debit_stock_id, *viewed)) return "+";
      if (is(entry.credit_stock_id, *viewed)) return "-";
    } else {
      if (present(entry.debit_stock_id)) return "+";
      if (present(entry.credit_stock_id)) return "-";
    }
  }
  return entry.active ? "+" : "-";
}

std::string journal_movement_sign(const StockJournal& entry, const std::optional<std::string>& viewed) {
  return journal_movement_sign(JournalQtyView::from_journal(entry), viewed);
}

std::string journal_movement_sign_full(const StockJournalFull& entry) {
  return journal_movement_sign(JournalQtyView::from_full(entry), std::nullopt);
}

std::string journal_quantity_display(const JournalQtyView& entry, const std::optional<std::string>& counted,
                                     const std::optional<std::string>& viewed) {
  if (!entry.inventory) return *format_journal_quantity(entry.quantity);
  if (counted && !counted->empty()) return *format_journal_quantity(*counted);
  const std::string t = *format_journal_quantity(entry.quantity);
  // The credit side is tested first, unlike the sign: an inventory naming
  // the viewed stock on both sides reads "+" and "-t".
  if (viewed) {
    if (is(entry.credit_stock_id, *viewed)) return "-" + t;
    if (is(entry.debit_stock_id, *viewed)) return "+" + t;
    return t;
  }
  if (present(entry.credit_stock_id)) return "-" + t;
  if (present(entry.debit_stock_id)) return "+" + t;
  return t;
}

std::string journal_quantity_display(const StockJournal& entry, const std::optional<std::string>& counted,
                                     const std::optional<std::string>& viewed) {
  return journal_quantity_display(JournalQtyView::from_journal(entry), counted, viewed);
}

std::string journal_quantity_display_full(const StockJournalFull& entry) {
  return journal_quantity_display(JournalQtyView::from_full(entry), std::nullopt, std::nullopt);
}

// Unlike the sign rules this ignores the inventory and active flags; only the two sides decide.
Decimal signed_stock_effect(const JournalQtyView& entry, const std::string& viewed) {
  const Decimal quantity = Decimal::parse_or_zero(entry.quantity);
  if (is(entry.debit_stock_id, viewed)) return quantity;
  if (is(entry.credit_stock_id, viewed)) return -quantity;
  return Decimal();
}

std::int64_t journal_entry_time(const StockJournal& entry) {
  if (!entry.created_at) return 0;
  // Plain division would turn -1500 into -1; adding 999 first gives (1500 + 999) / 1000 = 2, hence
  // -2, while 1500 gives 1.
  const std::int64_t micros = entry.created_at->micros;
  // Rounded towards minus infinity, also before the epoch.
  return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// With a balance of 10 and, newest first, a receipt of 3 and an inventory receiving 2, the receipt
// takes the running value to 7, the inventory is recorded as "7", and the value goes on to 5 for
// older entries.
std::map<std::string, std::string> build_inventory_counted_quantities(
    const std::optional<std::string>& balance, const std::vector<StockJournal>& entries,
    const std::string& viewed) {
  std::map<std::string, std::string> counted;
  const auto start = parse_journal_quantity(balance);
  if (!start) return counted;
  std::vector<const StockJournal*> newest_first;
  newest_first.reserve(entries.size());
  for (const auto& entry : entries) newest_first.push_back(&entry);
  // The backward walk needs newest first, whatever order the caller has. Entries of the same
  // millisecond keep their given order, so the one listed first counts as the newer.
  std::stable_sort(newest_first.begin(), newest_first.end(),
                   [](const StockJournal* a, const StockJournal* b) {
                     return journal_entry_time(*a) > journal_entry_time(*b);
                   });
  Decimal running = *start;
  for (const StockJournal* entry : newest_first) {
    const Decimal effect = signed_stock_effect(JournalQtyView::from_journal(*entry), viewed);
    if (effect.is_zero()) continue;
    // Recorded before the subtraction, while running is still the balance after this entry. A
    // cancelled inventory gets no record, but its effect is still taken off.
    if (entry->is_inventory && !entry->is_cancelled) counted[entry->id] = running.to_display();
    running -= effect;
  }
  return counted;
}

}  // namespace app
