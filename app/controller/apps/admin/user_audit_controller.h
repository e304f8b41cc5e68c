// The user audit ("/app/admin/user-audit", root only): the deleted accounts
// by default, filtered locally; a complete e-mail address asks the server
// for every account ever registered under it. Opening a row loads the
// user's consents, billing history and deletion journal for the audit card.
// No GTK.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/my_controller.h"
#include "app/core/async/clock.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/user_audit.h"

namespace app {

class RootUseCases;

// One row of the audit table, as its cells show it.
struct UserAuditRow {
  std::string id;
  std::string kind;  // translated label, or the server's value
  std::string when;  // "dd.MM.yyyy HH:mm" in local time, or empty
  std::string reason;
  std::string actor;
  std::string consents;
  std::string billing;
  std::string journal;
};

class UserAuditController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTag = "user_audit";
  static constexpr std::chrono::milliseconds kDebounce{400};

  UserAuditController(AppearanceNotifier& appearance, RootUseCases* root = nullptr,
                      CatalogNotices notices = catalog_notices(), Clock& clock = Clock::system());

  void on_init() override;
  void on_close() override;

  bool loading() const noexcept { return deleted_loading_ || search_loading_; }
  bool search_mode() const noexcept { return search_mode_; }
  const std::string& filter() const noexcept { return filter_; }
  const std::vector<DeletedUserRecord>& deleted_users() const noexcept { return deleted_; }
  const std::vector<UserAuditMatch>& matches() const noexcept { return matches_; }
  const std::vector<UserConsentAuditItem>& consents() const noexcept { return consents_; }
  const std::optional<UserBillingAudit>& billing() const noexcept { return billing_; }
  const std::vector<DeletionJournalEntry>& journal() const noexcept { return journal_; }

  // The deleted users passing the local filter.
  std::vector<DeletedUserRecord> visible_deleted() const;
  // The table's rows: the matches in search mode, else the visible deleted.
  std::vector<UserAuditRow> rows() const;

  Work<void> load_deleted();
  void on_filter_changed(std::string text);
  Work<void> search_audit();
  // The toolbar's refresh: the filter emptied, the deleted users reloaded.
  Work<void> refresh();
  // Loads the card's data; true when the card should open.
  Work<bool> open_user(std::string user_id);

  // "dd.MM.yyyy HH:mm" in local time; empty for none.
  static std::string format_time(const std::optional<DateTime>& time);

 private:
  RootUseCases& root();
  void apply_filter();
  // Leaves the e-mail search: its answer, if one is still coming, is dropped.
  void drop_search();
  void show(std::exception_ptr error);

  RootUseCases* root_;
  CatalogNotices notices_;
  Clock& clock_;
  bool deleted_loading_ = false;
  bool search_loading_ = false;
  Generation deleted_generation_;
  Generation search_generation_;
  Generation card_generation_;
  std::vector<DeletedUserRecord> deleted_;
  std::vector<DeletionJournalEntry> journal_;
  std::vector<UserAuditMatch> matches_;
  std::vector<UserConsentAuditItem> consents_;
  std::optional<UserBillingAudit> billing_;
  bool search_mode_ = false;
  std::string filter_;
  std::unique_ptr<TimerHandle> debounce_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
