/*
 * Keeps a badge count of open plus in-progress issues for privileged users. Once started, the
 * timer, the list-sync signal, the inbox listener and the app's return to the foreground all lead
 * to refresh(), which lets one run read at a time and folds further requests into a repeat. stop()
 * detaches the sources, invalidates the current run and sets the count to 0, so a read finishing
 * later cannot bring an old number back.
 */
#include "app/controller/apps/support/issues/admin_issues_badge_service.h"

#include <algorithm>
#include <limits>

#include "app/controller/apps/support/issues/issue_inbox_link.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/session/auth_service.h"

namespace app {

// A pass's failed reads end that pass (refresh); nothing else is dropped.
AdminIssuesBadgeService::AdminIssuesBadgeService(AdminIssuesBadgeEnvironment env) : env_(std::move(env)) {}

// The callbacks capture `this`, so they are detached before the members go. stop() is not called,
// so no count change is emitted during destruction.
AdminIssuesBadgeService::~AdminIssuesBadgeService() {
  timer_.reset();
  sync_listener_.disconnect();
  inbox_listener_.disconnect();
  lifecycle_listener_.disconnect();
}

// The service is registered on first use; one registered earlier is returned as it is.
AdminIssuesBadgeService& AdminIssuesBadgeService::instance() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<AdminIssuesBadgeService>()) {
    locator.register_lazy<AdminIssuesBadgeService>(
        [] { return std::make_shared<AdminIssuesBadgeService>(default_environment()); });
  }
  return locator.get<AdminIssuesBadgeService>();
}

AdminIssuesBadgeEnvironment AdminIssuesBadgeService::default_environment() {
  auto& l = ServiceLocator::instance();
  AdminIssuesBadgeEnvironment env;
  env.clock = &l.get<Clock>();
  if (l.is_registered<LifecycleRelay>()) env.lifecycle = &l.get<LifecycleRelay>();
  env.sync = &IssuesListSync::instance();
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  env.privileged = [] { return signed_in_user_privileged(); };
  // Looked up at each refresh, so use cases registered later are still found. The lifecycle relay
  // and the inbox link, by contrast, are checked only once, when this environment is built.
  env.use_cases = []() -> IssuesUseCases* {
    auto& locator = ServiceLocator::instance();
    return locator.is_registered<IssuesUseCases>() ? &locator.get<IssuesUseCases>() : nullptr;
  };
  if (l.is_registered<IssueInboxLink>()) {
    env.watch_inbox = [](std::function<void()> listener) {
      auto& link = ServiceLocator::instance().get<IssueInboxLink>();
      return link.watch_revision ? link.watch_revision(std::move(listener)) : sigc::connection();
    };
  }
  return env;
}

// Calling this again while started only asks for another refresh; timer and listeners are not set
// up twice. For a user without the privilege it acts as stop().
void AdminIssuesBadgeService::start() {
  if (!(env_.privileged && env_.privileged())) {
    stop();
    return;
  }
  if (!started_) {
    started_ = true;
    if (!listening_) {
      if (env_.sync) sync_listener_ = env_.sync->signal_changed().connect([this] { on_changed(); });
      if (env_.watch_inbox) inbox_listener_ = env_.watch_inbox([this] { on_changed(); });
      listening_ = true;
    }
    start_timer();
    if (env_.lifecycle) {
      lifecycle_listener_ = env_.lifecycle->signal_resumed_changed().connect(
          [this](bool resumed) { on_lifecycle_changed(resumed); });
    }
  }
  spawn_refresh();
}

void AdminIssuesBadgeService::stop() {
  timer_.reset();
  if (listening_) {
    sync_listener_.disconnect();
    inbox_listener_.disconnect();
    listening_ = false;
  }
  if (started_) lifecycle_listener_.disconnect();
  started_ = false;
  refresh_again_ = false;
  // refreshing_ is deliberately left alone: a refresh still awaiting its reads clears it itself. A
  // start() in the meantime then only sets refresh_again_ instead of running a second refresh in
  // parallel.
  runs_.invalidate();
  set_count(0);
}

