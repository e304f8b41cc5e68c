/*
 * Shows the table in two GTK tree views, one for frozen columns and one for the rest, which share
 * a row index model and a vertical adjustment. Cell contents are built when needed: fill_cell()
 * loads one row into a column's renderers, and both GTK's cell callback and the direct row painter
 * go through it. Grid notifications update the row index, for long lists first in part and then in
 * idle turns. Clicks, cursor and tooltips share one hit test. Rows all take row_height_ + 1
 * pixels, and the scroll and painting arithmetic rests on that.
 */
#include "app/helpers/widgets/generic_table/table_grid_view.h"

#include <gdkmm/cursor.h>
#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/tooltip.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/helpers/widgets/floating_room.h"
#include "app/helpers/widgets/generic_table/table_guard.h"

namespace app {

namespace {

// How far, in pixels, the pointer may end up from where it was pressed for the release to count as
// a click.
constexpr double kClickSlop = 8;

// A column without a padding of its own gets 4 at the left and right and none above or below.
TableInsets padding_or(const std::optional<TableInsets>& padding) {
  return padding.value_or(TableInsets{4, 0, 4, 0});
}

// The right and bottom edges are outside, so a point where two rectangles touch belongs to just
// one of them: x 10 with width 20 covers 10 up to, but not including, 30.
bool contains(const Gdk::Rectangle& r, double x, double y) {
  return x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() && y < r.get_y() + r.get_height();
}

// A renderer's builder may throw; a C callback must not let it through.
template <typename Build>
auto build_safely(const Build& build, const TableCellContext& context) -> decltype(build(context)) {
  // A failed build is logged and returned as nothing, which fill_cell() shows as plain text and
  // hit_test() takes for no button or document.
  try {
    return build(context);
  } catch (const std::exception& e) {
    g_warning("table cell of column %s not built: %s", context.column.field.c_str(), e.what());
  } catch (...) {
    g_warning("table cell of column %s not built", context.column.field.c_str());
  }
  return std::nullopt;
}

}  // namespace

// ObjectBase is a virtual base, so the most derived class has to initialise it; the name registers
// a GType of its own for this view.
TableTreeView::TableTreeView() : Glib::ObjectBase("QuenloTableTreeView") {}

bool TableTreeView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto bin = get_bin_window();
  // paint_rows comes last in the chain because calling it does the painting: on true the rows are
  // already on the context, on false GTK draws the whole view.
  if (!paint_rows || !bin || !gtk_cairo_should_draw_window(cr->cobj(), bin->gobj()) || !paint_rows(cr)) {
    return Gtk::TreeView::on_draw(cr);
  }
  // The rows are painted; what GTK's drawing adds to them is the header's
  // buttons (columns are never dragged here and no cell is edited in
  // place), drawn as it draws them when the header is in the paint.
  int bin_x = 0, bin_y = 0;
  // The bin window holds the rows and begins below the header, so bin_y is where the header ends.
  // A clip that starts at or below it touches no header button.
  bin->get_position(bin_x, bin_y);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cr->get_clip_extents(x1, y1, x2, y2);
  if (!get_headers_visible() || y1 >= bin_y) return false;
  for (auto* column : get_columns()) {
    if (!column->get_visible()) continue;
    if (GtkWidget* button = gtk_tree_view_column_get_button(column->gobj())) {
      gtk_container_propagate_draw(GTK_CONTAINER(gobj()), button, cr->cobj());
    }
  }
  return false;
}

TableGridView::TableGridView(GenericTableModel& model)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), model_(model) {
  get_style_context()->add_class("generic-table-grid");
  setup_view(frozen_);
  setup_view(main_);
  // The external policy gives the frozen side no scroll bar but still lets it scroll, and the
  // natural width makes it as wide as its columns.
  frozen_scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  frozen_scroll_.set_propagate_natural_width(true);
  // Both scroll windows use one vertical adjustment, which keeps the frozen columns level with the
  // rest.
  frozen_scroll_.set_vadjustment(main_scroll_.get_vadjustment());
  frozen_scroll_.get_style_context()->add_class("generic-table-frozen");
  frozen_scroll_.add(frozen_);
  // Keeps a show_all() from revealing this side; rebuild_columns() shows it when a column is
  // frozen.
  frozen_scroll_.set_no_show_all(true);
  main_scroll_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  main_scroll_.set_hexpand(true);
  main_scroll_.set_vexpand(true);
  main_scroll_.add(main_);
  pack_start(frozen_scroll_, Gtk::PACK_SHRINK);
  pack_start(main_scroll_, Gtk::PACK_EXPAND_WIDGET);
  main_scroll_.show_all();

  auto vadj = main_scroll_.get_vadjustment();
  connections_.push_back(vadj->signal_value_changed().connect([this] {
    run_guarded("table scroll", [this] {
      // The last offset seen, from which extend_range() restores the place after a new range has
      // cut it back.
      shown_offset_ = main_scroll_.get_vadjustment()->get_value();
      signal_changed().emit();
    });
  }));
  connections_.push_back(vadj->signal_changed().connect([this] {
    run_guarded("table scroll range", [this] {
      // extend_range() sets the upper bound itself and so lands here again. Without this test its
      // enlarged bound would be recorded as the height the tree views asked for, and the end room
      // would be lost from view as a separate amount.
      if (!extending_) {
        rows_upper_ = main_scroll_.get_vadjustment()->get_upper();
        extend_range();
      }
      apply_pending_offset();
      signal_changed().emit();
    });
  }));
  connections_.push_back(main_scroll_.signal_size_allocate().connect([this](Gtk::Allocation& a) {
    // The end room is measured in an idle turn, after the allocation under way; while one turn is
    // waiting, further allocations do not add another.
    if (!end_room_later_.connected()) {
      end_room_later_ = Glib::signal_idle().connect([this] {
        update_end_room();
        return false;
      });
    }
    // Being allocated the same size again is no change of metrics, so the model hears only of a
    // different width or height.
    if (a.get_width() == last_width_ && a.get_height() == last_height_) return;
    last_width_ = a.get_width();
    last_height_ = a.get_height();
    run_guarded("table resize", [this] { model_.metrics_changed(); });
  }));
  connections_.push_back(main_.signal_style_updated().connect([this] { on_style_changed(); }));
  connections_.push_back(main_.signal_realize().connect([this] { texts_.warm_up(main_); }));
  connections_.push_back(model_.grid().signal_rows_changed().connect(
      [this](const TableRowsChange& change) { on_rows_changed(change); }));
  connections_.push_back(model_.signal_columns_changed().connect([this](bool replaced) {
    if (replaced) {
      rebuild_columns();
    } else {
      refresh_columns();
    }
  }));
  palette_ = TablePalette::of(main_);
  model_.grid().set_vertical_scroll(this);
  // attach_rows() comes last: the index and the columns are then complete when the views take the
  // model, and rebuild_columns() has settled any_frozen_, which decides whether the frozen view
  // gets it.
  rows_.reset_to(model_.grid().row_count());
  rebuild_columns();
  attach_rows(true);
}

