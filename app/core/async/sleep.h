// co_await sleep_for(clock, delay): resumes on the UI main loop after `delay`.
// Destroying the awaiting frame cancels the timer.
#pragma once

#include <coroutine>
#include <memory>

#include "app/core/async/clock.h"

namespace app {

class SleepAwaiter {
 public:
  SleepAwaiter(Clock& clock, Clock::Duration delay) : clock_(clock), delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    timer_ = clock_.start_timer(delay_, [h] { h.resume(); });
  }
  void await_resume() noexcept { timer_.reset(); }

 private:
  Clock& clock_;
  Clock::Duration delay_;
  std::unique_ptr<TimerHandle> timer_;
};

inline SleepAwaiter sleep_for(Clock& clock, Clock::Duration delay) {
  return {clock, delay};
}
inline SleepAwaiter sleep_for(Clock::Duration delay) {
  return {Clock::system(), delay};
}

// Resumes on the next main-loop iteration; lets other pending work run first.
class YieldAwaiter {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() noexcept;
  ~YieldAwaiter();
  YieldAwaiter() = default;
  YieldAwaiter(const YieldAwaiter&) = delete;
  YieldAwaiter& operator=(const YieldAwaiter&) = delete;

 private:
  unsigned source_ = 0;
  std::coroutine_handle<> handle_;
};

inline YieldAwaiter yield_to_loop() {
  return {};
}

}  // namespace app