// Assigning timer_ replaces the previous timer, so calling this also switches to the interval that
// fits resumed_.
void AdminIssuesBadgeService::start_timer() {
  interval_ = resumed_ ? std::chrono::milliseconds(kForegroundInterval)
                       : std::chrono::milliseconds(kBackgroundInterval);
  timer_ = env_.clock->start_timer(interval_, [this] { on_tick(); });
}

void AdminIssuesBadgeService::on_tick() {
  // The timer is periodic: the next beat is armed before this one's pass.
  start_timer();
  spawn_refresh();
}

void AdminIssuesBadgeService::on_changed() {
  spawn_refresh();
}

void AdminIssuesBadgeService::spawn_refresh() {
  scope_.spawn(refresh());
}

// Coming back while signed in refreshes at once and counts the next interval from now. Otherwise
// only the timer is restarted with the interval for the new state.
void AdminIssuesBadgeService::on_lifecycle_changed(bool resumed) {
  resumed_ = resumed;
  if (resumed && started_ && env_.signed_in && env_.signed_in()) {
    timer_.reset();
    spawn_refresh();
    start_timer();
  } else if (started_) {
    start_timer();
  }
}

void AdminIssuesBadgeService::set_count(int value) {
  // Listeners hear only real changes, and count_ is stored first so that a listener reading it
  // sees the new value.
  if (value == count_) return;
  count_ = value;
  count_source_.set(value);
  count_changed_.emit(value);
}

// Only the page's total is used, not its items. A failed read answers 0 instead of throwing, so
// the other status still counts: 5 open issues and a failed "in_progress" read give 5.
Task<std::int64_t> AdminIssuesBadgeService::total_for(IssuesUseCases* use_cases, std::string status) {
  try {
    auto call = use_cases->list_all(1, 1, std::move(status));
    PaginatedIssues page = co_await std::move(call);
    co_return page.total;
  } catch (...) {
    co_return 0;
  }
}

Work<void> AdminIssuesBadgeService::refresh() {
  if (!started_) co_return;
  if (!(env_.privileged && env_.privileged())) {
    set_count(0);
    co_return;
  }
  IssuesUseCases* use_cases = env_.use_cases ? env_.use_cases() : nullptr;
  // Without use cases the last count stays, whereas a lost privilege above resets it to 0.
  if (!use_cases) co_return;
  // Requests arriving during a pass are merged: three changes while it awaits cause one more pass,
  // not three.
  if (refreshing_) {
    refresh_again_ = true;
    co_return;
  }
  refreshing_ = true;
  do {
    // Cleared before the reads, so a request made while they are awaited is not lost.
    refresh_again_ = false;
    // Each pass belongs to the run it starts in: a sign-out and a new
    // sign-in while it runs make its count stale, but the refresh the new
    // run asked for meanwhile still follows.
    const Generation::Ticket run = runs_.current();
    try {
      auto open_call = total_for(use_cases, "open");
      const std::int64_t open = co_await std::move(open_call);
      auto progress_call = total_for(use_cases, "in_progress");
      const std::int64_t in_progress = co_await std::move(progress_call);
      // A pass that outlived a stop leaves the stopped badge at 0.
      if (runs_.is_current(run)) {
        // Negative totals count as 0, so -1 and 3 give 3. The sum is made in 64 bits and capped at
        // the largest int before it is narrowed.
        const std::int64_t total = std::max<std::int64_t>(open, 0) + std::max<std::int64_t>(in_progress, 0);
        set_count(static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max())));
      }
    } catch (...) {
      // Ends this pass without touching the count.
    }
  } while (refresh_again_ && started_ && env_.signed_in && env_.signed_in());
  refreshing_ = false;
}

}  // namespace app
