#include "app/helpers/services/notifications/notifications_inbox_service.h"

#include <algorithm>

#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"

namespace app {

bool suppress_os_inbox_popup(AppLifecycleState state, bool push_active, int hiding_watchers) {
  const bool resumed = state == AppLifecycleState::resumed;
  return (hiding_watchers > 0 && resumed) || (push_active && !resumed);
}

bool same_preview(const std::vector<AppNotification>& a, const std::vector<AppNotification>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].read_at != b[i].read_at) return false;
  }
  return true;
}

// A poll's failure ends its pass (poll_passes) and the desktop side's own
// failures stay there (detached); nothing else is dropped.
NotificationsInboxService::NotificationsInboxService(NotificationsInboxEnvironment env)
    : env_(std::move(env)) {}

NotificationsInboxService::~NotificationsInboxService() {
  timer_.reset();
  if (started_) {
    if (env_.observe_lifecycle) env_.observe_lifecycle(false);
    if (env_.unbind_window_events) env_.unbind_window_events();
  }
}

NotificationsInboxService& NotificationsInboxService::instance() {
  return ServiceLocator::instance().get<NotificationsInboxService>();
}

NotificationsUseCases* NotificationsInboxService::use_cases() const {
  return env_.use_cases ? env_.use_cases() : nullptr;
}

bool NotificationsInboxService::signed_in() const {
  return env_.signed_in && env_.signed_in();
}

std::chrono::milliseconds NotificationsInboxService::poll_interval() const {
  return watchers_ > 0 ? kWatchedInterval : kIdleInterval;
}

void NotificationsInboxService::cancel_timer() {
  timer_.reset();
}

void NotificationsInboxService::start_timer() {
  cancel_timer();
  if (!env_.clock) return;
  timer_ = env_.clock->start_timer(poll_interval(), [this] { tick(); });
}

void NotificationsInboxService::tick() {
  // Periodic: the next tick is armed before this one's poll runs.
  timer_ = env_.clock->start_timer(poll_interval(), [this] { tick(); });
  scope_.spawn(refresh());
}

Task<void> NotificationsInboxService::detached(Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {
    // The desktop side reports nothing to the inbox.
  }
}

void NotificationsInboxService::start() {
  if (started_) {
    scope_.spawn(refresh());
    return;
  }
  started_ = true;
  start_timer();
  if (env_.observe_lifecycle) env_.observe_lifecycle(true);
  if (env_.bind_window_events) env_.bind_window_events([this] { on_window_iconified(); });
  scope_.spawn(start_sequence());
}

Task<void> NotificationsInboxService::start_sequence() {
  // A failing step skips the rest; the timer polls anyway.
  try {
    if (env_.os_bind_session) {
      auto bind = env_.os_bind_session(env_.user_id ? env_.user_id().value_or("") : std::string());
      co_await std::move(bind);
    }
    if (env_.push_bind_session) {
      auto bind = env_.push_bind_session();
      co_await std::move(bind);
    }
  } catch (...) {
    co_return;
  }
  auto poll = refresh();
  co_await std::move(poll);
}

void NotificationsInboxService::stop() {
  if (!started_) return;
  cancel_timer();
  if (env_.observe_lifecycle) env_.observe_lifecycle(false);
  if (env_.unbind_window_events) env_.unbind_window_events();
  unread_count_.set(0);
  preview_.clear();
  preview_changed_.emit();
  locally_read_.clear();
  all_read_ = false;
  watchers_ = 0;
  hiding_watchers_ = 0;
  again_ = false;
  pending_force_ = false;
  started_ = false;
  ++session_;
  if (env_.os_clear_session) scope_.spawn(detached(env_.os_clear_session()));
  if (env_.push_clear_session) scope_.spawn(detached(env_.push_clear_session()));
}

Work<void> NotificationsInboxService::refresh(bool force_revision) {
  if (!signed_in() || !use_cases()) co_return;
  if (in_flight_) {
    again_ = true;
    if (force_revision) pending_force_ = true;
    co_return;
  }
  // A caller may drop this frame mid-poll (a screen awaiting it closes):
  // the mark goes with the frame, or every later poll would only ask for
  // another pass of a poll that no longer runs.
  struct InFlightMark {
    bool& flag;
    std::weak_ptr<const char> service;
    ~InFlightMark() {
      if (!service.expired()) flag = false;
    }
  };
  in_flight_ = true;
  InFlightMark mark{in_flight_, alive_};
  auto passes = poll_passes(force_revision);
  co_await std::move(passes);
}

