/*
 * Moves column widths between the columns and a map keyed by field, and sets the columns' left and
 * right insets. The functions work on the vector they are given and keep no state; loading and
 * storing the map is left to the caller.
 */
#include "app/helpers/widgets/generic_table/column_widths.h"

#include <cmath>

namespace app {

std::set<std::string> apply_saved_column_widths(std::vector<TableColumn>& columns,
                                                const std::map<std::string, double>& saved) {
  std::set<std::string> applied;
  if (saved.empty()) return applied;
  for (auto& column : columns) {
    auto found = saved.find(column.field);
    if (found == saved.end()) continue;
    double width = found->second;
    // The finite test is needed because infinity would pass the comparison. With a minimum of 50,
    // a stored 49 is skipped and 50 is taken.
    if (std::isfinite(width) && width >= column.min_width) {
      column.width = width;
      applied.insert(column.field);
    }
  }
  return applied;
}

void apply_first_column_inset(std::vector<TableColumn>& columns) {
  auto widen = [](std::optional<TableInsets>& padding, const TableInsets& wanted) {
    // The whole padding is replaced, not just its left edge. A first column with 4 on the left
    // takes 12; a later column that already has 12 keeps it.
    if (!padding || padding->left < wanted.left) padding = wanted;
  };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TableInsets wanted = i == 0 ? TableInsets{12, 0, 4, 0} : TableInsets{4, 0, 4, 0};
    widen(columns[i].cell_padding, wanted);
    widen(columns[i].title_padding, wanted);
  }
}

std::map<std::string, double> column_widths_of(const std::vector<TableColumn>& columns) {
  std::map<std::string, double> widths;
  for (const auto& column : columns) widths[column.field] = column.width;
  return widths;
}

bool same_column_fields(const std::vector<TableColumn>& a, const std::vector<TableColumn>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].field != b[i].field) return false;
  }
  return true;
}

}  // namespace app
