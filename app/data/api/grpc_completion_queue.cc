#include "app/data/api/grpc_completion_queue.h"

#include <gio/gio.h>
#include <grpcpp/client_context.h>
#include <pthread.h>

namespace app {
namespace {

struct OffLoopStart {
  std::shared_ptr<void> gate;  // keeps the queue's gate while the start waits
  std::mutex* mutex;
  const bool* open;
  std::function<void()> start;
  std::function<void()> refused;
};

void run_off_loop_start(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<OffLoopStart*>(data);
  {
    std::lock_guard lock(*job->mutex);
    if (*job->open) {
      job->start();
    } else {
      job->refused();
    }
  }
  g_task_return_boolean(task, TRUE);
}

}  // namespace

GrpcCompletionQueue::~GrpcCompletionQueue() {
  {
    // No call starts any more; one starting now ends its start first.
    std::lock_guard lock(gate_->mutex);
    gate_->open = false;
  }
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

void GrpcCompletionQueue::start_off_loop(std::function<void()> start, std::function<void()> refused) {
  auto job = std::make_unique<OffLoopStart>(
      OffLoopStart{gate_, &gate_->mutex, &gate_->open, std::move(start), std::move(refused)});
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, job.release(),
                       [](gpointer data) { std::unique_ptr<OffLoopStart> owned(static_cast<OffLoopStart*>(data)); });
  g_task_run_in_thread(task, run_off_loop_start);
  g_object_unref(task);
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
