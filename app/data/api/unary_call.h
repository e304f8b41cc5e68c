// Awaiting one unary gRPC call made with the callback API.
//
// The completion runs on a gRPC thread and only posts the shared call state
// to the UI thread's main context; the awaiting coroutine resumes there, so
// every decision about the outcome is made on the UI thread. Destroying the
// awaiting frame cancels the call (TryCancel); the late completion then only
// drops its state.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "app/core/threading/main_context_post.h"

namespace app {

template <typename Request, typename Reply>
struct UnaryCallState {
  grpc::ClientContext context;
  Request request;
  Reply reply;
  grpc::Status status;             // written by the completion, read after it
  MainContextRef ui;               // where the completion is delivered
  std::coroutine_handle<> waiter;  // UI thread only
  bool finished = false;           // UI thread only
};

// `start(state, done)` begins the call on a stub with the state's context,
// request and reply; gRPC calls `done` once with the status.
template <typename Request, typename Reply, typename Start>
class UnaryCallAwaiter {
 public:
  using State = UnaryCallState<Request, Reply>;

  UnaryCallAwaiter(std::shared_ptr<State> state, Start start)
      : state_(std::move(state)), start_(std::move(start)) {}
  UnaryCallAwaiter(const UnaryCallAwaiter&) = delete;
  UnaryCallAwaiter& operator=(const UnaryCallAwaiter&) = delete;
  ~UnaryCallAwaiter() {
    if (state_ && state_->waiter) {
      state_->waiter = {};
      state_->context.TryCancel();
    }
  }

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> h) {
    state_->ui = MainContextRef::current();
    state_->waiter = h;
    std::shared_ptr<State> state = state_;
    // The completion hands its reference over to the UI thread: the state
    // (and its ClientContext) must never be destroyed on gRPC's thread while
    // the call is still being torn down there.
    start_(*state_, [state](grpc::Status status) mutable {
      state->status = std::move(status);
      GMainContext* ui = state->ui.get();
      post_to_main_context(ui, [state = std::move(state)] {
        state->finished = true;
        if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
      });
    });
  }

  void await_resume() const noexcept {}

 private:
  std::shared_ptr<State> state_;
  Start start_;
};

}  // namespace app