TableGridView::~TableGridView() {
  // Timers and signals go first, since their callbacks use this object. The grid's scroll pointer
  // is cleared only while it still names this view, as another may have taken its place. Model and
  // columns go before the bindings are destroyed, because the columns' cell callbacks hold raw
  // pointers to them.
  spinner_timer_.disconnect();
  end_room_later_.disconnect();
  index_filler_.disconnect();
  for (auto& connection : connections_) connection.disconnect();
  if (model_.grid().vertical_scroll() == this) model_.grid().set_vertical_scroll(nullptr);
  attach_rows(false);
  frozen_.remove_all_columns();
  main_.remove_all_columns();
}

void TableGridView::update_end_room() {
  constexpr int kGap = 8;
  int room = 0;
  if (FloatingRoom* host = floating_room_of(*this)) {
    if (const std::optional<int> top = host->floating_top_in(*this)) {
      // With a height of 600 and a reported top of 540 the room is 600 - 540 + 8 = 68. A top of
      // 620 would give -12, which becomes 0.
      room = std::max(0, get_allocated_height() - *top + kGap);
    }
  }
  if (room == end_room_) return;
  end_room_ = room;
  extend_range();
}

void TableGridView::extend_range() {
  // Nothing is extended until the tree views have given a range, nor while this method is already
  // setting one.
  if (extending_ || rows_upper_ <= 0) return;
  auto adj = main_scroll_.get_vadjustment();
  // The tree views set the range to their rows' height (at least a page);
  // the end room lets the last row scroll up by as much.
  const double rows = static_cast<double>(rows_.size()) * (row_height_ + 1);
  // Ten rows of height 40 take 10 * 41 = 410; with a room of 68 the bound becomes 478. Five rows
  // in a page of 400 need only 205 + 68 = 273, so the tree views' bound of 400 stands and there is
  // nothing to scroll.
  const double wanted = end_room_ > 0 ? std::max(rows_upper_, rows + end_room_) : rows_upper_;
  if (adj->get_upper() == wanted) return;
  // The tree views' new range cut the offset back to their rows' end: a
  // list scrolled into the end room stays where it was.
  const double offset = std::min(shown_offset_, wanted - adj->get_page_size());
  extending_ = true;
  adj->set_upper(wanted);
  // The offset is only ever raised here, and by then the larger bound is in place; set before it,
  // the value would be clamped to the old range.
  if (offset > adj->get_value()) adj->set_value(offset);
  extending_ = false;
}

void TableGridView::setup_view(TableTreeView& view) {
  view.paint_rows = [this, &view](const Cairo::RefPtr<Cairo::Context>& cr) {
    bool painted = false;
    // painted stays false if the painter gives up midway, so on_draw() falls back to GTK's own
    // drawing.
    run_guarded("table rows", [&] { painted = paint_rows(cr, view); });
    return painted;
  };
  view.get_style_context()->add_class("generic-table-view");
  view.set_headers_visible(true);
  view.set_enable_search(false);
  view.set_can_focus(false);
  view.set_reorderable(false);
  view.get_selection()->set_mode(Gtk::SELECTION_NONE);
  // Fixed-height mode requires each column to have fixed sizing, which build_column() sets; a
  // column added without it breaks this mode.
  view.set_fixed_height_mode(true);
  view.set_has_tooltip(true);
  view.set_vexpand(true);
  // Passing false connects ahead of GTK's default handler. The press, release and motion handlers
  // return false themselves, so GTK's own handling still follows.
  view.signal_button_press_event().connect(
      [this, &view](GdkEventButton* e) { return on_button_press(e, &view); }, false);
  view.signal_button_release_event().connect(
      [this, &view](GdkEventButton* e) { return on_button_release(e, &view); }, false);
  view.signal_motion_notify_event().connect([this, &view](GdkEventMotion* e) { return on_motion(e, &view); },
                                            false);
  // Connected after the default handler, so the lines lie on top of the cells. A draw handler that
  // returns true ends the emission, so on_draw() has to return false for the lines to appear.
  view.signal_draw().connect(
      [this, &view](const Cairo::RefPtr<Cairo::Context>& cr) { return draw_grid_lines(cr, view); }, true);
  view.signal_query_tooltip().connect(
      [this, &view](int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
        return on_query_tooltip(x, y, keyboard, tooltip, &view);
      });
  view.show();
}

