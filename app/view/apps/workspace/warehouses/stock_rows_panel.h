// The panel below a stock tree: a row of icon buttons above a table of the
// rows that follow the tree (balances, plan positions) with its filter,
// counter and refresh button. Ticks and clicks on a row go to the screen's
// panel by the row's key; a click in the check column never opens a row.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"

namespace app {

class LocalStorage;

class StockRowsPanel : public Gtk::Box {
 public:
  ~StockRowsPanel() override;

  // Shows the controller's rows again.
  virtual void rebuild() = 0;
  GenericTable& table() noexcept { return *table_; }

 protected:
  explicit StockRowsPanel(LocalStorage* storage);

  // A button of the row above the table, in the order added.
  StockToolbarButton* add_button(const char* icon, const char* color, const char* label_key);
  // What sits above the table: the buttons, then what the panel adds.
  Gtk::Box& header() noexcept { return header_; }
  const std::string& filter() const noexcept { return filter_; }

  struct Content {
    const char* table_id = "";
    std::vector<TableColumn> columns;
    std::shared_ptr<const std::vector<TableRow>> rows;
    bool loading = false;
    bool failed = false;  // the rows could not be read
    std::string empty_text;
    std::string count;
    std::int64_t version = 0;  // a change forgets the ticks the table keeps on top
    std::function<Task<void>()> refresh;
  };
  void show(Content content);

  virtual void tick(const std::string& key, bool ticked) = 0;
  // The check-all box: on ticks every row passing the filter, off unticks all.
  virtual void tick_all(bool ticked) = 0;
  virtual void open(const std::string& key) = 0;

 private:
  void on_row_checked(const TableRowCheckEvent& event);
  void on_cell(const TableActiveCellEvent& event);

  std::string filter_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer_ = Gtk::EntryBuffer::create();
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label count_;
  std::unique_ptr<GenericTable> table_;
};

}  // namespace app
