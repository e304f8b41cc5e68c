/*
 * Asks for one quantity per product and passes the answer to a callback. The content's constructor
 * builds a table and lays one Gtk::Entry per product over the quantity column; the typed texts are
 * kept in grid_, from which the colours and the save button are derived. The entries are not part
 * of the table, so a scroll or layout change goes through replace_entries, which shows or hides
 * them and makes the overlay ask place_entry again. submit locks the form with busy_, and
 * run_submit closes the dialog or unlocks it.
 */
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"

#include <gtkmm/treeview.h>

#include <algorithm>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr int kRowHeight = 48;
// The input's side margins lie within its column's width.
constexpr int kCellMargin = 8;
// Index of "qty" in quantity_columns. Moving a column there means changing this too, or the inputs
// and the cell colours land on another column.
constexpr std::size_t kQuantityColumn = 4;
// Behind a refused quantity, and behind a changed count.
constexpr TableColor kRefusedCell = TableColor::hex(0xDC3545, 30);
constexpr TableColor kChangedCell = TableColor::hex(0x2196F3, 20);

// name, model, unit, balance, quantity: read-only, at their own widths.
std::vector<TableColumn> quantity_columns(QuantityGridKind kind) {
  std::vector<TableColumn> columns{
      table_text_column("name", "ws_stock_col_product", 180, 120),
      table_text_column("model", "ws_stock_col_model", kind == QuantityGridKind::transfer ? 240 : 200, 80),
      table_text_column("unit", "ws_stock_col_unit", 80, 60),
      table_text_column("balance", "ws_stock_col_balance", 100, 70),
      table_text_column("qty", "ws_stock_quantity", 120, 100)};
  for (auto& column : columns) column.resizable = false;
  return columns;
}

std::unique_ptr<GenericTable> make_quantity_table() {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<LocalStorage>())
    return std::make_unique<GenericTable>(locator.get<LocalStorage>());
  return std::make_unique<GenericTable>(nullptr);
}

bool quantity_character(gunichar c) {
  return g_unichar_isdigit(c) || c == '.' || c == ',';
}

}  // namespace

