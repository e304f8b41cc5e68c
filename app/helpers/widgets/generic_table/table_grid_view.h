// The grid of the generic table: two tree views over one row-index model,
// the frozen columns on the left and the rest scrolling sideways, both
// sharing the vertical scroll. Cells are drawn by the table's renderers from
// the model's grid rows; clicks, tooltips and the hand cursor are worked out
// from the cell under the pointer.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/treeviewcolumn.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/generic_table_model.h"
#include "app/helpers/widgets/generic_table/row_index_model.h"
#include "app/helpers/widgets/generic_table/steady_scroller.h"
#include "app/helpers/widgets/generic_table/table_cell_renderers.h"

namespace app {

// A tree view whose row area its grid may paint itself: GTK lays out the
// rows and columns, scrolls, hit-tests and draws the header; `paint_rows`,
// when set and returning true, draws the rows in place of GTK's per-cell
// dispatch.
class TableTreeView : public Gtk::TreeView {
 public:
  TableTreeView();
  std::function<bool(const Cairo::RefPtr<Cairo::Context>&)> paint_rows;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

class TableGridView : public Gtk::Box, public VerticalScroll {
 public:
  explicit TableGridView(GenericTableModel& model);
  ~TableGridView() override;
  TableGridView(const TableGridView&) = delete;
  TableGridView& operator=(const TableGridView&) = delete;

  // Height of every row and of the header row.
  void set_row_height(int height);
  int row_height() const noexcept { return row_height_; }

  // VerticalScroll
  std::optional<ScrollPosition> position() const override;
  void jump_to(double offset) override;

  // A primary click at a point of a tree view's row area (bin window
  // coordinates): toggles a check box, presses a cell button, reports the
  // cell. False when no cell is there.
  bool click_at(Gtk::TreeView& view, double x, double y);
  // The tooltip of the cell element at that point, if it has one.
  std::optional<std::string> tooltip_at(Gtk::TreeView& view, double x, double y);
  // The id of the cell button at that point, if one is there.
  std::optional<std::string> button_at(Gtk::TreeView& view, double x, double y);
  // Whether the pointer shows the hand there.
  bool hand_cursor_at(Gtk::TreeView& view, double x, double y);
  // What the text of a text cell needs to read whole, at the size it is
  // drawn, and the width its column leaves it; none for other cells.
  struct TextFit {
    int needed = 0;
    int room = 0;
  };
  std::optional<TextFit> text_fit(std::size_t row, std::size_t column);

  Gtk::TreeView& main_view() noexcept { return main_; }
  Gtk::TreeView& frozen_view() noexcept { return frozen_; }
  Gtk::ScrolledWindow& scroller() noexcept { return main_scroll_; }
  // The shaped texts of the cells drawn lately.
  const TableTextCache& texts() const noexcept { return texts_; }
  const TableSpriteCache& sprites() const noexcept { return sprites_; }

  // How cells are drawn. By default each distinct cell content is drawn
  // once into a sprite on the display and the rows are painted by the grid
  // in one pass; either can be turned off to compare (GTK's per-cell
  // rendering, or every cell drawn in place).
  void set_sprites_enabled(bool enabled);
  void set_row_painter_enabled(bool enabled);
  // The tree view and column showing a table column, if any.
  Gtk::TreeView* view_of(std::size_t column) noexcept;
  Gtk::TreeViewColumn* tree_column(std::size_t column) noexcept;

 protected:
  // Never shorter than the header and a row: a scroller squeezed below its
  // tree's header leaves the scroll bar a negative height.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  enum class Kind { text, check, chips, badge, buttons, documents, image };
  struct Binding {
    TableGridView* view = nullptr;
    std::size_t index = 0;
    Kind kind = Kind::text;
    bool frozen = false;
    int own_width = 0;
    Gtk::TreeViewColumn* column = nullptr;  // owned by its tree view
    Gtk::Label* title = nullptr;
    Gtk::DrawingArea* check_all = nullptr;
    TextCellRenderer* text = nullptr;
    CheckCellRenderer* check = nullptr;
    ChipsCellRenderer* chips = nullptr;
    BadgeCellRenderer* badge = nullptr;
    ButtonsCellRenderer* buttons = nullptr;
    SpinnerCellRenderer* spinner = nullptr;
    DocumentsCellRenderer* documents = nullptr;
    ImageCellRenderer* image = nullptr;
    std::vector<TableCellRendererBase*> renderers;
  };
  struct Hit {
    std::size_t row = 0;
    std::size_t column = 0;
    std::optional<TableIconButton> button;
    std::optional<TableDocuments> documents;
  };

  static Kind kind_of(const TableColumn& column);
  void setup_view(TableTreeView& view);
  void rebuild_columns();
  void refresh_columns();
  void build_column(std::size_t index);
  void update_title(Binding& binding);
  // A column opens wide enough to read its header whole; the user may then
  // drag it down to its minimum, and a stored width is applied as stored.
  // A table wider than its view scrolls sideways.
  static void cell_data(GtkTreeViewColumn* column, GtkCellRenderer* cell, GtkTreeModel* model,
                        GtkTreeIter* iter, gpointer data);
  void fill_cell(Binding& binding, std::size_t row);
  void on_rows_changed(const TableRowsChange& change);
  // The frozen view holds rows only while it has columns: each tree view
  // keeps an index node per row.
  void attach_rows(bool attach);
  bool fill_index();
  static constexpr std::size_t kIndexChunk = 4096;
  void keep_place_after_attach();
  void apply_pending_offset();
  void on_style_changed();
  void spinner_drawn();
  void redraw_rows();
  int least_height() const;
  bool draw_grid_lines(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::TreeView& view);
  bool paint_rows(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::TreeView& view);
  Binding* binding_of(const Gtk::TreeViewColumn* column);
  std::optional<Hit> hit_test(Gtk::TreeView& view, double x, double y);
  bool on_button_press(GdkEventButton* event, Gtk::TreeView* view);
  bool on_button_release(GdkEventButton* event, Gtk::TreeView* view);
  bool on_motion(GdkEventMotion* event, Gtk::TreeView* view);
  bool on_query_tooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip,
                        Gtk::TreeView* view);

  GenericTableModel& model_;
  RowIndexModel rows_;
  Gtk::ScrolledWindow frozen_scroll_;
  SteadyScroller main_scroll_;
  TableTreeView frozen_;
  TableTreeView main_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  TablePalette palette_;
  TableIconCache icons_;
  TableTextCache texts_;
  TableSpriteCache sprites_;
  int row_height_ = 48;
  bool row_painter_ = true;
  bool sprites_enabled_ = true;
  bool any_frozen_ = false;
  std::optional<double> pending_offset_;
  struct Press {
    Gtk::TreeView* view = nullptr;
    double x = 0, y = 0;
  };
  std::optional<Press> press_;
  bool hand_ = false;
  int last_width_ = 0, last_height_ = 0;
  sigc::connection spinner_timer_;
  // Room to scroll past the last row, so that it can come to rest above a
  // floating button lying over the table's lower corner; the rows' view
  // itself keeps the table's whole height.
  void update_end_room();
  void extend_range();
  sigc::connection end_room_later_;
  int end_room_ = 0;
  double rows_upper_ = 0;    // the range's end as the tree views set it
  double shown_offset_ = 0;  // the offset last scrolled to
  bool extending_ = false;
  sigc::connection index_filler_;
  std::vector<sigc::connection> connections_;
};

}  // namespace app
