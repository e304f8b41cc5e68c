// Keyboard scrolling and focus helpers of dialogs and forms.
//
// A click on empty space ends text editing (DismissKeyboardOnEmptyTap, and
// PortraitImeScope around dialog bodies); a scroll view keeps its bottom
// edge in place when its viewport shrinks or grows (PinScrollBottomOnShrink,
// PortraitImeFillScroll, ModalKeyboardScroll), so the field being typed into
// stays in view when an on-screen keyboard opens; and the focused field can
// be brought into view. On a desktop the viewport changes only with the
// window size.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/helpers/widgets/modal_geometry.h"

namespace app {

// Jumps so that the content at the viewport's bottom edge stays there after
// its height changed from `old_viewport` (at `old_position`).
void keep_scroll_viewport_bottom(const Glib::RefPtr<Gtk::Adjustment>& adjustment, double old_position,
                                 double old_viewport);

// Ends text editing in the window of `widget`: the focus leaves the focused
// field for the dialog's focus holder (so Enter still reaches the dialog),
// or leaves the window's widgets altogether outside a dialog.
void dismiss_keyboard_on_empty_tap(Gtk::Widget& widget);

// Text fields install this as their tap-outside handler: a press outside a
// field does not by itself end its editing. It does nothing.
inline void ignore_ime_tap_outside(const GdkEventButton*) {}

// Scrolls the enclosing scroll view of the window's focused widget so that
// the widget's top edge is at the viewport's top, when it is not wholly in
// view. Nothing without a focus or a scroll view around it.
void ensure_focused_ime_field_visible(Gtk::Widget& any_widget_of_the_window);

// Watches its subtree's presses and releases without taking them from the
// widgets inside; a short press on no text field ends text editing.
class DismissKeyboardOnEmptyTap : public Gtk::EventBox {
 public:
  explicit DismissKeyboardOnEmptyTap(Gtk::Widget* child = nullptr);

  // Whether a press at (x, y) of this widget lies on a text field: on the
  // visible box of the focused field, or on an editable widget.
  bool hit_editable(double x, double y, GdkWindow* event_window) const;

 private:
  // The scroll views around the pressed widget and where each stood when
  // the press began: one that moved before the release makes it no tap.
  // Watching the scroll events themselves would take them from the views.
  struct ScrollAtPress {
    Glib::RefPtr<Gtk::Adjustment> adjustment;
    double value = 0;
  };

  EmptyTapTracker tracker_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  GdkWindow* press_window_ = nullptr;
  std::vector<ScrollAtPress> scrolls_at_press_;
};

// The form template wraps its body, and the report template its content, in
// this scope.
class PortraitImeScope : public DismissKeyboardOnEmptyTap {
 public:
  using DismissKeyboardOnEmptyTap::DismissKeyboardOnEmptyTap;
};

// Keeps a scroll view's bottom edge in place when its viewport height
// changes; at most one correction is pending at a time.
class PinScrollBottomOnShrink {
 public:
  explicit PinScrollBottomOnShrink(Gtk::ScrolledWindow& scroller);
  ~PinScrollBottomOnShrink();
  PinScrollBottomOnShrink(const PinScrollBottomOnShrink&) = delete;
  PinScrollBottomOnShrink& operator=(const PinScrollBottomOnShrink&) = delete;

 private:
  void record();
  void changed();

  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  double position_ = 0;
  double viewport_ = 0;
  bool scheduled_ = false;
  sigc::connection value_;
  sigc::connection changed_;
  sigc::connection pending_;
};

// A form column that scrolls, with its bottom pinned while the viewport
// shrinks.
class PortraitImeFillScroll : public Gtk::ScrolledWindow {
 public:
  explicit PortraitImeFillScroll(Gtk::Widget& child);

 private:
  PinScrollBottomOnShrink pin_{*this};
};

// Dialog content built with the height available to it (so it can spread
// over the whole viewport), scrolling when taller, ending editing on a tap
// on empty space, and keeping its bottom in place when the height changes.
class ModalKeyboardScroll : public DismissKeyboardOnEmptyTap {
 public:
  using Builder = std::function<Gtk::Widget*(double available_height)>;
  explicit ModalKeyboardScroll(Builder builder);
  ~ModalKeyboardScroll() override;

  Gtk::ScrolledWindow& scroller() { return scroller_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Builder builder_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Widget* content_ = nullptr;
  int height_ = 0;
  PinScrollBottomOnShrink pin_{scroller_};
  sigc::connection pending_;
};

}  // namespace app
