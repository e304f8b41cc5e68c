// AdminIssuesBadgeService: for the service's administrators (root or admin
// role), the number of all users' issues that are open or in progress, shown
// on the issues entry of the left menu and in the administrators' issue
// list. It polls every 10 s while the application is in the foreground and
// every 60 s otherwise, and refreshes at once when an issue changes anywhere
// or the notifications inbox moves. Started after every sign-in and restore,
// stopped when the session ends. Server failures are silent.
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/core/async/clock.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/services/lifecycle/app_lifecycle.h"
#include "app/helpers/services/notifications/observable_value.h"

namespace app {

class IssuesUseCases;
class IssuesListSync;

struct AdminIssuesBadgeEnvironment {
  Clock* clock = nullptr;             // required
  AppLifecycle* lifecycle = nullptr;  // none: always counted as in the foreground
  IssuesListSync* sync = nullptr;     // none: no change notifications
  std::function<bool()> signed_in;    // the session's signed-in flag
  std::function<bool()> privileged;   // the signed-in user holds the root or the admin bit
  // The issue use cases when registered; null otherwise.
  std::function<IssuesUseCases*()> use_cases;
  // Attaches a listener to the notifications inbox's revision; empty when
  // there is no inbox.
  std::function<sigc::connection(std::function<void()>)> watch_inbox;
};

class AdminIssuesBadgeService {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr std::chrono::seconds kForegroundInterval{10};
  static constexpr std::chrono::seconds kBackgroundInterval{60};

  explicit AdminIssuesBadgeService(AdminIssuesBadgeEnvironment env);
  ~AdminIssuesBadgeService();
  AdminIssuesBadgeService(const AdminIssuesBadgeService&) = delete;
  AdminIssuesBadgeService& operator=(const AdminIssuesBadgeService&) = delete;

  // The process-wide instance (in the service locator).
  static AdminIssuesBadgeService& instance();
  // The environment of the running application.
  static AdminIssuesBadgeEnvironment default_environment();

  // For a privileged user: starts (once) and refreshes; otherwise stops.
  void start();
  // Stops polling and listening; the count drops to 0.
  void stop();
  // One refresh; calls during a running pass make at most one more pass.
  Work<void> refresh();
  // The application went to or came back from the background.
  void on_lifecycle_changed(bool resumed);

  int count() const noexcept { return count_; }
  sigc::signal<void(int)>& signal_count_changed() { return count_changed_; }
  // The count as an observable source, for the count badges.
  ObservableValue<std::int64_t>& count_source() noexcept { return count_source_; }
  bool started() const noexcept { return started_; }
  bool refreshing() const noexcept { return refreshing_; }
  bool timer_running() const noexcept { return static_cast<bool>(timer_); }
  std::chrono::milliseconds timer_interval() const noexcept { return interval_; }

 private:
  void start_timer();
  void on_tick();
  void on_changed();
  void spawn_refresh();
  void set_count(int value);
  Task<std::int64_t> total_for(IssuesUseCases* use_cases, std::string status);

  AdminIssuesBadgeEnvironment env_;
  int count_ = 0;
  bool started_ = false;
  bool refreshing_ = false;
  bool refresh_again_ = false;
  bool listening_ = false;
  bool resumed_ = true;
  // Moved on by every stop: a pass of an earlier run sets no count.
  Generation runs_;
  std::unique_ptr<TimerHandle> timer_;
  std::chrono::milliseconds interval_{0};
  sigc::connection sync_listener_;
  sigc::connection inbox_listener_;
  sigc::connection lifecycle_listener_;
  sigc::signal<void(int)> count_changed_;
  ObservableValue<std::int64_t> count_source_{0};
  UiScope scope_;  // last: dies first
};

}  // namespace app
