// Signal handlers of the table may reach the caller's callbacks, which may
// throw; no exception may cross back into GTK, so such steps are guarded:
// the failure is logged and the step ends there.
#pragma once

#include <glib.h>

#include <exception>

namespace app {

template <typename Step>
void run_guarded(const char* what, Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    g_warning("%s failed: %s", what, e.what());
  } catch (...) {
    g_warning("%s failed", what);
  }
}

}  // namespace app
