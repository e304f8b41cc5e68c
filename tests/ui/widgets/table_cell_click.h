// A press and release on a cell of a GenericTable's grid, as a pointer
// click would give them.
#pragma once

#include <cstddef>

#include "app/helpers/widgets/generic_table/generic_table.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

inline void click_table_cell(app::GenericTable& table, std::size_t row, std::size_t column) {
  auto& grid = table.grid_view();
  click_tree_cell(*grid.view_of(column), *grid.tree_column(column), row);
}

}  // namespace test
