// The completion queue every unary call of one client finishes on, and the
// one thread that waits on it.
//
// gRPC's callback API would finish the calls on threads of its own that poll
// their queue every second even with no call in flight; this thread sleeps
// until a call finishes. The thread starts with the first call. The queue is
// destroyed on the UI thread, with its client: the calls still in flight are
// abandoned and cancelled, and their completions drained before it stops.
#pragma once

#include <grpcpp/completion_queue.h>

#include <mutex>
#include <thread>
#include <unordered_set>

namespace grpc {
class ClientContext;
}

namespace app {

// A call in flight on the queue. `finished` runs once, on the queue's
// thread, with the call's last operation done (or cancelled). `abandon`
// runs on the UI thread when the queue (with its client) goes first: the
// call's outcome then reaches no one.
class GrpcCompletion {
 public:
  virtual void finished() = 0;
  virtual void abandon() = 0;
  virtual grpc::ClientContext& context() = 0;

 protected:
  ~GrpcCompletion() = default;
};

class GrpcCompletionQueue {
 public:
  GrpcCompletionQueue() = default;
  ~GrpcCompletionQueue();
  GrpcCompletionQueue(const GrpcCompletionQueue&) = delete;
  GrpcCompletionQueue& operator=(const GrpcCompletionQueue&) = delete;

  // The queue a call is started on, with its thread running (any thread).
  grpc::CompletionQueue* queue();
  // The tag that the call's last operation is given; `call` stays alive
  // until its `finished` has run.
  void* track(GrpcCompletion& call);

 private:
  void run();

  grpc::CompletionQueue queue_;
  std::mutex mutex_;
  std::unordered_set<GrpcCompletion*> in_flight_;  // under mutex_
  std::once_flag started_;
  std::thread thread_;
};

}  // namespace app