// The cases are positions in the TableCellRenderer variant, from 2 for chips to 6 for an image, so
// a change in the variant's order has to be repeated here. Position 0, no renderer, and position 1
// both give text. A check-box column is one whatever its renderer.
TableGridView::Kind TableGridView::kind_of(const TableColumn& column) {
  if (column.row_check) return Kind::check;
  switch (column.renderer.index()) {
    case 2:
      return Kind::chips;
    case 3:
      return Kind::badge;
    case 4:
      return Kind::buttons;
    case 5:
      return Kind::documents;
    case 6:
      return Kind::image;
    default:
      return Kind::text;
  }
}

void TableGridView::set_row_height(int height) {
  // Heights under 8 are raised to 8 before the comparison, so asking for 5 twice rebuilds once at
  // most. The rebuild is needed because titles and renderers take the height when they are built.
  height = std::max(8, height);
  if (height == row_height_) return;
  row_height_ = height;
  rebuild_columns();
}

// Room for the tallest visible header button and one whole row with its line: a header of 40 and
// rows of 40 need 40 + 41 = 81.
int TableGridView::least_height() const {
  int header = 0;
  if (main_.get_headers_visible()) {
    for (const auto* column : main_.get_columns()) {
      if (!column->get_visible()) continue;
      GtkWidget* button = gtk_tree_view_column_get_button(const_cast<GtkTreeViewColumn*>(column->gobj()));
      if (!button) continue;
      int minimum = 0, natural = 0;
      gtk_widget_get_preferred_height(button, &minimum, &natural);
      header = std::max(header, minimum);
    }
  }
  return header + row_height_ + 1;
}

void TableGridView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_vfunc(minimum, natural);
  minimum = std::max(minimum, least_height());
  // GTK expects the natural size to be no smaller than the minimum, so raising the minimum may
  // have to lift it too.
  natural = std::max(natural, minimum);
}

void TableGridView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum = std::max(minimum, least_height());
  natural = std::max(natural, minimum);
}

std::optional<ScrollPosition> TableGridView::position() const {
  // Before the view is realized and has a page size there is no usable position, and callers get
  // nothing instead of zeros.
  if (!main_.get_realized()) return std::nullopt;
  auto adj = main_scroll_.get_vadjustment();
  const double page = adj->get_page_size();
  if (page <= 0) return std::nullopt;
  // The range follows from the rows and their fixed pitch: the adjustment's
  // own upper bound lags behind new rows until the next layout, and rows
  // still being indexed count as there.
  const double content = static_cast<double>(model_.grid().row_count()) * (row_height_ + 1);
  // With 100 rows of height 40 and a page of 500 the last value is 100 * 41 - 500 = 3600. When the
  // rows fit the page it is 0.
  return ScrollPosition{adj->get_value() - adj->get_lower(), page, std::max(0.0, content - page)};
}

void TableGridView::jump_to(double offset) {
  // An explicit jump cancels an offset still waiting to be restored, which would otherwise pull
  // the list back later.
  pending_offset_.reset();
  auto adj = main_scroll_.get_vadjustment();
  adj->set_value(adj->get_lower() + offset);
}

void TableGridView::apply_pending_offset() {
  if (!pending_offset_) return;
  auto adj = main_scroll_.get_vadjustment();
  const double wanted = *pending_offset_;
  // Waits until the range reaches the wanted offset, or until all rows are indexed and waiting
  // longer is pointless. Wanting 5000 while the range ends at 3000 does nothing as long as rows
  // are missing; with all of them indexed the list goes to 3000.
  if (adj->get_upper() - adj->get_page_size() >= wanted || model_.grid().row_count() == rows_.size()) {
    // Cleared before the value is set, because setting it runs signal handlers that should no
    // longer find an offset pending.
    pending_offset_.reset();
    adj->set_value(std::min(wanted, std::max(adj->get_lower(), adj->get_upper() - adj->get_page_size())));
  }
}

void TableGridView::keep_place_after_attach() {
  // A view given a model forgets its scroll offset and its row height, and
  // until it measures its rows again it takes them for zero high: its next
  // frame would clamp the shared scroll to the few rows it has measured,
  // throwing the user back to the top of the list. Asking for its width
  // measures a row and gives every row that height at once (the rows are
  // all one height), and the value-changed tells it where the scroll stands.
  for (Gtk::TreeView* view : {&main_, &frozen_}) {
    // The frozen view has no model while no column is frozen, and then has no rows to measure.
    if (!gtk_tree_view_get_model(view->gobj())) continue;
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(view->gobj()), &minimum, &natural);
  }
  apply_pending_offset();
  // (A view not yet realized takes the offset when it is, and the scroll
  // window's indicators are not set up to hear of it before then.)
  if (main_.get_realized()) g_signal_emit_by_name(main_scroll_.get_vadjustment()->gobj(), "value-changed");
}

// Gives null for a column index that has no binding, as tree_column() does.
Gtk::TreeView* TableGridView::view_of(std::size_t column) noexcept {
  for (auto& binding : bindings_) {
    if (binding->index == column) return binding->frozen ? &frozen_ : &main_;
  }
  return nullptr;
}

Gtk::TreeViewColumn* TableGridView::tree_column(std::size_t column) noexcept {
  for (auto& binding : bindings_) {
    if (binding->index == column) return binding->column;
  }
  return nullptr;
}

TableGridView::Binding* TableGridView::binding_of(const Gtk::TreeViewColumn* column) {
  for (auto& binding : bindings_) {
    if (binding->column == column) return binding.get();
  }
  return nullptr;
}

