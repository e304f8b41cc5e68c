// Handing work from another thread (gRPC completions, the log writer) back to
// the UI thread's main context.
#pragma once

#include <glib.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace app {

// Owns one reference to a GMainContext.
class MainContextRef {
 public:
  MainContextRef() = default;
  // The calling thread's thread-default context (the global default one when
  // none is pushed), referenced.
  static MainContextRef current() { return MainContextRef(g_main_context_ref_thread_default()); }
  MainContextRef(const MainContextRef& o) : context_(o.context_ ? g_main_context_ref(o.context_) : nullptr) {}
  MainContextRef(MainContextRef&& o) noexcept : context_(std::exchange(o.context_, nullptr)) {}
  MainContextRef& operator=(MainContextRef o) noexcept {
    std::swap(context_, o.context_);
    return *this;
  }
  ~MainContextRef() {
    if (context_) g_main_context_unref(context_);
  }
  GMainContext* get() const noexcept { return context_; }

 private:
  explicit MainContextRef(GMainContext* adopted) : context_(adopted) {}
  GMainContext* context_ = nullptr;
};

// Runs `fn` on a later iteration of `context`, on the thread that iterates
// it. Callable from any thread. Unlike g_main_context_invoke it never runs
// `fn` inline, not even when the caller could acquire the context, so a
// completion can never resume UI work on a network thread.
void post_to_main_context(GMainContext* context, std::function<void()> fn);

// The result of work done on another thread, awaited on the UI thread.
//
//   auto [awaiter, complete] = CrossThreadResult<int>::make();
//   worker.enqueue([complete] { complete(compute()); });
//   int v = co_await awaiter;
//
// Destroying the awaiting frame first is safe: the late result is dropped.
template <typename T>
class CrossThreadResult {
  struct State {
    MainContextRef context = MainContextRef::current();
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;  // UI thread only
    bool ready = false;              // UI thread only
  };

 public:
  // Called exactly once on the worker with the value or the exception.
  class Completion {
   public:
    explicit Completion(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void set_value(T value) const {
      state_->value.emplace(std::move(value));
      deliver();
    }
    void set_error(std::exception_ptr error) const {
      state_->error = std::move(error);
      deliver();
    }

   private:
    void deliver() const {
      auto state = state_;
      post_to_main_context(state->context.get(), [state] {
        state->ready = true;
        if (auto h = std::exchange(state->waiter, {})) h.resume();
      });
    }
    std::shared_ptr<State> state_;
  };

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Awaiter(Awaiter&&) noexcept = default;
    ~Awaiter() {
      if (state_) state_->waiter = {};
    }
    bool await_ready() const noexcept { return state_->ready; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    T await_resume() {
      if (state_->error) std::rethrow_exception(state_->error);
      return std::move(*state_->value);
    }

   private:
    std::shared_ptr<State> state_;
  };

  static std::pair<Awaiter, Completion> make() {
    auto state = std::make_shared<State>();
    return {Awaiter(state), Completion(state)};
  }
};

}  // namespace app
