/*
 * Computes and checks the quantities of warehouse bookings and builds the texts made from them. A
 * receipt's typed amount is parsed, multiplied by the factor of its unit and printed with the
 * product's precision. QuantityGrid holds one raw text per product; state() judges a text,
 * changed() and can_submit() build on that verdict, and items() hands over the trimmed texts, so
 * can_submit() is the check to pass before items() is used. The remaining functions turn balance
 * lines into CSV fields, pick the ticked lines and word a batch result.
 */
#include "app/controller/apps/workspace/warehouses/stock_operations.h"

#include <cstdint>
#include <set>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// Fraction digits of a receipt quantity for a product that has no unit data.
constexpr int kDefaultPrecision = 3;

// A to_base text that does not parse gives 1, so a broken factor leaves the typed amount as it is
// instead of turning it into zero.
Decimal factor_of(const UnitItem& unit) {
  return Decimal::parse(unit.to_base).value_or(Decimal(1));
}

}  // namespace

// Two cases end in the same error: UserUseCases is not registered, or the user that was read has
// an empty id. Callers therefore never receive an empty id.
Task<std::string> signed_in_user_id() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<UserUseCases>()) throw std::runtime_error("nobody is signed in");
  auto read = l.get<UserUseCases>().get_current_user();
  User user = co_await std::move(read);
  if (user.id.empty()) throw std::runtime_error("nobody is signed in");
  co_return user.id;
}

std::vector<std::string> receipt_units(const std::optional<UnitData>& units) {
  std::vector<std::string> names;
  if (!units) return names;
  names.push_back(units->base.name);
  for (const auto& [name, unit] : units->additional) {
    (void)unit;
    names.push_back(name);
  }
  return names;
}

// A negative precision is raised to 0 before the cast, because as a size_t it would ask for an
// enormous string. Precision 3 gives "0.000".
std::string receipt_quantity_hint(const std::optional<UnitData>& units) {
  if (!units) return "0.00";
  // Whole units keep the bare "0." prefix.
  return "0." + std::string(static_cast<std::size_t>(std::max(0, units->precision)), '0');
}

Decimal receipt_unit_factor(const std::optional<UnitData>& units,
                            const std::optional<std::string>& unit_name) {
  if (!units || !unit_name) return Decimal(1);
  // The base unit is compared first, so an additional unit with the same name cannot replace its
  // factor.
  if (*unit_name == units->base.name) return factor_of(units->base);
  for (const auto& [name, unit] : units->additional) {
    if (name == *unit_name) return factor_of(unit);
  }
  return Decimal(1);
}

// Example: "2" typed for a unit whose factor is 12, with precision 0, is 2 * 12 and gives "24";
// with precision 3 it gives "24.000". Blanks around the typed text are trimmed before parsing.
std::optional<std::string> receipt_quantity(const std::optional<UnitData>& units,
                                            const std::optional<std::string>& unit_name,
                                            const std::string& typed) {
  const std::optional<Decimal> amount = Decimal::parse(text::trim(typed));
  if (!amount) return std::nullopt;
  const int precision = units ? units->precision : kDefaultPrecision;
  return (*amount * receipt_unit_factor(units, unit_name)).to_fixed(precision);
}

// --- QuantityGrid ----------------------------------------------------------------

QuantityGrid::QuantityGrid(QuantityGridKind kind, std::vector<StockProductEntry> products)
    : kind_(kind), products_(std::move(products)) {
  // An inventory row starts as its own balance, so an untouched row with a numeric balance of 0 or
  // more is already valid and unchanged. A transfer row starts blank and has to be filled in.
  for (const auto& line : products_) {
    texts_[line.product_id] = kind_ == QuantityGridKind::inventory ? line.balance : std::string();
  }
}

// Returns a reference, so an unknown product needs an object that outlives the call; the static
// empty string serves as that.
const std::string& QuantityGrid::text(const std::string& product_id) const {
  static const std::string none;
  auto it = texts_.find(product_id);
  return it == texts_.end() ? none : it->second;
}

void QuantityGrid::set_text(const std::string& product_id, std::string text) {
  texts_[product_id] = std::move(text);
}

// An unknown product also has balance 0, which makes every transfer quantity for it invalid.
Decimal QuantityGrid::balance(const std::string& product_id) const {
  for (const auto& line : products_) {
    if (line.product_id == product_id) return Decimal::parse_or_zero(line.balance);
  }
  return Decimal();
}

