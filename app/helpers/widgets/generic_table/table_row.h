// Rows of the generic table and the key that identifies a row across
// rebuilds and pages.
//
// A row keeps its cell values packed in one text with an end offset per
// cell, and shares its list of field names with the other rows built against
// the same TableFields: a hundred thousand rows of ten cells then cost a few
// hundred bytes each instead of a map node per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// An ordered list of distinct field names, shared by the rows built on it.
class TableFields {
 public:
  // Throws std::invalid_argument for a name given twice.
  static std::shared_ptr<const TableFields> make(std::vector<std::string> names);

  std::size_t size() const noexcept { return names_.size(); }
  const std::string& name(std::size_t index) const { return names_.at(index); }
  std::optional<std::size_t> index_of(std::string_view field) const;
  // Positions in ascending byte order of the names.
  const std::vector<std::uint32_t>& sorted() const noexcept { return sorted_; }

  explicit TableFields(std::vector<std::string> names);

 private:
  std::vector<std::string> names_;
  std::vector<std::uint32_t> sorted_;
};

// One row: a cell per field (a cell may exist without a value), a checked
// flag the caller sets from its own selection, and an optional value key
// (usually the entity's id).
class TableRow {
 public:
  using CellInit = std::pair<std::string_view, std::optional<std::string_view>>;

  TableRow();
  // A row with fields of its own, for rows built one at a time:
  // TableRow({{"id", "7"}, {"name", "Nut"}, {"note", std::nullopt}}).
  TableRow(std::initializer_list<CellInit> cells);
  // One value per field of `fields`, in the same order (nothing = a cell
  // without a value). Throws std::invalid_argument when the counts differ.
  TableRow(std::shared_ptr<const TableFields> fields,
           std::initializer_list<std::optional<std::string_view>> values);
  TableRow(std::shared_ptr<const TableFields> fields, const std::vector<std::optional<std::string>>& values);

  std::optional<std::string> key;
  bool checked = false;

  std::size_t cell_count() const noexcept { return ends_.size(); }
  const std::string& field_at(std::size_t index) const { return fields_->name(index); }
  std::optional<std::string_view> value_at(std::size_t index) const;
  const std::shared_ptr<const TableFields>& fields() const noexcept { return fields_; }

  bool has_cell(std::string_view field) const;
  // Nothing when the row has no such cell or the cell has no value.
  std::optional<std::string_view> value(std::string_view field) const;
  // The printable value: "" for a missing cell or a cell without a value.
  std::string_view text(std::string_view field) const { return value(field).value_or(std::string_view()); }

  // The same cells and key with the checked flag set as given.
  TableRow with_checked(bool flag) const;

 private:
  static constexpr std::uint32_t kUnset = 0x80000000u;

  void append(std::optional<std::string_view> value);

  std::shared_ptr<const TableFields> fields_;
  std::string text_;
  std::vector<std::uint32_t> ends_;  // end offset of each cell; kUnset marks a cell without a value
};

// A row as a list shows it: the row and its own checked state there.
struct TableRowRef {
  const TableRow* row = nullptr;
  bool checked = false;
};

// The key of a row, in this order of preference:
//   "value_key:" and the row's value key;
//   the first of the cells "id", "inn", "uuid", "guid" that has a value (an
//   empty text counts): the field, ":" and the value;
//   "cells:" and, for every cell in ascending field order, field "=" value
//   ";" ("null" for a cell without a value).
std::string row_key_of(const TableRow& row);
// The same, written into `out` (cleared first), for loops over many rows.
void write_row_key(const TableRow& row, std::string& out);

// Same key and, for every cell of `a`, an equal value in `b` (a missing cell
// counts as a cell without a value). The checked flags are not compared.
bool same_row_cells(const TableRow& a, const TableRow& b);

}  // namespace app
