// A press and release on a cell of a GenericTable's grid, as a pointer
// click would give them, and what an image cell shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/helpers/widgets/generic_table/generic_table.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

inline void click_table_cell(app::GenericTable& table, std::size_t row, std::size_t column) {
  auto& grid = table.grid_view();
  click_tree_cell(*grid.view_of(column), *grid.tree_column(column), row);
}

// What the renderer of an image column gives for one cell of the grid;
// none when the column is not one.
inline std::optional<app::TableImage> cell_image(app::GenericTable& table, std::size_t row,
                                                 std::string_view field) {
  const auto& columns = table.model().columns();
  for (std::size_t index = 0; index < columns.size(); ++index) {
    if (columns[index].field != field) continue;
    const auto* cell = std::get_if<app::ImageCell>(&columns[index].renderer);
    if (!cell) return std::nullopt;
    const auto& grid = table.model().grid();
    return cell->build(
        app::TableCellContext{grid.row(row), grid.row_checked(row), row, columns[index], index});
  }
  return std::nullopt;
}

// Whether the table shows its rows: while it shows its empty or loading page
// its grid keeps the rows it had, unshown.
inline bool table_shows_rows(app::GenericTable& table) {
  return table.model().body() == app::TableBody::grid;
}

// The value of cell `field` in the shown row keyed `key`; none when no row
// shown has that key.
inline std::optional<std::string> table_cell(app::GenericTable& table, std::string_view key,
                                             std::string_view field) {
  if (!table_shows_rows(table)) return std::nullopt;
  const auto& grid = table.model().grid();
  for (std::size_t row = 0; row < grid.row_count(); ++row)
    if (grid.row(row).key == key) return std::string(grid.row(row).text(field));
  return std::nullopt;
}

// Whether a cell of a shown row reads `text`.
inline bool table_shows(app::GenericTable& table, std::string_view text) {
  if (!table_shows_rows(table)) return false;
  const auto& grid = table.model().grid();
  for (std::size_t row = 0; row < grid.row_count(); ++row)
    for (std::size_t cell = 0; cell < grid.row(row).cell_count(); ++cell)
      if (grid.row(row).value_at(cell) == text) return true;
  return false;
}

}  // namespace test
