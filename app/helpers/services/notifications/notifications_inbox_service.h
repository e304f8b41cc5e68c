// NotificationsInboxService: the signed-in user's inbox as the whole
// application sees it. It polls the unread count and the newest unread items,
// publishes them to the bell, the inbox panel and the lists, remembers what
// was read here since the session started, and hands every publication to
// the desktop notifications. The session starts it and stops it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/notification.h"
#include "app/helpers/services/notifications/observable_value.h"

namespace app {

class NotificationsUseCases;

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Whether desktop pop-ups are held back: an inbox view that hides them is
// open in the foreground, or push delivery is active in the background.
bool suppress_os_inbox_popup(AppLifecycleState state, bool push_active, int hiding_watchers);

// Everything the service reaches outside itself.
struct NotificationsInboxEnvironment {
  std::function<bool()> signed_in;
  std::function<std::optional<std::string>()> user_id;
  // Null while the use cases are not registered.
  std::function<NotificationsUseCases*()> use_cases;
  Clock* clock = nullptr;
  // Called with true when the service starts observing the life cycle and
  // false when it stops.
  std::function<void(bool)> observe_lifecycle;
  // The window's events; the handler runs when the window is minimised.
  std::function<void(std::function<void()>)> bind_window_events;
  std::function<void()> unbind_window_events;
  // The desktop notifications.
  std::function<Task<void>(std::string user_id)> os_bind_session;
  std::function<Task<void>()> os_clear_session;
  std::function<Task<void>(bool suppress, std::int64_t count, std::vector<AppNotification> items)>
      os_sync_inbox;
  // The push registration.
  std::function<Task<void>()> push_bind_session;
  std::function<Task<void>()> push_clear_session;
  std::function<bool()> push_active;
};

class NotificationsInboxService {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr std::int32_t kPreviewLimit = 8;
  static constexpr std::chrono::seconds kIdleInterval{10};
  static constexpr std::chrono::seconds kWatchedInterval{5};

  explicit NotificationsInboxService(NotificationsInboxEnvironment env);
  ~NotificationsInboxService();
  NotificationsInboxService(const NotificationsInboxService&) = delete;
  NotificationsInboxService& operator=(const NotificationsInboxService&) = delete;

  static NotificationsInboxService& instance();

  ObservableValue<std::int64_t>& unread_count() { return unread_count_; }
  // Up to eight newest unread items; every publication announces.
  const std::vector<AppNotification>& preview() const { return preview_; }
  sigc::signal<void()>& signal_preview_changed() { return preview_changed_; }
  ObservableValue<std::int64_t>& revision() { return revision_; }

  void start();
  void stop();
  bool started() const noexcept { return started_; }
  // Polls the server; never fails.
  Work<void> refresh(bool force_revision = false);
  void attach_watcher(bool hide_os_popup = false);
  void detach_watcher(bool hide_os_popup = false);
  int watchers() const noexcept { return watchers_; }
  int hiding_watchers() const noexcept { return hiding_watchers_; }
  // Marks on the server and polls; fails with the server's error after
  // the local read was applied (it stays until the next poll).
  Work<void> mark_read(std::string id);
  Work<void> mark_all_read();
  void apply_local_read(const std::string& id);
  void apply_local_read_all();
  bool was_marked_read(const std::string& id) const;
  void did_change_app_lifecycle_state(AppLifecycleState state);
  // The window was minimised.
  void on_window_iconified();

  std::chrono::milliseconds poll_interval() const;
  AppLifecycleState last_lifecycle_state() const noexcept { return lifecycle_; }

 private:
  void start_timer();
  void cancel_timer();
  void tick();
  void publish(std::int64_t count, std::vector<AppNotification> items, bool force);
  void flush_desktop_os_toasts();
  NotificationsUseCases* use_cases() const;
  bool signed_in() const;
  Task<void> poll_passes(bool force_first);
  Task<void> start_sequence();
  static Task<void> detached(Task<void> work);

  NotificationsInboxEnvironment env_;
  ObservableValue<std::int64_t> unread_count_{0};
  std::vector<AppNotification> preview_;
  sigc::signal<void()> preview_changed_;
  ObservableValue<std::int64_t> revision_{0};

  std::unique_ptr<TimerHandle> timer_;
  bool started_ = false;
  bool in_flight_ = false;
  // Expires with the service: a poll frame outliving it leaves its fields alone.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
  bool again_ = false;
  bool pending_force_ = false;
  int watchers_ = 0;
  int hiding_watchers_ = 0;
  AppLifecycleState lifecycle_ = AppLifecycleState::resumed;
  std::set<std::string> locally_read_;
  // While a mark-all runs: every item counts as read.
  bool all_read_ = false;
  // Raised by every stop: an answer of an earlier session publishes nothing.
  std::uint64_t session_ = 0;
  UiScope scope_;  // last: dies first
};

// Whether two previews hold the same ids with the same read times, in order.
bool same_preview(const std::vector<AppNotification>& a, const std::vector<AppNotification>& b);

}  // namespace app
