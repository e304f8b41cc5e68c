// Task<T>: the coroutine type every asynchronous operation of the application
// returns. Lazy: nothing runs until the task is awaited or spawned on a UiScope.
// Completion transfers control symmetrically to the awaiting coroutine, so long
// chains of awaits never grow the stack. The result or the exception is stored
// in the promise and handed over (or rethrown) at co_await.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/core/async/work_origin.h"

namespace app {

template <typename T>
class Task;

namespace detail {

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<Task<T>> : std::true_type {};

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <typename Promise>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
    h.promise().track.leave();
    auto next = h.promise().continuation;
    return next ? next : std::noop_coroutine();
  }
  void await_resume() const noexcept {}
};

// Lazy start; the frame takes up its origin when it first runs.
struct InitialAwaiter {
  OriginTrack* track;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept { track->enter(); }
};

// What `co_await x` awaits: x's own operator co_await, or x itself.
template <typename A>
decltype(auto) awaiter_of(A&& awaitable) {
  if constexpr (requires { std::forward<A>(awaitable).operator co_await(); }) {
    return std::forward<A>(awaitable).operator co_await();
  } else {
    return std::forward<A>(awaitable);
  }
}

// Any awaiter, with the frame leaving its origin while suspended and taking
// it up again when resumed.
template <typename Inner>
struct OriginAwaiter {
  Inner inner;
  OriginTrack* track;

  bool await_ready() { return inner.await_ready(); }
  template <typename P>
  auto await_suspend(std::coroutine_handle<P> h) {
    track->leave();
    return inner.await_suspend(h);
  }
  decltype(auto) await_resume() {
    track->enter();
    return inner.await_resume();
  }
};

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  OriginTrack track;

  InitialAwaiter initial_suspend() noexcept { return {&track}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  // A task awaited here works for the same screen as this one.
  template <typename A>
  auto await_transform(A&& awaitable) {
    if constexpr (IsTask<std::remove_cvref_t<A>>::value) awaitable.inherit_origin(track);
    using Inner = decltype(awaiter_of(std::forward<A>(awaitable)));
    return OriginAwaiter<Inner>{awaiter_of(std::forward<A>(awaitable)), &track};
  }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;

  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;
  using value_type = T;

  Task() = default;
  explicit Task(Handle h) noexcept : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const noexcept { return static_cast<bool>(handle_); }
  bool done() const noexcept { return handle_ && handle_.done(); }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle h;
      bool await_ready() const noexcept { return !h || h.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        h.promise().continuation = awaiting;
        return h;
      }
      T await_resume() { return h.promise().take(); }
    };
    return Awaiter{handle_};
  }

  // For the scope that drives a root task.
  Handle release() noexcept { return std::exchange(handle_, {}); }

  // The screen it works for, when awaited by an operation's code (work_origin.h).
  void inherit_origin(const detail::OriginTrack& from) noexcept {
    if (handle_) handle_.promise().track.inherit(from);
  }

 private:
  void reset() noexcept {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>{std::coroutine_handle<Promise<T>>::from_promise(*this)};
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>{std::coroutine_handle<Promise<void>>::from_promise(*this)};
}
}  // namespace detail

}  // namespace app
