#include "app/data/api/grpc_completion_queue.h"

#include <grpcpp/client_context.h>
#include <pthread.h>

namespace app {

GrpcCompletionQueue::~GrpcCompletionQueue() {
  {
    std::lock_guard lock(mutex_);
    // Their completions come at once; each is still delivered.
    for (GrpcCompletion* call : in_flight_) {
      call->abandon();
      call->context().TryCancel();
    }
  }
  queue_.Shutdown();
  if (thread_.joinable()) {
    thread_.join();
  } else {
    // Never started: nothing can be queued, but the queue must be drained.
    void* tag = nullptr;
    bool ok = false;
    while (queue_.Next(&tag, &ok)) {
    }
  }
}

grpc::CompletionQueue* GrpcCompletionQueue::queue() {
  std::call_once(started_, [this] {
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), "grpc-completion");
  });
  return &queue_;
}

void* GrpcCompletionQueue::track(GrpcCompletion& call) {
  std::lock_guard lock(mutex_);
  in_flight_.insert(&call);
  return &call;
}

void GrpcCompletionQueue::run() {
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) {
    auto* call = static_cast<GrpcCompletion*>(tag);
    {
      std::lock_guard lock(mutex_);
      in_flight_.erase(call);
    }
    call->finished();
  }
}

}  // namespace app
