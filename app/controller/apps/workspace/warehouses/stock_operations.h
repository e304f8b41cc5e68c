// The display-free rules of the warehouse screen's bookings: the quantity of
// a receipt in the product's base unit, the checks of the counted (inventory)
// and moved (transfer) quantities typed per product, and the fields of a
// balance line in the stock CSV file. All arithmetic is exact.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/unit.h"
#include "app/domain/entities/ws_stock.h"
#include "app/utils/decimal/decimal.h"

namespace app {

// The acting user of every journal write: the signed-in user, read from the
// server for each write. Fails when nobody is signed in; never another
// user's id.
Task<std::string> signed_in_user_id();

// --- receipt -----------------------------------------------------------------

// The base unit's name followed by the additional units' names; empty
// without units.
std::vector<std::string> receipt_units(const std::optional<UnitData>& units);
// The quantity field's hint: "0.00" without units, else "0." and one "0"
// per digit of the precision ("0." alone for precision 0).
std::string receipt_quantity_hint(const std::optional<UnitData>& units);
// Base units that one of `unit_name` makes: 1 without units or unit name,
// the base unit's factor when the name is the base unit's (also when an
// additional unit shares it), else the first additional unit of that name;
// a factor that is no number, or an unknown name, counts as 1.
Decimal receipt_unit_factor(const std::optional<UnitData>& units,
                            const std::optional<std::string>& unit_name);
// The typed amount times the factor, with exactly the precision's fraction
// digits (3 without units); 0 and negative amounts are booked as typed.
// None when the text is no number with a decimal point ("1,5", "abc"): such
// a receipt is refused, never booked as zero.
std::optional<std::string> receipt_quantity(const std::optional<UnitData>& units,
                                            const std::optional<std::string>& unit_name,
                                            const std::string& typed);

// --- inventory and transfer grids ---------------------------------------------

enum class QuantityGridKind {
  inventory,  // counted quantities: start at the balance, 0 or more
  transfer,   // quantities to move: start empty, above 0 and at most the balance
};

enum class QuantityCellState { empty, valid, invalid };

// The typed quantities of the ticked products of one stock.
class QuantityGrid {
 public:
  QuantityGrid(QuantityGridKind kind, std::vector<StockProductEntry> products);

  QuantityGridKind kind() const noexcept { return kind_; }
  const std::vector<StockProductEntry>& products() const noexcept { return products_; }
  const std::string& text(const std::string& product_id) const;
  void set_text(const std::string& product_id, std::string text);

  // The balance as a number; 0 when it is none.
  Decimal balance(const std::string& product_id) const;
  QuantityCellState state(const std::string& product_id) const;
  // Inventory: the text is a valid number that differs from the balance.
  bool changed(const std::string& product_id) const;
  // Inventory: every row valid and one changed; transfer: every row valid.
  bool can_submit() const;
  // Every product to its trimmed text, in the products' order.
  StockQuantities items() const;

 private:
  QuantityGridKind kind_;
  std::vector<StockProductEntry> products_;
  std::map<std::string, std::string> texts_;
};

// The id the quantities table keeps its column widths under: the
// inventory's own, a transfer's "ws_stock_op_" and a number made from the
// dialog title's text, the same for the same title on every run.
std::string quantity_table_id(QuantityGridKind kind, std::string_view title);

// --- stock CSV ----------------------------------------------------------------

// The nine fields of a balance line: name, full name, model, article, an
// empty description, the manufacturer's INN, the base unit ("name/full
// name", or the name alone), the balance for display ("5.000" is "5"; a
// text that is no number unchanged) and an empty note.
std::vector<std::string> stock_product_csv_fields(const StockProductEntry& line);
// The lines of `products` whose id is ticked, in list order.
std::vector<StockProductEntry> ticked_stock_lines(const std::vector<StockProductEntry>& products,
                                                  const std::vector<std::string>& ticked_ids);

// The texts of a booking's batch answer: a warning with the count and the
// number of errors when any line failed, else the information with the
// count.
struct BatchNotice {
  bool warning = false;
  std::string text;
};
// Both keys take {count}; the warning's also {errors}.
BatchNotice batch_notice(const MoveProductResult& result, const std::string& warning_key,
                         const std::string& done_key);

}  // namespace app
