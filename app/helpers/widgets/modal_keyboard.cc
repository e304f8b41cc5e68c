/*
 * Connects the geometry helpers to GTK: a capture-phase gesture feeds an EmptyTapTracker and drops
 * the text focus after a tap on no field, while adjustment signals drive the correction that keeps
 * a scroll view's bottom edge in place. Scroll corrections and content resizing run from idle
 * callbacks, not inside the signal or allocation that caused them. Those callbacks capture this,
 * so their owners disconnect them on destruction.
 */
#include "app/helpers/widgets/modal_keyboard.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>

#include <cmath>

#include "app/helpers/widgets/dialog_parts.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {
namespace {

// This tests the type only, so a read-only entry or text view counts as well.
bool is_editable(Gtk::Widget* w) {
  return dynamic_cast<Gtk::Entry*>(w) || dynamic_cast<Gtk::TextView*>(w);
}

Gtk::Widget* field_chrome_of(Gtk::Widget* w) {
  for (; w; w = w->get_parent()) {
    if (w->get_style_context()->has_class("kit-field-chrome")) return w;
  }
  return nullptr;
}

}  // namespace

// The position is counted from the adjustment's lower bound, as PinScrollBottomOnShrink records
// it, and lower is added back before the value is set. The viewport and extent are read now, so
// they reflect the layout at the time of the call, not when the change was noticed.
void keep_scroll_viewport_bottom(const Glib::RefPtr<Gtk::Adjustment>& adjustment, double old_position,
                                 double old_viewport) {
  if (!adjustment) return;
  const double viewport = adjustment->get_page_size();
  const double max_extent = adjustment->get_upper() - adjustment->get_lower() - viewport;
  if (auto target = keep_viewport_bottom_target(old_position, old_viewport, viewport, max_extent)) {
    adjustment->set_value(adjustment->get_lower() + *target);
  }
}

void dismiss_keyboard_on_empty_tap(Gtk::Widget& widget) {
  auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel());
  if (!window || !window->get_focus()) return;
  // The dialog's focus holder keeps Enter working after editing ended.
  for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
    if (w->get_style_context()->has_class("form-submit-scope") ||
        w->get_style_context()->has_class("kit-form-card") ||
        w->get_style_context()->has_class("kit-report-panel")) {
      // A focus holder that already has the focus is left alone; otherwise the focus is cleared
      // and handed out again within the innermost matching scope.
      if (auto* focus = window->get_focus(); focus && dynamic_cast<FocusSink*>(focus)) return;
      window->unset_focus();
      take_initial_focus(*w);
      return;
    }
  }
  window->unset_focus();
}

void ensure_focused_ime_field_visible(Gtk::Widget& any) {
  auto* window = dynamic_cast<Gtk::Window*>(any.get_toplevel());
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  // A focus widget can be remembered by a window that is not active; has_focus() rules that out,
  // and an unmapped field has no useful position.
  if (!focus || !focus->has_focus() || !focus->get_mapped()) return;
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* w = focus->get_parent(); w; w = w->get_parent()) {
    if ((scroller = dynamic_cast<Gtk::ScrolledWindow*>(w))) break;
  }
  if (!scroller || !scroller->get_child()) return;
  Gtk::Widget* content = scroller->get_child();
  // Positions within the scrolled content, whatever is scrolled now: below
  // the viewport GTK adds around widgets that do not scroll themselves.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content); viewport && viewport->get_child()) {
    content = viewport->get_child();
  }
  int x = 0;
  int y = 0;
  // This fails when the two widgets have no usable common coordinates, and the scroll position
  // then stays as it is.
  if (!focus->translate_coordinates(*content, 0, 0, x, y)) return;
  auto adjustment = scroller->get_vadjustment();
  const double top = adjustment->get_value();
  const double bottom = top + adjustment->get_page_size();
  const double field_top = y;
  const double field_bottom = y + focus->get_allocated_height();
  if (field_top >= top && field_bottom <= bottom) return;
  // The clamp can leave the field below the top edge. With a page of 400, an upper bound of 700
  // and a field from 380 to 420 seen from position 0, the target 380 becomes 300, which still
  // shows the whole field.
  adjustment->set_value(
      clamp_to(field_top, adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
}

DismissKeyboardOnEmptyTap::DismissKeyboardOnEmptyTap(Gtk::Widget* child) {
  set_visible_window(false);
  add_style_class(*this, "kit-dismiss-on-empty-tap");
  if (child) {
    add(*child);
    child->show();
  }
  drag_ = Gtk::GestureDrag::create(*this);
  // The capture phase lets this gesture see the press before the widgets inside do. It does not
  // claim the sequence, so they still receive it.
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->set_button(GDK_BUTTON_PRIMARY);
  drag_->signal_drag_begin().connect([this](double x, double y) {
    tracker_.down({x, y});
    const GdkEvent* e = drag_->get_last_event(drag_->get_current_sequence());
    press_window_ = e ? e->any.window : nullptr;
    scrolls_at_press_.clear();
    gpointer pressed = nullptr;
    if (press_window_) gdk_window_get_user_data(press_window_, &pressed);
    // The walk starts at the widget owning the pressed window, so scroll views inside this scope
    // are recorded as well as those around it. Without an owner it starts at this widget.
    for (Gtk::Widget* w = pressed ? Glib::wrap(GTK_WIDGET(pressed)) : this; w; w = w->get_parent()) {
      if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(w)) {
        for (const auto& adjustment : {scroller->get_hadjustment(), scroller->get_vadjustment()}) {
          scrolls_at_press_.push_back({adjustment, adjustment->get_value()});
        }
      }
    }
  });
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    double x = 0;
    double y = 0;
    if (drag_->get_start_point(x, y)) tracker_.move({x + dx, y + dy});
  });
  drag_->signal_drag_end().connect([this](double dx, double dy) {
    double x = 0;
    double y = 0;
    if (!drag_->get_start_point(x, y)) {
      tracker_.cancel();
      return;
    }
    // A wheel or touchpad scroll between press and release makes it no tap.
    for (const ScrollAtPress& at : scrolls_at_press_)
      tracker_.scrolled(at.adjustment->get_value() - at.value);
    scrolls_at_press_.clear();
    const bool tap = tracker_.up({x + dx, y + dy});
    if (tap && !hit_editable(x + dx, y + dy, press_window_)) dismiss_keyboard_on_empty_tap(*this);
  });
  drag_->signal_cancel().connect([this](GdkEventSequence*) {
    tracker_.cancel();
    scrolls_at_press_.clear();
  });
}

