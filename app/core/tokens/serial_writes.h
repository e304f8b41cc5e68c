// SerialWrites: makes asynchronous writes to one store happen one after the
// other, in the order they were asked for, so two overlapping saves leave
// the later one in the store.
//
//   auto turn = co_await writes.turn();  // waits for the writes before
//   co_await store.set(...);              // `turn` ends this write's turn
//
// A waiter whose frame is destroyed leaves the queue; the next one is
// resumed from an idle callback, never inside the caller that ends a turn.
#pragma once

#include <glib.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace app {

class SerialWrites {
  struct Queue {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiters;
    guint wake_source = 0;
    ~Queue() {
      if (wake_source) g_source_remove(wake_source);
    }
  };

 public:
  // Held while a write runs; ending it (destruction) starts the next one.
  class Turn {
   public:
    Turn() = default;
    explicit Turn(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
    Turn(Turn&& o) noexcept : queue_(std::move(o.queue_)) {}
    Turn& operator=(Turn&& o) noexcept {
      release();
      queue_ = std::move(o.queue_);
      return *this;
    }
    ~Turn() { release(); }

   private:
    void release() {
      if (!queue_) return;
      auto queue = std::exchange(queue_, nullptr);
      if (queue->waiters.empty()) {
        queue->busy = false;
      } else if (!queue->wake_source) {
        auto weak = std::make_unique<std::weak_ptr<Queue>>(queue);
        queue->wake_source = g_idle_add_full(G_PRIORITY_DEFAULT, &SerialWrites::wake_next, weak.release(),
                                             &SerialWrites::free_weak);
      }
    }
    std::shared_ptr<Queue> queue_;
  };

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
    Awaiter(Awaiter&& o) noexcept : queue_(std::move(o.queue_)), handle_(std::exchange(o.handle_, {})) {}
    ~Awaiter() {
      if (handle_ && queue_) std::erase(queue_->waiters, handle_);
    }
    bool await_ready() {
      if (queue_->busy) return false;
      queue_->busy = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> h) {
      handle_ = h;
      queue_->waiters.push_back(h);
    }
    Turn await_resume() {
      handle_ = {};
      return Turn(queue_);
    }

   private:
    std::shared_ptr<Queue> queue_;
    std::coroutine_handle<> handle_;
  };

  Awaiter turn() { return Awaiter(queue_); }

 private:
  // The queue stays busy; the turn passes to the first waiter.
  static gboolean wake_next(gpointer data) {
    auto queue = static_cast<std::weak_ptr<Queue>*>(data)->lock();
    if (!queue) return G_SOURCE_REMOVE;
    queue->wake_source = 0;
    if (queue->waiters.empty()) {
      queue->busy = false;
      return G_SOURCE_REMOVE;
    }
    auto next = queue->waiters.front();
    queue->waiters.pop_front();
    next.resume();
    return G_SOURCE_REMOVE;
  }
  static void free_weak(gpointer data) {
    std::unique_ptr<std::weak_ptr<Queue>> owned(static_cast<std::weak_ptr<Queue>*>(data));
  }

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace app
