/*
 * Connects ahead of the window's default key handling, so `handle` gets Escape first; other keys
 * pass on without running it.
 */
#include "app/helpers/widgets/escape_key.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

namespace app {

sigc::connection watch_escape(Gtk::Widget& inside, std::function<bool()> handle) {
  auto* window = dynamic_cast<Gtk::Window*>(inside.get_toplevel());
  if (!window) return {};
  return window->signal_key_press_event().connect(
      [handle = std::move(handle)](GdkEventKey* event) {
        return event->keyval == GDK_KEY_Escape && handle();
      },
      false);
}

}  // namespace app
