/*
 * Runs root coroutines and owns their frames in a map keyed by id. spawn() wraps a task in a
 * driving frame, records it and resumes it; at its end that frame calls finished(), which destroys
 * it. Cancelling or destroying the scope destroys the frames still recorded.
 */
#include "app/core/async/ui_scope.h"

#include <glib.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/core/async/ui_thread.h"

namespace app {
namespace {

UiScope::ErrorHandler& default_handler() {
  static UiScope::ErrorHandler handler;
  return handler;
}

// Tries the scope's handler, then the process-wide one, then the log. An exception thrown by a
// handler is logged here too, since leaving a noexcept function would terminate.
void report_error(const UiScope::ErrorHandler& handler, std::exception_ptr error) noexcept {
  try {
    if (handler) {
      handler(error);
      return;
    }
    if (default_handler()) {
      default_handler()(error);
      return;
    }
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_warning("unhandled error in a background task: %s", e.what());
  } catch (...) {
    g_warning("unhandled error in a background task");
  }
}

}  // namespace

// The coroutine that drives one root task. It starts suspended so the scope
// can record it before it runs, and at its end it removes (and destroys)
// itself through the scope.
struct UiScope::Root {
  struct promise_type {
    UiScope* scope = nullptr;
    std::uint64_t id = 0;

    Root get_return_object() noexcept {
      return Root{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    auto final_suspend() const noexcept {
      struct Final {
        bool await_ready() const noexcept { return false; }
        // The scope and id are copied out because finished() destroys this frame and its promise;
        // nothing in the frame may be touched after that call.
        void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          UiScope* scope = h.promise().scope;
          std::uint64_t id = h.promise().id;
          scope->finished(id);
        }
        void await_resume() const noexcept {}
      };
      return Final{};
    }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

UiScope::UiScope() : stopped_(std::make_shared<bool>(false)) {}

UiScope::UiScope(ErrorHandler on_error)
    : on_error_(std::move(on_error)), stopped_(std::make_shared<bool>(false)) {}

UiScope::~UiScope() {
  *stopped_ = true;
  // A frame's clean-up may start more work here; that goes too.
  while (!roots_.empty()) cancel_all();
}

void UiScope::set_default_error_handler(ErrorHandler handler) {
  default_handler() = std::move(handler);
}

// The handler pointer refers into the scope, which destroys its recorded frames before its members
// go.
UiScope::Root UiScope::drive(Task<void> task, UiScope::ErrorHandler* handler) {
  try {
    co_await std::move(task);
  } catch (...) {
    report_error(*handler, std::current_exception());
  }
}

void UiScope::spawn(Task<void> task) {
  UiThread::expect("a task started");
  if (!task.valid()) return;
  Root root = drive(std::move(task), &on_error_);
  const std::uint64_t id = next_id_++;
  root.handle.promise().scope = this;
  root.handle.promise().id = id;
  roots_.emplace(id, root.handle);
  // Resumed only after being recorded: a task that never suspends ends inside this call, and
  // finished() must find its id.
  root.handle.resume();
}

// Records the frame without resuming it; the returned id is what finished() needs to destroy it.
std::uint64_t UiScope::adopt(std::coroutine_handle<> frame) {
  UiThread::expect("an operation started");
  const std::uint64_t id = next_id_++;
  roots_.emplace(id, frame);
  return id;
}

void UiScope::report(std::exception_ptr error) const noexcept {
  report_error(on_error_, std::move(error));
}

void UiScope::refuse_unclaimed(std::exception_ptr error) noexcept {
#if QUENLO_THREAD_CHECKS
  std::string what = "an unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  g_printerr(
      "an operation's error reached no handler (nobody awaited it and its owner's scope has none): %s\n",
      what.c_str());
  std::abort();
#else
  // The empty handler sends the error straight to the process-wide one, or to the log.
  report_error({}, std::move(error));
#endif
}

void UiScope::finished(std::uint64_t id) noexcept {
  auto it = roots_.find(id);
  // An id already taken by cancel_all() is left for its loop to destroy.
  if (it == roots_.end()) return;
  auto handle = it->second;
  // Erased before destroying, so clean-up that cancels the scope can't destroy this frame twice.
  roots_.erase(it);
  handle.destroy();
  if (roots_.empty() && on_idle_ && !*stopped_) on_idle_();
}

void UiScope::change_ended() noexcept {
  if (changes_ > 0) --changes_;
  // With two changes open, the first end leaves 1 and stays quiet; the second reaches 0 and
  // reports idle.
  if (changes_ == 0 && on_idle_ && !*stopped_) on_idle_();
}

void UiScope::cancel_all() {
  // Destroying a frame can destroy awaiters whose clean-up touches other
  // roots only through their own state, never through this map, so taking
  // the map first keeps iteration safe.
  auto roots = std::exchange(roots_, {});
  for (auto& [id, handle] : roots) handle.destroy();
}

}  // namespace app
