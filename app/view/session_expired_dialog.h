// The alert shown when a session has ended: its title and text, and one
// button that closes it. A click outside the card or Escape does not close
// it; the session's expiry flow waits until the user has read it.
#pragma once

#include <gtkmm/widget.h>

#include "app/core/async/task.h"

namespace app {

// Completes when the dialog is closed. `context` is any widget of the
// window.
Task<void> show_session_expired_dialog(Gtk::Widget& context);

}  // namespace app
