// InFlight<T>: one shared run of an operation. While a run is in flight,
// every further caller awaits that same run instead of starting another,
// and all of them get its one result (or its exception). Token refresh and
// workspace reconnect use it so concurrent failures cause one request.
#pragma once

#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"

namespace app {

template <typename T>
class InFlight {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

  struct Run {
    std::vector<std::coroutine_handle<>> waiters;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool finished = false;
  };

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<Run> run) : run_(std::move(run)) {}
    Awaiter(Awaiter&&) = default;
    ~Awaiter() {
      if (handle_ && run_) {
        auto& w = run_->waiters;
        w.erase(std::remove(w.begin(), w.end(), handle_), w.end());
      }
    }
    bool await_ready() const noexcept { return run_->finished; }
    void await_suspend(std::coroutine_handle<> h) {
      handle_ = h;
      run_->waiters.push_back(h);
    }
    T await_resume() {
      handle_ = {};
      if (run_->error) std::rethrow_exception(run_->error);
      if constexpr (!std::is_void_v<T>) return *run_->value;
    }

   private:
    std::shared_ptr<Run> run_;
    std::coroutine_handle<> handle_;
  };

 public:
  using Factory = std::function<Task<T>()>;

  bool running() const noexcept { return static_cast<bool>(current_); }

  // Joins the run in flight, or starts one with `factory`.
  Task<T> run(Factory factory) {
    std::shared_ptr<Run> joined = current_;
    if (!joined) {
      // Taken before spawning: a run that never suspends finishes (and
      // clears current_) inside spawn().
      joined = current_ = std::make_shared<Run>();
      scope_.spawn(drive(joined, factory()));
    }
    if constexpr (std::is_void_v<T>) {
      co_await Awaiter{joined};
    } else {
      co_return co_await Awaiter{joined};
    }
  }

 private:
  Task<void> drive(std::shared_ptr<Run> run, Task<T> work) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(work);
        run->value.emplace(true);
      } else {
        run->value.emplace(co_await std::move(work));
      }
    } catch (...) {
      run->error = std::current_exception();
    }
    run->finished = true;
    if (current_ == run) current_.reset();
    resume_waiters_later(std::move(run));
  }

  // Waiters are resumed from an idle callback, after this run's frame has
  // ended: a waiter may destroy this InFlight (and its scope) when resumed.
  static void resume_waiters_later(std::shared_ptr<Run> run) {
    auto holder = std::make_unique<std::shared_ptr<Run>>(std::move(run));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto run = *static_cast<std::shared_ptr<Run>*>(data);
          // One at a time: resuming one waiter may destroy another's frame,
          // whose awaiter then removes itself from the list.
          while (!run->waiters.empty()) {
            auto h = run->waiters.front();
            run->waiters.erase(run->waiters.begin());
            h.resume();
          }
          return G_SOURCE_REMOVE;
        },
        holder.release(),
        [](gpointer data) {
          std::unique_ptr<std::shared_ptr<Run>> owned(static_cast<std::shared_ptr<Run>*>(data));
        });
  }

  std::shared_ptr<Run> current_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
