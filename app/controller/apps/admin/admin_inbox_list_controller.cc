/*
 * Loads, filters and purges the administrators' notification list. The unread flag and the picked
 * users are shared state: each fetch reads them, sending one request for up to one user and
 * otherwise one per user, with the answers merged into a single page. Changing either filter
 * therefore sets the new value first, then drops the selection and loads again from the first
 * page. The storage, use cases and messages are reached through the environment.
 */
#include "app/controller/apps/admin/admin_inbox_list_controller.h"

#include <algorithm>
#include <set>

#include "app/controller/notifications/notifications_list_controller.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

Task<void> store_unread_only(bool flag) {
  auto& l = ServiceLocator::instance();
  // Without registered storage nothing is written, and the filter lasts only as long as the
  // controller.
  if (!l.is_registered<LocalStorage>()) co_return;
  auto store = l.get<LocalStorage>().set_list_filter_bool(AdminInboxListController::kUnreadOnlyFilter, flag);
  const bool stored = co_await std::move(store);
  (void)stored;
}

// An undated item counts as time 0, so in the newest-first sort it lands after items dated later
// than 1970.
std::int64_t created_micros(const AppNotification& item) {
  return item.created_at ? item.created_at->micros : 0;
}

}  // namespace

// Each user's list is paged separately, so the merged one runs as long as the longest: totals 30
// and 12 with 3 and 1 pages give total 42 and 3 pages. With no pages given the page count stays 1.
PaginatedNotifications merge_admin_inbox_pages(const std::vector<PaginatedNotifications>& pages,
                                               std::int64_t page) {
  PaginatedNotifications merged;
  merged.page = page;
  merged.total_pages = 1;
  std::set<std::string> seen;
  for (const auto& one : pages) {
    merged.total += one.total;
    merged.total_pages = std::max(merged.total_pages, one.total_pages);
    // The first copy of a row wins, in the order of the pages.
    for (const auto& item : one.items)
      if (seen.insert(item.recipient_row_key()).second) merged.items.push_back(item);
  }
  // Stable, so items with equal times keep the order in which their pages were given.
  std::stable_sort(merged.items.begin(), merged.items.end(),
                   [](const auto& a, const auto& b) { return created_micros(a) > created_micros(b); });
  return merged;
}

AdminInboxEnvironment admin_inbox_environment() {
  AdminInboxEnvironment env;
  env.common = broadcast_list_environment();
  env.load_unread_only = [] {
    auto& l = ServiceLocator::instance();
    return l.is_registered<LocalStorage>() &&
           l.get<LocalStorage>().get_list_filter_bool(AdminInboxListController::kUnreadOnlyFilter);
  };
  env.store_unread_only = [](bool flag) { return store_unread_only(flag); };
  return env;
}

AdminInboxListController::AdminInboxListController(AppearanceNotifier& appearance, AdminInboxEnvironment env)
    : ControllerFedList(appearance, kTableRegion, kToolbarRegion), env_(std::move(env)) {}

AdminInboxListController::~AdminInboxListController() {
  // The coroutines hold a plain pointer to this object, so they are cancelled while the members
  // they use still exist.
  scope_.cancel_all();
}

void AdminInboxListController::on_init() {
  ControllerFedList::on_init();
  // The stored flag must be in place before the first load, whose request already carries it.
  unread_only_ = env_.load_unread_only && env_.load_unread_only();
  start_load_first();
}

NotificationsUseCases& AdminInboxListController::use_cases() {
  return broadcast_use_cases(env_.common);
}

void AdminInboxListController::report_error(std::exception_ptr error) {
  show_broadcast_error(env_.common, error);
}

bool AdminInboxListController::passes_own_filters(const AppNotification& item) const {
  return !unread_only_ || !item.read_at;
}

bool AdminInboxListController::matches_search(const AppNotification& item, const std::string& query) const {
  // The shared list filter is run on a list of this one item; the item matches if it survives.
  return !filter_notification_items({item}, query, false).empty();
}

Task<AdminInboxListController::Page> AdminInboxListController::fetch_page(std::int64_t page) {
  return run_fetch(this, page);
}

