// Work<T>: the return type of an owner's asynchronous operations (a
// controller's save, load or search, a service's mark-as-read).
//
// A member coroutine returning Work<T> starts at once and runs as a root task
// of its owner's scope (`owner.work_scope()`), whoever called it: a dialog, a
// page or another controller holding the Work only waits for the result. The
// caller going away (a dialog closed mid-save) neither cuts the operation
// short nor keeps it alive; the owner going away destroys it with the owner's
// scope, so no answer ever resumes inside a deleted owner. Because a Work is
// never a Task, a view cannot start an owner's operation in its own scope.
//
//   class StockController {
//    public:
//     Work<bool> rename(std::string id, std::string name);  // a member coroutine
//     UiScope& work_scope() noexcept { return scope_; }
//    private:
//     UiScope scope_;  // last: dies first
//   };
//
// A free coroutine may return Work<T> too when its first parameter is the
// owner, by reference or by pointer: it then runs in that owner's scope.
//
// A Work converts to a Task<T> that waits for it, so a callback typed
// `std::function<Task<bool>(…)>` can hand one on as it is. An error escaping
// an operation goes to whoever awaits it; when nobody does any more, to the
// owner scope's error handler. An operation let go without ever being awaited
// (its handle dropped, a second one of a batch left behind when the first
// threw) may only fail into an owner whose scope has a handler of its own:
// otherwise its error would reach the process-wide default as a notice that
// names nothing, and debug and sanitized builds stop the program there
// (UiScope::refuse_unclaimed). Await every operation you start, or give the
// owner's scope a handler.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work_origin.h"

namespace app {

template <typename T>
class Work;

// What can own Work: it lends its scope.
template <typename Owner>
concept WorkOwner = requires(Owner& owner) {
  { owner.work_scope() } -> std::same_as<UiScope&>;
};

// The mark of an operation that changes something the user asked to change
// (a save, a delete, a block, an import, a password): its first statement is
// `co_await changes("change_profile_save");`, the key of a text naming what
// the change is. Its failure is told wherever the user is by then, named
// with that text (snack_bar_queue.h), where a read's failure goes with its
// screen. Only a Work can be marked: a Task has no such await.
struct ChangeMark {
  const char* what_key;
};
inline ChangeMark changes(const char* what_key) noexcept {
  return ChangeMark{what_key};
}

namespace work_detail {

// What the running operation and its Work handle share.
template <typename T>
struct State {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  bool finished = false;
  bool watched = true;         // a Work handle still holds the result
  bool awaited = false;        // someone awaited it (and may have gone since)
  bool owner_handles = false;  // the owner's scope has an error handler of its own
  std::coroutine_handle<> waiter;
};

template <typename T>
struct Promise;

// Ends an operation: its waiter, if any, goes on; its frame is freed.
template <typename T>
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise<T>> self) noexcept;
  void await_resume() const noexcept {}
};

template <typename T>
struct PromiseBase {
  template <WorkOwner Owner, typename... Args>
  explicit PromiseBase(Owner& owner, Args&...) : scope(&owner.work_scope()), origin(started_for()) {
    state->owner_handles = scope->has_own_handler();
  }
  template <WorkOwner Owner, typename... Args>
  explicit PromiseBase(Owner* owner, Args&...) : scope(&owner->work_scope()), origin(started_for()) {
    state->owner_handles = scope->has_own_handler();
  }
  // A change is counted from its mark until its frame goes (ended or
  // destroyed with its scope).
  ~PromiseBase() {
    if (counted) scope->change_ended();
  }
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;

  // Started by another operation's code: for the same screen; else for the
  // one shown now.
  static std::string started_for() {
    const std::string* running = WorkOrigin::current();
    return running ? *running : WorkOrigin::from_source();
  }

  UiScope* scope;
  std::uint64_t root_id = 0;
  std::shared_ptr<State<T>> state = std::make_shared<State<T>>();
  std::string origin;
  app::detail::OriginTrack track;
  bool counted = false;

  // Runs up to its first suspension inside the call, as a plain function would.
  struct Start {
    app::detail::OriginTrack* track;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept { track->enter(); }
  };
  Start initial_suspend() noexcept {
    track.origin = origin.empty() ? nullptr : &origin;
    track.session = WorkOrigin::started_in();
    return {&track};
  }
  // `co_await changes(…)`: from here on, this operation is a change.
  std::suspend_never await_transform(ChangeMark mark) noexcept {
    track.change = mark.what_key;
    WorkOrigin::set_current_change(mark.what_key);
    if (!counted) {
      counted = true;
      scope->change_began();
    }
    return {};
  }
  template <typename A>
  auto await_transform(A&& awaitable) {
    if constexpr (app::detail::IsTask<std::remove_cvref_t<A>>::value) awaitable.inherit_origin(track);
    using Inner = decltype(app::detail::awaiter_of(std::forward<A>(awaitable)));
    return app::detail::OriginAwaiter<Inner>{app::detail::awaiter_of(std::forward<A>(awaitable)), &track};
  }

