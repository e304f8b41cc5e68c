// The handle of one asynchronous plug-in operation (a dialog, a read, a
// launch). While the handle lives, the operation runs and calls its callback
// exactly once, always on a later main-loop turn, never inside the call that
// started it. Destroying or cancelling the handle cancels the operation; its
// callback is then never called. A coroutine that awaits an operation keeps the
// handle in its frame, so a destroyed frame is never resumed.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "embedding/export.h"

namespace quenlo::embedding {

class Operation {
 public:
  Operation() = default;
  explicit Operation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Operation() { cancel(); }
  Operation(Operation&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Operation& operator=(Operation&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  void cancel() {
    if (auto c = std::exchange(cancel_, {})) c();
  }

 private:
  std::function<void()> cancel_;
};

// The implementation side of an operation: holds the callback until the
// result comes or the handle cancels it. Implementations keep a shared_ptr
// while they work; `abort` undoes whatever is still running (closes a dialog,
// cancels a GCancellable).
template <typename Result>
class PendingResult {
 public:
  explicit PendingResult(std::function<void(Result)> done) : done_(std::move(done)) {}

  bool active() const { return static_cast<bool>(done_); }
  void set_abort(std::function<void()> abort) { abort_ = std::move(abort); }

  // Delivers the result when the operation has not been cancelled.
  void complete(Result result) {
    abort_ = {};
    if (auto done = std::exchange(done_, {})) done(std::move(result));
  }

  void cancel() {
    done_ = {};
    if (auto abort = std::exchange(abort_, {})) abort();
  }

 private:
  std::function<void(Result)> done_;
  std::function<void()> abort_;
};

// A pending result and the handle that cancels it.
template <typename Result>
struct PendingOperation {
  std::shared_ptr<PendingResult<Result>> pending;
  Operation handle;
};

template <typename Result>
PendingOperation<Result> make_pending(std::function<void(Result)> done) {
  auto pending = std::make_shared<PendingResult<Result>>(std::move(done));
  Operation handle([weak = std::weak_ptr<PendingResult<Result>>(pending)] {
    if (auto p = weak.lock()) p->cancel();
  });
  return {std::move(pending), std::move(handle)};
}

// Completes `pending` with `result` on a later main-loop turn.
QUENLO_EMBEDDING_EXPORT void post_to_main_loop(std::function<void()> work);

template <typename Result>
void complete_later(std::shared_ptr<PendingResult<Result>> pending, Result result) {
  post_to_main_loop([pending = std::move(pending), result = std::move(result)]() mutable {
    pending->complete(std::move(result));
  });
}

}  // namespace quenlo::embedding
