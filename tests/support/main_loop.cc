/*
 * Drives the default GLib main context from a test: run_until() iterates it until a condition
 * holds or the deadline passes, and pump_for() reuses that loop with a condition that never holds.
 */
#include "tests/support/main_loop.h"

#include <glib.h>

namespace test {

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const gint64 deadline = g_get_monotonic_time() + timeout.count() * 1000;
  GMainContext* context = g_main_context_default();
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return done();
    // A short wake-up source so a blocking iteration never oversleeps the deadline.
    guint wake = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(context, TRUE);
    // The wake-up may have fired and removed itself already, and g_source_remove() would complain
    // about an unknown id.
    GSource* s = g_main_context_find_source_by_id(context, wake);
    if (s) g_source_destroy(s);
  }
  return true;
}

void pump_for(std::chrono::milliseconds duration) {
  run_until([] { return false; }, duration);
}

MainLoopTicks::MainLoopTicks() {
  source_ = g_timeout_add(
      1,
      [](gpointer data) -> gboolean {
        ++static_cast<MainLoopTicks*>(data)->count_;
        return G_SOURCE_CONTINUE;
      },
      this);
}

MainLoopTicks::~MainLoopTicks() {
  g_source_remove(source_);
}

}  // namespace test
