// Pumping the default GLib main context from tests (never from the program).
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace test {

// Iterates the default main context until `done` holds or `timeout` passes.
// Returns the final value of `done()`.
bool run_until(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main loop for about `duration`, for letting pending work settle.
void pump_for(std::chrono::milliseconds duration);

// Counts the turns of a 1 ms timeout on the default main context while it
// lives. A test reads it when some long work reaches a point: a count above
// zero shows the main loop kept turning while the work ran (work done on the
// UI thread lets no tick through until it ends).
class MainLoopTicks {
 public:
  MainLoopTicks();
  ~MainLoopTicks();
  MainLoopTicks(const MainLoopTicks&) = delete;
  MainLoopTicks& operator=(const MainLoopTicks&) = delete;
  int count() const { return count_; }

 private:
  unsigned source_ = 0;
  int count_ = 0;
};

// Runs a task to completion on the main loop and returns its result,
// rethrowing its exception. Fails with std::runtime_error on timeout.
template <typename T>
T run_task(app::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  bool finished = false;
  app::UiScope scope;
  struct Runner {
    static app::Task<void> go(app::Task<T> t, decltype(value)* out, std::exception_ptr* err, bool* done) {
      try {
        if constexpr (std::is_void_v<T>) {
          co_await std::move(t);
          out->emplace(true);
        } else {
          out->emplace(co_await std::move(t));
        }
      } catch (...) {
        *err = std::current_exception();
      }
      *done = true;
    }
  };
  scope.spawn(Runner::go(std::move(task), &value, &error, &finished));
  if (!run_until([&] { return finished; }, timeout)) throw std::runtime_error("task did not finish in time");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// The same for an owner's operation, which already runs in its owner's scope.
template <typename T>
T run_task(app::Work<T> work, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  app::Task<T> waiting = std::move(work);
  return run_task(std::move(waiting), timeout);
}

}  // namespace test
