/*
 * Keeps a table row as one string of joined cell texts plus one end offset per cell, while the
 * field names sit in an immutable list that rows can share. A lookup by name finds the cell's
 * position through a sorted index, then cuts that slice out of the text. The same sorted index
 * makes a key built from cells independent of the order in which the fields were given.
 */
#include "app/helpers/widgets/generic_table/table_row.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace app {

TableFields::TableFields(std::vector<std::string> names) : names_(std::move(names)) {
  // Positions are sorted rather than the names, so cell order stays as given: names "name", "id"
  // give sorted positions 1, 0.
  sorted_.resize(names_.size());
  std::iota(sorted_.begin(), sorted_.end(), 0u);
  std::sort(sorted_.begin(), sorted_.end(), [this](auto a, auto b) { return names_[a] < names_[b]; });
  // Sorting puts equal names side by side, so comparing neighbours is enough to find a repeat.
  for (std::size_t i = 1; i < sorted_.size(); ++i) {
    if (names_[sorted_[i - 1]] == names_[sorted_[i]]) {
      throw std::invalid_argument("table row: field \"" + names_[sorted_[i]] + "\" given twice");
    }
  }
}

std::shared_ptr<const TableFields> TableFields::make(std::vector<std::string> names) {
  return std::make_shared<const TableFields>(std::move(names));
}

std::optional<std::size_t> TableFields::index_of(std::string_view field) const {
  // The search stops at the first name not less than `field`, which may be a different name or the
  // end; hence the check after it. It relies on the constructor's sort order.
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), field,
                             [this](std::uint32_t i, std::string_view f) { return names_[i] < f; });
  if (it == sorted_.end() || names_[*it] != field) return std::nullopt;
  return *it;
}

namespace {

const std::shared_ptr<const TableFields>& no_fields() {
  // Immutable and shared by every default row; never changes after creation.
  static const auto empty = TableFields::make({});
  return empty;
}

}  // namespace

TableRow::TableRow() : fields_(no_fields()) {}

TableRow::TableRow(std::initializer_list<CellInit> cells) {
  std::vector<std::string> names;
  names.reserve(cells.size());
  for (const auto& cell : cells) names.emplace_back(cell.first);
  fields_ = TableFields::make(std::move(names));
  ends_.reserve(cells.size());
  for (const auto& cell : cells) append(cell.second);
}

TableRow::TableRow(std::shared_ptr<const TableFields> fields,
                   std::initializer_list<std::optional<std::string_view>> values)
    : fields_(std::move(fields)) {
  // A null list counts as one without fields, so the size check then accepts only an empty set of
  // values.
  if (!fields_) fields_ = no_fields();
  if (values.size() != fields_->size())
    throw std::invalid_argument("table row: one value per field is needed");
  ends_.reserve(values.size());
  for (const auto& value : values) append(value);
}

TableRow::TableRow(std::shared_ptr<const TableFields> fields,
                   const std::vector<std::optional<std::string>>& values)
    : fields_(std::move(fields)) {
  if (!fields_) fields_ = no_fields();
  if (values.size() != fields_->size())
    throw std::invalid_argument("table row: one value per field is needed");
  std::size_t total = 0;
  for (const auto& value : values) total += value ? value->size() : 0;
  text_.reserve(total);
  ends_.reserve(values.size());
  for (const auto& value : values) append(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

// Each entry holds the text length after its cell, with kUnset added as a flag when there is no
// value. Cells "ab", none, "c" store 2, 2 with the flag, and 3. An empty text stores its end
// without the flag, so it stays distinct from no value. The length must stay below kUnset or it
// would run into the flag.
void TableRow::append(std::optional<std::string_view> value) {
  if (value) text_.append(*value);
  if (text_.size() >= kUnset) throw std::length_error("table row: cell texts too long");
  ends_.push_back(static_cast<std::uint32_t>(text_.size()) | (value ? 0u : kUnset));
}

// The previous cell's end is this cell's start, and its flag is masked off because an unset cell
// still carries a valid offset. The returned view points into the row's own text, so it must not
// outlive it. An index past the last cell throws.
std::optional<std::string_view> TableRow::value_at(std::size_t index) const {
  std::uint32_t end = ends_.at(index);
  if (end & kUnset) return std::nullopt;
  std::uint32_t begin = index == 0 ? 0u : (ends_[index - 1] & ~kUnset);
  return std::string_view(text_).substr(begin, end - begin);
}

bool TableRow::has_cell(std::string_view field) const {
  return fields_->index_of(field).has_value();
}

// An unknown field and an unset cell both give nullopt; has_cell tells them apart.
std::optional<std::string_view> TableRow::value(std::string_view field) const {
  auto index = fields_->index_of(field);
  if (!index) return std::nullopt;
  return value_at(*index);
}

TableRow TableRow::with_checked(bool flag) const {
  TableRow copy = *this;
  copy.checked = flag;
  return copy;
}

// An explicit key wins, then the first of the listed fields that has a value: with `id` unset and
// `inn` "77" the key is "inn:77". The prefixes keep keys from different sources apart.
void write_row_key(const TableRow& row, std::string& out) {
  out.clear();
  if (row.key) {
    out.append("value_key:").append(*row.key);
    return;
  }
  for (std::string_view field : {"id", "inn", "uuid", "guid"}) {
    auto index = row.fields()->index_of(field);
    if (!index) continue;
    auto value = row.value_at(*index);
    if (!value) continue;
    out.append(field).append(":").append(*value);
    return;
  }
  out.append("cells:");
  // With no such field set, all cells form the key in name order: b "2" and a unset give
  // "cells:a=null;b=2;".
  for (std::uint32_t index : row.fields()->sorted()) {
    auto value = row.value_at(index);
    out.append(row.field_at(index)).append("=");
    if (value) {
      out.append(*value);
    } else {
      out.append("null");
    }
    out.append(";");
  }
}

std::string row_key_of(const TableRow& row) {
  std::string key;
  write_row_key(row, key);
  return key;
}

// Compares keys and cell values; the `checked` flag takes no part.
bool same_row_cells(const TableRow& a, const TableRow& b) {
  if (&a == &b) return true;
  if (a.key != b.key) return false;
  if (!a.key) {
    // The key may come from cells that only `b` has.
    if (row_key_of(a) != row_key_of(b)) return false;
  }
  // Rows with the same field list are compared by position, others by name, so the order of fields
  // may differ. A field missing from `b` equals an unset cell in `a`.
  const bool shared = a.fields() == b.fields();
  for (std::size_t i = 0; i < a.cell_count(); ++i) {
    auto mine = a.value_at(i);
    auto theirs = shared ? b.value_at(i) : b.value(a.field_at(i));
    if (mine != theirs) return false;
  }
  return true;
}

}  // namespace app
