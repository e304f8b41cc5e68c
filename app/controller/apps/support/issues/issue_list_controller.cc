/*
 * Feeds an issue list, either the administrators' or the user's own, and runs the bulk actions on
 * its selected rows. Status filters, change signals and finished actions all lead to load_first,
 * which fetches a page, drops rows removed locally, and then refreshes the attention marks and,
 * for the user's own list, the active count. A generation number and a pending flag keep
 * overlapping loads in order. During most bulk actions the list ignores change signals, because
 * run_bulk does the reload itself.
 */
#include "app/controller/apps/support/issues/issue_list_controller.h"

#include <algorithm>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/core/navigation/controller_registry.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// Lowercases by Unicode rules through ICU, so a search ignores case in Cyrillic and other scripts
// as well as in ASCII.
std::string lower(std::string_view utf8) {
  std::string out;
  text::to_lower(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()))).toUTF8String(out);
  return out;
}

// Only the haystack is lowered here; the needle must come in lower case already, as
// issue_matches_search passes it.
bool contains(const std::string& haystack, const std::string& needle) {
  return lower(haystack).find(needle) != std::string::npos;
}

AppTooltipNotifier* tooltip_notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

// Takes both arguments by value, because the coroutine may still need them after the caller's own
// copies are gone. Without a registered storage the choice lasts only as long as the controller.
Task<void> store_statuses(std::string name, std::set<std::string> statuses) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<LocalStorage>()) co_return;
  auto store = l.get<LocalStorage>().set_list_filter_set(std::move(name), std::move(statuses));
  const bool stored = co_await std::move(store);
  (void)stored;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

const std::vector<std::string>& issue_statuses() {
  static const std::vector<std::string> statuses{"open", "in_progress", "resolved", "withdrawn"};
  return statuses;
}

bool issue_in_statuses(const UserIssue& issue, const std::set<std::string>& statuses) {
  // With as many statuses chosen as exist the filter is off, so an issue whose status is none of
  // the four is shown as well; with fewer chosen it is hidden.
  return statuses.size() == issue_statuses().size() || statuses.count(issue.status) > 0;
}

bool issue_matches_search(const UserIssue& issue, const std::string& search) {
  // A blank query matches every issue. The status is compared as its raw value, so "progress"
  // finds "in_progress", whatever the translated label says.
  const std::string q = lower(text::trim(search));
  return q.empty() || contains(issue.short_number(), q) || contains(issue.summary, q) ||
         contains(issue.reporter_email, q) || contains(issue.status, q);
}

