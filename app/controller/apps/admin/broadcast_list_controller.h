// The administrators' broadcasts list: the loaded broadcasts with a status
// filter that persists between runs, the local search, the selection, and
// every action on broadcasts (create, cancel one, cancel or delete the
// selected ones, purge chosen recipients' inbox entries of a sent one).
// No GTK.
#pragma once

#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/core/async/work.h"
#include "app/domain/entities/broadcast.h"

namespace app {

class NotificationsUseCases;

// What the controller reaches outside itself.
struct BroadcastListEnvironment {
  // Null while the use cases are not registered.
  std::function<NotificationsUseCases*()> use_cases;
  // The stored statuses (only known ones); the default when nothing is stored.
  std::function<std::set<std::string>()> load_statuses;
  std::function<Task<void>(std::set<std::string>)> store_statuses;
  std::function<bool()> is_root;
  // The signed-in user's own inbox, after deletions and purges.
  std::function<Task<void>()> refresh_inbox;
  // Failures with the fallback "common.unknown_error".
  std::function<void(std::exception_ptr)> show_error;
  std::function<void(std::string text)> show_error_text;
  // An info notice with the translation of the key.
  std::function<void(std::string key)> show_info;
  // A catalogued event.
  std::function<void(std::string key)> show_event;
};

// The application's services, found in the locator.
BroadcastListEnvironment broadcast_list_environment();

// The environment's use cases; fails when they are not registered.
NotificationsUseCases& broadcast_use_cases(const BroadcastListEnvironment& env);
// An error notice of a failure, when the environment shows any.
void show_broadcast_error(const BroadcastListEnvironment& env, std::exception_ptr error);

// One error notice of the errors joined by line feeds; true when there
// were any.
bool show_joined_errors(const BroadcastListEnvironment& env, const std::vector<std::string>& errors);

// Errors of a purge that mean the entry is gone already or never existed.
bool is_purge_fatal_error(const std::string& text);

class BroadcastListController : public ControllerFedList<NotificationBroadcast> {
 public:
  static constexpr const char* kTag = "admin_broadcast_list";
  static constexpr const char* kTableRegion = "broadcast_list_table";
  static constexpr const char* kToolbarRegion = "broadcast_list_toolbar";
  static constexpr const char* kStatusFilter = "admin_broadcasts_statuses";
  static constexpr std::int32_t kTemplatesForPicker = 100;

  // The filter chips' order.
  static const std::vector<std::string>& statuses();

  BroadcastListController(AppearanceNotifier& appearance, BroadcastListEnvironment env);
  ~BroadcastListController() override;

  void on_init() override;

  std::string key_of(const NotificationBroadcast& item) const override { return item.id; }

  const std::set<std::string>& status_filter() const noexcept { return status_filter_; }
  Work<void> toggle_status(std::string status);
  bool is_root() const;
  bool can_delete_selected() const;
  bool can_cancel_selected() const;
  Work<void> delete_selected();
  Work<void> cancel_selected();
  Work<bool> cancel_broadcast(std::string id);
  Work<bool> create_broadcast(CreateBroadcastInput input);
  Work<bool> purge_recipients(std::string broadcast_id, std::vector<std::string> user_ids);
  // The first 100 templates; failures reach the caller.
  Work<std::vector<BroadcastTemplate>> load_templates_for_picker();
  Work<BroadcastTemplate> load_template(std::string id);

  void start_toggle_status(std::string status) { scope_.spawn(toggle_status(std::move(status))); }

  // The status sent to the server: the only ticked one, else none.
  std::optional<std::string> api_status() const;

 protected:
  bool passes_own_filters(const NotificationBroadcast& item) const override;
  bool matches_search(const NotificationBroadcast& item, const std::string& query) const override;
  bool can_fetch() const override { return !status_filter_.empty(); }
  Task<Page> fetch_page(std::int64_t page) override;
  void report_error(std::exception_ptr error) override;

 private:
  static Task<void> run_toggle(BroadcastListController* self, std::string status);
  static Task<void> run_delete(BroadcastListController* self);
  static Task<void> run_cancel_selected(BroadcastListController* self);
  static Task<bool> run_cancel(BroadcastListController* self, std::string id);
  static Task<bool> run_create(BroadcastListController* self, CreateBroadcastInput input);
  static Task<bool> run_purge(BroadcastListController* self, std::string id, std::vector<std::string> users);
  static Task<Page> run_fetch(BroadcastListController* self, std::int64_t page);
  NotificationsUseCases& use_cases();
  // One error notice of the joined errors; true when there were any.
  bool show_errors(const std::vector<std::string>& errors);

  BroadcastListEnvironment env_;
  std::set<std::string> status_filter_{"pending"};
};

}  // namespace app
