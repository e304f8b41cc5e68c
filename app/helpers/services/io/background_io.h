// run_blocking: runs a blocking file-system function on GIO's worker pool and
// resumes the awaiting coroutine on the UI main loop with its result (or
// rethrows its exception). The function must only touch what it owns: it runs
// on another thread. If the awaiting frame is destroyed first, the function
// still finishes (a half-done file operation is worse than a late one) and its
// result is dropped.
#pragma once

#include <gio/gio.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/core/async/gio_async.h"
#include "app/core/async/task.h"
#include "app/core/threading/hand_off.h"

namespace app {

namespace detail {

template <typename T>
struct BlockingJob {
  std::function<T()> work;
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
void run_blocking_job(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<BlockingJob<T>*>(data);
  HandOff::pass(job);  // to the worker and back, through GIO's pool
  try {
    job->value.emplace(job->work());
  } catch (...) {
    job->error = std::current_exception();
  }
  HandOff::pass(job);
  g_task_return_boolean(task, TRUE);
}

template <typename T>
void free_blocking_job(gpointer data) {
  HandOff::pass(data);  // the task may go on this thread with its result never taken
  std::unique_ptr<BlockingJob<T>> owned(static_cast<BlockingJob<T>*>(data));
}

}  // namespace detail

template <typename T>
Task<T> run_blocking(std::function<T()> work) {
  static_assert(!std::is_void_v<T>, "return a value (e.g. bool) from the blocking function");
  auto job = std::make_unique<detail::BlockingJob<T>>();
  job->work = std::move(work);
  HandOff::pass(job.get());
  // Named, not a temporary inside the co_await: GCC 12 destroys aggregate
  // and closure temporaries of a co_await expression twice.
  auto start = [&job](GCancellable* cancellable, GAsyncReadyCallback cb, gpointer ud) {
    GTask* task = g_task_new(nullptr, cancellable, cb, ud);
    g_task_set_task_data(task, job.release(), &detail::free_blocking_job<T>);
    g_task_run_in_thread(task, &detail::run_blocking_job<T>);
    g_object_unref(task);
  };
  GioResult result = co_await gio_async(start);
  auto* done = static_cast<detail::BlockingJob<T>*>(g_task_get_task_data(G_TASK(result.get())));
  HandOff::pass(done);
  std::exception_ptr error = done->error;
  std::optional<T> value;
  if (!error) value = std::move(done->value);
  // The worker may free the job once the task goes: all this side did to it
  // comes before.
  HandOff::pass(done);
  if (error) std::rethrow_exception(error);
  co_return std::move(*value);
}

}  // namespace app
