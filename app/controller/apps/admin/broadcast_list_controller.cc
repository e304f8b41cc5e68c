/*
 * Runs the broadcasts list against the notifications use cases and keeps its status filter in
 * local storage. Services are reached through the functions of a BroadcastListEnvironment, so the
 * controller itself never touches the locator. The public actions wrap static coroutines that take
 * the controller as `self`; each of those gives up while any_flag() is set, and the single actions
 * hold the flag between begin_action and end_action. After a successful change the list is loaded
 * again rather than patched in place. The status filter acts twice: as a request parameter when
 * one status is ticked, and locally on the loaded rows.
 */
#include "app/controller/apps/admin/broadcast_list_controller.h"

#include <algorithm>

#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// Looked up anew for each notice; null while no notifier is registered, in which case the
// environment's show functions drop the notice.
AppTooltipNotifier* tooltip_notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

std::set<std::string> known_statuses() {
  const auto& all = BroadcastListController::statuses();
  return {all.begin(), all.end()};
}

// Takes the set by value so that the coroutine's frame owns it across the wait. Without a
// registered storage the filter simply lasts as long as the controller.
Task<void> store_statuses(std::set<std::string> statuses) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<LocalStorage>()) co_return;
  auto store =
      l.get<LocalStorage>().set_list_filter_set(BroadcastListController::kStatusFilter, std::move(statuses));
  const bool stored = co_await std::move(store);
  (void)stored;
}

std::string lower(std::string_view text) {
  return text::to_utf8(text::to_lower(text::to_unicode(text)));
}

}  // namespace

