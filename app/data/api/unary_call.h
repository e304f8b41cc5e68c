// Awaiting one unary gRPC call finished on the client's completion queue.
//
// The completion comes on the queue's thread and only posts the shared call
// state to the UI thread's main context; the awaiting coroutine resumes there,
// so every decision about the outcome is made on the UI thread. Destroying
// the awaiting frame cancels the call (TryCancel); the late completion then
// only drops its state.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/support/async_unary_call.h>
#include <grpcpp/support/status.h>

#include <coroutine>
#include <memory>
#include <utility>

#include "app/core/threading/hand_off.h"
#include "app/core/threading/main_context_post.h"
#include "app/data/api/grpc_completion_queue.h"

namespace app {

template <typename Request, typename Reply>
struct UnaryCallState final : GrpcCompletion {
  grpc::ClientContext call_context;
  Request request;
  Reply reply;
  grpc::Status status;  // written by the call, read after its completion
  // Lives in the call's arena: released before the context.
  std::unique_ptr<grpc::ClientAsyncResponseReader<Reply>> reader;
  MainContextRef ui;               // where the completion is delivered
  std::coroutine_handle<> waiter;  // UI thread only
  // Keeps the state alive while the call is in flight.
  std::shared_ptr<UnaryCallState> self;

  grpc::ClientContext& context() override { return call_context; }
  // The awaiting frame belongs to the client that is going: it is not
  // resumed (its owner destroys it).
  void abandon() override { waiter = {}; }

  // The state (and its ClientContext) is handed over to the UI thread: it is
  // never destroyed on the queue's thread. It came from the starting thread,
  // which gRPC orders before the completion with locks of its own.
  void finished() override {
    HandOff::pass(this);
    std::shared_ptr<UnaryCallState> state = std::move(self);
    GMainContext* context = state->ui.get();
    post_to_main_context(context, [state = std::move(state)] {
      state->delivered();
      if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
    });
  }
};

// `start(state, queue)` prepares the call on a stub with the state's context
// and request on `queue` and answers its reader. With `off_loop` the call is
// started on a worker (a request carrying a file); `start` then must hold
// nothing of the awaiting frame.
template <typename Request, typename Reply, typename Start>
class UnaryCallAwaiter {
 public:
  using State = UnaryCallState<Request, Reply>;

  UnaryCallAwaiter(std::shared_ptr<State> state, GrpcCompletionQueue& queue, Start start, bool off_loop)
      : state_(std::move(state)), queue_(queue), start_(std::move(start)), off_loop_(off_loop) {}
  UnaryCallAwaiter(const UnaryCallAwaiter&) = delete;
  UnaryCallAwaiter& operator=(const UnaryCallAwaiter&) = delete;
  ~UnaryCallAwaiter() {
    if (state_ && state_->waiter) {
      state_->waiter = {};
      state_->call_context.TryCancel();
    }
  }

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> h) {
    State& s = *state_;
    s.ui = MainContextRef::current();
    s.waiter = h;
    s.self = state_;
    // Tracked here, on the UI thread, so the client going abandons it even
    // while its start waits on a worker.
    void* tag = queue_.track(state_);
    if (!off_loop_) {
      begin(s, queue_, start_, tag);
      return;
    }
    GrpcCompletionQueue* queue = &queue_;
    queue_.start_off_loop(
        [state = state_, queue, start = start_, tag]() mutable { begin(*state, *queue, start, tag); },
        // The client is going: the state only has to go.
        [state = state_] { state->self.reset(); });
  }

  void await_resume() const noexcept {}

 private:
  static void begin(State& s, GrpcCompletionQueue& queue, Start& start, void* tag) {
    s.reader = start(s, queue.queue());
    HandOff::pass(&s);
    s.reader->StartCall();
    s.reader->Finish(&s.reply, &s.status, tag);
  }

  std::shared_ptr<State> state_;
  GrpcCompletionQueue& queue_;
  Start start_;
  bool off_loop_;
};

}  // namespace app