void TableGridView::rebuild_columns() {
  // The tree columns go before their bindings: each column's cell callback holds a raw pointer to
  // its binding and must not be called once that is gone.
  frozen_.remove_all_columns();
  main_.remove_all_columns();
  bindings_.clear();
  const auto& columns = model_.columns();
  bool any_frozen = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    build_column(i);
    any_frozen = any_frozen || columns[i].frozen;
  }
  frozen_scroll_.set_visible(any_frozen);
  if (any_frozen) frozen_.show();
  if (any_frozen != any_frozen_) {
    any_frozen_ = any_frozen;
    // Only an attached table needs the frozen view's model switched here. During construction the
    // main view has none yet, and attach_rows() then sets both.
    if (gtk_tree_view_get_model(main_.gobj())) {
      gtk_tree_view_set_model(frozen_.gobj(), any_frozen_ ? rows_.gobj() : nullptr);
    }
  }
}

void TableGridView::attach_rows(bool attach) {
  gtk_tree_view_set_model(main_.gobj(), attach ? rows_.gobj() : nullptr);
  gtk_tree_view_set_model(frozen_.gobj(), attach && any_frozen_ ? rows_.gobj() : nullptr);
}

void TableGridView::build_column(std::size_t index) {
  const TableColumn& desc = model_.columns()[index];
  // Allocated on its own, so its address holds while bindings_ grows; the cell callback registered
  // below keeps that address.
  auto binding = std::make_unique<Binding>();
  binding->view = this;
  binding->index = index;
  binding->kind = kind_of(desc);
  binding->frozen = desc.frozen;

  // Managed, so the tree view owns the column once it is appended. The binding's pointers to it
  // and its parts are plain ones, which is why both are dropped together in rebuild_columns().
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>();
  binding->column = column;
  column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  column->set_min_width(static_cast<int>(desc.min_width));
  // The minimum wins over a smaller width: a width of 60 with a minimum of 80 gives 80.
  binding->own_width = static_cast<int>(std::lround(std::max(desc.width, desc.min_width)));
  column->set_fixed_width(binding->own_width);
  column->set_resizable(desc.resizable && !desc.row_check);
  column->set_reorderable(false);

  const TableInsets title_padding = padding_or(desc.title_padding);
  if (binding->kind == Kind::check) {
    auto* box = Gtk::make_managed<Gtk::DrawingArea>();
    box->set_size_request(CheckCellRenderer::kBoxSize, row_height_);
    box->signal_draw().connect([this, box](const Cairo::RefPtr<Cairo::Context>& cr) {
      // Centres the box in the header. An odd difference leaves half a pixel, which floor()
      // removes below so that the box edges fall on whole pixels. Whether it is ticked is asked of
      // the model at each paint, so no copy of that state can go stale.
      const double y = (box->get_allocated_height() - CheckCellRenderer::kBoxSize) / 2.0;
      const double x = (box->get_allocated_width() - CheckCellRenderer::kBoxSize) / 2.0;
      CheckCellRenderer::paint_box(cr, std::floor(x), std::floor(y), model_.all_rows_checked(),
                                   palette_.accent);
      return true;
    });
    box->show();
    column->set_widget(*box);
    column->set_alignment(0.5);
    column->set_clickable(true);
    column->signal_clicked().connect([this] {
      // Checks all rows unless the model says they all are checked already, in which case it
      // clears them.
      run_guarded("table check-all", [this] { model_.set_all_checked(!model_.all_rows_checked()); });
    });
    binding->check_all = box;
  } else {
    auto* title = Gtk::make_managed<Gtk::Label>();
    title->get_style_context()->add_class("generic-table-title");
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    title->set_xalign(desc.align == TableAlign::center ? 0.5f : desc.align == TableAlign::end ? 1.0f : 0.0f);
    title->set_margin_start(static_cast<int>(title_padding.left));
    title->set_margin_end(static_cast<int>(title_padding.right));
    title->set_size_request(-1, row_height_);
    title->show();
    column->set_widget(*title);
    binding->title = title;
  }

  // Puts a renderer into the column and lends it the view's palette and caches, which it only
  // points to. A column may hold several; fill_cell() makes one of them visible per cell.
  auto add = [&](auto* renderer) {
    renderer->palette = &palette_;
    renderer->icons = &icons_;
    renderer->texts = &texts_;
    renderer->sprites = sprites_enabled_ ? &sprites_ : nullptr;
    renderer->content_height = row_height_;
    renderer->padding = padding_or(desc.cell_padding);
    column->pack_start(*renderer, true);
    binding->renderers.push_back(renderer);
    return renderer;
  };
  if (binding->kind == Kind::check) {
    binding->check = add(Gtk::make_managed<CheckCellRenderer>());
  } else {
    // Each column other than the check-box one has a text renderer, the fallback for cells whose
    // builder gives nothing or throws.
    binding->text = add(Gtk::make_managed<TextCellRenderer>());
    binding->text->align = desc.align;
    switch (binding->kind) {
      case Kind::chips:
        binding->chips = add(Gtk::make_managed<ChipsCellRenderer>());
        break;
      case Kind::badge:
        binding->badge = add(Gtk::make_managed<BadgeCellRenderer>());
        binding->badge->align = desc.align;
        break;
      case Kind::buttons:
        binding->buttons = add(Gtk::make_managed<ButtonsCellRenderer>());
        binding->spinner = add(Gtk::make_managed<SpinnerCellRenderer>());
        // Drawing a spinner is what requests its next frame, so the animation needs no start or
        // stop call.
        binding->spinner->on_drawn = [this] { spinner_drawn(); };
        break;
      case Kind::documents:
        binding->documents = add(Gtk::make_managed<DocumentsCellRenderer>());
        break;
      case Kind::image:
        binding->image = add(Gtk::make_managed<ImageCellRenderer>());
        binding->image->on_drawn = [this] { spinner_drawn(); };
        break;
      default:
        break;
    }
  }
  // One callback on the first renderer is enough, because fill_cell() sets all renderers of the
  // column. It receives the raw binding, which therefore has to outlive the column.
  gtk_tree_view_column_set_cell_data_func(column->gobj(), binding->renderers.front()->gobj(),
                                          &TableGridView::cell_data, binding.get(), nullptr);
  update_title(*binding);

  Gtk::TreeView& view = desc.frozen ? frozen_ : main_;
  view.append_column(*column);
  // Connected after the initial width was set, so building a column does not reach the model as a
  // resize.
  column->property_fixed_width().signal_changed().connect([this, column] {
    run_guarded("table column resize", [this, column] {
      // Looked up again at each call, as the column may no longer have a binding when the signal
      // arrives.
      auto* b = binding_of(column);
      if (!b) return;
      // A column without a stored width keeps its own until the user drags it.
      model_.resize_column(b->index, column->get_fixed_width());
    });
  });
  bindings_.push_back(std::move(binding));
}

