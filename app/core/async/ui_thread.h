// The UI thread. GTK, every controller's state and every coroutine of the
// application belong to it; other threads (the gRPC completion queue, the
// log writer, the frame-assets loader, GIO's workers) hand their results
// over through the main context (core/threading/main_context_post.h).
//
// Debug and sanitized builds check it where it is cheap (a root task
// started, a controller announcing a change, a notice queued, a dialog
// shown) and stop the program at the first breach; the users' build checks
// nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
#define QUENLO_THREAD_CHECKS 1
#else
#define QUENLO_THREAD_CHECKS 0
#endif

namespace app {

class UiThread {
 public:
  // The calling thread becomes the UI thread (the application's start, a
  // test's main). Until then the first thread checked is taken for it.
  static void adopt_current() noexcept;
  static bool is_current() noexcept;

  // Stops the program, naming `what`, when called off the UI thread.
  static void expect(const char* what) noexcept {
#if QUENLO_THREAD_CHECKS
    if (!is_current()) breach(what);
#else
    (void)what;
#endif
  }

 private:
  [[noreturn]] static void breach(const char* what) noexcept;
};

}  // namespace app
