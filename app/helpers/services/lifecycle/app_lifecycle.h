// The application's life-cycle state as the window reports it (foreground or
// not) and the end of the frame being drawn. The window's view implements
// it; tests use a hand-driven one.
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"

namespace app {

class AppLifecycle {
 public:
  virtual ~AppLifecycle() = default;
  // The window is shown, not iconified and active.
  virtual bool resumed() const = 0;
  // Emitted with the new state whenever it changes.
  virtual sigc::signal<void(bool)>& signal_resumed_changed() = 0;
  // Completes after the next frame has been drawn (or at once when nothing
  // is drawn, such as for a hidden window).
  virtual Task<void> end_of_frame() = 0;
};

// Lets a flow that comes back from a native dialog (a file or image picker)
// wait until the application is in the foreground again and has drawn a
// frame. In the foreground: after the current frame. Otherwise: after the
// return to the foreground or 3 seconds, whichever comes first, then one
// frame and 50 ms more. Never fails.
Task<void> await_app_resumed(AppLifecycle& lifecycle, Clock& clock = Clock::system(),
                             std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace app
