// Escape for what floats over the window (a menu, a panel, a wait): the
// window's keys are watched before any widget sees them, so Escape reaches
// the floating part wherever the keyboard focus is, and never the dialog or
// screen under it.
#pragma once

#include <gtkmm/widget.h>
#include <sigc++/connection.h>

#include <functional>

namespace app {

// Runs `handle` on Escape in the window of `inside` while the connection
// lasts; `handle` answers whether it took the key. Nothing when `inside` has
// no window yet.
sigc::connection watch_escape(Gtk::Widget& inside, std::function<bool()> handle);

}  // namespace app
