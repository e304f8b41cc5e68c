#include "app/helpers/services/lifecycle/app_lifecycle.h"

#include <coroutine>
#include <memory>

#include "app/core/async/sleep.h"

namespace app {
namespace {

// Resumes on the first change to "resumed" or when the limit passes; the
// listener and the timer go away with the awaiter, also when the frame is
// destroyed while waiting.
class ResumeOrTimeout {
 public:
  ResumeOrTimeout(AppLifecycle& lifecycle, Clock& clock, std::chrono::milliseconds limit)
      : lifecycle_(lifecycle), clock_(clock), limit_(limit) {}
  ~ResumeOrTimeout() { connection_.disconnect(); }

  bool await_ready() const { return lifecycle_.resumed(); }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    connection_ = lifecycle_.signal_resumed_changed().connect([this](bool resumed) {
      if (resumed) wake();
    });
    timer_ = clock_.start_timer(limit_, [this] { wake(); });
  }
  void await_resume() {
    connection_.disconnect();
    timer_.reset();
  }

 private:
  void wake() {
    if (!handle_) return;
    auto handle = std::exchange(handle_, {});
    connection_.disconnect();
    handle.resume();
  }

  AppLifecycle& lifecycle_;
  Clock& clock_;
  std::chrono::milliseconds limit_;
  std::coroutine_handle<> handle_;
  sigc::connection connection_;
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace

Task<void> await_app_resumed(AppLifecycle& lifecycle, Clock& clock, std::chrono::milliseconds limit) {
  if (lifecycle.resumed()) {
    co_await lifecycle.end_of_frame();
    co_return;
  }
  co_await ResumeOrTimeout(lifecycle, clock, limit);
  co_await lifecycle.end_of_frame();
  co_await sleep_for(clock, std::chrono::milliseconds(50));
}

}  // namespace app
