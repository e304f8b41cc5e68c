#include "app/data/api/grpc_completion_queue.h"

#include <gio/gio.h>
#include <grpcpp/client_context.h>
#include <pthread.h>

#include "app/core/threading/hand_off.h"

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
  HandOff::pass(job);  // from the UI thread, through GIO's pool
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

void GrpcCompletion::delivered() {
  if (auto registry = registry_.lock()) {
    std::lock_guard lock(registry->mutex);
    registry->calls.erase(this);
  }
}

GrpcCompletionQueue::~GrpcCompletionQueue() {
  {
    // No call starts any more; one starting now ends its start first.
    std::lock_guard lock(gate_->mutex);
    gate_->open = false;
  }
  // Calls in flight complete at once; those already finished wait on the
  // main loop with their outcome. No awaiting frame is resumed for either:
  // it belongs to the client that is going.
  // A call that is being destroyed elsewhere no longer locks: only whole
  // calls are reached, and they stay whole until the queue has stopped.
  std::vector<std::shared_ptr<GrpcCompletion>> undelivered;
  {
    std::lock_guard lock(undelivered_->mutex);
    for (auto& [address, call] : undelivered_->calls) {
      if (auto alive = call.lock()) undelivered.push_back(std::move(alive));
    }
    undelivered_->calls.clear();
  }
  for (const auto& call : undelivered) {
    call->abandon();
    call->context().TryCancel();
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
  HandOff::pass(job.get());
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, job.release(), [](gpointer data) {
    HandOff::pass(data);  // on whichever thread the task goes
    std::unique_ptr<OffLoopStart> owned(static_cast<OffLoopStart*>(data));
  });
  g_task_run_in_thread(task, run_off_loop_start);
  g_object_unref(task);
}

void* GrpcCompletionQueue::track(const std::shared_ptr<GrpcCompletion>& call) {
  {
    std::lock_guard lock(undelivered_->mutex);
    undelivered_->calls.insert_or_assign(call.get(), call);
  }
  call->registry_ = undelivered_;
  return call.get();
}

std::size_t GrpcCompletionQueue::undelivered_count() const {
  std::lock_guard lock(undelivered_->mutex);
  return undelivered_->calls.size();
}

void GrpcCompletionQueue::run() {
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) {
    static_cast<GrpcCompletion*>(tag)->finished();
  }
}

}  // namespace app
