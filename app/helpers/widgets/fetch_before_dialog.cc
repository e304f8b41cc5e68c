#include "app/helpers/widgets/fetch_before_dialog.h"

#include <gdkmm/cursor.h>
#include <glibmm/main.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/helpers/widgets/escape_key.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {

BusyPlace table_row_place(GenericTable& table, const std::string& key) {
  BusyPlace place{&table, std::nullopt};
  const auto& grid = table.model().grid();
  for (std::size_t i = 0; i < grid.row_count(); ++i) {
    if (grid.row(i).key != key) continue;
    Gtk::TreeView& view = table.grid_view().main_view();
    Gtk::TreeViewColumn* column = view.get_column(0);
    if (!column) break;
    Gdk::Rectangle cell;
    view.get_background_area(Gtk::TreeModel::Path(std::to_string(i)), *column, cell);
    int x = 0;
    int y = 0;
    // The row spans the table; its height and place come from the rows' view.
    view.convert_bin_window_to_widget_coords(0, cell.get_y(), x, y);
    int tx = 0;
    int ty = 0;
    if (view.translate_coordinates(table, 0, y, tx, ty))
      place.area = Gdk::Rectangle(0, ty, table.get_allocated_width(), cell.get_height());
    break;
  }
  return place;
}

BusyPlace row_place_below(Gtk::Widget& root, const std::string& key) {
  if (auto* table = dynamic_cast<GenericTable*>(&root)) {
    BusyPlace place = table_row_place(*table, key);
    if (place.area) return place;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      BusyPlace place = row_place_below(*child, key);
      if (place.area) return place;
    }
  }
  return BusyPlace{&root, std::nullopt};
}

FetchWait::FetchWait(BusyPlace place) {
  if (!place.anchor) return;
  Gtk::Overlay* overlay = topmost_overlay(*place.anchor);
  if (!overlay) return;
  overlay_.reset(overlay);
  const Gdk::Rectangle area = place.area.value_or(
      Gdk::Rectangle(0, 0, place.anchor->get_allocated_width(), place.anchor->get_allocated_height()));
  int x = 0;
  int y = 0;
  place.anchor->translate_coordinates(*overlay, area.get_x(), area.get_y(), x, y);

  // The row tinted, a ring at its end.
  band_ = std::make_unique<Gtk::EventBox>();
  add_style_class(*band_, "fetch-busy-row");
  set_widget_css(*band_, "background-color: " + css_alpha(kit_color::primary, 30) + ";");
  band_->set_halign(Gtk::ALIGN_START);
  band_->set_valign(Gtk::ALIGN_START);
  band_->set_margin_start(std::max(0, x));
  band_->set_margin_top(std::max(0, y));
  band_->set_size_request(std::max(1, area.get_width()), std::max(1, area.get_height()));
  auto* ring = Gtk::make_managed<Gtk::Spinner>();
  ring->set_size_request(16, 16);
  ring->set_halign(Gtk::ALIGN_END);
  ring->set_valign(Gtk::ALIGN_CENTER);
  ring->set_margin_end(12);
  ring->start();
  band_->add(*ring);

  overlay->add_overlay(*band_);
  // The row's own clicks go through the band to the row beneath.
  overlay->set_overlay_pass_through(*band_, true);
  band_->show_all();

  // A click anywhere gives the wait up and still does what it was meant
  // to: it is seen on its way down from the window, before its target
  // takes it, and left to go on.
  if (auto* window = dynamic_cast<Gtk::Window*>(overlay->get_toplevel())) {
    press_ = Gtk::GestureMultiPress::create(*window);
    press_->set_button(0);
    press_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    // Marked at once, taken down once the press is through: a gesture
    // stopped while it reports a press swallows that press.
    press_->signal_pressed().connect([this](int, double, double) {
      given_up_ = true;
      if (!later_.connected())
        later_ = Glib::signal_idle().connect([this] {
          take_down();
          return false;
        });
    });
    // The busy pointer over the window, where no part sets its own.
    if (Glib::RefPtr<Gdk::Window> gdk_window = window->get_window()) {
      busy_window_ = gdk_window;
      gdk_window->set_cursor(Gdk::Cursor::create(window->get_display(), "progress"));
    }
  }

  escape_ = watch_escape(*overlay, [this] {
    give_up();
    return true;
  });
}

FetchWait::~FetchWait() {
  take_down();
}

void FetchWait::give_up() {
  given_up_ = true;
  take_down();
}

void FetchWait::take_down() {
  escape_.disconnect();
  if (Gtk::Overlay* overlay = overlay_.get()) {
    if (band_ && contains_child(*overlay, band_.get())) static_cast<Gtk::Container*>(overlay)->remove(*band_);
  }
  overlay_.reset(nullptr);
  if (busy_window_) busy_window_->set_cursor();
  busy_window_.reset();
  later_.disconnect();
  press_.reset();
  delete_later(std::move(band_));
}

}  // namespace app
