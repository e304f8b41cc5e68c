/*
 * Resumes a yielding coroutine from a one-shot idle source, whose low priority lets ready
 * default-priority sources go first.
 */
#include "app/core/async/sleep.h"

#include <glib.h>

namespace app {

void YieldAwaiter::await_suspend(std::coroutine_handle<> h) {
  handle_ = h;
  source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer self_ptr) -> gboolean {
        auto* self = static_cast<YieldAwaiter*>(self_ptr);
        // Cleared first, as resuming may destroy this awaiter.
        self->source_ = 0;
        self->handle_.resume();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void YieldAwaiter::await_resume() noexcept {}

YieldAwaiter::~YieldAwaiter() {
  if (source_ != 0) g_source_remove(source_);
}

}  // namespace app