void TableGridView::update_title(Binding& binding) {
  if (binding.title) binding.title->set_text(model_.columns()[binding.index].title);  // plain text
}

void TableGridView::refresh_columns() {
  const auto& columns = model_.columns();
  // With the same number of columns and the same kinds, the tree columns can stay and only titles
  // and paddings are renewed. Another kind needs other renderers, which only a rebuild creates.
  bool same_kinds = bindings_.size() == columns.size();
  for (std::size_t i = 0; same_kinds && i < bindings_.size(); ++i) {
    same_kinds = bindings_[i]->kind == kind_of(columns[bindings_[i]->index]);
  }
  if (!same_kinds) {
    rebuild_columns();
    return;
  }
  for (auto& binding : bindings_) {
    update_title(*binding);
    const TableColumn& desc = columns[binding->index];
    for (auto* renderer : binding->renderers) renderer->padding = padding_or(desc.cell_padding);
  }
  redraw_rows();
}

void TableGridView::cell_data(GtkTreeViewColumn*, GtkCellRenderer*, GtkTreeModel*, GtkTreeIter* iter,
                              gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  // The iterator yields just a row number; the cell's content is then read from the grid by that
  // number.
  run_guarded("table cell", [&] { binding->view->fill_cell(*binding, RowIndexModel::index_of(iter)); });
}

void TableGridView::fill_cell(Binding& binding, std::size_t row) {
  const auto& grid = model_.grid();
  const auto& columns = model_.columns();
  // The renderers are reused for all rows, so each fill has to set the visibility of every one;
  // otherwise a renderer shown for the previous row would appear in this one.
  auto show_only = [&](TableCellRendererBase* shown) {
    for (auto* renderer : binding.renderers) renderer->set_visible(renderer == shown);
  };
  // The views may ask for a row the grid no longer has, for example after rows were removed
  // without notification. Such a cell is left empty, and the values of the row filled before it
  // are cleared.
  if (row >= grid.row_count() || binding.index >= columns.size()) {
    for (auto* renderer : binding.renderers) renderer->background.reset();
    if (binding.text) binding.text->set_plain({});
    show_only(binding.text ? static_cast<TableCellRendererBase*>(binding.text) : binding.check);
    if (binding.check) binding.check->checked = false;
    return;
  }
  const TableColumn& column = columns[binding.index];
  // The context refers to the grid's row and the model's column without copying them, so it holds
  // only for the duration of this call.
  const TableCellContext context{grid.row(row), grid.row_checked(row), row, column, binding.index};
  const auto background = model_.cell_color(context);
  for (auto* renderer : binding.renderers) renderer->background = background;

  if (binding.check) {
    binding.check->checked = context.checked;
    show_only(binding.check);
    return;
  }
  auto plain = [&] {
    binding.text->set_plain(context.row.text(column.field));
    binding.text->small = model_.cell_clickable(binding.index);
    show_only(binding.text);
  };
  // The branches follow the column's present renderer, while the binding dates from the last
  // build, so the matching cell renderer is checked for as well. A builder that gives nothing
  // leaves its branch without returning and ends at plain() below.
  if (const auto* text = std::get_if<TextCell>(&column.renderer); text && text->build) {
    if (auto content = build_safely(text->build, context)) {
      binding.text->set_content(std::move(*content));
      binding.text->small = model_.cell_clickable(binding.index);
      show_only(binding.text);
      return;
    }
  } else if (const auto* chips = std::get_if<ChipsCell>(&column.renderer);
             chips && chips->build && binding.chips) {
    if (auto content = build_safely(chips->build, context)) {
      binding.chips->chips = std::move(*content);
      show_only(binding.chips);
      return;
    }
  } else if (const auto* badge = std::get_if<BadgeCell>(&column.renderer);
             badge && badge->build && binding.badge) {
    if (auto content = build_safely(badge->build, context)) {
      binding.badge->badge = std::move(*content);
      show_only(binding.badge);
      return;
    }
  } else if (const auto* buttons = std::get_if<ButtonsCell>(&column.renderer);
             buttons && buttons->build && binding.buttons) {
    if (auto content = build_safely(buttons->build, context)) {
      // A busy row shows the spinner in place of its buttons, and hit_test() likewise finds no
      // button there.
      if (content->busy) {
        show_only(binding.spinner);
      } else {
        binding.buttons->buttons = std::move(content->buttons);
        show_only(binding.buttons);
      }
      return;
    }
  } else if (const auto* docs = std::get_if<DocumentsCell>(&column.renderer);
             docs && docs->build && binding.documents) {
    if (auto content = build_safely(docs->build, context)) {
      binding.documents->documents = std::move(*content);
      show_only(binding.documents);
      return;
    }
  } else if (const auto* image = std::get_if<ImageCell>(&column.renderer);
             image && image->build && binding.image) {
    if (auto content = build_safely(image->build, context)) {
      binding.image->image = std::move(*content);
      show_only(binding.image);
      return;
    }
  }
  plain();
}

