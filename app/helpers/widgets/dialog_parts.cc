/*
 * Gives dialogs their shared behaviour: where keyboard focus starts, dragging with the pointer,
 * cursors, a header icon button, and finding, measuring and styling the card around some content.
 * The look-ups climb from the content through its parents, so it must already be placed in the
 * widget tree. dialog_host_metrics() measures what find_dialog_host() returns and also needs a
 * finished layout. take_initial_focus() depends on a FocusSink somewhere under its root when no
 * text field there holds the focus.
 */
#include "app/helpers/widgets/dialog_parts.h"

#include <gdkmm/cursor.h>
#include <gtkmm/container.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <cmath>

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_spacing.h"
#include "app/view/modal_layer.h"

namespace app {

// Takes no space and has no visible window, yet can hold the focus, so focus can rest in a dialog
// without any control showing it.
FocusSink::FocusSink() {
  add_style_class(*this, "kit-focus-sink");
  set_visible_window(false);
  set_can_focus(true);
  set_size_request(0, 0);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
}

// Refusing here makes Tab traversal pass over the sink; grab_focus() still works because the
// widget can have focus.
bool FocusSink::on_focus(Gtk::DirectionType) {
  return false;
}

namespace {

FocusSink* first_sink(Gtk::Widget& w) {
  if (auto* sink = dynamic_cast<FocusSink*>(&w)) return sink;
  if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (FocusSink* sink = first_sink(*child)) return sink;
    }
  }
  return nullptr;
}

}  // namespace

bool take_initial_focus(Gtk::Widget& root) {
  auto* window = dynamic_cast<Gtk::Window*>(root.get_toplevel());
  if (window) {
    Gtk::Widget* focus = window->get_focus();
    // A field focused on opening keeps it; anything else the way into the
    // card happened to reach (a link, a button) gives it to the sink, which
    // leaves Enter and Escape to the dialog.
    const bool field = dynamic_cast<Gtk::Editable*>(focus) || dynamic_cast<Gtk::TextView*>(focus);
    // is_ancestor() does not count the widget itself, hence the separate test for root. With no
    // focus widget both casts give null, so focus is not dereferenced.
    if (field && (focus == &root || focus->is_ancestor(root))) return true;
  }
  if (FocusSink* sink = first_sink(root)) {
    sink->grab_focus();
    return true;
  }
  return false;
}

PanTracker::PanTracker(Gtk::Widget& widget, Pan on_pan, std::function<void()> on_double_click)
    : widget_(widget), on_pan_(std::move(on_pan)), on_double_click_(std::move(on_double_click)) {
  widget_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK |
                     Gdk::POINTER_MOTION_MASK);
  press_ = widget_.signal_button_press_event().connect([this](GdkEventButton* e) {
    if (e->button != GDK_BUTTON_PRIMARY) return false;
    if (e->type == GDK_2BUTTON_PRESS) {
      // GDK sends an ordinary press before the double-press event, so a drag has already begun and
      // must be ended, or moving before the release would pan.
      active_ = false;
      // Calls a copy, which stays alive even if the callback destroys this tracker; no member is
      // used afterwards.
      if (auto f = on_double_click_) f();
      return true;
    }
    // A triple press is consumed without starting a drag.
    if (e->type != GDK_BUTTON_PRESS) return true;
    active_ = true;
    // Root coordinates keep the deltas right even when the callback moves the widget under the
    // pointer.
    last_ = {e->x_root, e->y_root};
    return true;
  });
  motion_ = widget_.signal_motion_notify_event().connect([this](GdkEventMotion* e) {
    if (!active_) return false;
    const Offset now{e->x_root, e->y_root};
    const Offset delta{now.x - last_.x, now.y - last_.y};
    // Each delta is measured from the previous event, not from the press: moving from x 100 to 104
    // to 109 reports 4 and then 5.
    last_ = now;
    if ((delta.x != 0 || delta.y != 0) && on_pan_) on_pan_(delta);
    return true;
  });
  release_ = widget_.signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button != GDK_BUTTON_PRIMARY) return false;
    active_ = false;
    return true;
  });
}