// The lambdas look their services up at each call instead of keeping pointers, so a service
// registered after this environment was built is still found, and an absent one gives null or does
// nothing.
IssueListEnvironment issue_list_environment() {
  IssueListEnvironment env;
  env.issues = []() -> IssuesUseCases* {
    auto& l = ServiceLocator::instance();
    return l.is_registered<IssuesUseCases>() ? &l.get<IssuesUseCases>() : nullptr;
  };
  env.notifications = []() -> NotificationsUseCases* {
    auto& l = ServiceLocator::instance();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  env.privileged = [] { return signed_in_user_privileged(); };
  env.root = [] { return signed_in_user_root(); };
  env.load_statuses = [](const std::string& name) {
    const std::set<std::string> allowed(issue_statuses().begin(), issue_statuses().end());
    const std::vector<std::string> defaults{"open", "in_progress"};
    auto& l = ServiceLocator::instance();
    // Without storage the list starts with the open and in-progress issues, the same defaults that
    // are handed to the storage below.
    if (!l.is_registered<LocalStorage>()) return std::set<std::string>(defaults.begin(), defaults.end());
    const auto stored = l.get<LocalStorage>().get_list_filter_set(name, allowed, defaults);
    return std::set<std::string>(stored.begin(), stored.end());
  };
  env.store_statuses = [](std::string name, std::set<std::string> statuses) {
    return store_statuses(std::move(name), std::move(statuses));
  };
  env.show_error = [](std::exception_ptr error) {
    if (auto* n = tooltip_notifier()) n->show_error_from_exception(error, kUnknownErrorKey);
  };
  env.show_error_text = [](std::string text) {
    if (auto* n = tooltip_notifier()) n->show_error_text(std::move(text));
  };
  env.show_event = [](std::string key) {
    if (auto* n = tooltip_notifier()) n->show_event(key);
  };
  return env;
}

// The inbox and the sync are kept by reference and used until destruction, so both must outlive
// the controller.
IssueListController::IssueListController(AppearanceNotifier& appearance, NotificationsInboxService& inbox,
                                         IssuesListSync& sync, bool admin_mode, IssueListEnvironment env)
    : ControllerFedList(appearance, kTableRegion, kToolbarRegion),
      inbox_(inbox),
      sync_(sync),
      admin_mode_(admin_mode),
      env_(std::move(env)) {}

IssueListController::~IssueListController() {
  scope_.cancel_all();
  sync_listener_.disconnect();
  inbox_listener_.disconnect();
  // on_close clears watching_ after detaching, so the watcher is given back once, whether or not
  // the controller was closed before it is destroyed.
  if (watching_) inbox_.detach_watcher();
}

void IssueListController::on_init() {
  ControllerFedList::on_init();
  // The saved filter must be in place before the first load, since run_fetch and
  // passes_own_filters both read statuses_.
  if (env_.load_statuses) statuses_ = env_.load_statuses(admin_mode_ ? kAdminFilter : kMineFilter);
  // A controller that is already closed must not connect or attach: on_close, which undoes both,
  // may have run already.
  if (closed()) return;
  sync_listener_ = sync_.signal_changed().connect([this] { on_changed(); });
  inbox_.attach_watcher(false);
  watching_ = true;
  // A new inbox revision goes the same way as a changed issue, because unread notifications decide
  // which rows are marked.
  inbox_listener_ = inbox_.revision().signal_changed().connect([this] { on_changed(); });
  start_load_first();
}

// The listeners go first, so that nothing done further down can start another load through
// on_changed.
void IssueListController::on_close() {
  sync_listener_.disconnect();
  inbox_listener_.disconnect();
  if (watching_) inbox_.detach_watcher(false);
  watching_ = false;
  scope_.cancel_all();
  ControllerFedList::on_close();
}

bool IssueListController::privileged() const {
  return env_.privileged && env_.privileged();
}

bool IssueListController::is_root() const {
  return env_.root && env_.root();
}

IssuesUseCases& IssueListController::issues() {
  IssuesUseCases* uc = env_.issues ? env_.issues() : nullptr;
  // The exception takes the same route as a failed request: total_for turns it into 0, and
  // run_bulk reports it.
  if (!uc) throw std::logic_error("The issues service is not available.");
  return *uc;
}

void IssueListController::report_error(std::exception_ptr error) {
  if (env_.show_error) env_.show_error(error);
}

void IssueListController::on_load_failed(std::exception_ptr error, bool silent, bool current) {
  // Silent reloads are shown too; a load a newer one replaced is not.
  (void)silent;
  if (current) report_error(error);
}

bool IssueListController::passes_own_filters(const UserIssue& item) const {
  return issue_in_statuses(item, statuses_);
}

bool IssueListController::matches_search(const UserIssue& item, const std::string& query) const {
  return issue_matches_search(item, query);
}

std::vector<std::string> IssueListController::ids_of(const std::vector<UserIssue>& items) const {
  std::vector<std::string> ids;
  for (const auto& issue : items) ids.push_back(issue.id);
  return ids;
}

Task<IssueListController::Page> IssueListController::fetch_page(std::int64_t page) {
  return run_fetch(this, page);
}

Task<IssueListController::Page> IssueListController::run_fetch(IssueListController* self, std::int64_t page) {
  PaginatedIssues empty{{}, 0, 1, 0};
  // No status chosen means no rows, so the server is not asked; sending no status would instead
  // ask for issues of every status.
  if (self->statuses_.empty()) co_return empty;
  std::optional<std::string> status;
  // The request carries at most one status. With {"open", "in_progress"} none is sent, the page
  // can also hold resolved issues, and passes_own_filters is the test that tells them apart.
  if (self->statuses_.size() == 1) status = *self->statuses_.begin();
  if (self->admin_mode_) {
    // An administrators' list whose viewer is not privileged comes out empty rather than as an
    // error.
    if (!self->privileged()) co_return empty;
    auto call = self->issues().list_all(kPageSize, static_cast<std::int32_t>(page), status);
    PaginatedIssues answer = co_await std::move(call);
    co_return answer;
  }
  auto call = self->issues().list_mine(kPageSize, static_cast<std::int32_t>(page), status);
  PaginatedIssues answer = co_await std::move(call);
  co_return answer;
}

void IssueListController::on_page_arrived(std::vector<UserIssue>& rows, bool first) {
  std::vector<std::string> returned;
  // The ids are copied before the filter below drops the removed ones. The sync has to see what
  // the server really returned; from the filtered rows every removed issue would look gone.
  if (first) returned = ids_of(rows);
  rows = sync_.without_removed(std::move(rows), [](const UserIssue& i) { return i.id; });
  if (first) sync_.ack_gone_from(returned);
}

Task<void> IssueListController::finish_page(bool first) {
  return run_finish_page(this, first);
}

// Marks are refreshed after each page, the active count only after the first page of the user's
// own list, as it costs two more requests.
Task<void> IssueListController::run_finish_page(IssueListController* self, bool first) {
  auto attention = self->fetch_attention();
  co_await std::move(attention);
  if (first && !self->admin_mode_) {
    auto count = self->refresh_active_count();
    co_await std::move(count);
  }
}

Work<void> IssueListController::load_first(bool silent) {
  return as_work(this, run_load_first(this, silent));
}

Task<void> IssueListController::run_load_first(IssueListController* self, bool silent) {
  // Silent reloads do not overlap a running load: any number of them leave one pending flag, and a
  // single reload follows. A visible load does not wait; it starts at once and replaces the
  // running one.
  if (silent && self->load_in_flight_) {
    self->pending_reload_ = true;
    co_return;
  }
  self->load_in_flight_ = true;
  // This load starts now and so covers any reload asked for earlier.
  self->pending_reload_ = false;
  // Say a load holds g = 4 and a visible one starts and raises generation_ to 5. When the first
  // resumes it sees 5, returns, and leaves the flags to the newer load.
  const std::uint64_t g = ++self->generation_;
  // No next page is offered while a visible reload runs.
  if (!silent) self->page_ = 0;
  // The qualified name calls the base class's load; the plain name would come back to this class's
  // load_first and start over.
  auto load = self->ControllerFedList::load_first(silent);
  co_await std::move(load);
  // A newer load owns the flags.
  if (self->generation_ != g) co_return;
  // The flag has to be cleared before the pending reload starts, or that silent load would see a
  // load in flight and only mark itself pending again.
  self->load_in_flight_ = false;
  self->run_pending_reload();
}

void IssueListController::run_pending_reload() {
  if (!pending_reload_ || closed()) return;
  pending_reload_ = false;
  start_load_first(true);
}

Task<void> IssueListController::fetch_attention() {
  // Without the notifications service the marks stay as they are, just as after a failed request.
  NotificationsUseCases* uc = env_.notifications ? env_.notifications() : nullptr;
  if (!uc) co_return;
  try {
    auto call = uc->list_all_unread();
    std::vector<AppNotification> unread = co_await std::move(call);
    attention_ = attention_issue_ids(admin_mode_, unread);
  } catch (...) {
    // The previous marks stay.
  }
}

Task<std::int64_t> IssueListController::total_for(std::string status) {
  try {
    if (admin_mode_) {
      if (!privileged()) co_return 0;
      // One row per page is enough, as only the total of the answer is used.
      auto call = issues().list_all(1, 1, status);
      PaginatedIssues page = co_await std::move(call);
      co_return page.total;
    }
    auto call = issues().list_mine(1, 1, status);
    PaginatedIssues page = co_await std::move(call);
    co_return page.total;
  } catch (...) {
    // A failure counts as 0 and shows no message, so the count of the other status still gets
    // through.
    co_return 0;
  }
}

Task<void> IssueListController::refresh_active_count() {
  auto open_call = total_for("open");
  const std::int64_t open = co_await std::move(open_call);
  auto progress_call = total_for("in_progress");
  const std::int64_t progress = co_await std::move(progress_call);
  // The controller may have been closed during the two requests; the count is then left alone.
  if (closed()) co_return;
  active_count_.set(std::max<std::int64_t>(open, 0) + std::max<std::int64_t>(progress, 0));
}

// Flips one status, saves the set, then reloads visibly from the first page. Taking away the last
// status is allowed and gives an empty list. This method does not check for running actions;
// start_toggle_status does.
Work<void> IssueListController::toggle_status(std::string status) {
  if (statuses_.count(status)) {
    statuses_.erase(status);
  } else {
    statuses_.insert(status);
  }
  if (env_.store_statuses) {
    // The two kinds of list save their filters under separate names, so changing one leaves the
    // other as it was.
    auto store = env_.store_statuses(admin_mode_ ? kAdminFilter : kMineFilter, statuses_);
    co_await std::move(store);
  }
  auto load = load_first(false);
  co_await std::move(load);
}

bool IssueListController::has_attention(const std::string& id) const {
  const UserIssue* issue = find_by_id(id);
  return issue && issue_shows_attention(*issue, attention_);
}

// Goes through the loaded rows, so a selected id without a row in items_ is left out, and the
// result keeps the order of the list.
std::vector<UserIssue> IssueListController::selected_resolved() const {
  std::vector<UserIssue> rows;
  for (const auto& issue : items_) {
    if (is_selected(issue.id) && issue.is_resolved()) rows.push_back(issue);
  }
  return rows;
}

std::vector<UserIssue> IssueListController::selected_active() const {
  std::vector<UserIssue> rows;
  for (const auto& issue : items_) {
    if (is_selected(issue.id) && issue.is_active()) rows.push_back(issue);
  }
  return rows;
}

bool IssueListController::can_bulk_resolve() const {
  // One selected active issue is enough; selected rows in other states are skipped, not refused.
  // The same condition guards the bulk comment.
  return admin_mode_ && !any_flag() && !selected_active().empty();
}

bool IssueListController::can_bulk_reopen() const {
  return admin_mode_ && is_root() && !any_flag() && !selected_resolved().empty();
}

bool IssueListController::can_bulk_purge_inbox() const {
  // Any selection will do, whatever the status of its issues, since purging and deleting act on
  // the selected ids directly.
  return admin_mode_ && is_root() && !any_flag() && has_selected();
}

bool IssueListController::can_bulk_delete() const {
  return can_bulk_purge_inbox();
}

void IssueListController::on_changed() {
  if (closed() || suppress_sync_reload_) return;
  if (admin_mode_ && !privileged()) return;
  // Removed rows disappear at once, even when a running load makes the reload below wait.
  apply_local_removals();
  if (loading_ || load_in_flight_ || loading_more_) {
    // The running load may have been answered before this change, so one more is noted;
    // run_pending_reload starts it when a first-page load ends.
    pending_reload_ = true;
    return;
  }
  start_load_first(true);
}

bool IssueListController::apply_local_removals() {
  if (sync_.removed_ids().empty()) return false;
  const auto old_count = static_cast<std::int64_t>(items_.size());
  auto kept = sync_.without_removed(items_, [](const UserIssue& i) { return i.id; });
  const auto new_count = static_cast<std::int64_t>(kept.size());
  if (new_count == old_count) return false;
  // The total falls by the rows dropped here: 40 issues with 2 of the loaded rows removed become
  // 38. The clamp keeps it from going below 0 and needs total_ itself not to be negative.
  total_ = std::clamp<std::int64_t>(total_ + (new_count - old_count), 0, total_);
  items_ = std::move(kept);
  prune_selection();
  update_all();
  return true;
}

Work<bool> IssueListController::resolve_selected(std::vector<IssueAttachment> files,
                                                 std::optional<std::string> note) {
  co_await changes("change_issues_resolve");
  // Checked after the await above, because the selection, the flags or the viewer's rights may
  // have changed while it was suspended. The other bulk actions keep the same order.
  if (!can_bulk_resolve()) co_return false;
  auto run = run_bulk(Bulk::resolve, ids_of(selected_active()), std::move(files), std::move(note), {});
  const bool ok = co_await std::move(run);
  co_return ok;
}

Work<bool> IssueListController::comment_selected(std::string text, std::vector<IssueAttachment> files) {
  co_await changes("change_issues_comment");
  if (!can_bulk_resolve()) co_return false;
  // Blank text is accepted when there are files; send_bulk then sends it as an empty text.
  if (text::trim(text).empty() && files.empty()) co_return false;
  auto run = run_bulk(Bulk::comment, ids_of(selected_active()), std::move(files), std::move(text), {});
  const bool ok = co_await std::move(run);
  co_return ok;
}

Work<bool> IssueListController::unresolve_selected() {
  co_await changes("change_issues_reopen");
  if (!can_bulk_reopen()) co_return false;
  auto run = run_bulk(Bulk::reopen, ids_of(selected_resolved()), {}, std::nullopt, {});
  const bool ok = co_await std::move(run);
  co_return ok;
}

Work<bool> IssueListController::delete_selected() {
  co_await changes("change_issues_delete");
  if (!can_bulk_delete()) co_return false;
  // Takes a copy of the selected ids, as run_bulk clears the selection while the action is still
  // going on.
  std::vector<std::string> ids(selected_.begin(), selected_.end());
  auto run = run_bulk(Bulk::remove, std::move(ids), {}, std::nullopt, {});
  const bool ok = co_await std::move(run);
  co_return ok;
}

Work<bool> IssueListController::purge_inbox_selected(std::vector<std::string> user_ids) {
  co_await changes("change_issues_inbox_purge");
  if (!can_bulk_purge_inbox() || user_ids.empty()) co_return false;
  std::vector<std::string> ids(selected_.begin(), selected_.end());
  auto run = run_bulk(Bulk::purge, std::move(ids), {}, std::nullopt, std::move(user_ids));
  const bool ok = co_await std::move(run);
  co_return ok;
}

// Makes the request that belongs to the kind and reduces the different answers to their list of
// errors, so that run_bulk can treat all kinds alike. Arguments a kind has no use for are ignored.
// Exceptions pass through to run_bulk.
Task<IssueListController::BulkAnswer> IssueListController::send_bulk(Bulk kind, std::vector<std::string> ids,
                                                                     std::vector<IssueAttachment> files,
                                                                     std::optional<std::string> text,
                                                                     std::vector<std::string> user_ids) {
  switch (kind) {
    case Bulk::resolve: {
      auto call = issues().resolve_batch(std::move(ids), std::move(text), std::move(files));
      ResolveIssuesBatchResult r = co_await std::move(call);
      co_return BulkAnswer{std::move(r.errors)};
    }
    case Bulk::comment: {
      // Only the comment is trimmed here; a resolution note goes out as it was given.
      auto call =
          issues().add_comments_batch(std::move(ids), text::trim(text.value_or("")), std::move(files));
      CreateIssueCommentsBatchResult r = co_await std::move(call);
      co_return BulkAnswer{std::move(r.errors)};
    }
    case Bulk::reopen: {
      auto call = issues().unresolve_batch(std::move(ids));
      DeleteIssuesBatchResult r = co_await std::move(call);
      co_return BulkAnswer{std::move(r.errors)};
    }
    case Bulk::remove: {
      auto call = issues().delete_batch(std::move(ids));
      DeleteIssuesBatchResult r = co_await std::move(call);
      co_return BulkAnswer{std::move(r.errors)};
    }
    case Bulk::purge: {
      NotificationsUseCases* uc = env_.notifications ? env_.notifications() : nullptr;
      if (!uc) throw std::logic_error("The notifications service is not available.");
      auto call = uc->purge_issue_inbox(std::move(ids), std::move(user_ids));
      BroadcastBatchDeletedResult r = co_await std::move(call);
      co_return BulkAnswer{std::move(r.errors)};
    }
  }
  co_return BulkAnswer{};
}

Task<bool> IssueListController::run_bulk(Bulk kind, std::vector<std::string> ids,
                                         std::vector<IssueAttachment> files, std::optional<std::string> text,
                                         std::vector<std::string> user_ids) {
  // Returns before any flag is raised, so there is nothing to undo.
  if (ids.empty()) co_return false;
  // The inbox refresh and notify_changed below can signal this same list, and on_changed would
  // then load a second time. A purge does no reload of its own, so for it the signals stay on.
  suppress_sync_reload_ = kind != Bulk::purge;
  begin_action();
  bool ok = false;
  try {
    auto send = send_bulk(kind, std::move(ids), std::move(files), std::move(text), std::move(user_ids));
    BulkAnswer answer = co_await std::move(send);
    // Errors can concern just some of the issues. The result is then false, but the steps after
    // this block still run, because the other issues may have changed.
    if (!answer.errors.empty()) {
      if (env_.show_error_text) env_.show_error_text(joined(answer.errors));
    } else {
      static constexpr const char* kEvents[] = {"issues.resolved_batch", "issues.commented_batch",
                                                "issues.reopened_batch", "issues.deleted_batch",
                                                "issues.inbox_purged"};
      // The enumerator's value is the index, so the array above must keep the order of Bulk and
      // grow with it.
      if (env_.show_event) env_.show_event(kEvents[static_cast<int>(kind)]);
      ok = true;
    }
    // The follow-up runs after a partial success too.
    if (kind == Bulk::resolve || kind == Bulk::reopen || kind == Bulk::remove) clear_selection();
    if (kind == Bulk::reopen || kind == Bulk::remove || kind == Bulk::purge) {
      auto refresh = inbox_.refresh();
      co_await std::move(refresh);
    }
    if (kind != Bulk::purge) {
      // The reload is silent, so the rows stay while it runs. If a load is already in flight, this
      // returns at once and the reload follows that load.
      auto reload = load_first(true);
      co_await std::move(reload);
      // Comes while signals are still suppressed: other listeners hear of the change, and this
      // list does not load again.
      sync_.notify_changed();
    }
  } catch (...) {
    // An inbox refresh or reload that throws after the event was shown gets here with ok already
    // true.
    ok = false;
    report_error(std::current_exception());
  }
  // Reached after an answer and after an exception alike, as the catch above lets nothing through.
  // Left set, the flag would make on_changed ignore every later change.
  suppress_sync_reload_ = false;
  end_action();
  co_return ok;
}

void IssueListController::start_toggle_status(std::string status) {
  // Ignores the click while a flag is up. The work runs in scope_, so on_close and the destructor
  // cancel it.
  if (any_flag()) return;
  scope_.spawn(toggle_status(std::move(status)));
}

}  // namespace app