void TableGridView::on_rows_changed(const TableRowsChange& change) {
  const std::size_t count = model_.grid().row_count();
  // A count below the indexed one is treated as a reset even without the flag, because the other
  // branches can only append.
  if (change.reset || count < rows_.size()) {
    // Detached, the views skip the per-row signals a full replacement
    // would cost and rebuild their row index in one pass. A long list is
    // indexed as far as the screen needs at once and completed in the
    // following idle moments, so the rows show without waiting for it.
    auto adj = main_scroll_.get_vadjustment();
    const double offset = adj->get_value();
    const double pitch = row_height_ + 1;
    // Two pages from the current offset, a page counting as at least 1000 pixels, plus 64 rows. At
    // offset 0 with a page of 600 and rows of 40 that is 2000 / 41 = 48, plus 64, so 112 rows.
    const auto needed =
        static_cast<std::size_t>((offset + 2 * std::max(adj->get_page_size(), 1000.0)) / pitch) + 64;
    attach_rows(false);
    rows_.reset_to(std::min(count, std::max(needed, kIndexChunk)));
    attach_rows(true);
    // Attaching the model anew loses the scroll, so the old offset is put back as soon as the
    // range allows. If the rows it needs are not indexed yet, the handler for range changes tries
    // again.
    pending_offset_ = offset;
    keep_place_after_attach();
  } else if (count > rows_.size() + kIndexChunk) {
    // A long append is taken one chunk now, and the idle filler started below adds the rest.
    rows_.append_to(rows_.size() + kIndexChunk);
  } else if (count > rows_.size()) {
    rows_.append_to(count);
  }
  if (rows_.size() < count && !index_filler_.connected()) {
    // Larger numbers mean lower priority, so pending redraws go ahead of the filler. The check for
    // a connected source keeps it to one at a time.
    index_filler_ = Glib::signal_idle().connect([this] { return fill_index(); }, GDK_PRIORITY_REDRAW + 10);
  }
  redraw_rows();
}

bool TableGridView::fill_index() {
  // A few milliseconds per turn: frames keep their pace meanwhile.
  const gint64 until = g_get_monotonic_time() + 4000;
  // Read anew in each turn, since the grid may have gained or lost rows in between.
  const std::size_t count = model_.grid().row_count();
  while (rows_.size() < count && g_get_monotonic_time() < until) {
    // Small steps let the clock be checked often enough to stop near the limit.
    rows_.append_to(std::min(count, rows_.size() + 256));
  }
  // True keeps the idle source for another turn, false removes it.
  return rows_.size() < count;
}

void TableGridView::redraw_rows() {
  main_.queue_draw();
  frozen_.queue_draw();
}

bool TableGridView::draw_grid_lines(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::TreeView& view) {
  // One line per row and per column for the whole frame, not two per cell.
  auto bin = view.get_bin_window();
  const std::size_t count = rows_.size();
  if (!bin || count == 0 || !gtk_cairo_should_draw_window(cr->cobj(), bin->gobj())) return false;
  Gdk::Rectangle visible;
  view.get_visible_rect(visible);
  const int pitch = row_height_ + 1;
  const std::size_t first = static_cast<std::size_t>(std::max(0, visible.get_y() / pitch));
  // The end is exclusive. With a pitch of 41, a visible top of 100 and a height of 400, first is
  // 100 / 41 = 2 and last is 500 / 41 + 1 = 13, so rows 2 to 12 get lines.
  const std::size_t last =
      std::min(count, static_cast<std::size_t>((visible.get_y() + visible.get_height()) / pitch + 1));
  // Happens when the list is scrolled so far into the end room that no row is in sight.
  if (first >= last) return false;
  cr->save();
  // From here on the context uses bin window coordinates, which is why the row and column
  // positions are converted from tree coordinates first.
  gtk_cairo_transform_to_window(cr->cobj(), GTK_WIDGET(view.gobj()), bin->gobj());
  int bx = 0, top = 0, bottom = 0;
  view.convert_tree_to_bin_window_coords(0, static_cast<int>(first) * pitch, bx, top);
  view.convert_tree_to_bin_window_coords(0, static_cast<int>(last) * pitch, bx, bottom);
  cr->set_source_rgba(palette_.divider.get_red(), palette_.divider.get_green(), palette_.divider.get_blue(),
                      palette_.divider.get_alpha());
  int width = 0;
  for (auto* column : view.get_columns()) {
    if (!column->get_visible()) continue;
    int x = 0, unused = 0;
    view.convert_tree_to_bin_window_coords(column->get_x_offset() + column->get_width() - 1, 0, x, unused);
    // The line takes the last pixel of the column's own width, so it does not shift the next
    // column. The furthest right edge found here is also where the row lines end.
    cr->rectangle(x, top, 1, bottom - top);
    width = std::max(width, column->get_x_offset() + column->get_width());
  }
  int left = 0, unused = 0;
  view.convert_tree_to_bin_window_coords(0, 0, left, unused);
  for (std::size_t row = first; row < last; ++row) {
    // The line fills the extra pixel in the pitch: with a row height of 40 the content covers 0 to
    // 39 and the line lies at 40.
    cr->rectangle(left, top + static_cast<int>(row - first) * pitch + pitch - 1, width, 1);
  }
  // Filling all lines as one path paints the crossings once, so a translucent divider does not get
  // darker there.
  cr->fill();
  cr->restore();
  return false;
}

