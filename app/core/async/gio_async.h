// Awaiting GIO-style asynchronous operations (GAsyncReadyCallback).
//
//   auto start = [file](GCancellable* c, GAsyncReadyCallback cb, gpointer ud) {
//     g_file_load_contents_async(file, c, cb, ud);
//   };
//   GioResult r = co_await gio_async(start);
//   g_file_load_contents_finish(file, r.get(), ...);
//
// Destroying the awaiting frame cancels the operation through its
// GCancellable; the late callback then only drops its result.
#pragma once

#include <gio/gio.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace app {

// Owns one reference to a GAsyncResult.
class GioResult {
 public:
  GioResult() = default;
  explicit GioResult(GAsyncResult* r) : result_(r) {}
  GioResult(GioResult&& o) noexcept : result_(std::exchange(o.result_, nullptr)) {}
  GioResult& operator=(GioResult&& o) noexcept {
    if (this != &o) {
      if (result_) g_object_unref(result_);
      result_ = std::exchange(o.result_, nullptr);
    }
    return *this;
  }
  ~GioResult() {
    if (result_) g_object_unref(result_);
  }
  GAsyncResult* get() const noexcept { return result_; }

 private:
  GAsyncResult* result_ = nullptr;
};

class GioAwaiter {
 public:
  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

  explicit GioAwaiter(Start start);
  ~GioAwaiter();
  GioAwaiter(const GioAwaiter&) = delete;
  GioAwaiter& operator=(const GioAwaiter&) = delete;
  GioAwaiter(GioAwaiter&&) noexcept;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  GioResult await_resume() noexcept;

 private:
  struct State;
  static void on_ready(GObject* source, GAsyncResult* result, gpointer user_data);

  Start start_;
  // Shared with the pending callback: when this awaiter dies first, ownership
  // passes to the callback, which frees it.
  std::unique_ptr<State> state_;
};

inline GioAwaiter gio_async(GioAwaiter::Start start) {
  return GioAwaiter{std::move(start)};
}

}  // namespace app
