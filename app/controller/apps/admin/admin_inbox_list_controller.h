// The administrators' inbox: the inbox entries of every recipient, one row
// per notification and recipient, narrowed by read state (a switch that
// persists), by chosen users (one request per user, their pages merged) and
// by the local search; the selected recipients' entries are purged. No GTK.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/broadcast_list_controller.h"
#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/work.h"
#include "app/domain/entities/notification.h"

namespace app {

// The pages of several users as one: the first row of each key kept, the
// totals summed, the largest page count (at least 1), newest first (rows
// without a creation time last).
PaginatedNotifications merge_admin_inbox_pages(const std::vector<PaginatedNotifications>& pages,
                                               std::int64_t page);

struct AdminInboxEnvironment {
  // The use cases, the notices and the signed-in user's inbox refresh.
  BroadcastListEnvironment common;
  std::function<bool()> load_unread_only;
  std::function<Task<void>(bool)> store_unread_only;
};

// The application's services, found in the locator.
AdminInboxEnvironment admin_inbox_environment();

class AdminInboxListController : public ControllerFedList<AppNotification> {
 public:
  static constexpr const char* kTag = "admin_inbox_list";
  static constexpr const char* kTableRegion = "admin_inbox_list_table";
  static constexpr const char* kToolbarRegion = "admin_inbox_list_toolbar";
  static constexpr const char* kUnreadOnlyFilter = "admin_inbox_unread_only";

  AdminInboxListController(AppearanceNotifier& appearance, AdminInboxEnvironment env);
  ~AdminInboxListController() override;

  void on_init() override;

  std::string key_of(const AppNotification& item) const override { return item.recipient_row_key(); }

  bool show_unread_only() const noexcept { return unread_only_; }
  const std::vector<BroadcastPickedUser>& filter_users() const noexcept { return users_; }
  // Each is ignored unless idle; clears the selection and reloads.
  Work<void> toggle_show_unread_only();
  // Blank ids dropped, the first of each trimmed id kept.
  Work<void> set_filter_users(std::vector<BroadcastPickedUser> users);
  // The selected rows that name a recipient, in the list's order.
  std::vector<InboxRecipientPair> selected_pairs() const;
  bool can_purge_selected() const { return !any_flag() && !selected_pairs().empty(); }
  Work<void> purge_selected();

  void start_toggle_show_unread_only() { scope_.spawn(toggle_show_unread_only()); }

 protected:
  bool passes_own_filters(const AppNotification& item) const override;
  bool matches_search(const AppNotification& item, const std::string& query) const override;
  Task<Page> fetch_page(std::int64_t page) override;
  void report_error(std::exception_ptr error) override;

 private:
  static Task<Page> run_fetch(AdminInboxListController* self, std::int64_t page);
  // One user's page; started at once, so the users' pages are asked side by side.
  static Work<PaginatedNotifications> fetch_user_page(AdminInboxListController* self, std::int32_t page,
                                                      std::string user_id);
  static Task<void> run_toggle(AdminInboxListController* self);
  static Task<void> run_set_users(AdminInboxListController* self, std::vector<BroadcastPickedUser> users);
  static Task<void> run_purge(AdminInboxListController* self);
  NotificationsUseCases& use_cases();

  AdminInboxEnvironment env_;
  bool unread_only_ = false;
  std::vector<BroadcastPickedUser> users_;
};

}  // namespace app
