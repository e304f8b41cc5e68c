/*
 * Shows parsed sheets as a table, with a row of tab buttons when there are at least two. The
 * constructor and select() both go through rebuild(), which throws away the tabs, the notice and
 * the table and makes them again for selected_. The sheets themselves are not changed after
 * construction, so selected_ is the only state that decides what is shown.
 */
#include "app/helpers/widgets/documents/sheet_preview.h"

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "app/controller/documents/document_preview_controller.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr TableColor kHeaderLight = TableColor::hex(0xEEF1F4);
constexpr TableColor kHeaderDark = TableColor::hex(0x2E3238);

// Answers light when no ThemeCustomizer has been created yet, without asking the locator for one.
bool dark_theme() {
  auto& l = ServiceLocator::instance();
  return l.is_created<ThemeCustomizer>() && l.get<ThemeCustomizer>().theme() == ThemeMode::dark;
}

}  // namespace

SheetPreview::SheetPreview(std::vector<OfficeSheetPreview> sheets)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), sheets_(std::move(sheets)) {
  // With fewer than two sheets the tab row is never packed, and rebuild() leaves it empty.
  if (sheets_.size() >= 2) {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroller->add(tab_row_);
    pack_start(*scroller, Gtk::PACK_SHRINK);
  }
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
}

SheetPreview::~SheetPreview() = default;

void SheetPreview::select(std::size_t index) {
  // Selecting the current sheet or an index past the end changes nothing, so neither costs a
  // rebuild.
  if (index == selected_ || index >= sheets_.size()) return;
  selected_ = index;
  rebuild();
}

void SheetPreview::rebuild() {
  // Keeps the index within the sheets; with none it becomes 0, and the early return below stops it
  // from being used.
  selected_ = std::min(selected_, sheets_.empty() ? 0 : sheets_.size() - 1);
  for (auto* child : tab_row_.get_children()) tab_row_.remove(*child);
  tabs_.clear();
  if (sheets_.size() >= 2) {
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      FormButtonOptions o{.on_pressed = [this, i] { select(i); }, .label = UiText::plain(sheets_[i].name)};
      FormButtonBase* tab = i == selected_
                                ? static_cast<FormButtonBase*>(Gtk::make_managed<FormPrimaryButton>(o))
                                : Gtk::make_managed<FormOutlinedButton>(o);
      tabs_.push_back(tab);
      tab_row_.pack_start(*tab, Gtk::PACK_SHRINK);
    }
    tab_row_.show_all();
  }
  for (auto* child : body_.get_children()) body_.remove(*child);
  // The table belongs to table_, not to body_, so taking it out of the box does not free it; it is
  // released here, once it has left its parent.
  table_.reset();
  if (sheets_.empty()) return;
  const auto& sheet = sheets_[selected_];
  if (sheet.truncated) {
    auto* note = Gtk::make_managed<MyText>(
        UiText::key("ws_document_preview_truncated", {{"rows", "200"}, {"cols", "30"}}),
        MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
    note->set_halign(Gtk::ALIGN_START);
    body_.pack_start(*note, Gtk::PACK_SHRINK);
  }
  std::size_t columns = 0;
  // Rows may differ in length, and the longest sets the grid: rows of 3 and 5 cells give 5
  // columns. Rows without a single cell leave 0, which counts as an empty sheet.
  for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
  if (columns == 0) {
    auto* empty = Gtk::make_managed<MyText>(UiText::key("ws_document_preview_empty"));
    body_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    body_.show_all();
    return;
  }
  const TableColor header = dark_theme() ? kHeaderDark : kHeaderLight;
  std::vector<TableColumn> cols;
  TableColumn numbers;
  numbers.field = "excel_row";
  numbers.title = "";
  numbers.width = sheet_row_number_width(sheet.rows.size());
  numbers.min_width = 36;
  numbers.frozen = true;
  numbers.align = TableAlign::center;
  numbers.background = header;
  cols.push_back(std::move(numbers));
  // The names, the columns and each row's values share one order, the row number first and then
  // the cells; a column added to one has to be added to all three.
  std::vector<std::string> names{"excel_row"};
  for (std::size_t c = 0; c < columns; ++c) {
    TableColumn col;
    col.field = "c" + std::to_string(c);
    col.title = spreadsheet_column_name(c);
    // The width follows the longest text in the column, starting from its title so that an empty
    // column still has room for its letter.
    std::size_t longest = static_cast<std::size_t>(text::length(col.title));
    for (const auto& row : sheet.rows) {
      if (c < row.size()) longest = std::max(longest, static_cast<std::size_t>(text::length(row[c])));
    }
    col.width = sheet_column_width(longest);
    col.min_width = 72;
    col.align = TableAlign::start;
    col.title_padding = TableInsets{};
    names.push_back(col.field);
    cols.push_back(std::move(col));
  }
  auto fields = TableFields::make(names);
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(sheet.rows.size());
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    std::vector<std::optional<std::string>> values;
    values.reserve(columns + 1);
    values.emplace_back(std::to_string(r + 1));
    for (std::size_t c = 0; c < columns; ++c) {
      // Short rows are filled up with empty text, so each row carries columns + 1 values to match
      // the field names.
      values.emplace_back(c < sheet.rows[r].size() ? sheet.rows[r][c] : std::string());
    }
    TableRow row(fields, values);
    // The key counts from 0 while the number shown counts from 1: the first row has key "0" and
    // shows "1".
    row.key = std::to_string(r);
    rows->push_back(std::move(row));
  }
  auto& l = ServiceLocator::instance();
  // Storage is optional here: when none is registered, the table is made with a null one.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  GenericTableParams p;
  p.table_id = sheet_preview_table_id(selected_, sheet.name);
  p.columns = std::move(cols);
  p.rows = std::move(rows);
  p.empty_text = tr("ws_document_preview_empty");
  p.show_toolbar = false;
  p.row_height = 32;
  p.neutral_colors = true;
  table_->update(std::move(p));
  body_.pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  body_.show_all();
}

}  // namespace app
