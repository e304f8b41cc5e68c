// The report tables as the report dialog shows them: the shared data grid
// with the row-number column, the report's columns and rows and, above the
// grid, the lines some reports show of themselves; or the plain text of a
// report of no known kind. The same texts go to the spreadsheet export.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/reports/report_tables.h"
#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

class GenericTable;
class LocalStorage;

// The grid's columns: the row-number column, then the report's.
std::vector<TableColumn> report_table_columns(const ReportTableData& data);

class ReportTableView : public Gtk::Box {
 public:
  // Column widths the user sets are kept in `storage` under the table id.
  ReportTableView(ReportTableData data, LocalStorage* storage);
  ~ReportTableView() override;

  const ReportTableData& data() const noexcept { return data_; }
  // Null for a report of no known kind.
  GenericTable* table() noexcept { return table_.get(); }
  const std::vector<Gtk::Label*>& header_lines() const noexcept { return header_lines_; }

 private:
  ReportTableData data_;
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL, 2};
  std::vector<Gtk::Label*> header_lines_;
  std::unique_ptr<GenericTable> table_;
  Gtk::Label fallback_;
};

struct ReportTableResult {
  std::unique_ptr<ReportTableView> table;
  std::vector<std::string> info_lines;
  std::vector<std::string> headers;
  std::shared_ptr<const ReportRows> rows;
};

ReportTableResult build_report_table(const WsReport& report, SupplyReportMode mode, LocalStorage* storage);

}  // namespace app
