// Columns of the generic table, what their cells show, and the events the
// table reports. Display-free: the widget draws these descriptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/helpers/widgets/generic_table/table_row.h"

namespace app {

struct TableColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  // From 0xRRGGBB.
  static constexpr TableColor hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), alpha};
  }
  constexpr TableColor with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
  friend constexpr bool operator==(const TableColor&, const TableColor&) = default;
};

// The accent of the table: header texts, check boxes, progress indicators.
inline constexpr TableColor kTableAccent = TableColor::hex(0x1E88E5);

struct TableInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend constexpr bool operator==(const TableInsets&, const TableInsets&) = default;
};

enum class TableAlign { start, center, end };

struct TableColumn;

// What a cell renderer or the cell-colour callback is given.
struct TableCellContext {
  const TableRow& row;
  bool checked;
  std::size_t row_index;  // position among the rows shown
  const TableColumn& column;
  std::size_t column_index;
};

// Cell contents a column's renderer may give. Texts are shown as they are
// (never as markup); texts meant for translation are translated by the caller.
struct TableCellText {
  std::string text;
  std::optional<TableColor> color;
  int weight = 500;  // a weight number of the kit's typed text (drawn one step lighter)
  bool muted = false;
  int size = 0;  // in pixels; 0 is the cell's own size
};

// A tinted label: the colour at alpha 28 behind the label in the colour.
struct TableChip {
  std::string label;
  TableColor color;
};

// A small filled mark: a disc with an icon when `round`, else a pill with an
// optional icon and a label, a faint fill and a border in the colour.
struct TableBadge {
  std::string label;
  std::string icon;  // icon name, optional
  TableColor color;
  std::optional<TableColor> fill;  // default: the colour at alpha 30
  bool round = false;
  int size = 22;  // diameter of a round badge
};

// A small icon button; a press is reported to the column's on_action with
// the button's id.
struct TableIconButton {
  std::string id;
  std::string icon;     // icon name
  std::string tooltip;  // already translated
  std::optional<TableColor> color;
  bool enabled = true;
};

// A row of icon buttons, or a progress indicator in their place while the
// row's item is busy.
struct TableButtons {
  std::vector<TableIconButton> buttons;
  bool busy = false;
};

// A document icon and, above 0, the count (both muted at 0). A press is
// reported to on_action with the id "documents".
struct TableDocuments {
  int count = 0;
  std::string tooltip;  // already translated
};

inline constexpr std::string_view kTableDocumentsAction = "documents";

// A decoded picture; only the widget looks inside.
struct TablePicture;

// A 16 px mark before an image cell's text: a symbolic icon in the colour,
// or, with a letter, a disc of the colour holding the letter in white bold.
struct TableMark {
  std::string icon;
  std::string letter;
  std::optional<TableColor> color;  // none: the text colour
};

// A round picture before the text: the picture when there is one, else a
// turning arc while it is on its way, else the initials (none: the person
// glyph); nothing with a radius of 0. With marks instead, they stand before
// the text in place of the round picture, each followed by a 4 px gap.
struct TableImage {
  std::string text;
  std::shared_ptr<const TablePicture> picture;
  bool loading = false;
  std::string initials;
  int radius = 12;
  std::vector<TableMark> marks;
  int text_size = 14;
  int weight = 500;  // a weight number of the kit's typed text
  int indent = 0;    // before everything else
};

// Column renderers: each gives its content for a cell, or nothing for the
// cell's value as plain text.
template <typename T>
using TableCellBuild = std::function<std::optional<T>(const TableCellContext&)>;
struct TextCell {
  TableCellBuild<TableCellText> build;
};
struct ChipsCell {
  TableCellBuild<std::vector<TableChip>> build;
};
struct BadgeCell {
  TableCellBuild<TableBadge> build;
};
struct ButtonsCell {
  TableCellBuild<TableButtons> build;
};
struct DocumentsCell {
  TableCellBuild<TableDocuments> build;
};
struct ImageCell {
  TableCellBuild<TableImage> build;
};
using TableCellRenderer =
    std::variant<std::monostate, TextCell, ChipsCell, BadgeCell, ButtonsCell, DocumentsCell, ImageCell>;

// The check-box column's field by convention; "check", "action" and
// "documents" never show the click cursor.
inline constexpr std::string_view kTableCheckField = "check";

struct TableColumn {
  std::string field;  // unique within the table
  std::string title;  // already translated
  double width = 200;
  double min_width = 80;
  bool read_only = true;
  bool row_check = false;  // the check-box column
  bool frozen = false;     // kept at the start while the rest scrolls sideways
  bool resizable = true;   // the check-box column never is
  TableAlign align = TableAlign::start;
  std::optional<TableInsets> title_padding;
  std::optional<TableInsets> cell_padding;
  std::optional<TableColor> background;
  TableCellRenderer renderer;
  // Presses on icon buttons and document cells: the button's id or "documents".
  std::function<void(const TableCellContext&, std::string_view action)> on_action;

  // A check-box column: field "check", width and minimum 80, not resizable.
  static TableColumn check_column(std::string field = std::string(kTableCheckField));
};

struct TableRowCheckEvent {
  enum class Kind { row, all };
  Kind kind = Kind::row;
  bool checked = false;
  std::optional<TableRow> row;  // the row, for one-row events
  std::size_t row_index = 0;    // its position among the rows shown
};

struct TableActiveCellEvent {
  std::size_t row_index = 0;
  std::size_t column_index = 0;
  std::string field;
};

using TableCellColor = std::function<std::optional<TableColor>(const TableCellContext&)>;

}  // namespace app
