// Clock and timer source. Every debounce, poll and expiry check goes through
// a Clock so tests can replace it with a FakeClock and advance time by hand.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace app {

// Cancels its timer when destroyed.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Duration = std::chrono::milliseconds;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Runs `fire` once on the UI main loop after `delay`, unless the handle is
  // destroyed first.
  virtual std::unique_ptr<TimerHandle> start_timer(Duration delay, std::function<void()> fire) = 0;

  // The real clock on the GLib main loop of the default main context.
  static Clock& system();
};

}  // namespace app
