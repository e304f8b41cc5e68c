/*
 * Runs a paged notification list that stays in step with the inbox service and marks rows read.
 * Loads go through the base class, with the unread filter and a guard that folds repeated reload
 * requests into one added here. An inbox revision first patches rows the inbox already counts as
 * read, then reloads silently or leaves reload_pending_ for the running load to serve. Markings
 * mute that reload while they write to the inbox themselves. on_init() attaches the watcher and
 * the listener, and on_close() or the destructor releases them.
 */
#include "app/controller/notifications/notifications_list_controller.h"

#include <algorithm>
#include <chrono>

#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// Lowercases through ICU rather than byte by byte, so Cyrillic text is matched without regard to
// case too.
std::string lower(std::string_view utf8) {
  std::string out;
  text::to_lower(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()))).toUTF8String(out);
  return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

DateTime now_local() {
  return DateTime::from_time_point(std::chrono::system_clock::now());
}

AppNotification read_now(const AppNotification& item) {
  return item.copy_with(now_local());
}

// Without registered storage the choice is not kept, and the result of the write is ignored.
Task<void> store_filter(bool flag) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<LocalStorage>()) co_return;
  auto store =
      l.get<LocalStorage>().set_list_filter_bool(NotificationsListController::kUnreadOnlyFilter, flag);
  const bool stored = co_await std::move(store);
  (void)stored;
}

AppTooltipNotifier* tooltip_notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

}  // namespace

// Stamps unread items that was_read knows with the current local time, not a time from the server.
// changed_out tells the caller whether a redraw is worthwhile; both it and was_read may be empty.
std::vector<AppNotification> apply_locally_read_notifications(
    std::vector<AppNotification> items, const std::function<bool(const std::string&)>& was_read,
    bool* changed_out) {
  bool changed = false;
  for (auto& item : items) {
    if (item.read_at || !was_read || !was_read(item.id)) continue;
    item = read_now(item);
    changed = true;
  }
  if (changed_out) *changed_out = changed;
  return items;
}

// Matches typed text against the status words, with q expected trimmed and in lower case. A part
// of a word is enough, so "rea" finds read and unread rows alike.
bool notification_status_matches_query(const AppNotification& item, const std::string& q) {
  if (!item.read_at) {
    // These whole words are also found inside the unread words, so without this test a search for
    // "read" would list unread rows.
    if (q == "прочитано" || q == "read") return false;
    for (std::string_view word : {"не прочитано", "непрочитано", "unread", "notifications_status_unread"}) {
      if (contains(word, q)) return true;
    }
    return false;
  }
  if (contains(q, "не ") || q == "unread" || q == "непрочитано") return false;
  for (std::string_view word : {"прочитано", "read", "notifications_status_read"}) {
    if (contains(word, q)) return true;
  }
  return false;
}

std::vector<AppNotification> filter_notification_items(const std::vector<AppNotification>& items,
                                                       const std::string& search, bool unread_only) {
  std::vector<AppNotification> kept;
  for (const auto& item : items) {
    if (!unread_only || !item.read_at) kept.push_back(item);
  }
  // Trimmed before the test, so a search of blanks alone filters nothing.
  const std::string q = lower(text::trim(search));
  if (q.empty()) return kept;
  std::vector<AppNotification> found;
  for (auto& item : kept) {
    if (contains(lower(item.title), q) || contains(lower(item.body), q) ||
        contains(lower(item.recipient_email), q) || notification_status_matches_query(item, q)) {
      found.push_back(std::move(item));
    }
  }
  return found;
}

std::string notification_status_label(const AppNotification& item) {
  return item.read_at ? tr("notifications_status_read") : tr("notifications_status_unread");
}

