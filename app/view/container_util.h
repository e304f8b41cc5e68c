// Small helpers for containers that parent widgets they do not own.
#pragma once

#include <gtkmm/container.h>

namespace app {

// Whether `widget` is a child of `container`, without touching `widget`: a
// widget the caller owned may already be destroyed (and so unparented).
inline bool has_child(Gtk::Container& container, const Gtk::Widget* widget) {
  if (!widget) return false;
  for (const Gtk::Widget* child : container.get_children()) {
    if (child == widget) return true;
  }
  return false;
}

}  // namespace app
