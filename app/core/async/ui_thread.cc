#include "app/core/async/ui_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace app {
namespace {

// Set once at start-up; read from any thread.
std::atomic<std::thread::id> ui_thread_id{};

}  // namespace

void UiThread::adopt_current() noexcept {
  ui_thread_id.store(std::this_thread::get_id());
}

bool UiThread::is_current() noexcept {
  std::thread::id expected{};
  const std::thread::id self = std::this_thread::get_id();
  // The first thread checked before any adoption is taken for it.
  if (ui_thread_id.compare_exchange_strong(expected, self)) return true;
  return expected == self;
}

void UiThread::breach(const char* what) noexcept {
  g_error("%s off the UI thread", what);
  for (;;) {
  }
}

}  // namespace app
