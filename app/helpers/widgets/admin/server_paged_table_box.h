// ServerPagedTableBox: the widget half of the administrators' server-paged
// table frame. It owns a GenericTable configured for server paging (rows
// only through the infinite-scroll source, filter field with the
// "visible / total" counter at its end, row height 48, read-only grid,
// checked rows first) and the display-free ServerPagedTableFrame behind it.
//
// A table box of an administrators' list (organisations, units, users,
// tariff plans, promo codes) builds one of these from a setup: its table id,
// its columns, the frame hooks bound to its controller and its row events;
// see docs/admin-tables.md. The screen calls rebuild() whenever the
// controller announces the table region.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/appearance.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"

namespace app {

class LocalStorage;

struct ServerPagedTableSetup {
  std::string table_id;  // with its version suffix ("admin_units_table_v1")
  // Built anew at every rebuild, so titles follow the language.
  std::function<std::vector<TableColumn>()> columns;
  ServerPagedTableHooks hooks;
  // The controller's busy set is not empty: the filter field shows progress.
  std::function<bool()> busy;
  std::function<void(const TableRowCheckEvent&)> on_row_checked;
  // A click on a cell outside the "check", "action" and "documents" columns.
  std::function<void(const TableRow&)> on_row_activated;
  // The same with the clicked column's field; when set, it is called instead.
  std::function<void(const TableRow&, std::string_view field)> on_cell_activated;
  double height = 600;
  // The screen's filter text; it outlives the box.
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer;
};

class ServerPagedTableBox : public Gtk::Box {
 public:
  static constexpr std::string_view kActionField = "action";

  // `appearance`: theme and language changes re-sync the rows (may be null).
  ServerPagedTableBox(ServerPagedTableSetup setup, AppearanceNotifier* appearance, LocalStorage* storage,
                      Clock& clock = Clock::system());
  ~ServerPagedTableBox() override;

  // The controller announced the table region.
  void rebuild();

  GenericTable& table() noexcept { return *table_; }
  ServerPagedTableFrame& frame() noexcept { return *frame_; }
  const Gtk::Label& counter() const noexcept { return counter_; }

 private:
  void on_cell(const TableActiveCellEvent& event);

  ServerPagedTableSetup setup_;
  Gtk::Label counter_;
  std::unique_ptr<GenericTable> table_;
  std::unique_ptr<ServerPagedTableFrame> frame_;
  int width_ = 0;
  int height_ = 0;
  sigc::connection appearance_;
  sigc::connection counter_changed_;
  sigc::connection allocated_;
};

}  // namespace app