Task<void> NotificationsInboxService::poll_passes(bool force_first) {
  bool first = true;
  do {
    const std::uint64_t session = session_;
    again_ = false;
    const bool force = (first && force_first) || pending_force_;
    pending_force_ = false;
    first = false;
    try {
      NotificationsUseCases* uc = use_cases();
      if (!uc) break;
      auto count_call = uc->unread_count();
      const std::int64_t count = co_await std::move(count_call);
      uc = use_cases();
      if (!uc) break;
      auto list_call = uc->list(kPreviewLimit, 1, true);
      PaginatedNotifications page = co_await std::move(list_call);
      // Signed out (or in again) while the answers were on their way.
      if (session != session_) continue;
      std::vector<AppNotification> unread;
      for (auto& item : page.items) {
        if (!item.read_at) unread.push_back(std::move(item));
      }
      publish(count, std::move(unread), force);
    } catch (...) {
      // A failed pass publishes nothing; the next tick tries again.
    }
  } while (again_ && signed_in());
}

void NotificationsInboxService::publish(std::int64_t count, std::vector<AppNotification> items, bool force) {
  if (!force && count == unread_count_.value() && same_preview(preview_, items)) return;
  unread_count_.set(count);
  preview_ = std::move(items);
  preview_changed_.emit();
  revision_.set(revision_.value() + 1);
  if (env_.os_sync_inbox) {
    const bool push = env_.push_active && env_.push_active();
    const bool suppress = suppress_os_inbox_popup(lifecycle_, push, hiding_watchers_);
    scope_.spawn(detached(env_.os_sync_inbox(suppress, unread_count_.value(), preview_)));
  }
}

void NotificationsInboxService::flush_desktop_os_toasts() {
  if (!env_.os_sync_inbox) return;
  scope_.spawn(detached(env_.os_sync_inbox(false, unread_count_.value(), preview_)));
}

void NotificationsInboxService::attach_watcher(bool hide_os_popup) {
  ++watchers_;
  if (hide_os_popup) ++hiding_watchers_;
  if (!started_) return;
  start_timer();
  scope_.spawn(refresh());
}

void NotificationsInboxService::detach_watcher(bool hide_os_popup) {
  if (watchers_ > 0) --watchers_;
  if (hide_os_popup && hiding_watchers_ > 0) --hiding_watchers_;
  if (started_) start_timer();
}

void NotificationsInboxService::apply_local_read(const std::string& id) {
  if (id.empty()) return;
  locally_read_.insert(id);
  std::vector<AppNotification> rest;
  for (const auto& item : preview_) {
    if (item.id != id) rest.push_back(item);
  }
  publish(std::max<std::int64_t>(0, unread_count_.value() - 1), std::move(rest), false);
}

void NotificationsInboxService::apply_local_read_all() {
  all_read_ = true;
  publish(0, {}, false);
}

bool NotificationsInboxService::was_marked_read(const std::string& id) const {
  return all_read_ || locally_read_.count(id) > 0;
}

Work<void> NotificationsInboxService::mark_read(std::string id) {
  NotificationsUseCases* uc = use_cases();
  if (!uc) co_return;
  // Also when the opener marked it read here already: the server is told
  // each time. A refusal reaches the caller; the local read stays until
  // the next poll brings the server's state.
  apply_local_read(id);
  auto call = uc->mark_read(id);
  co_await std::move(call);
  auto poll = refresh(true);
  co_await std::move(poll);
}

Work<void> NotificationsInboxService::mark_all_read() {
  NotificationsUseCases* uc = use_cases();
  if (!uc) co_return;
  apply_local_read_all();
  std::exception_ptr failure;
  try {
    auto call = uc->mark_all_read();
    co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // Whatever the outcome, "all" meant the items there were: a notification
  // that arrives later is unread and is marked on its own.
  all_read_ = false;
  if (failure) std::rethrow_exception(failure);
  auto poll = refresh(true);
  co_await std::move(poll);
}

void NotificationsInboxService::did_change_app_lifecycle_state(AppLifecycleState state) {
  lifecycle_ = state;
  if (!started_) return;
  if (state == AppLifecycleState::resumed && signed_in()) {
    cancel_timer();
    scope_.spawn(refresh());
    start_timer();
    return;
  }
  start_timer();
  if (signed_in() && (state == AppLifecycleState::inactive || state == AppLifecycleState::hidden ||
                      state == AppLifecycleState::paused)) {
    flush_desktop_os_toasts();
    scope_.spawn(refresh());
  }
}

void NotificationsInboxService::on_window_iconified() {
  if (!signed_in()) return;
  flush_desktop_os_toasts();
  scope_.spawn(refresh());
}

}  // namespace app
