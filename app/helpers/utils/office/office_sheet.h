// What the spreadsheet readers hand to the preview: one sheet of cell texts,
// plus the cell store both readers fill while reading and the limits that
// keep a preview small whatever the document holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// One sheet of a workbook preview. `rows[r]` is the sheet's row r + 1 and
// holds the cells from column A up to the row's last filled column; a missing
// cell is the empty text, a row without cells an empty list.
struct OfficeSheetPreview {
  std::string name;
  std::vector<std::vector<std::string>> rows;
  bool truncated = false;

  bool operator==(const OfficeSheetPreview&) const = default;
};

// Bounds that hold for any input, including hostile files.
struct OfficeReadLimits {
  // Total bytes inflated from the ZIP members of one XLSX or DOCX document.
  std::size_t max_inflated_bytes = std::size_t{256} << 20;
  // Total bytes of cell text kept for one workbook preview. A shared string
  // referenced by every cell would otherwise be copied thousands of times.
  std::size_t max_cell_text_bytes = std::size_t{64} << 20;
};

// Failure of an office preview that the caller shows as a failed preview
// (a member of an XLSX package that cannot be inflated, or inflates past the
// limit). Its key is the preview's general failure text.
class OfficePreviewException : public std::runtime_error {
 public:
  explicit OfficePreviewException(const std::string& detail) : std::runtime_error(detail) {}
  static constexpr const char* kKey = "ws_document_preview_failed";
  const char* key() const noexcept { return kKey; }
};

namespace office {

inline constexpr int kMaxRows = 200;
inline constexpr int kMaxColumns = 30;

// Bytes of cell text still allowed for the current workbook.
class TextBudget {
 public:
  explicit TextBudget(std::size_t bytes) : left_(bytes) {}
  bool take(std::size_t n) {
    if (n > left_) return false;
    left_ -= n;
    return true;
  }
  void give_back(std::size_t n) { left_ += n; }

 private:
  std::size_t left_;
};

using RowCells = std::map<std::int64_t, std::string>;

// Cells of one sheet while it is read: row index -> column index -> text.
class SheetCells {
 public:
  explicit SheetCells(TextBudget& budget) : budget_(&budget) {}
  // Puts one cell, replacing an earlier one at the same place. False when the
  // text budget is spent; the cell is then left out.
  bool put(std::int64_t row, std::int64_t column, std::string text);
  // Stores a whole row (its texts already charged to the budget), replacing
  // a row stored under the same index.
  void replace_row(std::int64_t row, RowCells cells);
  std::size_t row_count() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }

  // The grid: rows 0 up to the highest stored row (never past index 199),
  // each with columns 0 up to its highest stored column (never past 29).
  std::vector<std::vector<std::string>> take_matrix();

 private:
  static std::size_t row_bytes(const RowCells& row);

  TextBudget* budget_;
  std::map<std::int64_t, RowCells> cells_;
};

}  // namespace office
}  // namespace app
