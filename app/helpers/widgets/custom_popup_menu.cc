#include "app/helpers/widgets/custom_popup_menu.h"

#include <gdkmm/cursor.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/widgets/escape_key.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {

PopupMenuPlacement popup_menu_placement(double button_left, double button_bottom, Size menu, Size window,
                                        double offset_x, double offset_y, double safe_top, double safe_bottom,
                                        std::optional<PopupMenuAbove> above) {
  constexpr double kEdge = 8;
  PopupMenuPlacement p;
  p.max_width = clamp_to(menu.width, 0, non_negative(window.width - 2 * kEdge));
  // Shifted left when the anchor is too near the right edge to hold it.
  p.left = clamp_to(button_left + offset_x, kEdge, window.width - kEdge - p.max_width);
  const double upper = safe_top + kEdge;
  const double lower = window.height - (safe_bottom + kEdge);
  // Below its button, as tall as the room left; what does not fit scrolls.
  p.top = std::max(upper, button_bottom + offset_y);
  p.max_height = non_negative(lower - p.top);
  // A room below that cannot show one entry would leave the menu unusable:
  // then it ends above its button instead.
  if (above && p.max_height < std::min(menu.height, above->least_height)) {
    const double bottom = above->button_top - offset_y;
    if (bottom - upper > p.max_height) {
      p.max_height = clamp_to(menu.height, 0, non_negative(bottom - upper));
      p.top = bottom - p.max_height;
    }
  }
  return p;
}

PopupMenuPlacement select_menu_placement(double field_left, double field_top, Size field, Size window,
                                         double menu_height, double gap) {
  constexpr double kEdge = 8;
  PopupMenuPlacement p;
  p.max_width = field.width;
  p.left = field_left;
  if (p.left + field.width > window.width - kEdge) p.left = window.width - kEdge - field.width;
  if (p.left < kEdge) p.left = kEdge;
  p.top = field_top + field.height + gap;
  if (p.top + menu_height > window.height - kEdge) {
    p.top = field_top - menu_height - gap;
    if (p.top < kEdge) p.top = kEdge;
  }
  p.max_height = std::min(menu_height, non_negative(window.height - kEdge - p.top));
  return p;
}

// The menu's scrolled frame. Once placed it asks for its content's own
// width and its content's height at the menu's width, its border added,
// no more than its placement allows: measured so in every layout pass, a
// content that grows or shrinks while the menu is open is followed in the
// same frame. Until then it measures as any scrolled window.
class PopupMenuFrame : public Gtk::ScrolledWindow {
 public:
  void place(Gtk::Widget& content, Size chrome, Size most) {
    const Placed now{&content, chrome, most};
    if (placed_ == now) return;
    placed_ = now;
    queue_resize();
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return placed_ ? Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH : Gtk::ScrolledWindow::get_request_mode_vfunc();
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    if (!placed_) return Gtk::ScrolledWindow::get_preferred_width_vfunc(minimum, natural);
    int least = 0;
    int own = 0;
    placed_->content->get_preferred_width(least, own);
    // Asked for outright: an overlay gives a frame that scrolls both ways
    // no more than its minimum.
    minimum = natural = std::min(own + chrome_width(), most_width());
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    if (!placed_) return Gtk::ScrolledWindow::get_preferred_height_vfunc(minimum, natural);
    int ignored = 0;
    int width = 0;
    get_preferred_width_vfunc(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    if (!placed_) return Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
    int least = 0;
    int own = 0;
    placed_->content->get_preferred_width(least, own);
    int ignored = 0;
    int height = 0;
    placed_->content->get_preferred_height_for_width(std::max(least, width - chrome_width()), ignored,
                                                     height);
    minimum = natural =
        std::min(height + static_cast<int>(placed_->chrome.height), static_cast<int>(placed_->most.height));
  }

 private:
  struct Placed {
    Gtk::Widget* content;  // the frame's own, through its viewport
    Size chrome;
    Size most;
    friend bool operator==(const Placed&, const Placed&) = default;
  };
  int chrome_width() const { return static_cast<int>(placed_->chrome.width); }
  int most_width() const { return static_cast<int>(placed_->most.width); }

  std::optional<Placed> placed_;
};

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

Gtk::Overlay* topmost_overlay(Gtk::Widget& widget) {
  Gtk::Overlay* found = nullptr;
  for (Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent()) {
    if (auto* overlay = dynamic_cast<Gtk::Overlay*>(w)) found = overlay;
  }
  return found;
}

void CustomPopupMenu::open() {
  if (open_ || !get_mapped()) return;
  Gtk::Widget* content = options_.menu_builder ? options_.menu_builder() : nullptr;
  if (!content) return;
  content->show();

  overlay_.reset(topmost_overlay(*this));
  if (!overlay_) {
    popover_ = std::make_unique<Gtk::Popover>(*this);
    popover_->set_position(Gtk::POS_BOTTOM);
    popover_->add(*content);
    popover_->signal_closed().connect([this] {
      if (open_) close_without_notice();
    });
    popover_->popup();
  } else {
    Gtk::Overlay& overlay = *overlay_.get();
    backdrop_ = std::make_unique<Gtk::EventBox>();
    add_style_class(*backdrop_, "custom-popup-backdrop");
    backdrop_->set_visible_window(true);
    backdrop_->add_events(Gdk::BUTTON_PRESS_MASK);
    backdrop_->signal_button_press_event().connect([this](GdkEventButton*) {
      close_without_notice();
      return true;
    });

    frame_ = std::make_unique<PopupMenuFrame>();
    add_style_class(*frame_, "custom-popup-menu");
    // Narrower than its content only on a window narrower than the menu;
    // content that cannot shrink as far then scrolls rather than being cut.
    frame_->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    frame_->set_propagate_natural_width(true);
    frame_->set_propagate_natural_height(true);
    frame_->set_halign(Gtk::ALIGN_START);
    frame_->set_valign(Gtk::ALIGN_START);
    frame_->add(*content);
    overlay.add_overlay(*backdrop_);
    overlay.add_overlay(*frame_);
    backdrop_->show();
    // Shown and in the window before it is measured: a hidden widget asks
    // for no room, and the window's style gives the frame its border.
    frame_->show();
    place_frame(*content);
    // Placed again when the content's size changes (its sizes from the
    // theme come once shown, and a list in it may be filled later): the
    // frame follows the size itself, this moves it where the new size
    // asks (a menu that ends above its button).
    content_allocated_ = content->signal_size_allocate().connect([this, content](Gtk::Allocation&) {
      if (replace_.connected()) return;
      replace_ = Glib::signal_idle().connect([this, content] {
        if (open_ && frame_) place_frame(*content);
        return false;
      });
    });
  }
  // Escape closes the menu before anything under it (a dialog) sees the key.
  escape_ = watch_escape(*this, [this] {
    if (!open_) return false;
    close();
    return true;
  });
  if (options_.close_on_scroll) {
    for (Gtk::Widget* w = get_parent(); w; w = w->get_parent()) {
      auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(w);
      if (!scrolled) continue;
      scrolled_[0] = scrolled->get_vadjustment()->signal_value_changed().connect([this] { close(); });
      scrolled_[1] = scrolled->get_hadjustment()->signal_value_changed().connect([this] { close(); });
      break;
    }
  }
  open_ = true;
  if (auto changed = options_.on_change) changed(true);
}

void CustomPopupMenu::close() {
  if (!open_) return;
  close_without_notice();
  if (auto changed = options_.on_change) changed(false);
}

void CustomPopupMenu::measure_chrome(Gtk::Widget& content) {
  // Measured once, on the frame as it comes, before it is placed: placed,
  // it asks for its placed size. Both without a width: the frame hands a
  // width-less measure on to its content, and a text that wraps is far
  // higher measured so than at any width it is given.
  int ignored = 0;
  int content_width = 0;
  int frame_width = 0;
  content.get_preferred_width(ignored, content_width);
  frame_->get_preferred_width(ignored, frame_width);
  int content_height = 0;
  int frame_height = 0;
  content.get_preferred_height(ignored, content_height);
  frame_->get_preferred_height(ignored, frame_height);
  chrome_ = Size{static_cast<double>(std::max(0, frame_width - content_width)),
                 static_cast<double>(std::max(0, frame_height - content_height))};
}

namespace {

// The height of what the menu lists first at `width`: its content's first
// shown child, or the content itself when it has none.
int first_entry_height(Gtk::Widget& content, int width) {
  Gtk::Widget* entry = &content;
  if (auto* container = dynamic_cast<Gtk::Container*>(&content)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (child->get_visible()) {
        entry = child;
        break;
      }
    }
  }
  int least = 0;
  int natural = 0;
  entry->get_preferred_height_for_width(std::max(1, width), least, natural);
  return natural;
}

}  // namespace

