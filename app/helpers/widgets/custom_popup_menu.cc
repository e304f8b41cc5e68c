#include "app/helpers/widgets/custom_popup_menu.h"

#include <gdkmm/cursor.h>

#include <cmath>

#include "app/helpers/widgets/kit_css.h"

namespace app {

PopupMenuPlacement popup_menu_placement(double button_left, double button_bottom, Size window,
                                        double offset_x, double offset_y, double safe_top,
                                        double safe_bottom) {
  PopupMenuPlacement p;
  p.left = clamp_to(button_left + offset_x, 8, window.width - 8);
  p.top = std::max(button_bottom + offset_y, safe_top + 8);
  p.max_width = non_negative(window.width - p.left - 8);
  p.max_height = non_negative(window.height - p.top - (safe_bottom + 8));
  return p;
}

CustomPopupMenu::CustomPopupMenu(Gtk::Widget& child, CustomPopupMenuOptions options)
    : options_(std::move(options)) {
  add_style_class(*this, "custom-popup-button");
  set_name("popup-button");
  add(child);
  child.show();
  press_ = Gtk::GestureMultiPress::create(*this);
  press_->set_button(GDK_BUTTON_PRIMARY);
  press_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  press_->signal_released().connect([this](int, double, double) { toggle(); });
  signal_realize().connect([this] {
    if (get_visible_window()) get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  });
  if (options_.on_ready) {
    std::weak_ptr<bool> alive = alive_;
    options_.on_ready([this, alive] {
      if (!alive.expired()) close_without_notice();
    });
  }
}

CustomPopupMenu::~CustomPopupMenu() {
  *alive_ = false;
  close_without_notice();
}

void CustomPopupMenu::toggle() {
  if (open_) {
    close();
  } else {
    open();
  }
}

Gtk::Overlay* CustomPopupMenu::top_overlay() {
  Gtk::Overlay* found = nullptr;
  for (Gtk::Widget* w = get_parent(); w; w = w->get_parent()) {
    if (auto* overlay = dynamic_cast<Gtk::Overlay*>(w)) found = overlay;
  }
  return found;
}

void CustomPopupMenu::open() {
  if (open_ || !get_mapped()) return;
  Gtk::Widget* content = options_.menu_builder ? options_.menu_builder() : nullptr;
  if (!content) return;
  content->show();

  overlay_.reset(top_overlay());
  if (!overlay_) {
    popover_ = std::make_unique<Gtk::Popover>(*this);
    popover_->set_position(Gtk::POS_BOTTOM);
    popover_->add(*content);
    popover_->signal_closed().connect([this] {
      if (open_) close_without_notice();
    });
    popover_->popup();
  } else {
    int x = 0;
    int y = 0;
    Gtk::Overlay& overlay = *overlay_.get();
    translate_coordinates(overlay, 0, 0, x, y);
    const Size window{static_cast<double>(overlay.get_allocated_width()),
                      static_cast<double>(overlay.get_allocated_height())};
    placement_ =
        popup_menu_placement(x, y + get_allocated_height(), window, options_.offset_x, options_.offset_y);

    backdrop_ = std::make_unique<Gtk::EventBox>();
    add_style_class(*backdrop_, "custom-popup-backdrop");
    backdrop_->set_visible_window(true);
    backdrop_->add_events(Gdk::BUTTON_PRESS_MASK);
    backdrop_->signal_button_press_event().connect([this](GdkEventButton*) {
      close_without_notice();
      return true;
    });

    frame_ = std::make_unique<Gtk::ScrolledWindow>();
    add_style_class(*frame_, "custom-popup-menu");
    frame_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    frame_->set_propagate_natural_width(true);
    frame_->set_propagate_natural_height(true);
    frame_->set_max_content_width(static_cast<int>(placement_.max_width));
    frame_->set_max_content_height(static_cast<int>(placement_.max_height));
    frame_->set_halign(Gtk::ALIGN_START);
    frame_->set_valign(Gtk::ALIGN_START);
    frame_->set_margin_start(static_cast<int>(std::lround(placement_.left)));
    frame_->set_margin_top(static_cast<int>(std::lround(placement_.top)));
    frame_->add(*content);

    overlay.add_overlay(*backdrop_);
    overlay.add_overlay(*frame_);
    backdrop_->show();
    frame_->show();
  }
  open_ = true;
  if (auto changed = options_.on_change) changed(true);
}

void CustomPopupMenu::close() {
  if (!open_) return;
  close_without_notice();
  if (auto changed = options_.on_change) changed(false);
}

Gtk::Widget* CustomPopupMenu::menu_frame() const {
  if (frame_) return frame_.get();
  return popover_.get();
}

void CustomPopupMenu::close_without_notice() {
  if (!open_) return;
  open_ = false;
  if (Gtk::Overlay* overlay = overlay_.get()) {
    if (backdrop_ && contains_child(*overlay, backdrop_.get()))
      static_cast<Gtk::Container*>(overlay)->remove(*backdrop_);
    if (frame_ && contains_child(*overlay, frame_.get()))
      static_cast<Gtk::Container*>(overlay)->remove(*frame_);
  }
  overlay_.reset(nullptr);
  // A handler of the backdrop or of a menu item may be running (a menu item
  // closes the menu from its own click): let it finish before they go.
  delete_later(std::move(backdrop_));
  delete_later(std::move(frame_));
  if (popover_) popover_->popdown();
  delete_later(std::move(popover_));
}

}  // namespace app
