// UiScope: owner of the root tasks a controller or service starts.
//
// Declare it as the last member of its owner so it is destroyed first: its
// destructor destroys every still-suspended task frame (and with it every
// awaiter inside, which cancels its timer or pending operation), so no
// continuation ever runs against a destroyed owner.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>

#include "app/core/async/task.h"

namespace app {

class UiScope {
 public:
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  UiScope();
  explicit UiScope(ErrorHandler on_error);
  ~UiScope();
  UiScope(const UiScope&) = delete;
  UiScope& operator=(const UiScope&) = delete;

  // Starts a root task at once. It runs synchronously up to its first
  // suspension. An exception escaping it goes to the error handler.
  void spawn(Task<void> task);

  // Destroys every running root task now; the scope stays usable.
  void cancel_all();

  // For Work: takes a coroutine frame that runs on its own as one of the
  // scope's roots, and lets it go (destroys it) when it ends.
  std::uint64_t adopt(std::coroutine_handle<> frame);
  void release(std::uint64_t id) noexcept { finished(id); }
  // Hands an error nobody awaits to the scope's handler (or the default).
  void report(std::exception_ptr error) const noexcept;

  bool has_own_handler() const noexcept { return static_cast<bool>(on_error_); }
  // An operation's error that no one awaited and no handler of its owner's
  // scope takes (work.h): a mistake of the code that started it. Debug and
  // sanitized builds stop the program, naming the error; the users' build
  // hands it to the process-wide default.
  static void refuse_unclaimed(std::exception_ptr error) noexcept;

  bool stop_requested() const noexcept { return *stopped_; }
  // Called each time the last running root, or the last running change,
  // ends (work_keeper.h).
  void set_on_idle(std::function<void()> on_idle) { on_idle_ = std::move(on_idle); }
  std::size_t active() const noexcept { return roots_.size(); }
  // The running operations marked as changes (`co_await changes(…)`, work.h):
  // a route's controller with one is kept until they end (controller_registry.h).
  std::size_t changes() const noexcept { return changes_; }
  void change_began() noexcept { ++changes_; }
  void change_ended() noexcept;

  // Process-wide fallback for root tasks whose scope has no handler of its
  // own. The application points this at the pop-up notifier at start-up.
  static void set_default_error_handler(ErrorHandler handler);

 private:
  struct Root;
  static Root drive(Task<void> task, ErrorHandler* handler);
  void finished(std::uint64_t id) noexcept;

  ErrorHandler on_error_;
  std::function<void()> on_idle_;
  std::uint64_t next_id_ = 1;
  std::size_t changes_ = 0;
  std::unordered_map<std::uint64_t, std::coroutine_handle<>> roots_;
  std::shared_ptr<bool> stopped_;
};

}  // namespace app
