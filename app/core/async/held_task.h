// held_in: runs a task in a scope that outlives its caller and lets the
// caller await the result. A dialog that awaits an operation of a screen's
// controller this way may close while the operation runs: its frame goes,
// the operation (and its busy marks, its reload) still completes in the
// controller's scope.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"

namespace app {
namespace held_detail {

template <typename T>
struct Run {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;
  std::coroutine_handle<> waiter;
};

template <typename T>
class Awaiter {
 public:
  explicit Awaiter(std::shared_ptr<Run<T>> run) : run_(std::move(run)) {}
  Awaiter(Awaiter&&) = default;
  ~Awaiter() {
    if (run_) run_->waiter = {};
  }
  bool await_ready() const noexcept { return run_->finished; }
  void await_suspend(std::coroutine_handle<> h) { run_->waiter = h; }
  T await_resume() {
    run_->waiter = {};
    if (run_->error) std::rethrow_exception(run_->error);
    return std::move(*run_->value);
  }

 private:
  std::shared_ptr<Run<T>> run_;
};

template <typename T>
Task<void> drive(std::shared_ptr<Run<T>> run, Task<T> work) {
  try {
    run->value.emplace(co_await std::move(work));
  } catch (...) {
    run->error = std::current_exception();
  }
  run->finished = true;
  if (auto waiter = std::exchange(run->waiter, {})) waiter.resume();
}

template <typename T>
Task<T> await_run(std::shared_ptr<Run<T>> run) {
  co_return co_await Awaiter<T>{run};
}

}  // namespace held_detail

template <typename T>
Task<T> held_in(UiScope& scope, Task<T> work) {
  auto run = std::make_shared<held_detail::Run<T>>();
  scope.spawn(held_detail::drive(run, std::move(work)));
  co_return co_await held_detail::Awaiter<T>{run};
}

namespace held_detail {

inline Task<bool> finished(Task<void> work) {
  co_await std::move(work);
  co_return true;
}

}  // namespace held_detail

// The same for an operation without a result.
inline Task<void> held_in(UiScope& scope, Task<void> work) {
  auto marked = held_detail::finished(std::move(work));
  auto run = held_in(scope, std::move(marked));
  const bool done = co_await std::move(run);
  (void)done;
}

// Starts `work` in `scope` at once (not when the answer is first awaited),
// so several requests run side by side; the answer awaits its result.
template <typename T>
Task<T> start_held(UiScope& scope, Task<T> work) {
  auto run = std::make_shared<held_detail::Run<T>>();
  scope.spawn(held_detail::drive(run, std::move(work)));
  return held_detail::await_run(std::move(run));
}

}  // namespace app
