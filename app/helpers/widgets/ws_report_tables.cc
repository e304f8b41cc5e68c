/*
 * Turns a report into a view that shows either selectable fallback text or a read-only grid with
 * numbered rows. build_report_table prepares the data, copies what the caller needs from it, then
 * moves it into the view. The grid's columns and rows are derived from the same column list, with
 * the number column first, and share its keys as field names.
 */
#include "app/helpers/widgets/ws_report_tables.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

TableColumn report_column(std::string key, std::string title, double width) {
  TableColumn c;
  c.field = std::move(key);
  c.title = std::move(title);
  c.width = width;
  c.min_width = ReportTableData::kMinWidth;
  c.read_only = true;
  return c;
}

// Dereferences data.rows, so it must be set whenever there is no fallback text.
std::shared_ptr<const std::vector<TableRow>> grid_rows(const ReportTableData& data) {
  std::vector<std::string> names{ReportTableData::kNumberKey};
  for (const auto& c : data.columns) names.push_back(c.key);
  const auto fields = TableFields::make(std::move(names));
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(data.rows->size());
  // Slot 0 belongs to the row number, so data column i goes to slot i + 1; three columns need four
  // slots. The buffer is refilled completely for each row.
  std::vector<std::optional<std::string>> values(data.columns.size() + 1);
  for (const auto& cells : *data.rows) {
    values[0] = std::nullopt;
    for (std::size_t i = 0; i < data.columns.size(); ++i) {
      // A row with two cells under three columns gets an empty third value; cells beyond the last
      // column are not read.
      values[i + 1] = i < cells.size() ? cells[i] : std::string();
    }
    rows->emplace_back(fields, values);
  }
  return rows;
}

}  // namespace

std::vector<TableColumn> report_table_columns(const ReportTableData& data) {
  std::vector<TableColumn> out;
  TableColumn number =
      report_column(ReportTableData::kNumberKey, tr("rpt_col_num"), ReportTableData::kMinWidth);
  number.align = TableAlign::center;
  number.renderer = TextCell{[](const TableCellContext& c) -> std::optional<TableCellText> {
    // The number is made from the row index when the cell is rendered, so index 0 shows 1 and the
    // row itself stores no value for it.
    return TableCellText{.text = std::to_string(c.row_index + 1), .weight = 400};
  }};
  out.push_back(std::move(number));
  for (const auto& c : data.columns) out.push_back(report_column(c.key, c.title, c.width));
  return out;
}

ReportTableView::ReportTableView(ReportTableData data, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), data_(std::move(data)) {
  if (data_.fallback_text) {
    fallback_.set_text(*data_.fallback_text);
    fallback_.set_selectable(true);
    fallback_.set_line_wrap(true);
    fallback_.set_xalign(0);
    fallback_.set_yalign(0);
    Pango::AttrList attrs;
    // Pango measures font size in 1/PANGO_SCALE of a point, so this is 13 points.
    auto size = Pango::Attribute::create_attr_size(13 * PANGO_SCALE);
    attrs.insert(size);
    fallback_.set_attributes(attrs);
    pack_start(fallback_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // With fallback text no table is created, and table_ stays null.
    return;
  }
  for (const auto& line : data_.header_lines) {
    auto* text = Gtk::make_managed<MyText>(
        UiText::plain(line), MyTextOptions{.type = MyTextType::bodySmall, .soft_wrap = data_.header_wraps});
    text->set_xalign(0);
    header_lines_.push_back(text);
    header_.pack_start(*text, Gtk::PACK_SHRINK);
  }
  header_.set_margin_bottom(8);
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  GenericTableParams p;
  p.table_id = data_.table_id;
  p.columns = report_table_columns(data_);
  p.rows = grid_rows(data_);
  p.height = data_.natural_height();
  p.row_height = static_cast<int>(ReportTableData::kRowHeight);
  p.show_toolbar = false;
  p.empty_text = tr("rpt_no_data");
  // The table is given a pointer to this view's own header_ box, or null when there are no header
  // lines.
  p.header = header_lines_.empty() ? nullptr : &header_;
  table_->update(std::move(p));
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

ReportTableView::~ReportTableView() = default;

ReportTableResult build_report_table(const WsReport& report, SupplyReportMode mode, LocalStorage* storage) {
  ReportTableData data = build_report_table_data(report, mode);
  ReportTableResult out;
  // These reads must come before the move below, which hands data to the view.
  out.info_lines = data.info_lines;
  out.headers = data.headers();
  out.rows = data.rows;
  out.table = std::make_unique<ReportTableView>(std::move(data), storage);
  return out;
}

}  // namespace app