// The test has two stages because a press on a field's icon or suffix may land in a window that
// belongs to no editable widget. The focused field's box is therefore compared by coordinates
// first, and the pressed widget's ancestors are searched afterwards.
bool DismissKeyboardOnEmptyTap::hit_editable(double x, double y, GdkWindow* event_window) const {
  auto* self = const_cast<DismissKeyboardOnEmptyTap*>(this);
  // The focused field's whole visible box (its fill, icons and suffix)
  // counts, not only its text.
  if (auto* window = dynamic_cast<Gtk::Window*>(self->get_toplevel())) {
    if (Gtk::Widget* chrome = field_chrome_of(window->get_focus())) {
      int cx = 0;
      int cy = 0;
      if (self->translate_coordinates(*chrome, static_cast<int>(x), static_cast<int>(y), cx, cy) && cx >= 0 &&
          cy >= 0 && cx < chrome->get_allocated_width() && cy < chrome->get_allocated_height()) {
        return true;
      }
    }
  }
  // Else what was pressed: the widget that owns the pressed window and the
  // widgets around it up to this scope.
  gpointer data = nullptr;
  if (event_window) gdk_window_get_user_data(event_window, &data);
  if (!data) return false;
  Gtk::Widget* hit = Glib::wrap(GTK_WIDGET(data));
  // The scope itself is excluded, so a style class on it or above it cannot make its empty space
  // count as a field.
  for (Gtk::Widget* w = hit; w && w != self; w = w->get_parent()) {
    if (is_editable(w) || w->get_style_context()->has_class("kit-field-chrome")) return true;
  }
  return false;
}

PinScrollBottomOnShrink::PinScrollBottomOnShrink(Gtk::ScrolledWindow& scroller)
    : adjustment_(scroller.get_vadjustment()) {
  record();
  // While a correction is pending, value changes are not recorded; otherwise a value adjusted
  // during the resize would replace the position the correction starts from.
  value_ = adjustment_->signal_value_changed().connect([this] {
    if (!scheduled_) record();
  });
  changed_ = adjustment_->signal_changed().connect([this] { changed(); });
}

PinScrollBottomOnShrink::~PinScrollBottomOnShrink() {
  value_.disconnect();
  changed_.disconnect();
  pending_.disconnect();
}

void PinScrollBottomOnShrink::record() {
  position_ = adjustment_->get_value() - adjustment_->get_lower();
  viewport_ = adjustment_->get_page_size();
}

void PinScrollBottomOnShrink::changed() {
  const double d = adjustment_->get_page_size() - viewport_;
  // With no change beyond half a pixel, or no earlier viewport height, there is no bottom edge to
  // restore and the current state becomes the new baseline. During a pending correction nothing is
  // recorded, so several resize steps are settled by one jump from the first position.
  if (d == 0 || std::abs(d) <= 0.5 || scheduled_ || viewport_ <= 0) {
    if (!scheduled_) record();
    return;
  }
  scheduled_ = true;
  const double position = position_;
  const double viewport = viewport_;
  pending_ = Glib::signal_idle().connect(
      [this, position, viewport] {
        // The flag is cleared before the jump so that recording works again, and the final state
        // is the baseline for the next change.
        scheduled_ = false;
        keep_scroll_viewport_bottom(adjustment_, position, viewport);
        record();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE + 20);
}

PortraitImeFillScroll::PortraitImeFillScroll(Gtk::Widget& child) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_kinetic_scrolling(true);
  add(child);
  child.show();
}

ModalKeyboardScroll::ModalKeyboardScroll(Builder builder) : builder_(std::move(builder)) {
  // With automatic vertical scrolling the content's height request is not passed on as the
  // scroller's own minimum, so the dialog can shrink again.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  add(scroller_);
  scroller_.show();
}

ModalKeyboardScroll::~ModalKeyboardScroll() {
  pending_.disconnect();
}

void ModalKeyboardScroll::on_size_allocate(Gtk::Allocation& allocation) {
  DismissKeyboardOnEmptyTap::on_size_allocate(allocation);
  height_ = std::max(0, allocation.get_height());
  // One pending callback is enough: it reads height_ when it runs, so later allocations before
  // then are covered too.
  if (pending_.connected()) return;
  int w = -1;
  int h = -1;
  if (content_) content_->get_size_request(w, h);
  if (content_ && h == height_) return;
  // Children change after the allocation, before the next drawing.
  pending_ = Glib::signal_idle().connect(
      [this] {
        // The builder waits for the first allocation because it needs a real height. If it returns
        // null, a later allocation tries again.
        if (!content_ && builder_) {
          content_ = builder_(height_);
          if (content_) {
            scroller_.add(*content_);
            content_->show();
          }
        }
        // The height is a minimum: shorter content is stretched to fill the viewport, and taller
        // content scrolls.
        if (content_) content_->set_size_request(-1, height_);
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

}  // namespace app
