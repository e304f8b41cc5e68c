// An answer a test holds back until it lets it go: a fake's coroutine awaits
// it before answering, so a later call can answer first.
#pragma once

#include <coroutine>
#include <utility>

namespace test {

struct Gate {
  std::coroutine_handle<> waiter;
  bool open = false;
  bool await_ready() const noexcept { return open; }
  void await_suspend(std::coroutine_handle<> h) { waiter = h; }
  void await_resume() const noexcept {}
  void release() {
    open = true;
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
};

}  // namespace test