void TableGridView::set_sprites_enabled(bool enabled) {
  for (auto& binding : bindings_) {
    for (auto* renderer : binding->renderers) renderer->sprites = enabled ? &sprites_ : nullptr;
  }
  // Remembered for columns built later, whose renderers take it in build_column(). The cache is
  // cleared only after all present renderers have let go of it.
  sprites_enabled_ = enabled;
  if (!enabled) sprites_.clear();
  redraw_rows();
}

void TableGridView::set_row_painter_enabled(bool enabled) {
  // With the painter off paint_rows() returns false, and on_draw() leaves the rows to GTK.
  row_painter_ = enabled;
  redraw_rows();
}

bool TableGridView::paint_rows(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::TreeView& view) {
  // What GTK's own row drawing would do for these cells, without its
  // per-cell machinery (cell areas, style context saves, CSS backgrounds
  // and frames of every cell): the table's CSS gives cells no background,
  // rows are never selected, and no cell is edited in place.
  auto bin = view.get_bin_window();
  const std::size_t count = rows_.size();
  if (!row_painter_ || !bin || count == 0) return false;
  cr->save();
  gtk_cairo_transform_to_window(cr->cobj(), GTK_WIDGET(view.gobj()), bin->gobj());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // After the transform the clip is in bin window coordinates. It limits the work to the rows and
  // columns that need painting, which may be far fewer than those visible.
  cr->get_clip_extents(x1, y1, x2, y2);
  const int pitch = row_height_ + 1;
  int tree_x = 0, tree_y = 0;
  view.convert_bin_window_to_tree_coords(0, static_cast<int>(std::floor(y1)), tree_x, tree_y);
  const int dx = -tree_x;  // bin x of tree x 0
  // Together with dx this turns tree coordinates into bin ones. If the clip starts at bin y 50 and
  // that is tree y 1050, dy is -1000, and row 30 at a pitch of 41 is painted at 1230 - 1000 = 230.
  const int dy = static_cast<int>(std::floor(y1)) - tree_y;
  const std::size_t first = static_cast<std::size_t>(std::max(0, tree_y / pitch));
  const std::size_t last =
      std::min(count, static_cast<std::size_t>((tree_y + static_cast<int>(std::ceil(y2 - y1))) / pitch + 1));
  struct Placed {
    Binding* binding;
    int x, width;
  };
  std::vector<Placed> placed;
  for (auto* column : view.get_columns()) {
    if (!column->get_visible()) continue;
    const int x = column->get_x_offset() + dx, width = column->get_width();
    // Columns outside the clip are dropped once here, so the loop over the rows does not fill
    // cells nobody will see.
    if (x + width <= x1 || x >= x2) continue;
    if (Binding* binding = binding_of(column)) placed.push_back({binding, x, width});
  }
  for (std::size_t row = first; row < last; ++row) {
    const int y = static_cast<int>(row) * pitch + dy;
    for (const auto& cell : placed) {
      // The renderers are shared by all rows of a column, so a cell has to be painted before the
      // next one is filled.
      fill_cell(*cell.binding, row);
      // With no separators GTK gives the renderer the whole cell.
      const Gdk::Rectangle area(cell.x, y, cell.width, pitch);
      for (auto* renderer : cell.binding->renderers) {
        if (renderer->get_visible()) renderer->paint(cr, view, area, area);
      }
    }
  }
  cr->restore();
  return true;
}

void TableGridView::on_style_changed() {
  // Assigned in place, because the renderers point to this palette. The caches are then emptied so
  // that nothing prepared for the old style is drawn again.
  palette_ = TablePalette::of(main_);
  icons_.clear();
  texts_.clear();
  sprites_.clear();
  if (main_.get_realized()) texts_.warm_up(main_);
  redraw_rows();
}

void TableGridView::spinner_drawn() {
  // One timer serves all spinners. Its redraw after 50 ms draws them again, which arms the next
  // timer; once none is drawn any more, nothing does, and the animation ends by itself.
  if (spinner_timer_.connected()) return;
  spinner_timer_ = Glib::signal_timeout().connect(
      [this] {
        redraw_rows();
        return false;
      },
      50);
}

// Finds the cell at a point given in bin window coordinates, and the button or document in it if
// there is one. Gives nothing outside the rows or when the row or column is no longer in the
// model.
std::optional<TableGridView::Hit> TableGridView::hit_test(Gtk::TreeView& view, double x, double y) {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn* column = nullptr;
  int cell_x = 0, cell_y = 0;
  if (!view.get_path_at_pos(static_cast<int>(x), static_cast<int>(y), path, column, cell_x, cell_y))
    return std::nullopt;
  // The list is flat, so a row's path has exactly one index.
  if (!column || path.size() != 1) return std::nullopt;
  Binding* binding = binding_of(column);
  const auto& grid = model_.grid();
  const std::size_t row = static_cast<std::size_t>(path[0]);
  if (!binding || row >= grid.row_count() || binding->index >= model_.columns().size()) return std::nullopt;

  Hit hit{row, binding->index, std::nullopt, std::nullopt};
  const TableColumn& desc = model_.columns()[binding->index];
  const TableCellContext context{grid.row(row), grid.row_checked(row), row, desc, binding->index};
  Gdk::Rectangle cell;
  view.get_cell_area(path, *column, cell);
  if (binding->buttons) {
    const auto* buttons = std::get_if<ButtonsCell>(&desc.renderer);
    if (buttons && buttons->build) {
      // The content is built anew because the column's renderers hold whichever cell was filled
      // last, which need not be the one under the pointer.
      if (auto content = build_safely(buttons->build, context); content && !content->busy) {
        const auto rects =
            ButtonsCellRenderer::layout(content->buttons.size(), binding->buttons->content_area(cell));
        for (std::size_t i = 0; i < rects.size(); ++i) {
          if (contains(rects[i], x, y)) hit.button = content->buttons[i];
        }
      }
    }
  } else if (binding->documents) {
    const auto* docs = std::get_if<DocumentsCell>(&desc.renderer);
    if (docs && docs->build && contains(binding->documents->content_area(cell), x, y)) {
      hit.documents = build_safely(docs->build, context);
    }
  }
  return hit;
}

