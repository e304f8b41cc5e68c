// OsNotificationsService: turns new unread inbox items into desktop
// notifications. It shows each new item once per user (remembered across
// restarts), withdraws every pop-up when nothing is unread any more, and
// opens the item of a clicked pop-up. Pop-ups go through the runner's window
// channel first and through the desktop's notification service when that
// fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/notification.h"

namespace app {

// Texts in the order they were added, each once.
class SeenSet {
 public:
  SeenSet() = default;
  explicit SeenSet(const std::vector<std::string>& keys);
  void add(const std::string& key);
  bool contains(const std::string& key) const;
  bool empty() const noexcept { return keys_.empty(); }
  const std::vector<std::string>& keys() const noexcept { return keys_; }
  // Sorted ascending, as stored.
  std::vector<std::string> sorted() const;
  bool operator==(const SeenSet& o) const { return keys_ == o.keys_; }

 private:
  std::vector<std::string> keys_;
};

struct OsNotificationDiff {
  std::vector<AppNotification> new_items;
  SeenSet merged_seen;
  bool baseline = false;
};

// The key of an item: its id without surrounding white space.
std::string os_notification_key(const AppNotification& item);
OsNotificationDiff diff_inbox_notifications(const SeenSet& seen, const std::vector<AppNotification>& items);
SeenSet seen_ids_after_show_attempts(const SeenSet& attempted, bool baseline, const SeenSet& seen,
                                     const SeenSet& shown, const SeenSet& current);
// A non-negative 31-bit number of the id; equal ids give equal numbers.
std::int64_t os_notification_number(const std::string& id);

// The fallback: the desktop's own notification service.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Throws when the service cannot be used.
  virtual void init(std::function<void(std::string payload)> on_click) = 0;
  // Throws on failure.
  virtual Task<void> show(std::int64_t number, std::string title, std::string body, std::string payload) = 0;
  virtual Task<void> cancel_all() = 0;
};

struct OsNotificationsEnvironment {
  DesktopNotifier* notifier = nullptr;
  std::function<std::optional<std::string>()> user_id;
  // The stored list of a user's seen keys (none when absent); saving throws
  // when the store is not open.
  std::function<std::optional<std::vector<std::string>>(const std::string& key)> load_list;
  std::function<Task<void>(std::string key, std::vector<std::string> list)> save_list;
  std::function<Task<bool>(std::string body, std::int64_t number, std::string payload, std::string title)>
      show_native;
  std::function<Task<void>()> cancel_native;
  std::function<Task<void>(std::int64_t count)> set_badge;
  // The title of an item without one.
  std::function<std::string()> default_title;
  // Completes after the next frame (at most 5 s).
  std::function<Task<void>()> next_frame;
  // Opens a clicked item.
  std::function<Task<void>(std::string payload)> open_payload;
  // The platform's permission status query; none on this platform (the
  // query fails and is ignored).
  std::function<Task<bool>()> request_permission;
  std::function<void(std::string line)> log;
};

class OsNotificationsService {
 public:
  explicit OsNotificationsService(OsNotificationsEnvironment env);
  static OsNotificationsService& instance();

  Work<void> init();
  Work<void> bind_session(std::string user_id);
  Work<void> clear_session();
  Work<void> sync_inbox(bool suppress, std::int64_t count, std::vector<AppNotification> items);
  Work<void> ensure_permission();
  Work<void> ensure_permission_from_gesture();
  // A clicked pop-up: opens it after the next frame; empty payloads are
  // ignored.
  void schedule_open(std::string payload);

  bool initialised() const noexcept { return initialised_; }
  const SeenSet& seen() const noexcept { return seen_; }

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  Task<bool> show(AppNotification item);
  Task<void> cancel_all_toasts();
  SeenSet load_seen(const std::string& user_id) const;
  Task<void> save_seen(std::string user_id, SeenSet seen);
  Task<void> request_permission_when_ready();
  Task<void> announce_if_just_granted();
  Task<void> open_after_frame(std::string payload);
  std::string current_user() const;
  void log(const std::string& line) const;

  OsNotificationsEnvironment env_;
  bool initialised_ = false;
  bool permission_asked_ = false;
  bool just_granted_ = false;
  SeenSet seen_;
  std::vector<AppNotification> last_items_;
  std::int64_t last_unread_count_ = 0;
  UiScope scope_;  // last: dies first; failures of opening reach the default handler
};

// The key under which a user's seen list is stored; empty for a blank id.
std::string os_notification_seen_key(const std::string& user_id);

}  // namespace app
