// GenericTable: the one table of every list screen and table dialog.
//
// A card with an optional header and a filter toolbar above the grid; a
// loading view, an empty text or the grid below. The caller keeps one
// GenericTable and calls update() with the whole parameter set whenever its
// data changes; the table mirrors the rows, remembers checked rows, keeps the
// user's column widths under the table id and asks for further pages.
//
//   GenericTableParams p;
//   p.table_id = "ws_units_table_v1";
//   p.columns = {TableColumn::check_column(), name_column, ...};
//   p.rows = rows;  // std::shared_ptr<const std::vector<TableRow>>
//   p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { open(e.row_index); };
//   table.update(std::move(p));
//
// Callbacks may rebuild the table (call update()) but must not destroy it;
// a screen that closes on a click lets the table go on a later main-loop turn.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <string>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table_model.h"
#include "app/helpers/widgets/generic_table/table_grid_view.h"

namespace app {

class LocalStorage;

struct GenericTableParams : TableParams {
  double height = 600;  // the natural height, used when the parent leaves the height open
  std::string filter_hint;
  std::string empty_text;
  std::function<void(const std::string&)> on_filter_changed;  // every edit; debouncing is the caller's
  std::function<Task<void>()> on_refresh;                     // awaited while the button stays disabled
  // The caller's filter text; without one the table keeps its own.
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer;
  bool show_toolbar = true;
  bool show_refresh_button = false;
  int row_height = 48;
  // Widgets the caller owns (or hands over managed); shown at the end of the
  // filter field and above the toolbar, or at the toolbar's start when the
  // table is wide enough (a header box then lines its parts up in a row).
  Gtk::Widget* filter_suffix = nullptr;
  Gtk::Widget* header = nullptr;
  bool neutral_colors = false;
};

class GenericTable : public Gtk::Box {
 public:
  // Widths are kept in the preferences through LocalStorage.
  explicit GenericTable(LocalStorage& storage, Clock& clock = Clock::system());
  // Widths are kept in `widths` (none: not kept).
  explicit GenericTable(ColumnWidthStore* widths = nullptr, Clock& clock = Clock::system());
  ~GenericTable() override;
  GenericTable(const GenericTable&) = delete;
  GenericTable& operator=(const GenericTable&) = delete;

  void update(GenericTableParams params);

  GenericTableModel& model() noexcept { return *model_; }
  TableGridView& grid_view() noexcept { return *grid_view_; }
  Gtk::Entry& filter_entry() noexcept { return filter_entry_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Stack& body() noexcept { return body_; }
  // The retry shown after a failed load, in the body or over the grid.
  Gtk::Button& retry_button() noexcept;
  Gtk::Widget& loading_more_card() noexcept { return loading_more_; }
  Gtk::Spinner& filter_spinner() noexcept { return filter_spinner_; }
  // "After this frame" for the caller's own deferred grid work.
  TableFrameScheduler& frames() noexcept;

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  class Frames;

  GenericTable(std::unique_ptr<ColumnWidthStore> own_widths, ColumnWidthStore* widths, Clock& clock);
  void build();
  void apply_state();
  // The empty or failed notice stands below the header row, centred in the
  // room the rows have, and the grid keeps that room for it.
  static gboolean position_grid_notice(GtkOverlay*, GtkWidget* widget, GdkRectangle* rect, gpointer data);
  Gdk::Rectangle grid_notice_place();
  void keep_room_for_grid_notice();
  void set_slot(Gtk::Box& slot, Gtk::Widget*& current, Gtk::Widget* wanted);
  void on_refresh_clicked();
  void on_retry_clicked();
  static Task<void> run_refresh(GenericTable* self, Task<void> refresh);
  static void set_spinning(Gtk::Spinner& spinner, bool on);

  std::unique_ptr<ColumnWidthStore> own_widths_;
  std::unique_ptr<Frames> frames_;
  std::unique_ptr<GenericTableModel> model_;
  double height_ = 600;
  int row_height_ = 48;
  std::function<void(const std::string&)> on_filter_changed_;
  std::function<Task<void>()> on_refresh_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer_;
  bool setting_buffer_ = false;
  bool refreshing_ = false;
  Gtk::Widget* header_widget_ = nullptr;
  Gtk::Widget* suffix_widget_ = nullptr;

  Gtk::Box header_slot_;
  Gtk::Box toolbar_;
  Gtk::Box filter_box_;
  Gtk::Image search_icon_;
  Gtk::Entry filter_entry_;
  Gtk::Spinner filter_spinner_;
  Gtk::Box suffix_slot_;
  Gtk::Button refresh_;
  Gtk::Stack body_;
  Gtk::Box loading_page_;
  Gtk::Spinner loading_spinner_;
  std::string empty_text_;
  Gtk::Box empty_page_;
  Gtk::Label empty_label_;
  Gtk::Button empty_retry_;
  Gtk::Overlay grid_page_;
  Gtk::Box grid_column_;
  std::unique_ptr<TableGridView> grid_view_;
  Gtk::Box footer_;
  Gtk::Spinner footer_spinner_;
  Gtk::Box loading_more_;
  Gtk::Spinner loading_more_spinner_;
  Gtk::Box grid_notice_;
  Gtk::Label grid_empty_;
  Gtk::Button grid_retry_;
  std::vector<sigc::connection> connections_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
