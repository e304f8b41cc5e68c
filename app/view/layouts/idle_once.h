// Runs a callback once on a later main-loop turn; posting again before it
// ran changes nothing. Dropped when the owner goes. Views use it so that a
// change announced inside a click handler never tears down the very widget
// whose handler is running.
#pragma once

#include <glibmm/main.h>

#include <functional>

namespace app {

class IdleOnce {
 public:
  IdleOnce() = default;
  ~IdleOnce() { connection_.disconnect(); }
  IdleOnce(const IdleOnce&) = delete;
  IdleOnce& operator=(const IdleOnce&) = delete;

  void post(std::function<void()> run, int priority = Glib::PRIORITY_HIGH_IDLE) {
    run_ = std::move(run);
    if (pending_) return;
    pending_ = true;
    connection_ = Glib::signal_idle().connect(
        [this] {
          pending_ = false;
          auto run = std::move(run_);
          run_ = nullptr;
          if (run) run();
          return false;
        },
        priority);
  }
  bool pending() const noexcept { return pending_; }

 private:
  std::function<void()> run_;
  bool pending_ = false;
  sigc::connection connection_;
};

}  // namespace app