Task<AdminInboxListController::Page> AdminInboxListController::run_fetch(AdminInboxListController* self,
                                                                         std::int64_t page) {
  const auto number = static_cast<std::int32_t>(page);
  // With no user picked the request goes out without a user id; with one, the server's page is
  // returned as it came, without merging.
  if (self->users_.size() <= 1) {
    std::optional<std::string> user;
    if (!self->users_.empty()) user = self->users_.front().id;
    auto call = self->use_cases().admin_list(self->unread_only_, number, std::move(user));
    PaginatedNotifications found = co_await std::move(call);
    co_return found;
  }
  // Every user's page is asked at once, and every answer awaited: the page
  // fails with the first failure, told once; the others fail the same load.
  std::vector<Work<PaginatedNotifications>> runs;
  for (const auto& user : self->users_) runs.push_back(fetch_user_page(self, number, user.id));
  std::vector<PaginatedNotifications> pages;
  std::exception_ptr failure;
  for (auto& run : runs) {
    try {
      PaginatedNotifications one = co_await std::move(run);
      pages.push_back(std::move(one));
    } catch (...) {
      // Answers are awaited in the order of the users, so "first" means that order, not time: if
      // users 1 and 3 fail, user 1's error is rethrown even when user 3's arrived earlier.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  co_return merge_admin_inbox_pages(pages, page);
}

// The id is taken by value so that the coroutine owns it while suspended.
Work<PaginatedNotifications> AdminInboxListController::fetch_user_page(AdminInboxListController* self,
                                                                       std::int32_t page,
                                                                       std::string user_id) {
  auto call = self->use_cases().admin_list(self->unread_only_, page, std::move(user_id));
  PaginatedNotifications found = co_await std::move(call);
  co_return found;
}

Work<void> AdminInboxListController::toggle_show_unread_only() {
  return as_work(this, run_toggle(this));
}

Task<void> AdminInboxListController::run_toggle(AdminInboxListController* self) {
  // Checked when the coroutine runs; if a flag is set the toggle is dropped, with nothing flipped
  // or stored.
  if (self->any_flag()) co_return;
  self->unread_only_ = !self->unread_only_;
  // Spawned rather than awaited, so the reload doesn't wait for the write.
  if (self->env_.store_unread_only) self->scope_.spawn(self->env_.store_unread_only(self->unread_only_));
  self->clear_selection();
  auto reload = self->load_first(false);
  co_await std::move(reload);
}

Work<void> AdminInboxListController::set_filter_users(std::vector<BroadcastPickedUser> users) {
  return as_work(this, run_set_users(this, std::move(users)));
}

Task<void> AdminInboxListController::run_set_users(AdminInboxListController* self,
                                                   std::vector<BroadcastPickedUser> users) {
  if (self->any_flag()) co_return;
  std::set<std::string> seen;
  std::vector<BroadcastPickedUser> kept;
  // Compared trimmed, kept and sent as picked.
  for (auto& user : users) {
    const std::string id = text::trim(user.id);
    // Blank ids are dropped and the first of equal ones stays: picking " 7 " and then "7" keeps
    // one user, whose id is still sent as " 7 ".
    if (!id.empty() && seen.insert(id).second) kept.push_back(std::move(user));
  }
  self->users_ = std::move(kept);
  self->clear_selection();
  auto reload = self->load_first(false);
  co_await std::move(reload);
}

std::vector<InboxRecipientPair> AdminInboxListController::selected_pairs() const {
  std::vector<InboxRecipientPair> pairs;
  // Goes through the loaded items, so the pairs follow the list's order. A selected row without a
  // recipient is left out, since a purge names both the notification and its user.
  for (const auto& item : items_)
    if (is_selected(key_of(item)) && !text::trim(item.recipient_user_id).empty())
      pairs.push_back({item.id, item.recipient_user_id});
  return pairs;
}

Work<void> AdminInboxListController::purge_selected() {
  return as_change(this, changes("change_inbox_purge"), run_purge(this));
}

Task<void> AdminInboxListController::run_purge(AdminInboxListController* self) {
  // The pairs are gathered before the batch starts, so a later change of selection doesn't alter
  // what is purged.
  std::vector<InboxRecipientPair> pairs = self->selected_pairs();
  if (self->any_flag() || pairs.empty()) co_return;
  const BroadcastListEnvironment& env = self->env_.common;
  // The request lambda moves its own copy of the pairs away, so it is good for a single call.
  auto batch = run_batch<BroadcastBatchDeletedResult>(
      self, [self, pairs]() mutable { return self->use_cases().admin_purge_recipients(std::move(pairs)); },
      [&env](const BroadcastBatchDeletedResult& result) {
        // The success message appears only when no joined errors were shown for the result.
        if (!show_joined_errors(env, result.errors) && env.show_event)
          env.show_event("notifications.inbox_purged");
      },
      env.refresh_inbox);
  co_await std::move(batch);
}

}  // namespace app