// Blank text is told apart from wrong text, yet neither can be submitted. With a balance of 5, a
// transfer accepts "5" and refuses "0" and "6", while an inventory accepts all three, since a
// count may be zero or exceed the balance.
QuantityCellState QuantityGrid::state(const std::string& product_id) const {
  const std::string trimmed = text::trim(text(product_id));
  if (trimmed.empty()) return QuantityCellState::empty;
  const std::optional<Decimal> value = Decimal::parse(trimmed);
  if (!value) return QuantityCellState::invalid;
  const bool ok = kind_ == QuantityGridKind::inventory ? value->sign() >= 0
                                                       : value->sign() > 0 && *value <= balance(product_id);
  return ok ? QuantityCellState::valid : QuantityCellState::invalid;
}

// The state check comes first because it guarantees that the text parses; the dereference below
// relies on that. The comparison is between numbers, not texts, and a balance that is no number
// compares as 0.
bool QuantityGrid::changed(const std::string& product_id) const {
  if (state(product_id) != QuantityCellState::valid) return false;
  return !(*Decimal::parse(text::trim(text(product_id))) == balance(product_id));
}

// One row that is blank or invalid blocks the whole grid.
bool QuantityGrid::can_submit() const {
  bool any_change = false;
  for (const auto& line : products_) {
    if (state(line.product_id) != QuantityCellState::valid) return false;
    any_change = any_change || changed(line.product_id);
  }
  // With no products the loop finds nothing to refuse, so without this line an empty transfer
  // would count as ready.
  if (products_.empty()) return false;
  return kind_ == QuantityGridKind::transfer || any_change;
}

// Goes through the products rather than the stored texts, so a text set for an id outside the list
// is left out. Nothing is validated here.
StockQuantities QuantityGrid::items() const {
  StockQuantities items;
  for (const auto& line : products_) items.set(line.product_id, text::trim(text(line.product_id)));
  return items;
}

std::string quantity_table_id(QuantityGridKind kind, std::string_view title) {
  if (kind == QuantityGridKind::inventory) return "ws_stock_inventory";
  // FNV-1a over the title's bytes: stable across runs, unlike std::hash.
  std::uint32_t h = 2166136261u;
  // The bytes are read as unsigned so that non-ASCII titles hash the same whether or not plain
  // char is signed. The 32-bit product wraps around by design.
  for (unsigned char c : title) {
    h ^= c;
    h *= 16777619u;
  }
  return "ws_stock_op_" + std::to_string(h);
}

// --- CSV ---------------------------------------------------------------------------

std::vector<std::string> stock_product_csv_fields(const StockProductEntry& line) {
  std::string unit;
  if (line.product_units) {
    const UnitItem& base = line.product_units->base;
    // A base unit "kg" with the full name "kilogram" becomes "kg/kilogram".
    unit = base.full_name.empty() ? base.name : base.name + "/" + base.full_name;
  }
  const std::optional<Decimal> balance = Decimal::parse(line.balance);
  // The position decides the meaning of each field, so the two empty strings must stay to keep the
  // others in their columns.
  return {line.product_name,
          line.product_full_name,
          line.product_model,
          line.product_article,
          "",
          line.manufacturer_inn,
          unit,
          balance ? balance->to_display() : line.balance,
          ""};
}

std::vector<StockProductEntry> ticked_stock_lines(const std::vector<StockProductEntry>& products,
                                                  const std::vector<std::string>& ticked_ids) {
  // The set makes each lookup cheap and absorbs repeated ids; the order of ticked_ids has no
  // influence on the result.
  const std::set<std::string> ticked(ticked_ids.begin(), ticked_ids.end());
  std::vector<StockProductEntry> lines;
  for (const auto& line : products) {
    if (ticked.count(line.product_id)) lines.push_back(line);
  }
  return lines;
}

// The errors decide the kind of notice, not the count: 3 lines counted with 2 errors is a warning
// that names both numbers.
BatchNotice batch_notice(const MoveProductResult& result, const std::string& warning_key,
                         const std::string& done_key) {
  const std::string count = std::to_string(result.count);
  if (!result.errors.empty()) {
    return {true,
            tr(TrKey(warning_key), {{"count", count}, {"errors", std::to_string(result.errors.size())}})};
  }
  return {false, tr(TrKey(done_key), {{"count", count}})};
}

}  // namespace app