bool TableGridView::click_at(Gtk::TreeView& view, double x, double y) {
  auto hit = hit_test(view, x, y);
  if (!hit) return false;
  // A copy, because activate_cell() and on_action may lead to the columns being replaced while the
  // function is still being called.
  const TableColumn desc = model_.columns()[hit->column];
  if (desc.row_check) {
    // A click anywhere in a check-box cell toggles the row; it neither activates the cell nor
    // reports an action.
    model_.toggle_row_check(hit->row);
    return true;
  }
  // The callbacks may rebuild the table: keep what they are given.
  const TableRow row = model_.grid().row(hit->row);
  const bool checked = model_.grid().row_checked(hit->row);
  // The cell becomes active before any action is reported, and also when the click hit a disabled
  // button, which reports nothing.
  model_.activate_cell(hit->row, hit->column);
  if (!desc.on_action) return true;
  const TableCellContext context{row, checked, hit->row, desc, hit->column};
  if (hit->button && hit->button->enabled) {
    desc.on_action(context, hit->button->id);
  } else if (hit->documents) {
    desc.on_action(context, kTableDocumentsAction);
  }
  return true;
}

std::optional<std::string> TableGridView::tooltip_at(Gtk::TreeView& view, double x, double y) {
  auto hit = hit_test(view, x, y);
  if (!hit) return std::nullopt;
  // A disabled button keeps its tooltip; only an empty text suppresses it.
  if (hit->button && !hit->button->tooltip.empty()) return hit->button->tooltip;
  if (hit->documents && !hit->documents->tooltip.empty()) return hit->documents->tooltip;
  return std::nullopt;
}

std::optional<std::string> TableGridView::button_at(Gtk::TreeView& view, double x, double y) {
  auto hit = hit_test(view, x, y);
  if (!hit || !hit->button) return std::nullopt;
  // The id is given for disabled buttons as well.
  return hit->button->id;
}

std::optional<TableGridView::TextFit> TableGridView::text_fit(std::size_t row, std::size_t column) {
  for (auto& binding : bindings_) {
    if (binding->index != column) continue;
    if (!binding->text || !binding->column) return std::nullopt;
    // Loads the row into the shared renderers just to measure it, and what was filled before is
    // lost. If the cell then shows something other than text, there is no fit to report.
    fill_cell(*binding, row);
    if (!binding->text->get_visible()) return std::nullopt;
    Gtk::TreeView& view = binding->frozen ? static_cast<Gtk::TreeView&>(frozen_) : main_;
    const Gdk::Rectangle cell(0, 0, binding->column->get_width(), row_height_);
    return TextFit{binding->text->text_width(view), binding->text->content_area(cell).get_width()};
  }
  return std::nullopt;
}

bool TableGridView::hand_cursor_at(Gtk::TreeView& view, double x, double y) {
  auto hit = hit_test(view, x, y);
  if (!hit) return false;
  // The button decides before the cell does: over a disabled one the cursor stays plain even if
  // the cell is clickable. Beside the buttons the cell's own rule applies.
  if (hit->button) return hit->button->enabled;
  if (hit->documents) return true;
  return model_.cell_clickable(hit->column);
}

bool TableGridView::on_button_press(GdkEventButton* event, Gtk::TreeView* view) {
  // GDK sends a separate double-press event after the second press. It clears the press just
  // stored, so the release that follows does not count as a second click.
  press_.reset();
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY &&
      event->window == view->get_bin_window()->gobj()) {
    press_ = Press{view, event->x, event->y};
  }
  return false;
}

bool TableGridView::on_button_release(GdkEventButton* event, Gtk::TreeView* view) {
  if (!press_ || press_->view != view || event->button != GDK_BUTTON_PRIMARY) return false;
  const Press press = *press_;
  press_.reset();
  // Measured in a straight line: 6 across and 5 down is about 7.8 and still a click, 6 and 6 is
  // about 8.5 and is not.
  if (std::hypot(event->x - press.x, event->y - press.y) > kClickSlop) return false;
  // The place of the press counts, not that of the release, so a slight slide off a button still
  // hits it.
  run_guarded("table click", [&] { click_at(*view, press.x, press.y); });
  return false;
}

bool TableGridView::on_motion(GdkEventMotion* event, Gtk::TreeView* view) {
  auto bin = view->get_bin_window();
  if (!bin || event->window != bin->gobj()) return false;
  const bool hand = hand_cursor_at(*view, event->x, event->y);
  if (hand != hand_) {
    hand_ = hand;
    bin->set_cursor(hand ? Gdk::Cursor::create(get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
  }
  return false;
}

bool TableGridView::on_query_tooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip,
                                     Gtk::TreeView* view) {
  // A tooltip asked for by keyboard has no pointer position to test.
  if (keyboard) return false;
  int bx = 0, by = 0;
  // Tooltip positions are relative to the widget, header included, while the hit test expects bin
  // window coordinates.
  view->convert_widget_to_bin_window_coords(x, y, bx, by);
  auto text = tooltip_at(*view, bx, by);
  if (!text) return false;
  tooltip->set_text(*text);  // plain text
  // A new query for every element, so moving between buttons updates it.
  Gdk::Rectangle area(x, y, 1, 1);
  tooltip->set_tip_area(area);
  return true;
}

}  // namespace app
