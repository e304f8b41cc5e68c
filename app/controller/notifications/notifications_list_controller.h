// The notifications screen's state: the loaded pages of the user's inbox,
// the persisted unread-only filter, the local search, the selection and the
// marking of rows as read. It watches the inbox service while it lives,
// reloads its first page silently on every publication and shows rows read
// here as read at once. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/controller/notifications/inbox_open.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/notification.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"

namespace app {

class NotificationsUseCases;

// `items` with every unread row whose id `was_read` accepts read now;
// `changed_out` tells whether a row was replaced.
std::vector<AppNotification> apply_locally_read_notifications(
    std::vector<AppNotification> items, const std::function<bool(const std::string&)>& was_read,
    bool* changed_out = nullptr);

// With `unread_only` the unread rows; then, for a non-blank search, the rows
// whose title, body or recipient e-mail contains it (any case) or whose
// status matches it.
std::vector<AppNotification> filter_notification_items(const std::vector<AppNotification>& items,
                                                       const std::string& search, bool unread_only);
// Whether the read state matches `query` (trimmed and lower-cased): the
// status words of both languages and the two status keys.
bool notification_status_matches_query(const AppNotification& item, const std::string& query);
// The translated status: unread or read.
std::string notification_status_label(const AppNotification& item);

// What the controller reaches outside itself.
struct NotificationsListEnvironment {
  // Null while the use cases are not registered.
  std::function<NotificationsUseCases*()> use_cases;
  std::function<bool()> load_unread_only;
  std::function<Task<void>(bool)> store_unread_only;
  // Failures with the fallback "common.unknown_error".
  std::function<void(std::exception_ptr)> show_error;
  std::function<void(std::string text)> show_error_text;
};

// The application's services, found in the locator.
NotificationsListEnvironment notifications_list_environment();

class NotificationsListController : public MyController {
 public:
  static constexpr std::int32_t kPageSize = 20;
  static constexpr const char* kTableRegion = "notifications_list_table";
  static constexpr const char* kToolbarRegion = "notifications_list_toolbar";
  static constexpr const char* kUnreadOnlyFilter = "notifications_unread_only";

  NotificationsListController(AppearanceNotifier& appearance, NotificationsInboxService& inbox,
                              NotificationsListEnvironment env);
  ~NotificationsListController() override;

  void on_init() override;
  void on_close() override;
  void on_theme_changed() override;

  Task<void> load_first(bool silent = false);
  Task<void> load_more();
  void toggle_show_unread_only();
  void set_search_query(std::string text);
  std::vector<AppNotification> filtered_items() const;
  bool is_selected(const std::string& id) const { return selected_.count(id) > 0; }
  void set_selected(const std::string& id, bool selected);
  void select_all_filtered();
  void deselect_all_filtered();
  std::size_t selected_count() const noexcept { return selected_.size(); }
  std::vector<AppNotification> selected_unread() const;
  Task<void> mark_selected_read();
  // Fails with the server's error after showing it.
  Task<void> mark_read(std::string id);

  // The view's actions: run in the controller's own scope.
  void start_load_first();
  void start_load_more();
  void start_mark_selected_read();

  const std::vector<AppNotification>& items() const noexcept { return items_; }
  const AppNotification* find_by_id(const std::string& id) const;
  bool loading() const noexcept { return loading_; }
  bool loading_more() const noexcept { return loading_more_; }
  bool marking() const noexcept { return marking_; }
  // Loading, loading more or marking: the visible actions wait.
  bool busy() const noexcept { return loading_ || loading_more_ || marking_; }
  bool unread_only() const noexcept { return unread_only_; }
  const std::string& search_text() const noexcept { return search_; }
  std::int64_t page() const noexcept { return page_; }
  std::int64_t total() const noexcept { return total_; }
  std::int64_t total_pages() const noexcept { return total_pages_; }
  std::int64_t selection_version() const noexcept { return selection_version_; }
  bool listening() const noexcept { return listening_; }
  NotificationsInboxService& inbox() noexcept { return inbox_; }

 private:
  void start_inbox_listen();
  void on_inbox_revision();
  void patch_local_reads();
  Task<void> mark_many(std::vector<AppNotification> rows);
  void undo_local_reads(const std::vector<AppNotification>& rows);
  void replace(const std::string& id, AppNotification row);
  void clear_selection();
  void update_all();
  void update_table();
  void run_pending_reload();
  NotificationsUseCases& use_cases();
  void show_error(std::exception_ptr error);
  std::vector<AppNotification> with_local_reads(std::vector<AppNotification> items, bool* changed) const;

  NotificationsInboxService& inbox_;
  NotificationsListEnvironment env_;
  std::vector<AppNotification> items_;
  std::set<std::string> selected_;
  bool loading_ = false;
  bool loading_more_ = false;
  bool marking_ = false;
  bool unread_only_ = false;
  std::string search_;
  std::int64_t page_ = 0;
  std::int64_t total_ = 0;
  std::int64_t total_pages_ = 0;
  std::int64_t selection_version_ = 0;
  bool inbox_mute_ = false;
  bool in_flight_ = false;
  bool listening_ = false;
  bool watching_ = false;
  bool reload_pending_ = false;
  sigc::connection revision_listener_;
  UiScope scope_;  // last: dies first
};

// Opening a row of the list: legal items go to the legal gate (unmarked),
// otherwise an unread row is marked read first (a failed marking ends the
// flow, already shown), then a broadcast shows its dialog and an item of a
// support issue its card. Failures of the legal gate, the dialog and the card
// are shown through the environment.
Task<void> open_notification_from_list(InboxOpenEnvironment env, NotificationsListController* controller,
                                       AppNotification item);

}  // namespace app
