/*
 * Holds the cells of one sheet in ordered maps while a reader fills them, then turns them into a
 * grid. Text bytes count against a budget shared with the reader: put charges it itself, while
 * replace_row takes a row already charged and refunds what it discards. take_matrix moves the
 * texts out and empties the store, so it comes last.
 */
#include "app/helpers/utils/office/office_sheet.h"

#include <algorithm>

namespace app::office {

std::size_t SheetCells::row_bytes(const RowCells& row) {
  std::size_t n = 0;
  for (const auto& [column, text] : row) n += text.size();
  return n;
}

bool SheetCells::put(std::int64_t row, std::int64_t column, std::string text) {
  if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return false;
  // The new text is charged before the old one is refunded, so a refused replacement leaves the
  // earlier cell as it was.
  if (!budget_->take(text.size())) return false;
  auto& slot = cells_[row][column];
  budget_->give_back(slot.size());
  slot = std::move(text);
  return true;
}

void SheetCells::replace_row(std::int64_t row, RowCells cells) {
  if (row < 0 || row >= kMaxRows) {
    budget_->give_back(row_bytes(cells));
    return;
  }
  auto it = cells_.find(row);
  if (it != cells_.end()) {
    budget_->give_back(row_bytes(it->second));
    it->second = std::move(cells);
  } else {
    cells_.emplace(row, std::move(cells));
  }
}

std::vector<std::vector<std::string>> SheetCells::take_matrix() {
  std::vector<std::vector<std::string>> rows;
  if (cells_.empty()) return rows;
  const std::int64_t last = std::min<std::int64_t>(cells_.rbegin()->first, kMaxRows - 1);
  if (last < 0) return rows;
  rows.resize(static_cast<std::size_t>(last + 1));
  for (auto& [r, cells] : cells_) {
    if (r < 0 || r > last || cells.empty()) continue;
    const std::int64_t last_col = std::min<std::int64_t>(cells.rbegin()->first, kMaxColumns - 1);
    if (last_col < 0) continue;
    auto& row = rows[static_cast<std::size_t>(r)];
    row.resize(static_cast<std::size_t>(last_col + 1));
    for (auto& [c, text] : cells)
      if (c >= 0 && c <= last_col) row[static_cast<std::size_t>(c)] = std::move(text);
  }
  cells_.clear();
  return rows;
}

}  // namespace app::office