// The handlers capture this, and the widget may live longer than the tracker.
PanTracker::~PanTracker() {
  press_.disconnect();
  motion_.disconnect();
  release_.disconnect();
}

void set_widget_cursor(Gtk::Widget& widget, const char* name) {
  // The name is copied because apply may run only at realize, after the caller's string is gone. A
  // null or empty name restores the inherited cursor.
  auto apply = [&widget, cursor = std::string(name ? name : "")] {
    auto window = widget.get_window();
    // A widget without its own window returns its parent's, where the cursor would cover the
    // parent's area as well.
    if (!window || !widget.get_has_window()) return;
    if (cursor.empty()) {
      window->set_cursor();
    } else {
      window->set_cursor(Gdk::Cursor::create(widget.get_display(), cursor));
    }
  };
  if (widget.get_realized()) {
    apply();
  } else {
    widget.signal_realize().connect(apply);
  }
}

HeaderIconButton::HeaderIconButton(const char* icon_name, std::optional<UiText> tooltip, int padding) {
  add_style_class(*this, "kit-header-icon");
  set_relief(Gtk::RELIEF_NONE);
  set_can_focus(false);
  set_focus_on_click(false);
  set_icon(icon_name);
  image_.set_pixel_size(18);
  add(image_);
  image_.show();
  set_widget_css(*this, "padding: " + css_px(padding) + ";");
  if (tooltip) set_tooltip(*tooltip);
  signal_realize().connect([this] {
    // A GTK 3 button takes its input on a separate event window; get_window() would give the
    // parent's.
    if (auto w = get_event_window()) w->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  });
}

void HeaderIconButton::set_icon(const char* icon_name) {
  image_.set_from_icon_name(icon_name, Gtk::ICON_SIZE_BUTTON);
  // The pixel size overrides the named icon size passed above.
  image_.set_pixel_size(18);
}

void HeaderIconButton::set_tooltip(const UiText& tooltip) {
  // The text is resolved once, at this call; a later change of language needs another call.
  set_tooltip_text(tooltip.resolve());
}

Gtk::Widget* find_dialog_card(Gtk::Widget& content) {
  for (Gtk::Widget* w = content.get_parent(); w; w = w->get_parent()) {
    if (w->get_style_context()->has_class("quenlo-dialog-card")) return w;
  }
  return nullptr;
}

Gtk::Widget* find_dialog_host(Gtk::Widget& content) {
  for (Gtk::Widget* w = content.get_parent(); w; w = w->get_parent()) {
    // The layer's own size follows the card it shows (a card pushed out by
    // its margins widens it), so the area is the overlay the layer covers.
    if (dynamic_cast<ModalLayer*>(w)) return w->get_parent() ? w->get_parent() : w;
  }
  Gtk::Widget* top = content.get_toplevel();
  // An unparented widget is its own toplevel, which does not count as a host.
  return top && top != &content ? top : nullptr;
}

std::optional<ModalMetrics> dialog_host_metrics(Gtk::Widget& content) {
  Gtk::Widget* host = find_dialog_host(content);
  if (!host) return std::nullopt;
  int w = host->get_allocated_width();
  int h = host->get_allocated_height();
  // A layer that was hidden has no size yet; the window it fills has.
  if (w <= 1 || h <= 1) {
    if (Gtk::Widget* top = content.get_toplevel(); top && top != host) {
      w = top->get_allocated_width();
      h = top->get_allocated_height();
    }
  }
  if (w <= 1 || h <= 1) return std::nullopt;
  return ModalMetrics::desktop(w, h);
}

void place_dialog_card(Gtk::Widget& card, const EdgeInsets& margins, double radius, bool transparent) {
  MySpacing::apply_margin(card, margins);
  // A transparent card drops its shadow too, which would otherwise still outline it.
  set_widget_css(card, "border-radius: " + css_px(radius) + ";" +
                           (transparent ? "background-color: transparent; box-shadow: none;"
                                        : "background-color: @kit_surface;"));
}

}  // namespace app
