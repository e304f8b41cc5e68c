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

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace grpc {
class ClientContext;
}

namespace app {

class GrpcCompletion;

// The calls a queue still answers for, shared by the queue and its calls so
// that either may go first. Any thread, under `mutex`.
struct GrpcCompletionRegistry {
  std::mutex mutex;
  // Weak: a call that is going can no longer be reached through it.
  std::unordered_map<GrpcCompletion*, std::weak_ptr<GrpcCompletion>> calls;
};

// A call on the queue, owned by a shared_ptr. `finished` runs once, on the
// queue's thread, with the call's last operation done (or cancelled); it
// hands the outcome to the UI thread, which calls `delivered` before it
// resumes anyone. `abandon` runs on the UI thread when the queue (with its
// client) goes before that: the call's outcome then reaches no one. A call
// destroyed without being delivered leaves its queue all the same.
class GrpcCompletion {
 public:
  virtual void finished() = 0;
  virtual void abandon() = 0;
  virtual grpc::ClientContext& context() = 0;

  // The queue no longer answers for the call.
  void delivered();

 protected:
  GrpcCompletion() = default;
  ~GrpcCompletion() { delivered(); }
  GrpcCompletion(const GrpcCompletion&) = delete;
  GrpcCompletion& operator=(const GrpcCompletion&) = delete;

 private:
  friend class GrpcCompletionQueue;
  // Set by track() before the call starts; gone with the queue.
  std::weak_ptr<GrpcCompletionRegistry> registry_;
};

class GrpcCompletionQueue {
 public:
  GrpcCompletionQueue() = default;
  ~GrpcCompletionQueue();
  GrpcCompletionQueue(const GrpcCompletionQueue&) = delete;
  GrpcCompletionQueue& operator=(const GrpcCompletionQueue&) = delete;

  // The queue a call is started on, with its thread running (any thread).
  grpc::CompletionQueue* queue();
  // Before the call starts (on this thread or off the loop). The tag that
  // the call's last operation is given; `call` stays alive until its
  // `finished` has run. Until it is delivered or destroyed, the queue going
  // abandons and cancels it.
  void* track(const std::shared_ptr<GrpcCompletion>& call);
  // Runs `start` (which prepares and starts a call on this queue) on a
  // worker of GIO's pool: gRPC writes the first window of a request, TLS and
  // all, on the thread that starts the call, which for a file of megabytes
  // must not be the main loop. Once the queue is going, `refused` runs in
  // place of `start`; a start running then finishes first.
  void start_off_loop(std::function<void()> start, std::function<void()> refused);
  // The calls the queue still answers for (any thread).
  std::size_t undelivered_count() const;

 private:
  struct StartGate {
    std::mutex mutex;
    bool open = true;  // under mutex
  };
  void run();

  std::shared_ptr<StartGate> gate_ = std::make_shared<StartGate>();

  grpc::CompletionQueue queue_;
  // From track() to delivered() or the call's end.
  std::shared_ptr<GrpcCompletionRegistry> undelivered_ = std::make_shared<GrpcCompletionRegistry>();
  std::once_flag started_;
  std::thread thread_;
};

}  // namespace app
