/*
 * Bridges a GIO callback to a coroutine: suspending starts the operation with a heap-held state as
 * its user data, and the callback stores the result there and resumes the frame. If the awaiter
 * dies first, the callback inherits the state.
 */
#include "app/core/async/gio_async.h"

namespace app {

struct GioAwaiter::State {
  std::coroutine_handle<> handle;
  GCancellable* cancellable = nullptr;
  GAsyncResult* result = nullptr;
  bool awaiter_alive = true;
  bool callback_pending = false;

  ~State() {
    if (result) g_object_unref(result);
    if (cancellable) g_object_unref(cancellable);
  }
};

GioAwaiter::GioAwaiter(Start start) : start_(std::move(start)) {}

GioAwaiter::GioAwaiter(GioAwaiter&& o) noexcept : start_(std::move(o.start_)), state_(std::move(o.state_)) {}

GioAwaiter::~GioAwaiter() {
  if (!state_) return;
  if (state_->callback_pending) {
    // The operation still runs: cancel it and let the callback free the state.
    state_->awaiter_alive = false;
    state_->handle = {};
    g_cancellable_cancel(state_->cancellable);
    static_cast<void>(state_.release());
  }
}

void GioAwaiter::await_suspend(std::coroutine_handle<> h) {
  state_ = std::make_unique<State>();
  state_->handle = h;
  state_->cancellable = g_cancellable_new();
  // Set before start_, so a callback arriving at once is not overwritten.
  state_->callback_pending = true;
  start_(state_->cancellable, &GioAwaiter::on_ready, state_.get());
}

void GioAwaiter::on_ready(GObject*, GAsyncResult* result, gpointer user_data) {
  auto* state = static_cast<State*>(user_data);
  state->callback_pending = false;
  if (!state->awaiter_alive) {
    std::unique_ptr<State> orphan(state);
    return;
  }
  // GIO only lends the result for the callback, so a reference is kept.
  state->result = G_ASYNC_RESULT(g_object_ref(result));
  // Must stay last: the resumed frame may destroy the awaiter, and the state with it.
  state->handle.resume();
}

GioResult GioAwaiter::await_resume() noexcept {
  GioResult r{state_ ? std::exchange(state_->result, nullptr) : static_cast<GAsyncResult*>(nullptr)};
  return r;
}

}  // namespace app