BroadcastListEnvironment broadcast_list_environment() {
  BroadcastListEnvironment env;
  env.use_cases = []() -> NotificationsUseCases* {
    auto& l = ServiceLocator::instance();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  env.load_statuses = []() -> std::set<std::string> {
    auto& l = ServiceLocator::instance();
    // The same default as for a storage that holds nothing yet: pending broadcasts only.
    if (!l.is_registered<LocalStorage>()) return {"pending"};
    auto stored = l.get<LocalStorage>().get_list_filter_set(BroadcastListController::kStatusFilter,
                                                            known_statuses(), {"pending"});
    return {stored.begin(), stored.end()};
  };
  env.store_statuses = [](std::set<std::string> statuses) { return store_statuses(std::move(statuses)); };
  env.is_root = [] { return signed_in_user_root(); };
  env.refresh_inbox = []() -> Task<void> { return NotificationsInboxService::instance().refresh(); };
  env.show_error = [](std::exception_ptr error) {
    if (auto* n = tooltip_notifier()) n->show_error_from_exception(error, kUnknownErrorKey);
  };
  env.show_error_text = [](std::string text) {
    if (auto* n = tooltip_notifier()) n->show_error_text(std::move(text));
  };
  env.show_info = [](std::string key) {
    if (auto* n = tooltip_notifier())
      n->show_resolved(ResolvedAppMessage{.status = AppMessageStatus::info, .text = tr(TrKey(key))});
  };
  env.show_event = [](std::string key) {
    if (auto* n = tooltip_notifier()) n->show_event(key);
  };
  return env;
}

NotificationsUseCases& broadcast_use_cases(const BroadcastListEnvironment& env) {
  // An empty function and a null result count the same, and both end in the exception below. The
  // actions that call this inside their try block turn it into an error notice.
  NotificationsUseCases* found = env.use_cases ? env.use_cases() : nullptr;
  if (!found) throw std::runtime_error("the notifications are not available");
  return *found;
}

void show_broadcast_error(const BroadcastListEnvironment& env, std::exception_ptr error) {
  if (env.show_error) env.show_error(error);
}

// The return value depends on the errors alone, not on whether a notice could be shown, so callers
// can use it to hold back their success message. {"a", "b"} becomes one notice of two lines.
bool show_joined_errors(const BroadcastListEnvironment& env, const std::vector<std::string>& errors) {
  if (errors.empty()) return false;
  std::string joined;
  for (const auto& e : errors) joined += (joined.empty() ? "" : "\n") + e;
  if (env.show_error_text) env.show_error_text(joined);
  return true;
}

// True for an error that must be shown and makes the purge count as failed. A text containing
// either phrase below, in any case, yields false: "U1 is not a recipient" is ignorable, "timeout"
// is fatal. The check depends on the server's wording, so the phrases must follow it.
bool is_purge_fatal_error(const std::string& text) {
  const std::string l = lower(text);
  return l.find("is not a recipient") == std::string::npos &&
         l.find("has no matching issue inbox") == std::string::npos;
}

// Besides giving the chips' order, the size of this list is what passes_own_filters takes to mean
// "everything ticked", and its entries are the statuses accepted from storage. A new status has to
// be added here.
const std::vector<std::string>& BroadcastListController::statuses() {
  static const std::vector<std::string> all{"pending", "sent", "canceled"};
  return all;
}

BroadcastListController::BroadcastListController(AppearanceNotifier& appearance, BroadcastListEnvironment env)
    : ControllerFedList(appearance, kTableRegion, kToolbarRegion), env_(std::move(env)) {}

BroadcastListController::~BroadcastListController() {
  // Done in this destructor's body, while env_ and status_filter_ still exist, because the spawned
  // coroutines reach both through `self`.
  scope_.cancel_all();
}

void BroadcastListController::on_init() {
  ControllerFedList::on_init();
  // Must precede the first load: the filter decides whether a fetch is allowed at all and which
  // status it asks for.
  if (env_.load_statuses) status_filter_ = env_.load_statuses();
  start_load_first();
}

NotificationsUseCases& BroadcastListController::use_cases() {
  return broadcast_use_cases(env_);
}

void BroadcastListController::report_error(std::exception_ptr error) {
  show_broadcast_error(env_, error);
}

bool BroadcastListController::show_errors(const std::vector<std::string>& errors) {
  return show_joined_errors(env_, errors);
}

// The request carries at most one status. With {"sent"} the server narrows the list; with
// {"pending", "sent"} it is asked for all statuses and passes_own_filters drops the canceled rows
// afterwards.
std::optional<std::string> BroadcastListController::api_status() const {
  if (status_filter_.size() == 1) return *status_filter_.begin();
  return std::nullopt;
}

// With every status ticked the item's own status is not looked at, so a broadcast with a status
// outside statuses() is still listed. With any fewer ticked, such a row is hidden.
bool BroadcastListController::passes_own_filters(const NotificationBroadcast& item) const {
  return status_filter_.size() == statuses().size() || status_filter_.count(item.status) > 0;
}

bool BroadcastListController::matches_search(const NotificationBroadcast& item,
                                             const std::string& query) const {
  // The search sees the labels of status and target instead of the raw values, along with the
  // creator's email. The empty argument below is the place where the templates list passes a name.
  const std::string head = item.created_by_email + " " + broadcast_status_label(item.status) + " " +
                           broadcast_target_label(item.target);
  return broadcast_matches_query(query, item.title, item.body, "",
                                 broadcast_audience_extra(head, item.platforms, item.version));
}

Task<BroadcastListController::Page> BroadcastListController::fetch_page(std::int64_t page) {
  return run_fetch(this, page);
}

Task<BroadcastListController::Page> BroadcastListController::run_fetch(BroadcastListController* self,
                                                                       std::int64_t page) {
  auto call = self->use_cases().list_broadcasts(static_cast<std::int32_t>(page), self->api_status());
  PaginatedBroadcasts found = co_await std::move(call);
  co_return found;
}

Work<void> BroadcastListController::toggle_status(std::string status) {
  return as_work(this, run_toggle(this, std::move(status)));
}

Task<void> BroadcastListController::run_toggle(BroadcastListController* self, std::string status) {
  if (self->any_flag()) co_return;
  // erase returns 0 when the status was not ticked, and only then is it inserted. {"pending"}
  // toggled with "sent" gives both; toggled with "pending" it gives the empty set, for which
  // can_fetch() is false.
  if (!self->status_filter_.erase(status)) self->status_filter_.insert(status);
  if (self->env_.store_statuses) {
    auto store = self->env_.store_statuses(self->status_filter_);
    co_await std::move(store);
  }
  // The selection is dropped because the rows it refers to may not be in the list under the new
  // filter.
  self->clear_selection();
  auto reload = self->load_first(false);
  co_await std::move(reload);
}

bool BroadcastListController::is_root() const {
  return env_.is_root && env_.is_root();
}

bool BroadcastListController::can_delete_selected() const {
  return is_root() && !any_flag() && has_selected();
}

// Looks only at rows that pass the filters, and one selected pending row is enough.
// run_cancel_selected collects its ids by the same rule, so the two conditions must be changed
// together.
bool BroadcastListController::can_cancel_selected() const {
  if (any_flag()) return false;
  for (const auto& item : filtered_items())
    if (item.is_pending() && is_selected(item.id)) return true;
  return false;
}

Work<void> BroadcastListController::delete_selected() {
  return as_change(this, changes("change_broadcasts_delete"), run_delete(this));
}

Task<void> BroadcastListController::run_delete(BroadcastListController* self) {
  // The ids are copied before the first wait, so later changes to the selection do not alter what
  // is deleted. Unlike the cancellation, this takes the selection as it is, without going through
  // the filtered rows.
  std::vector<std::string> ids(self->selected_.begin(), self->selected_.end());
  if (!self->can_delete_selected() || ids.empty()) co_return;
  auto batch = run_batch<BroadcastBatchDeletedResult>(
      self, [self, ids]() mutable { return self->use_cases().delete_broadcasts_batch(std::move(ids)); },
      [self](const BroadcastBatchDeletedResult& result) {
        if (!self->show_errors(result.errors) && self->env_.show_info)
          self->env_.show_info("admin_broadcast_deleted");
      },
      self->env_.refresh_inbox);
  // The inbox refresh is handed over with the batch because deleted broadcasts can also disappear
  // from the signed-in user's own inbox; cancel_selected passes none.
  co_await std::move(batch);
}

Work<void> BroadcastListController::cancel_selected() {
  return as_change(this, changes("change_broadcasts_cancel"), run_cancel_selected(this));
}

Task<void> BroadcastListController::run_cancel_selected(BroadcastListController* self) {
  std::vector<std::string> ids;
  // Selected rows that are already sent or canceled are skipped: of three selected rows with one
  // pending, one id is sent.
  for (const auto& item : self->filtered_items())
    if (item.is_pending() && self->is_selected(item.id)) ids.push_back(item.id);
  if (ids.empty() || self->any_flag()) co_return;
  auto batch = run_batch<BroadcastBatchCanceledResult>(
      self, [self, ids]() mutable { return self->use_cases().cancel_broadcasts_batch(std::move(ids)); },
      [self](const BroadcastBatchCanceledResult& result) {
        if (!self->show_errors(result.errors) && self->env_.show_info)
          self->env_.show_info("admin_broadcast_canceled");
      });
  co_await std::move(batch);
}

Work<bool> BroadcastListController::cancel_broadcast(std::string id) {
  return as_change(this, changes("change_broadcast_cancel"), run_cancel(this, std::move(id)));
}

Task<bool> BroadcastListController::run_cancel(BroadcastListController* self, std::string id) {
  if (self->any_flag()) co_return false;
  self->begin_action();
  bool done = false;
  try {
    // `id` is passed without a move because it is needed again below to take the row out of the
    // selection.
    auto call = self->use_cases().cancel_broadcast(id);
    NotificationBroadcast canceled = co_await std::move(call);
    (void)canceled;
    if (self->env_.show_info) self->env_.show_info("admin_broadcast_canceled");
    self->selected_.erase(id);
    auto reload = self->load_first(true);
    co_await std::move(reload);
    // Set only after the reload, so a throw from the request or from the reload is reported and
    // leaves the result false. end_action stands after the catch block and therefore runs either
    // way.
    done = true;
  } catch (...) {
    self->report_error(std::current_exception());
  }
  self->end_action();
  co_return done;
}

Work<bool> BroadcastListController::create_broadcast(CreateBroadcastInput input) {
  return as_change(this, changes("change_broadcast_create"), run_create(this, std::move(input)));
}

Task<bool> BroadcastListController::run_create(BroadcastListController* self, CreateBroadcastInput input) {
  if (self->any_flag()) co_return false;
  self->begin_action();
  bool done = false;
  try {
    auto call = self->use_cases().create_broadcast(std::move(input));
    NotificationBroadcast created = co_await std::move(call);
    (void)created;
    if (self->env_.show_info) self->env_.show_info("admin_broadcast_created");
    // A creation starts the list afresh with nothing selected, whereas canceling one broadcast
    // only removes that id from the selection.
    self->clear_selection();
    auto reload = self->load_first(false);
    co_await std::move(reload);
    done = true;
  } catch (...) {
    self->report_error(std::current_exception());
  }
  self->end_action();
  co_return done;
}

Work<bool> BroadcastListController::purge_recipients(std::string broadcast_id,
                                                     std::vector<std::string> user_ids) {
  return as_change(this, changes("change_broadcast_purge"),
                   run_purge(this, std::move(broadcast_id), std::move(user_ids)));
}

Task<bool> BroadcastListController::run_purge(BroadcastListController* self, std::string id,
                                              std::vector<std::string> users) {
  // The root check is repeated here, as the action can be called with any broadcast id and does
  // not depend on can_delete_selected().
  if (!self->is_root() || self->any_flag() || users.empty()) co_return false;
  self->begin_action();
  bool done = false;
  try {
    auto call = self->use_cases().purge_broadcast_recipients(std::move(id), std::move(users));
    BroadcastBatchDeletedResult result = co_await std::move(call);
    std::vector<std::string> fatal;
    // Splits off the errors that matter. For {"U1 is not a recipient", "timeout"} only "timeout"
    // is shown and the result is false; with the first error alone the success event appears and
    // the result is true.
    for (const auto& e : result.errors)
      if (is_purge_fatal_error(e)) fatal.push_back(e);
    if (!self->show_errors(fatal) && self->env_.show_event) self->env_.show_event("issues.inbox_purged");
    // Runs even when some errors were fatal, since the other recipients' entries may have been
    // purged.
    if (self->env_.refresh_inbox) {
      auto refresh = self->env_.refresh_inbox();
      co_await std::move(refresh);
    }
    auto reload = self->load_first(true);
    co_await std::move(reload);
    done = fatal.empty();
  } catch (...) {
    self->report_error(std::current_exception());
  }
  self->end_action();
  co_return done;
}

Work<std::vector<BroadcastTemplate>> BroadcastListController::load_templates_for_picker() {
  // Asks for page 1 with 100 entries; further templates are not fetched. No action flag is taken,
  // so the picker can load while the list is busy.
  auto call = use_cases().list_broadcast_templates(kTemplatesForPicker, 1);
  PaginatedBroadcastTemplates page = co_await std::move(call);
  co_return std::move(page.items);
}

Work<BroadcastTemplate> BroadcastListController::load_template(std::string id) {
  auto call = use_cases().get_broadcast_template(std::move(id));
  BroadcastTemplate found = co_await std::move(call);
  co_return found;
}

}  // namespace app
