// SessionCheckService: while a user is signed in, asks the server every 600
// seconds, and whenever the application returns to the foreground, whether
// the account's access token is still valid, and ends the session silently
// when it is not. Losing the network never ends the session.
//
// The process holds one service; start() replaces the running check (its
// timer and its life-cycle observation) with a new one, stop() forgets it.
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>
#include <memory>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class AppLifecycle;

class SessionCheckService {
 public:
  static constexpr std::chrono::seconds kInterval{600};

  // `lifecycle` may be null (no window yet): then only the timer runs.
  SessionCheckService(Clock& clock, AppLifecycle* lifecycle);
  ~SessionCheckService();
  SessionCheckService(const SessionCheckService&) = delete;
  SessionCheckService& operator=(const SessionCheckService&) = delete;

  static SessionCheckService& instance();

  void start();
  void stop();
  bool running() const noexcept { return static_cast<bool>(run_); }
  // A check of the running instance is under way.
  bool checking() const noexcept { return run_ && run_->checking; }

  // One check now (what a tick does); a check already running makes this
  // one do nothing.
  Work<void> check();

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  struct Run {
    std::unique_ptr<TimerHandle> timer;
    sigc::connection resumed;
    bool checking = false;
  };

  void arm(const std::shared_ptr<Run>& run);
  void tick(const std::shared_ptr<Run>& run);
  void on_resumed_changed(const std::shared_ptr<Run>& run, bool resumed);
  Task<void> run_check(std::shared_ptr<Run> run);
  static Task<void> expire_silently();

  Clock& clock_;
  AppLifecycle* lifecycle_;
  std::shared_ptr<Run> run_;
  // Checks outlive a stop(): the expiry they start stops this service.
  UiScope scope_;  // last: dies first
};

}  // namespace app
