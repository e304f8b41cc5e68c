// The state of the two support-issue lists: the user's own issues and, in
// administrator mode, every user's issues with the bulk actions. Pages of
// the server's list, the persisted status filter, the local search and the
// selection; silent reloads whenever an issue changes anywhere or the inbox
// moves, with a generation counter so that a late answer never overwrites a
// newer one. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/core/async/task.h"
#include "app/core/async/work.h"
#include "app/domain/entities/issue.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/notifications/observable_value.h"

namespace app {

class IssuesUseCases;
class NotificationsUseCases;

// The four statuses in the order the filter shows them.
const std::vector<std::string>& issue_statuses();

// Whether `issue` passes the ticked `statuses` (every issue when all four
// are ticked).
bool issue_in_statuses(const UserIssue& issue, const std::set<std::string>& statuses);
// Whether the trimmed, lower-cased `search` is found in the short number,
// the summary, the reporter's e-mail or the raw status (a blank one finds
// every issue).
bool issue_matches_search(const UserIssue& issue, const std::string& search);

// What the controller reaches outside itself.
struct IssueListEnvironment {
  // Null while not registered.
  std::function<IssuesUseCases*()> issues;
  std::function<NotificationsUseCases*()> notifications;
  // The signed-in user holds the root or the admin bit / the root bit.
  std::function<bool()> privileged;
  std::function<bool()> root;
  // The stored filter of a name, the default set when none is stored.
  std::function<std::set<std::string>(const std::string& name)> load_statuses;
  std::function<Task<void>(std::string name, std::set<std::string> statuses)> store_statuses;
  std::function<void(std::exception_ptr)> show_error;
  std::function<void(std::string text)> show_error_text;
  std::function<void(std::string key)> show_event;
};

// The application's services, found in the locator.
IssueListEnvironment issue_list_environment();

// Keyed by issue id. Every first-page load starts a new generation: a page
// asked for under an older one is dropped, and the change notices during a
// load fold into one silent reload after it.
class IssueListController : public ControllerFedList<UserIssue> {
 public:
  static constexpr std::int32_t kPageSize = 20;
  static constexpr const char* kTableRegion = "issue_list_table";
  static constexpr const char* kToolbarRegion = "issue_list_toolbar";
  static constexpr const char* kAdminTag = "admin_issue_list";
  static constexpr const char* kMineTag = "my_issue_list";
  static constexpr const char* kAdminFilter = "issues_admin_statuses";
  static constexpr const char* kMineFilter = "issues_mine_statuses";

  IssueListController(AppearanceNotifier& appearance, NotificationsInboxService& inbox, IssuesListSync& sync,
                      bool admin_mode, IssueListEnvironment env);
  ~IssueListController() override;

  void on_init() override;
  void on_close() override;

  Work<void> load_first(bool silent = false) override;
  std::string key_of(const UserIssue& item) const override { return item.id; }
  Work<void> toggle_status(std::string status);
  const UserIssue* find_by_id(const std::string& id) const { return find_by_key(id); }
  bool has_attention(const std::string& id) const;
  bool is_root() const;
  std::vector<UserIssue> selected_resolved() const;
  std::vector<UserIssue> selected_active() const;
  bool can_bulk_resolve() const;
  bool can_bulk_reopen() const;
  bool can_bulk_purge_inbox() const;
  bool can_bulk_delete() const;

  // True when the server reported no per-item error.
  Work<bool> resolve_selected(std::vector<IssueAttachment> files, std::optional<std::string> note);
  Work<bool> comment_selected(std::string text, std::vector<IssueAttachment> files);
  Work<bool> unresolve_selected();
  Work<bool> delete_selected();
  Work<bool> purge_inbox_selected(std::vector<std::string> user_ids);

  // Ignored unless idle.
  void start_toggle_status(std::string status);

  bool admin_mode() const noexcept { return admin_mode_; }
  const std::set<std::string>& selected_ids() const noexcept { return selected_keys(); }
  const std::set<std::string>& statuses() const noexcept { return statuses_; }
  const std::set<std::string>& attention_ids() const noexcept { return attention_; }
  ObservableValue<std::int64_t>& active_count() noexcept { return active_count_; }
  std::int64_t selection_version() const noexcept { return selection_epoch(); }
  std::uint64_t generation() const noexcept { return generation_; }

 protected:
  bool passes_own_filters(const UserIssue& item) const override;
  bool matches_search(const UserIssue& item, const std::string& query) const override;
  std::string fetch_filter_key() const override { return std::to_string(generation_); }
  void on_page_arrived(std::vector<UserIssue>& rows, bool first) override;
  Task<void> finish_page(bool first) override;
  void on_load_failed(std::exception_ptr error, bool silent, bool current) override;
  Task<Page> fetch_page(std::int64_t page) override;
  void report_error(std::exception_ptr error) override;

 private:
  struct BulkAnswer {
    std::vector<std::string> errors;
  };
  enum class Bulk { resolve, comment, reopen, remove, purge };

  static Task<void> run_load_first(IssueListController* self, bool silent);
  static Task<Page> run_fetch(IssueListController* self, std::int64_t page);
  static Task<void> run_finish_page(IssueListController* self, bool first);
  void run_pending_reload();
  Task<void> fetch_attention();
  Task<void> refresh_active_count();
  Task<std::int64_t> total_for(std::string status);
  Task<bool> run_bulk(Bulk kind, std::vector<std::string> ids, std::vector<IssueAttachment> files,
                      std::optional<std::string> text, std::vector<std::string> user_ids);
  Task<BulkAnswer> send_bulk(Bulk kind, std::vector<std::string> ids, std::vector<IssueAttachment> files,
                             std::optional<std::string> text, std::vector<std::string> user_ids);
  // An issue changed anywhere, or the inbox published: local removals,
  // then a silent reload (or one pending after the running load).
  void on_changed();
  bool apply_local_removals();
  bool privileged() const;
  IssuesUseCases& issues();
  std::vector<std::string> ids_of(const std::vector<UserIssue>& items) const;

  NotificationsInboxService& inbox_;
  IssuesListSync& sync_;
  const bool admin_mode_;
  IssueListEnvironment env_;
  std::set<std::string> attention_;
  ObservableValue<std::int64_t> active_count_{0};
  std::set<std::string> statuses_{"open", "in_progress"};
  bool load_in_flight_ = false;
  bool pending_reload_ = false;
  bool suppress_sync_reload_ = false;
  std::uint64_t generation_ = 0;
  bool watching_ = false;
  sigc::connection sync_listener_;
  sigc::connection inbox_listener_;
};

}  // namespace app
