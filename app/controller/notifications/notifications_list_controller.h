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
#include <string>
#include <vector>

#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/controller/notifications/inbox_open.h"
#include "app/core/async/task.h"
#include "app/core/async/work.h"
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

// Keyed by notification id. The inbox's publications during a load fold
// into one silent reload after it.
class NotificationsListController : public ControllerFedList<AppNotification> {
 public:
  static constexpr std::int32_t kPageSize = 20;
  static constexpr const char* kTableRegion = "notifications_list_table";
  static constexpr const char* kToolbarRegion = "notifications_list_toolbar";
  static constexpr const char* kUnreadOnlyFilter = "notifications_unread_only";
  // The change every marking is: one row or the selection.
  static constexpr const char* kMarkReadChange = "change_notifications_mark_read";

  NotificationsListController(AppearanceNotifier& appearance, NotificationsInboxService& inbox,
                              NotificationsListEnvironment env);
  ~NotificationsListController() override;

  void on_init() override;
  void on_close() override;

  Work<void> load_first(bool silent = false) override;
  Work<void> load_more() override;
  std::string key_of(const AppNotification& item) const override { return item.id; }

  // Ignored unless idle; stores the filter, clears the selection and reloads.
  void toggle_show_unread_only();
  std::vector<AppNotification> selected_unread() const;
  Work<void> mark_selected_read();
  // Marks one row read; false when the server refused it, after showing
  // the refusal (true when there was nothing to mark). Both markings are
  // changes: they end, and tell their refusal, also when the screen goes.
  Work<bool> mark_read(std::string id);
  void start_mark_selected_read();

  // Marking the selected rows is the list's one action.
  bool marking() const noexcept { return busy(); }
  bool unread_only() const noexcept { return unread_only_; }
  std::int64_t selection_version() const noexcept { return selection_epoch(); }
  bool listening() const noexcept { return listening_; }
  NotificationsInboxService& inbox() noexcept { return inbox_; }

 protected:
  bool passes_own_filters(const AppNotification& item) const override;
  bool matches_search(const AppNotification& item, const std::string& query) const override;
  std::string fetch_filter_key() const override { return unread_only_ ? "unread" : "all"; }
  void on_rows_taken() override;
  Task<Page> fetch_page(std::int64_t page) override;
  void report_error(std::exception_ptr error) override;

 private:
  static Task<void> run_load_first(NotificationsListController* self, bool silent);
  static Task<void> run_load_more(NotificationsListController* self);
  void start_inbox_listen();
  void on_inbox_revision();
  void patch_local_reads();
  Task<void> mark_many(std::vector<AppNotification> rows);
  void replace(const std::string& id, AppNotification row);
  void run_pending_reload();
  NotificationsUseCases& use_cases();
  std::vector<AppNotification> with_local_reads(std::vector<AppNotification> items, bool* changed) const;

  NotificationsInboxService& inbox_;
  NotificationsListEnvironment env_;
  bool unread_only_ = false;
  bool inbox_mute_ = false;
  bool in_flight_ = false;
  bool listening_ = false;
  bool watching_ = false;
  bool reload_pending_ = false;
  sigc::connection revision_listener_;
};

// Opening a row of the list, a step of the list's view: legal items go to
// the legal gate (unmarked), otherwise an unread row is marked read first by
// the list's `mark_read` (a refused marking ends the flow, already shown),
// then a broadcast shows its dialog and an item of a support issue its card.
// Failures of the legal gate, the dialog and the card are shown through the
// environment.
Task<void> open_notification_from_list(InboxOpenEnvironment env,
                                       std::function<Work<bool>(std::string id)> mark_read,
                                       AppNotification item);

}  // namespace app
