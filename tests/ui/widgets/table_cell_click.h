// A press and release on a cell of a GenericTable's grid, as a pointer
// click would give them, and what an image cell shows.
#pragma once

#include <cstddef>
#include <optional>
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

}  // namespace test
