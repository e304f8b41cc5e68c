// The completion queue every unary call of one client finishes on, and the
// one thread that waits on it.
//
// gRPC's callback API would finish the calls on threads of its own that poll
// their queue every second even with no call in flight; this thread sleeps
// until a call finishes. The thread starts with the first call. The queue is
// destroyed on the UI thread, with its client: every call whose outcome has
// not reached the UI thread yet (still in flight, or finished and posted but
// not delivered) is abandoned, those in flight cancelled, and the
// completions drained before it stops.
#pragma once

#include <grpcpp/completion_queue.h>

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace grpc {
class ClientContext;
}

namespace app {

// A call on the queue. `finished` runs once, on the queue's thread, with the
// call's last operation done (or cancelled); it hands the outcome to the UI
// thread, which calls `delivered` before it resumes anyone. `abandon` runs on
// the UI thread when the queue (with its client) goes before that: the
// call's outcome then reaches no one.
class GrpcCompletion {
 public:
  virtual void finished() = 0;
  virtual void abandon() = 0;
  virtual grpc::ClientContext& context() = 0;

  // UI thread. The queue no longer answers for the call.
  void delivered();

 protected:
  ~GrpcCompletion() = default;

 private:
  friend class GrpcCompletionQueue;
  // The queue's undelivered calls; gone with the queue.
  std::weak_ptr<std::unordered_set<GrpcCompletion*>> undelivered_;
};

class GrpcCompletionQueue {
 public:
  GrpcCompletionQueue() = default;
  ~GrpcCompletionQueue();
  GrpcCompletionQueue(const GrpcCompletionQueue&) = delete;
  GrpcCompletionQueue& operator=(const GrpcCompletionQueue&) = delete;

  // The queue a call is started on, with its thread running (any thread).
  grpc::CompletionQueue* queue();
  // UI thread. The tag that the call's last operation is given; `call`
  // stays alive until its `finished` has run and it was delivered.
  void* track(GrpcCompletion& call);

 private:
  void run();

  grpc::CompletionQueue queue_;
  // UI thread only: from track() to delivered().
  std::shared_ptr<std::unordered_set<GrpcCompletion*>> undelivered_ =
      std::make_shared<std::unordered_set<GrpcCompletion*>>();
  std::once_flag started_;
  std::thread thread_;
};

}  // namespace app
