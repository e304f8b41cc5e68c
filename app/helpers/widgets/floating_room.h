// What floats over a page's lower corner: its floating action button.
//
// In the wide form a table that fills the work area keeps the page's whole
// height and the button rests over its lower corner; the table ends its
// rows above the button, so the last rows' actions are never under it.
#pragma once

#include <gtkmm/widget.h>

#include <optional>

namespace app {

class FloatingRoom {
 public:
  virtual ~FloatingRoom() = default;
  // The top of what floats, at rest, in `widget`'s coordinates; none when
  // nothing floats over `widget` (the page keeps room for it below instead).
  virtual std::optional<int> floating_top_in(Gtk::Widget& widget) = 0;
};

// The nearest ancestor of `widget` that has things floating over it, or null.
inline FloatingRoom* floating_room_of(Gtk::Widget& widget) {
  for (Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent()) {
    if (auto* room = dynamic_cast<FloatingRoom*>(w)) return room;
  }
  return nullptr;
}

}  // namespace app
