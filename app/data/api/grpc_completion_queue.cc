#include "app/data/api/grpc_completion_queue.h"

#include <grpcpp/client_context.h>
#include <pthread.h>

namespace app {

void GrpcCompletion::delivered() {
  if (auto undelivered = undelivered_.lock()) undelivered->erase(this);
}

GrpcCompletionQueue::~GrpcCompletionQueue() {
  // Calls in flight complete at once; those already finished wait on the
  // main loop with their outcome. No awaiting frame is resumed for either:
  // it belongs to the client that is going.
  for (GrpcCompletion* call : *undelivered_) {
    call->abandon();
    call->context().TryCancel();
  }
  undelivered_->clear();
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
  undelivered_->insert(&call);
  call.undelivered_ = undelivered_;
  return &call;
}

void GrpcCompletionQueue::run() {
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) {
    static_cast<GrpcCompletion*>(tag)->finished();
  }
}

}  // namespace app
