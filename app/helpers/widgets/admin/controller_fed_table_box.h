// The table half of the controller-fed lists (broadcasts, broadcast
// templates, the administrators' inbox, the user's notifications, the
// support issues): one
// `GenericTable` configured the same way for every member, whose rows are
// rebuilt from the controller at every rebuild. The member gives its table
// id, columns and rows; the box forwards the filter text, the ticks, the
// page requests and the row clicks to the controller. See
// docs/admin-tables.md.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/generic_table/theme_mode_watch.h"

namespace app {

class ThemeCustomizer;
class LocalStorage;

struct ControllerFedTableSetup {
  std::string table_id;
  // The check column first (when `checks`); titles are translated when
  // this runs.
  std::function<std::vector<TableColumn>()> columns;
  // The rows of the filtered items, in order, keyed and ticked.
  std::function<std::vector<TableRow>()> rows;
  std::string empty_key = "no_data";
  // A click in a row outside the check column, with the row's key.
  std::function<void(const std::string& key)> open;
  std::function<std::optional<TableColor>(const TableCellContext&)> cell_color;
  // The screen's filter text.
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer;
  double height = 600;
  // False: a list without ticks, whose rows only open.
  bool checks = true;
  // A spinner before the counter while the controller loads or acts.
  bool progress = false;
};

class ControllerFedTableBox : public Gtk::Box {
 public:
  ControllerFedTableBox(ControllerFedListBase& controller, ControllerFedTableSetup setup,
                        ThemeCustomizer* customizer = nullptr, LocalStorage* storage = nullptr);
  ~ControllerFedTableBox() override;

  // Rows and flags again from the controller; the owner calls it whenever
  // the controller announces the table region.
  void rebuild();
  GenericTable& table() noexcept { return *table_; }
  // "shown / the server's total".
  std::string counter_text() const { return counter_.get_text(); }
  // The row keys shown, in order.
  const std::vector<std::string>& shown_keys() const noexcept { return shown_; }

 private:
  void on_row_checked(const TableRowCheckEvent& event);
  void on_cell(const TableActiveCellEvent& event);
  // The table's retry after a failed load: page 1 again.
  static Task<void> reload(ControllerFedTableBox* self);

  ControllerFedListBase& controller_;
  ControllerFedTableSetup setup_;
  ThemeCustomizer* customizer_;
  std::vector<std::string> shown_;
  Gtk::Box counter_box_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Spinner progress_;
  Gtk::Label counter_;
  std::unique_ptr<GenericTable> table_;
  ThemeModeWatch theme_watch_;
};

}  // namespace app