// Each callback looks its service up when called, so one that is not registered yields null, false
// or silence instead of an error, and one registered later is found.
NotificationsListEnvironment notifications_list_environment() {
  NotificationsListEnvironment env;
  env.use_cases = []() -> NotificationsUseCases* {
    auto& l = ServiceLocator::instance();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  env.load_unread_only = [] {
    auto& l = ServiceLocator::instance();
    return l.is_registered<LocalStorage>() &&
           l.get<LocalStorage>().get_list_filter_bool(NotificationsListController::kUnreadOnlyFilter);
  };
  env.store_unread_only = [](bool flag) { return store_filter(flag); };
  env.show_error = [](std::exception_ptr error) {
    if (auto* n = tooltip_notifier()) n->show_error_from_exception(error, kUnknownErrorKey);
  };
  env.show_error_text = [](std::string text) {
    if (auto* n = tooltip_notifier()) n->show_error_text(std::move(text));
  };
  return env;
}

NotificationsListController::NotificationsListController(AppearanceNotifier& appearance,
                                                         NotificationsInboxService& inbox,
                                                         NotificationsListEnvironment env)
    : ControllerFedList(appearance, kTableRegion, kToolbarRegion), inbox_(inbox), env_(std::move(env)) {}

NotificationsListController::~NotificationsListController() {
  // Tasks and the listener use this object, so they are stopped here as well for a list destroyed
  // without on_close(); watching_ keeps the watcher from being detached twice.
  scope_.cancel_all();
  revision_listener_.disconnect();
  if (watching_) inbox_.detach_watcher(true);
}

void NotificationsListController::on_init() {
  ControllerFedList::on_init();
  // Read before the first load, because fetch_page() sends this flag to the server.
  unread_only_ = env_.load_unread_only && env_.load_unread_only();
  inbox_.attach_watcher(true);
  watching_ = true;
  start_inbox_listen();
  start_load_first();
}

void NotificationsListController::on_close() {
  if (listening_) revision_listener_.disconnect();
  listening_ = false;
  if (watching_) inbox_.detach_watcher(true);
  watching_ = false;
  scope_.cancel_all();
  ControllerFedList::on_close();
}

void NotificationsListController::start_inbox_listen() {
  if (listening_ || closed()) return;
  revision_listener_ = inbox_.revision().signal_changed().connect([this] { on_inbox_revision(); });
  listening_ = true;
}

void NotificationsListController::on_inbox_revision() {
  if (closed()) return;
  // Patching comes before the tests below, so rows turn read on screen even while a reload is
  // muted or has to wait.
  patch_local_reads();
  if (inbox_mute_ || busy()) return;
  if (loading_ || loading_more_ || in_flight_) {
    // Several revisions during one load leave a single flag, and so a single reload.
    reload_pending_ = true;
    return;
  }
  scope_.spawn(load_first(true));
}

std::vector<AppNotification> NotificationsListController::with_local_reads(std::vector<AppNotification> items,
                                                                           bool* changed) const {
  return apply_locally_read_notifications(
      std::move(items), [this](const std::string& id) { return inbox_.was_marked_read(id); }, changed);
}

void NotificationsListController::patch_local_reads() {
  bool changed = false;
  auto patched = with_local_reads(items_, &changed);
  if (!changed) return;
  items_ = std::move(patched);
  update_all();
}

void NotificationsListController::on_rows_taken() {
  // A page may have been fetched before the server knew of a local read; stamping it here keeps
  // such rows from turning unread again.
  items_ = with_local_reads(std::move(items_), nullptr);
}

// Throws instead of returning null, so a missing service surfaces as a failure of the calling load
// or marking.
NotificationsUseCases& NotificationsListController::use_cases() {
  NotificationsUseCases* uc = env_.use_cases ? env_.use_cases() : nullptr;
  if (!uc) throw std::logic_error("The notifications service is not available.");
  return *uc;
}

void NotificationsListController::report_error(std::exception_ptr error) {
  if (env_.show_error) env_.show_error(error);
}

bool NotificationsListController::passes_own_filters(const AppNotification& item) const {
  return !unread_only_ || !item.read_at;
}

// Runs the shared filter on a one-item list; the unread test is switched off because
// passes_own_filters() makes it.
bool NotificationsListController::matches_search(const AppNotification& item,
                                                 const std::string& query) const {
  return !filter_notification_items({item}, query, false).empty();
}

Task<NotificationsListController::Page> NotificationsListController::fetch_page(std::int64_t page) {
  return use_cases().list(kPageSize, static_cast<std::int32_t>(page), unread_only_);
}

void NotificationsListController::run_pending_reload() {
  if (!reload_pending_ || closed()) return;
  // Cleared before the load starts, so a revision during that load can set it again.
  reload_pending_ = false;
  scope_.spawn(load_first(true));
}

Work<void> NotificationsListController::load_first(bool silent) {
  return as_work(this, run_load_first(this, silent));
}

Task<void> NotificationsListController::run_load_first(NotificationsListController* self, bool silent) {
  // A silent request gives way to the load in flight and is run after it; one that is not silent
  // goes ahead.
  if (silent && self->in_flight_) {
    self->reload_pending_ = true;
    co_return;
  }
  self->in_flight_ = true;
  self->reload_pending_ = false;
  auto load = self->ControllerFedList::load_first(silent);
  co_await std::move(load);
  self->in_flight_ = false;
  self->run_pending_reload();
}

Work<void> NotificationsListController::load_more() {
  return as_work(this, run_load_more(this));
}

Task<void> NotificationsListController::run_load_more(NotificationsListController* self) {
  // Refused at once while another load runs: a reload waiting for that one
  // keeps waiting.
  if (self->loading_ || self->loading_more_ || !self->has_more()) co_return;
  auto load = self->ControllerFedList::load_more();
  co_await std::move(load);
  // A revision that arrived while paging was put off; it is served now.
  self->run_pending_reload();
}

void NotificationsListController::toggle_show_unread_only() {
  if (any_flag()) return;
  unread_only_ = !unread_only_;
  // The choice is saved in its own task, so the reload does not wait for storage. The selection
  // goes because its rows may not be in the new list.
  if (env_.store_unread_only) scope_.spawn(env_.store_unread_only(unread_only_));
  clear_selection();
  start_load_first();
}

// Looks at loaded rows alone, so selected ids outside items_ are left out.
std::vector<AppNotification> NotificationsListController::selected_unread() const {
  std::vector<AppNotification> rows;
  for (const auto& item : items_) {
    if (!item.read_at && is_selected(item.id)) rows.push_back(item);
  }
  return rows;
}

// Does nothing when the id is no longer in the list, which can happen after a reload.
void NotificationsListController::replace(const std::string& id, AppNotification row) {
  auto it =
      std::find_if(items_.begin(), items_.end(), [&id](const AppNotification& n) { return n.id == id; });
  if (it != items_.end()) *it = std::move(row);
}

void NotificationsListController::start_mark_selected_read() {
  scope_.spawn(mark_selected_read());
}

namespace {

// Holds the flag set for the life of one marking; also when it fails or is
// dropped.
struct FlagHold {
  bool& flag;
  explicit FlagHold(bool& f) : flag(f) { flag = true; }
  ~FlagHold() { flag = false; }
  FlagHold(const FlagHold&) = delete;
  FlagHold& operator=(const FlagHold&) = delete;
};

Task<void> refresh_inbox(NotificationsInboxService* inbox) {
  auto refresh = inbox->refresh();
  co_await std::move(refresh);
}

}  // namespace

Work<bool> NotificationsListController::mark_read(std::string id) {
  const AppNotification* found = find_by_key(id);
  // A row that is gone or already read counts as done, without a call to the server.
  if (!found || found->read_at) co_return true;
  // Kept until it ends when the screen goes; its refusal is told wherever
  // the user is by then, once: here, not by whoever awaited it.
  co_await changes(kMarkReadChange);
  std::exception_ptr failure;
  {
    // The local read can make the inbox publish a revision; the mute keeps that from starting a
    // reload in the middle of the marking.
    FlagHold mute(inbox_mute_);
    try {
      inbox_.apply_local_read(id);
      // Shown read at once, also when the inbox had nothing to publish; a
      // refusal leaves it so while the user stays signed in.
      patch_local_reads();
      auto mark = use_cases().mark_read(id);
      co_await std::move(mark);
      // Looked up again, because a reload during the wait may have replaced the rows and left the
      // earlier pointer invalid.
      if (const AppNotification* row = find_by_key(id)) replace(id, read_now(*row));
      // The inbox's own answer comes once the mute is over.
      scope_.spawn(refresh_inbox(&inbox_));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  update_all();
  if (!failure) co_return true;
  report_error(failure);
  co_return false;
}

Work<void> NotificationsListController::mark_selected_read() {
  if (any_flag()) co_return;
  // Copied before waiting, so later changes to the selection do not alter what is marked.
  std::vector<AppNotification> rows = selected_unread();
  if (rows.empty()) co_return;
  // Kept until it ends when the screen goes; its refusal is told wherever
  // the user is by then.
  co_await changes(kMarkReadChange);
  auto many = mark_many(std::move(rows));
  co_await std::move(many);
}

Task<void> NotificationsListController::mark_many(std::vector<AppNotification> rows) {
  FlagHold marking(busy_);
  update_all();
  try {
    {
      // Covers the refresh too, so its revision does not start a reload beside the one below,
      // which runs after the mute has ended.
      FlagHold mute(inbox_mute_);
      std::vector<std::string> ids;
      for (const auto& row : rows) {
        inbox_.apply_local_read(row.id);
        ids.push_back(row.id);
      }
      patch_local_reads();
      auto batch = use_cases().mark_read_batch(ids);
      MarkNotificationsReadBatchResult result = co_await std::move(batch);
      if (!result.errors.empty() && env_.show_error_text) {
        std::string joined;
        for (const auto& e : result.errors) {
          if (!joined.empty()) joined += '\n';
          joined += e;
        }
        env_.show_error_text(std::move(joined));
      }
      for (const auto& id : ids) {
        if (const AppNotification* row = find_by_key(id)) replace(id, read_now(*row));
      }
      auto refresh = inbox_.refresh();
      co_await std::move(refresh);
    }
    // Reached only when neither the batch call nor the refresh throws; otherwise the selection
    // stays as it was.
    clear_selection();
    auto reload = load_first(true);
    co_await std::move(reload);
  } catch (...) {
    // The rows stay shown read (the inbox keeps their local reads).
    report_error(std::current_exception());
  }
  // Cleared by hand because the holder lets go only when the coroutine ends, after the redraw
  // below.
  busy_ = false;
  update_all();
}

// Legal items go first and are not marked. Other unread items must be marked before they open,
// unlike in the panel, where the marking runs beside the dialog or card.
Task<void> open_notification_from_list(InboxOpenEnvironment env,
                                       std::function<Work<bool>(std::string id)> mark_read,
                                       AppNotification item) {
  std::exception_ptr failure;
  try {
    if (item.is_legal_bundle()) {
      auto legal = env.show_legal_from_inbox();
      co_await std::move(legal);
      co_return;
    }
    if (!item.read_at) {
      // A refusal was shown by the controller already.
      auto mark = mark_read(item.id);
      const bool marked = co_await std::move(mark);
      if (!marked) co_return;
    }
    if (item.is_admin_broadcast()) {
      auto shown = env.open_broadcast(item);
      co_await std::move(shown);
      co_return;
    }
    if (item.links_to_user_issue() && env.open_issue_card) {
      std::optional<Task<void>> card =
          env.open_issue_card(item.issue_card_admin_mode().value_or(false), text::trim(item.entity_id));
      // Without a card nothing more happens, as the item is already read by now.
      if (card) {
        Task<void> closed = std::move(*card);
        co_await std::move(closed);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && env.show_error) env.show_error(failure);
}

}  // namespace app