  FinalAwaiter<T> final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase<T> {
  using PromiseBase<T>::PromiseBase;
  Work<T> get_return_object();
  template <typename U>
  void return_value(U&& value) {
    this->state->value.emplace(std::forward<U>(value));
  }
};

template <>
struct Promise<void> : PromiseBase<void> {
  using PromiseBase<void>::PromiseBase;
  Work<void> get_return_object();
  void return_void() { state->value.emplace(true); }
};

template <typename T>
Task<T> wait_for(Work<T> work);

}  // namespace work_detail

template <typename T = void>
class Work {
 public:
  using promise_type = work_detail::Promise<T>;
  using value_type = T;

  Work(Work&& other) noexcept : state_(std::move(other.state_)) {}
  Work& operator=(Work&& other) noexcept {
    if (this != &other) {
      let_go();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  ~Work() { let_go(); }

  bool done() const noexcept { return state_ && state_->finished; }

  auto operator co_await() && noexcept {
    state_->awaited = true;
    struct Awaiter {
      State* state;
      bool await_ready() const noexcept { return state->finished; }
      void await_suspend(std::coroutine_handle<> awaiting) noexcept { state->waiter = awaiting; }
      T await_resume() {
        state->waiter = {};
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
      }
    };
    return Awaiter{state_.get()};
  }

  // A task that waits for this operation (it does not run it: it runs already).
  operator Task<T>() && { return work_detail::wait_for(std::move(*this)); }

 private:
  using State = work_detail::State<T>;
  friend struct work_detail::Promise<T>;
  explicit Work(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

  // The awaiting frame (which holds this handle) is gone or done with it.
  void let_go() noexcept {
    if (!state_) return;
    // It failed already and was never awaited: nobody will ever hear of it.
    if (state_->finished && state_->error && !state_->awaited && !state_->owner_handles)
      UiScope::refuse_unclaimed(state_->error);
    state_->waiter = {};
    state_->watched = false;
    state_.reset();
  }

  std::shared_ptr<State> state_;
};

namespace work_detail {

template <typename T>
Work<T> Promise<T>::get_return_object() {
  this->root_id = this->scope->adopt(std::coroutine_handle<Promise<T>>::from_promise(*this));
  return Work<T>{this->state};
}

inline Work<void> Promise<void>::get_return_object() {
  root_id = scope->adopt(std::coroutine_handle<Promise<void>>::from_promise(*this));
  return Work<void>{state};
}

template <typename T>
std::coroutine_handle<> FinalAwaiter<T>::await_suspend(std::coroutine_handle<Promise<T>> self) noexcept {
  PromiseBase<T>& promise = self.promise();
  std::shared_ptr<State<T>> state = promise.state;
  UiScope* scope = promise.scope;
  state->finished = true;
  std::coroutine_handle<> waiter = std::exchange(state->waiter, {});
  // Reported while the operation's origin and change still stand: a change
  // whose waiter left is told under its name, for the screen that asked.
  if (state->error && !state->watched) {
    if (!state->awaited && !state->owner_handles)
      UiScope::refuse_unclaimed(state->error);
    else
      scope->report(state->error);
  }
  promise.track.leave();
  // Frees this frame; nothing of it is touched after.
  scope->release(promise.root_id);
  return waiter ? waiter : std::noop_coroutine();
}

template <typename T>
Task<T> wait_for(Work<T> work) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(work);
  } else {
    co_return co_await std::move(work);
  }
}

}  // namespace work_detail

// Runs `task` as one of `owner`'s operations: for a public operation that
// hands on a coroutine of its own (`return as_work(this, run_save(this, id));`).
template <WorkOwner Owner, typename T>
Work<T> as_work(Owner* owner, Task<T> task) {
  (void)owner;  // chooses the scope
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
  } else {
    co_return co_await std::move(task);
  }
}

// The same for a change (see `changes`).
template <WorkOwner Owner, typename T>
Work<T> as_change(Owner* owner, ChangeMark mark, Task<T> task) {
  (void)owner;  // chooses the scope
  co_await mark;
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
  } else {
    co_return co_await std::move(task);
  }
}

// Starts `work` and leaves its outcome to its owner: a view's button that
// sets an operation going and waits for nothing. It runs awaited, as a root of
// the owner's scope, so its error goes to that scope's handler (or the default
// notice) and never counts as let go unclaimed.
template <WorkOwner Owner, typename T>
void run_detached(Owner& owner, Work<T> work) {
  owner.work_scope().spawn(
      [](Work<T> running) -> Task<void> { co_await std::move(running); }(std::move(work)));
}

}  // namespace app