void CustomPopupMenu::place_frame(Gtk::Widget& content) {
  Gtk::Overlay& overlay = *overlay_.get();
  int x = 0;
  int y = 0;
  translate_coordinates(overlay, 0, 0, x, y);
  const Size window{static_cast<double>(overlay.get_allocated_width()),
                    static_cast<double>(overlay.get_allocated_height())};
  if (!chrome_) measure_chrome(content);
  const int chrome_width = static_cast<int>(chrome_->width);
  const int chrome_height = static_cast<int>(chrome_->height);
  if (options_.select_menu_height) {
    // The field's width, its frame included.
    const Size field{static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
    content.set_size_request(std::max(1, static_cast<int>(field.width) - chrome_width), -1);
    placement_ = select_menu_placement(x, y, field, window, options_.select_menu_height() + chrome_height,
                                       options_.offset_y);
    frame_->place(content, *chrome_, Size{placement_.max_width, placement_.max_height});
    frame_->set_margin_start(static_cast<int>(std::lround(placement_.left)));
    frame_->set_margin_top(static_cast<int>(std::lround(placement_.top)));
    return;
  }
  int content_min = 0;
  int content_width = 0;
  content.get_preferred_width(content_min, content_width);
  const int menu_width =
      std::min(content_width + chrome_width, std::max(0, static_cast<int>(window.width) - 16));
  int content_height = 0;
  int ignored = 0;
  content.get_preferred_height_for_width(std::max(content_min, menu_width - chrome_width), ignored,
                                         content_height);
  placement_ = popup_menu_placement(
      x, y + get_allocated_height(),
      Size{static_cast<double>(menu_width), static_cast<double>(content_height + chrome_height)}, window,
      options_.offset_x, options_.offset_y, 0, 0,
      PopupMenuAbove{
          static_cast<double>(y),
          static_cast<double>(first_entry_height(content, menu_width - chrome_width) + chrome_height)});
  frame_->place(content, *chrome_, Size{placement_.max_width, placement_.max_height});
  frame_->set_margin_start(static_cast<int>(std::lround(placement_.left)));
  frame_->set_margin_top(static_cast<int>(std::lround(placement_.top)));
}

Gtk::Widget* CustomPopupMenu::menu_frame() const {
  if (frame_) return frame_.get();
  return popover_.get();
}

void CustomPopupMenu::close_without_notice() {
  if (!open_) return;
  open_ = false;
  chrome_.reset();
  escape_.disconnect();
  content_allocated_.disconnect();
  replace_.disconnect();
  for (auto& scrolled : scrolled_) scrolled.disconnect();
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