// options_ is declared before grid_ and so is filled first; grid_ then reads kind and products
// from options_, not from the parameter, which has been moved from. Reordering those members would
// break this.
StockQuantityContent::StockQuantityContent(DialogCloser dialog, StockQuantityDialogOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      options_(std::move(options)),
      grid_(options_.kind, options_.products),
      table_(make_quantity_table()) {
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(12);
  set_margin_bottom(16);
  pack_start(*Gtk::make_managed<MyText>(UiText::plain(options_.headline), MyTextOptions{.font_weight = 600}),
             Gtk::PACK_SHRINK);

  auto fields = TableFields::make({"name", "model", "unit", "balance", "qty"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  std::size_t index = 0;
  for (const auto& line : grid_.products()) {
    const std::string unit = line.product_units ? line.product_units->base.name : std::string();
    rows->emplace_back(fields, std::initializer_list<std::optional<std::string_view>>{
                                   line.product_name, line.product_model, unit, line.balance, ""});
    rows->back().key = line.product_id;

    auto* entry = Gtk::make_managed<Gtk::Entry>();
    // The start text goes in before the signals are connected. Otherwise signal_changed would call
    // refresh_buttons while buttons_ is still null, and the start text would pass through the
    // character filter.
    entry->set_text(grid_.text(line.product_id));
    entry->set_alignment(0.5);
    entry->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    // As wide as its cell, not as its characters ask.
    entry->set_width_chars(1);
    // Digits, "." and "," only: a comma passes, so the row can show it is
    // no number until it becomes a point.
    entry->signal_insert_text().connect(
        [entry](const Glib::ustring& text, int*) {
          // A paste is taken or refused as a whole: "12a" inserts nothing, not "12". The handler
          // runs ahead of Gtk's own, which is what lets emission_stop keep the text out.
          if (!std::all_of(text.begin(), text.end(), quantity_character))
            entry->signal_insert_text().emission_stop();
        },
        false);
    const std::string id = line.product_id;
    entry->signal_changed().connect([this, id, entry] {
      grid_.set_text(id, entry->get_text());
      restyle(id);
      refresh_buttons();
      table_->grid_view().queue_draw();
    });
    entries_[id] = entry;
    entry_rows_[entry] = index++;
    over_table_.add_overlay(*entry);
    restyle(id);
  }

  GenericTableParams params;
  params.table_id = quantity_table_id(options_.kind, options_.title.resolve());
  params.columns = quantity_columns(options_.kind);
  params.rows = std::move(rows);
  params.show_toolbar = false;
  params.row_height = kRowHeight;
  // One row is added for the header: 5 products give 6 * 48 = 288, 6 give 336, and 7 would give
  // 384 but stop at 360. Fewer than 5 still take 288.
  const int height = std::clamp((static_cast<int>(grid_.products().size()) + 1) * kRowHeight, 288, 360);
  params.height = height;
  params.cell_color = [this](const TableCellContext& cell) { return cell_background(cell); };
  table_->update(std::move(params));
  table_->set_size_request(-1, height);

  // The inputs follow their cells as the table scrolls, lays out or
  // resizes a column.
  over_table_.add(*table_);
  // Runs ahead of the overlay's own handler: true settles the input's rectangle, false leaves it
  // to the overlay's default placement.
  over_table_.signal_get_child_position().connect(
      [this](Gtk::Widget* widget, Gdk::Rectangle& place) { return place_entry(widget, place); }, false);
  auto& scroller = table_->grid_view().scroller();
  for (const auto& adjustment : {scroller.get_hadjustment(), scroller.get_vadjustment()}) {
    connections_.push_back(adjustment->signal_value_changed().connect([this] { replace_entries(); }));
    connections_.push_back(adjustment->signal_changed().connect([this] { replace_entries(); }));
  }
  connections_.push_back(
      table_->signal_size_allocate().connect([this](Gtk::Allocation&) { replace_entries(); }, true));
  pack_start(over_table_, Gtk::PACK_SHRINK);

  OperationNoteWithDocumentsOptions note;
  note.note = note_;
  note.on_documents_changed = [this](std::vector<std::string> ids) { document_ids_ = std::move(ids); };
  note.min_lines = 4;
  note.max_lines = 5;
  note_view_ = Gtk::make_managed<OperationNoteWithDocuments>(std::move(note));
  pack_start(*note_view_, Gtk::PACK_SHRINK);

  buttons_ = build_save_cancel_buttons(options_.button_label);
  buttons_->set_margin_top(12);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  refresh_buttons();
  show_all();
}

// The callbacks capture this, and a lambda is not disconnected by itself when the object dies, so
// the connections are cut before the members go.
StockQuantityContent::~StockQuantityContent() {
  for (auto& connection : connections_) connection.disconnect();
  replacing_.disconnect();
}

Gtk::Entry* StockQuantityContent::entry(const std::string& product_id) {
  auto it = entries_.find(product_id);
  return it == entries_.end() ? nullptr : it->second;
}

// Invalid is tested before changed, so a refused count is red even if it also counts as changed.
// In a transfer a changed quantity keeps the neutral border. cell_background follows the same
// order and has to stay in step.
void StockQuantityContent::restyle(const std::string& product_id) {
  Gtk::Entry* e = entry(product_id);
  if (!e) return;
  const QuantityCellState state = grid_.state(product_id);
  std::string css = "entry { font-size: 14px; min-height: 32px; ";
  if (state == QuantityCellState::invalid) {
    css += "color: #DC3545; border: 1px solid #DC3545; } entry:focus { border: 1.5px solid #DC3545; }";
  } else if (grid_.kind() == QuantityGridKind::inventory && grid_.changed(product_id)) {
    css +=
        "color: #1976D2; font-weight: 600; border: 1px solid #64B5F6; } entry:focus { border: 1.5px solid "
        "#1E88E5; }";
  } else {
    css += "border: 1px solid alpha(currentColor, 0.16); } entry:focus { border: 1.5px solid #1E88E5; }";
  }
  // A whole sheet: its selectors name the entry's own states.
  set_widget_style_sheet(*e, css);
}

std::optional<TableColor> StockQuantityContent::cell_background(const TableCellContext& cell) const {
  if (cell.column_index != kQuantityColumn || !cell.row.key) return std::nullopt;
  const std::string& id = *cell.row.key;
  if (grid_.state(id) == QuantityCellState::invalid) return kRefusedCell;
  if (grid_.kind() == QuantityGridKind::inventory && grid_.changed(id)) return kChangedCell;
  return std::nullopt;
}

// Turns the row's cell into overlay coordinates in two steps: from the tree view's bin window to
// the view itself, then to over_table_. False means the widget is no quantity input, the view is
// not realized yet or the coordinates cannot be translated. Whether the cell is scrolled into view
// is judged in replace_entries.
bool StockQuantityContent::place_entry(Gtk::Widget* widget, Gdk::Rectangle& place) {
  auto row = entry_rows_.find(widget);
  if (row == entry_rows_.end()) return false;
  auto& grid = table_->grid_view();
  Gtk::TreeView* view = grid.view_of(kQuantityColumn);
  Gtk::TreeViewColumn* column = grid.tree_column(kQuantityColumn);
  if (!view || !column || !view->get_realized()) return false;
  Gdk::Rectangle cell;
  view->get_background_area(Gtk::TreePath(std::to_string(row->second)), *column, cell);
  int x = 0, y = 0;
  view->convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
  int ox = 0, oy = 0;
  if (!view->translate_coordinates(over_table_, x, y, ox, oy)) return false;
  int minimum = 0, natural = 0;
  widget->get_preferred_height(minimum, natural);
  // Leaves 4 pixels free above and below if the input can shrink that far. In a 48 high cell an
  // input with minimum 36 and natural 44 gets 40; one with natural 34 keeps 34 and starts 7 below
  // the cell's top.
  const int height = std::min(natural, std::max(minimum, cell.get_height() - 8));
  place.set_x(ox + kCellMargin);
  place.set_y(oy + (cell.get_height() - height) / 2);
  place.set_width(std::max(1, cell.get_width() - 2 * kCellMargin));
  place.set_height(height);
  return true;
}

// Collapses a burst of scroll and layout signals into one pass: while an idle call is pending,
// further calls return at once.
void StockQuantityContent::replace_entries() {
  // Not within a layout pass: shown or hidden inputs ask for one.
  if (replacing_.connected()) return;
  // This priority equals Gtk's own for resizing and comes before redrawing, so the inputs move
  // before the next paint.
  replacing_ = Glib::signal_idle().connect(
      [this] {
        auto& grid = table_->grid_view();
        Gtk::TreeView* view = grid.view_of(kQuantityColumn);
        Gtk::TreeViewColumn* column = grid.tree_column(kQuantityColumn);
        if (!view || !column || !view->get_realized()) return false;
        int left = 0, header = 0;
        // The bin window begins below the column headers, so its origin in widget coordinates
        // gives the header's height.
        view->convert_bin_window_to_widget_coords(0, 0, left, header);
        for (auto& [widget, index] : entry_rows_) {
          Gdk::Rectangle cell;
          // For a path the view does not hold Gtk gives a height of 0, which the test below takes
          // as out of view.
          view->get_background_area(Gtk::TreePath(std::to_string(index)), *column, cell);
          int x = 0, y = 0;
          view->convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
          // Only over a cell wholly in view: an input never covers the header.
          const bool whole = cell.get_height() > 0 && y >= header &&
                             y + cell.get_height() <= view->get_allocated_height() && x >= 0 &&
                             x + cell.get_width() <= view->get_allocated_width();
          if (widget->get_child_visible() != whole) widget->set_child_visible(whole);
        }
        // Asked for even if no input changed its visibility: the cells may have moved, and a new
        // allocation is what calls place_entry.
        over_table_.queue_allocate();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE + 10);
}

// Turns busy_ and the grid's state into what can be pressed or typed. on_save stays empty while
// grid_ cannot be submitted, and both actions stay empty while a submit runs.
void StockQuantityContent::refresh_buttons() {
  std::function<void()> on_save;
  if (!busy_ && grid_.can_submit()) on_save = [this] { submit(); };
  std::function<void()> on_cancel;
  if (!busy_) on_cancel = [d = dialog_] { d.close(); };
  buttons_->set_state(std::move(on_save), std::move(on_cancel), busy_);
  for (auto& [id, e] : entries_) e->set_sensitive(!busy_);
  if (note_view_) note_view_->set_enabled(!busy_);
}

// Public, so it repeats the button's condition. busy_ is set before the callback is called, which
// shuts out a second submit in the meantime.
void StockQuantityContent::submit() {
  if (busy_ || !grid_.can_submit()) return;
  busy_ = true;
  refresh_buttons();
  const std::string note = text::trim(note_->text());
  std::optional<std::vector<std::string>> ids;
  if (!document_ids_.empty()) ids = document_ids_;
  scope_.spawn(run_submit(
      this, options_.confirm(grid_.items(), note.empty() ? std::nullopt : std::optional<std::string>(note),
                             std::move(ids))));
}

// An exception from the awaited confirm counts as a refusal. The callback given to
// finish_submit_dialog then unlocks the form, with the typed quantities untouched in grid_.
Task<void> StockQuantityContent::run_submit(StockQuantityContent* self, Task<bool> confirm) {
  bool done = false;
  try {
    done = co_await std::move(confirm);
  } catch (...) {
    done = false;
  }
  finish_submit_dialog(self->dialog_, done, [self] {
    self->busy_ = false;
    self->refresh_buttons();
  });
}

Task<void> show_stock_quantity_dialog(Gtk::Widget& context, StockQuantityDialogOptions options) {
  // mutable, because options is moved on into the content: the builder is good for one call.
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) mutable -> std::unique_ptr<Gtk::Widget> {
    ReportModalOptions frame;
    frame.title = options.title;
    frame.sizing = ReportModalSizing{.width = 860, .height = 740, .min_width = 600, .min_height = 520};
    auto* content = Gtk::make_managed<StockQuantityContent>(dialog.closer(), std::move(options));
    auto* scroller = Gtk::make_managed<PortraitImeFillScroll>(*content);
    scroller->show_all();
    return std::make_unique<ReportDialog>(*scroller, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
