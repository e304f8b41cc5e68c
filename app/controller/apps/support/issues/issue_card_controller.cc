/*
 * Runs the card of one issue: it loads the issue, polls for comments on a timer and carries out
 * the user's actions. Loaded issues and poll answers reach issue_ through replace_issue(), which
 * keeps poll_after_ in step with it. polling_ keeps polls from overlapping, while busy_, set by
 * begin_action(), holds them off during an action; a failed action goes through action_failed(),
 * which lets polling resume. Work may finish after detach(), so state is touched only after
 * testing detached_, while lists, inbox and user are still told of finished actions.
 */
#include "app/controller/apps/support/issues/issue_card_controller.h"

#include <algorithm>

#include "app/controller/apps/support/issues/issue_inbox_link.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/controller/apps/support/issues/issue_thread_rules.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/domain/entities/broadcast.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// An exception_ptr shows its type only when rethrown. Null and other exception types give nullptr,
// which the callers below take as "not this kind of error".
const ApiException* api_exception(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    // Points into the exception object the pointer keeps alive.
    return &e;
  } catch (...) {
  }
  return nullptr;
}

AppTooltipNotifier* tooltip_notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

Task<void> link_refresh() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<IssueInboxLink>() || !l.get<IssueInboxLink>().refresh) co_return;
  auto refresh = l.get<IssueInboxLink>().refresh();
  co_await std::move(refresh);
}

// Blank text counts as no note: "  " gives none, " done " gives "done".
std::optional<std::string> note_or_none(const std::string& text) {
  std::string trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

bool is_issue_missing_error(std::exception_ptr error) {
  const ApiException* e = api_exception(error);
  if (!e) return false;
  // One match is enough, since a failure may carry only some of these codes. 404 is HTTP's not
  // found and 5 is gRPC's NOT_FOUND.
  return e->http_status == 404 || e->grpc_status == 5 || e->code == 30000 || e->code == 30005;
}

bool is_issue_rate_limit_error(std::exception_ptr error) {
  const ApiException* e = api_exception(error);
  if (!e) return false;
  return e->http_status == 429 || e->code == 11000 || e->code == 11001 || e->code == 11002;
}

IssueCardEnvironment issue_card_environment() {
  auto& l = ServiceLocator::instance();
  IssueCardEnvironment env;
  // Looked up at each call, so the use cases may be registered after this environment is built.
  // The clock and the list sync below are fetched once, here.
  env.issues = []() -> IssuesUseCases* {
    auto& locator = ServiceLocator::instance();
    return locator.is_registered<IssuesUseCases>() ? &locator.get<IssuesUseCases>() : nullptr;
  };
  env.notifications = []() -> NotificationsUseCases* {
    auto& locator = ServiceLocator::instance();
    return locator.is_registered<NotificationsUseCases>() ? &locator.get<NotificationsUseCases>() : nullptr;
  };
  env.clock = l.is_registered<Clock>() ? &l.get<Clock>() : &Clock::system();
  env.sync = &IssuesListSync::instance();
  env.refresh_inbox = [] { return link_refresh(); };
  env.privileged = [] { return signed_in_user_privileged(); };
  env.root = [] { return signed_in_user_root(); };
  env.user_id = [] { return AuthService::instance().current_user_id().value_or(""); };
  env.show_error = [](std::exception_ptr error) {
    if (auto* n = tooltip_notifier()) n->show_error_from_exception(error, kUnknownErrorKey);
  };
  env.show_event = [](std::string key) {
    if (auto* n = tooltip_notifier()) n->show_event(key);
  };
  env.show_notice = [](std::string key, bool warning) {
    if (auto* n = tooltip_notifier()) {
      n->show_resolved(
          ResolvedAppMessage{warning ? AppMessageStatus::warn : AppMessageStatus::info, tr(TrKey(key)), key});
    }
  };
  return env;
}

IssueCardController::IssueCardController(IssueCardEnvironment env, std::string issue_id,
                                         std::optional<bool> admin_mode, std::optional<UserIssue> initial)
    : env_(std::move(env)),
      issue_id_(std::move(issue_id)),
      admin_mode_(admin_mode),
      issue_(std::move(initial)),
      scope_([this](std::exception_ptr error) {
        if (!detached_) show_error(error);
      }) {
  // An issue handed in at the start already sets the point from which comments are polled.
  if (issue_) poll_after_ = issue_poll_after(*issue_);
}

IssueCardController::~IssueCardController() {
  // The timer's callback holds this, so the timer goes before the members are torn down.
  timer_.reset();
}

void IssueCardController::detach() {
  detached_ = true;
  stop_live_timer();
  // Dropping the view's callbacks keeps work that finishes later from reaching a closed view; this
  // is why each one is tested before it is called.
  view_ = {};
}

IssuesUseCases* IssueCardController::issues() const {
  return env_.issues ? env_.issues() : nullptr;
}

void IssueCardController::show_error(std::exception_ptr error) {
  if (env_.show_error) env_.show_error(error);
}

void IssueCardController::changed() {
  if (!detached_) update({kRegion});
}

void IssueCardController::replace_issue(UserIssue issue) {
  // Computed before the move below, which leaves issue without its contents.
  poll_after_ = issue_poll_after(issue);
  issue_ = std::move(issue);
}

void IssueCardController::spawn(Task<void> work) {
  scope_.spawn(std::move(work));
}

void IssueCardController::open() {
  spawn(open_card());
}

Work<void> IssueCardController::open_card() {
  IssuesUseCases* uc = issues();
  if (!uc) {
    // With no use cases nothing will load, so the card must leave its loading state here.
    loading_ = false;
    changed();
    co_return;
  }
  try {
    auto call = uc->get_issue(issue_id_);
    UserIssue loaded = co_await std::move(call);
    if (detached_) co_return;
    replace_issue(std::move(loaded));
    loading_ = false;
    changed();
    if (view_.scroll_to_end) view_.scroll_to_end(true);
    if (issue_->is_active()) {
      // The first poll runs at once instead of one interval after opening.
      auto first = tick();
      co_await std::move(first);
      start_live_timer();
    }
  } catch (...) {
    if (detached_) co_return;
    std::exception_ptr error = std::current_exception();
    if (is_issue_missing_error(error)) {
      handle_issue_missing();
      co_return;
    }
    show_error(error);
    loading_ = false;
    changed();
  }
}

void IssueCardController::start_live_timer(std::chrono::milliseconds interval) {
  if (detached_ || !env_.clock) return;
  // A card without a loaded issue, or whose status ends polling, gets no timer, so callers may
  // call this without checking first.
  if (!issue_ || should_stop_issue_poll(issue_->status)) {
    stop_live_timer();
    return;
  }
  // Kept for the following beats as well: after a rate limit the slow pace lasts until a later
  // call brings another interval, because a successful tick() leaves a running timer alone.
  interval_ = interval;
  arm_timer();
}

void IssueCardController::arm_timer() {
  // Periodic: every beat arms the next one before its poll runs.
  timer_ = env_.clock->start_timer(interval_, [this] {
    // Armed before the poll so that tick() has the last word: it may stop or slow the timer just
    // set.
    arm_timer();
    spawn(tick());
  });
}

void IssueCardController::stop_live_timer() {
  timer_.reset();
}

Work<void> IssueCardController::tick() {
  // A beat that falls into a running poll or action is dropped, not queued; the next one is
  // already armed.
  if (detached_ || polling_ || busy_) co_return;
  if (!issue_ || should_stop_issue_poll(issue_->status)) {
    stop_live_timer();
    co_return;
  }
  IssuesUseCases* uc = issues();
  if (!uc) co_return;
  polling_ = true;
  try {
    auto call = uc->poll_comments(issue_id_, poll_after_);
    IssueCommentPoll answer = co_await std::move(call);
    if (detached_ || !issue_) {
      polling_ = false;
      co_return;
    }
    // Asked before changed() redraws the thread, since new comments move its bottom. Without the
    // callback the reader counts as being at the end.
    const bool near = !view_.near_thread_bottom || view_.near_thread_bottom();
    bool moved = false;
    UserIssue merged = apply_issue_comment_poll(*issue_, answer, &moved);
    // Both comparisons need the old issue_, so they come before replace_issue(). With 4 comments
    // held and 5 after the merge, new_comments is true.
    const bool new_comments = merged.comments.size() > issue_->comments.size();
    const bool status_changed = merged.status != issue_->status;
    if (moved) replace_issue(std::move(merged));
    peer_open_ = answer.peer_open;
    changed();
    // The first answered poll refreshes the inbox even without new comments; later ones do so only
    // when comments arrived. It is spawned so that the poll does not wait for it.
    if (!inbox_refreshed_ || new_comments) {
      inbox_refreshed_ = true;
      spawn(refresh_inbox());
    }
    if (status_changed && env_.sync) env_.sync->notify_changed();
    // A reader who has scrolled up is left in place, unless a comment of their own was just sent:
    // send_comment() sets scroll_pending_ for that case.
    if (new_comments && (near || scroll_pending_)) {
      scroll_pending_ = false;
      if (view_.scroll_to_end) view_.scroll_to_end(false);
    }
    polling_ = false;
    if (should_stop_issue_poll(issue_->status)) {
      stop_live_timer();
      // The issue was closed from elsewhere while the card was open, so it is loaded once more in
      // full; no later poll would do that.
      if (status_changed) {
        auto reload = refresh_closed_card();
        co_await std::move(reload);
      }
    } else if (!timer_) {
      start_live_timer();
    }
  } catch (...) {
    polling_ = false;
    if (detached_) co_return;
    std::exception_ptr error = std::current_exception();
    if (is_issue_missing_error(error)) {
      handle_issue_missing();
    } else if (is_issue_rate_limit_error(error)) {
      // Too many requests: polling goes on at the slower pace. Other failures are not shown and
      // leave the timer as it is, so its next beat tries again.
      start_live_timer(kSlowInterval);
    }
  }
}

Task<void> IssueCardController::refresh_closed_card() {
  IssuesUseCases* uc = issues();
  if (!uc) co_return;
  try {
    auto call = uc->get_issue(issue_id_);
    UserIssue loaded = co_await std::move(call);
    if (detached_) co_return;
    replace_issue(std::move(loaded));
    // Polling has stopped, so no answer would reset this flag, and the peer would seem present for
    // good.
    peer_open_ = false;
    changed();
  } catch (...) {
    if (!detached_ && is_issue_missing_error(std::current_exception())) handle_issue_missing();
  }
}

// Also serves a card that is already detached: the lists, the inbox and the user are told, and
// only the closing is skipped.
void IssueCardController::handle_issue_missing() {
  stop_live_timer();
  if (env_.sync) env_.sync->notify_removed(issue_id_);
  spawn(refresh_inbox());
  if (env_.show_notice) env_.show_notice("issue_deleted", true);
  if (!detached_ && view_.close) view_.close();
}

Task<void> IssueCardController::refresh_inbox() {
  if (!env_.refresh_inbox) co_return;
  auto refresh = env_.refresh_inbox();
  co_await std::move(refresh);
}

void IssueCardController::did_change_app_lifecycle(bool resumed) {
  if (detached_) return;
  if (!resumed) {
    stop_live_timer();
    return;
  }
  // Polls at once to catch up on the time in the background, then restarts the timer, which stays
  // off for a closed issue.
  spawn(tick());
  start_live_timer();
}

void IssueCardController::set_composer(std::string text) {
  composer_ = std::move(text);
  changed();
}

void IssueCardController::set_attachments(std::vector<IssueAttachment> files) {
  attachments_ = std::move(files);
  changed();
}

Work<void> IssueCardController::send_comment() {
  co_await changes("change_issue_comment");
  // sending_ blocks only a second send. tick() does not test it, so polling goes on while a
  // comment is under way.
  if (sending_ || busy_) co_return;
  const std::string body = text::trim(composer_);
  // Files without text are a valid comment, and so is text without files.
  if (body.empty() && attachments_.empty()) {
    show_error(std::make_exception_ptr(ApiException(0, std::nullopt, std::nullopt, "", std::nullopt,
                                                    std::nullopt, std::string("issues.comment_empty"))));
    co_return;
  }
  IssuesUseCases* uc = issues();
  if (!uc) co_return;
  sending_ = true;
  changed();
  try {
    auto call = uc->add_comment(issue_id_, body, attachments_);
    UserIssue updated = co_await std::move(call);
    // The comment is stored by now, so the lists, the inbox and the user are told before the
    // detached_ test below.
    if (env_.sync) env_.sync->notify_changed();
    auto refresh = refresh_inbox();
    co_await std::move(refresh);
    if (env_.show_event) env_.show_event("issues.commented");
    if (detached_) co_return;
    // The text and the files are cleared only after success; a failed send leaves both for another
    // try.
    composer_.clear();
    replace_issue(std::move(updated));
    attachments_.clear();
    sending_ = false;
    scroll_pending_ = true;
    changed();
    if (view_.focus_composer) view_.focus_composer();
    if (view_.scroll_to_end) view_.scroll_to_end(true);
  } catch (...) {
    // The card may be closed: the failure is still told, its state left.
    std::exception_ptr error = std::current_exception();
    if (is_issue_missing_error(error)) {
      handle_issue_missing();
      co_return;
    }
    show_error(error);
    if (detached_) co_return;
    sending_ = false;
    changed();
  }
}

Work<void> IssueCardController::delete_comment(std::string comment_id) {
  co_await changes("change_issue_comment_delete");
  IssuesUseCases* uc = issues();
  if (!uc) co_return;
  try {
    auto call = uc->delete_comment(issue_id_, comment_id);
    co_await std::move(call);
    if (!detached_ && issue_) {
      // The comment is taken out of a copy of the held list instead of loading the issue again;
      // replace_issue() then works out poll_after_ for the shorter list.
      std::vector<IssueComment> kept = issue_->comments;
      std::erase_if(kept, [&comment_id](const IssueComment& c) { return c.id == comment_id; });
      replace_issue(issue_->copy_with(std::move(kept)));
      changed();
    }
    auto refresh = refresh_inbox();
    co_await std::move(refresh);
    if (env_.show_event) env_.show_event("issues.comment_deleted");
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    if (is_issue_missing_error(error)) {
      handle_issue_missing();
    } else {
      show_error(error);
    }
  }
}

// Undoes begin_action(): clears busy_ and restarts the polling it stopped. For a missing issue
// neither happens, as the card closes.
void IssueCardController::action_failed(std::exception_ptr error) {
  // Told even when the card has closed meanwhile: the user asked for it.
  if (is_issue_missing_error(error)) {
    handle_issue_missing();
    return;
  }
  show_error(error);
  if (detached_) return;
  busy_ = false;
  changed();
  start_live_timer();
}

// After true the caller holds busy_ and must end by closing the card, clearing busy_ or calling
// action_failed(). False means no use cases or an action already running. The test of issues()
// here is what lets callers use its result unchecked right after.
bool IssueCardController::begin_action() {
  if (!issues() || busy_) return false;
  stop_live_timer();
  busy_ = true;
  changed();
  return true;
}

// Leaves busy_ set, so a card that is closing accepts no further action.
Task<void> IssueCardController::close_after_action(std::string event) {
  auto refresh = refresh_inbox();
  co_await std::move(refresh);
  if (env_.show_event) env_.show_event(event);
  if (!detached_ && view_.close) view_.close();
}

Work<void> IssueCardController::resolve(std::vector<IssueAttachment> files, std::string note) {
  co_await changes("change_issue_resolve");
  if (!begin_action()) co_return;
  try {
    auto call = issues()->resolve(issue_id_, note_or_none(note), std::move(files));
    co_await std::move(call);
    // The lists follow the card's own close; one answered after the card
    // closed reloads them.
    if (detached_ && env_.sync) env_.sync->notify_changed();
    auto close = close_after_action("issues.resolved");
    co_await std::move(close);
  } catch (...) {
    action_failed(std::current_exception());
  }
}

Work<void> IssueCardController::withdraw(std::string reason) {
  co_await changes("change_issue_withdraw");
  if (!begin_action()) co_return;
  try {
    auto call = issues()->withdraw(issue_id_, note_or_none(reason));
    co_await std::move(call);
    // The lists follow the card's own close; one answered after the card
    // closed reloads them.
    if (detached_ && env_.sync) env_.sync->notify_changed();
    auto close = close_after_action("issues.withdrawn");
    co_await std::move(close);
  } catch (...) {
    action_failed(std::current_exception());
  }
}

Work<void> IssueCardController::unresolve() {
  co_await changes("change_issue_reopen");
  if (!begin_action()) co_return;
  try {
    IssuesUseCases* uc = issues();
    auto call = uc->unresolve(issue_id_);
    co_await std::move(call);
    // Unlike after resolve() or withdraw() the card stays open, so it needs the reopened issue;
    // start_live_timer() below decides from the new status whether polling resumes.
    auto reload = uc->get_issue(issue_id_);
    UserIssue loaded = co_await std::move(reload);
    auto refresh = refresh_inbox();
    co_await std::move(refresh);
    if (env_.sync) env_.sync->notify_changed();
    if (env_.show_event) env_.show_event("issues.reopened");
    if (detached_) co_return;
    replace_issue(std::move(loaded));
    busy_ = false;
    changed();
    start_live_timer();
  } catch (...) {
    action_failed(std::current_exception());
  }
}

Work<void> IssueCardController::delete_issue() {
  co_await changes("change_issue_delete");
  if (!begin_action()) co_return;
  try {
    auto call = issues()->delete_issue(issue_id_);
    co_await std::move(call);
    // Names the deleted issue and is sent whether or not the card is still open, where resolve()
    // and withdraw() notify only from a detached card.
    if (env_.sync) env_.sync->notify_removed(issue_id_);
    auto close = close_after_action("issues.deleted");
    co_await std::move(close);
  } catch (...) {
    action_failed(std::current_exception());
  }
}

// Works apart from the issue: it sets no busy_, so polling and the other actions go on meanwhile.
// False covers both missing use cases and a failed call.
Work<bool> IssueCardController::create_notification(CreateBroadcastInput input) {
  co_await changes("change_issue_notification");
  NotificationsUseCases* uc = env_.notifications ? env_.notifications() : nullptr;
  if (!uc) co_return false;
  try {
    auto call = uc->create_broadcast(std::move(input));
    NotificationBroadcast created = co_await std::move(call);
    (void)created;
    if (env_.show_notice) env_.show_notice("admin_broadcast_created", false);
    co_return true;
  } catch (...) {
    show_error(std::current_exception());
    co_return false;
  }
}

bool IssueCardController::privileged() const {
  return env_.privileged && env_.privileged();
}

bool IssueCardController::root() const {
  return env_.root && env_.root();
}

bool IssueCardController::is_author() const {
  if (!issue_) return false;
  const std::string me = env_.user_id ? env_.user_id() : std::string();
  // An empty user id matches nobody, not even an issue whose reporter_id is empty.
  return !me.empty() && me == issue_->reporter_id;
}

bool IssueCardController::active() const {
  return issue_ && issue_->is_active();
}

// Decides whose side the thread is drawn from. Without a fixed mode, privileged users see their
// own issue as its author.
bool IssueCardController::reviewer_view() const {
  if (admin_mode_) return *admin_mode_;
  return privileged() && !is_author();
}

// Differs from reviewer_view() only for a privileged author without a fixed mode: the thread shows
// the author's side (false there), yet this is true, so the card offers resolve and not withdraw.
bool IssueCardController::reviewer_for_actions() const {
  if (admin_mode_) return *admin_mode_;
  return privileged();
}

bool IssueCardController::show_resolve() const {
  // The privilege is tested as well, because a fixed admin_mode_ of true alone must not offer the
  // action.
  return active() && privileged() && reviewer_for_actions();
}

bool IssueCardController::show_withdraw() const {
  return active() && is_author() && !reviewer_for_actions();
}

bool IssueCardController::show_reopen() const {
  return root() && issue_ && issue_->status == "resolved";
}

bool IssueCardController::can_comment() const {
  return active() && !busy_ && (is_author() || privileged());
}

bool IssueCardController::can_send_comment() const {
  return !sending_ && !busy_ && (!text::trim(composer_).empty() || !attachments_.empty());
}

bool IssueCardController::own_side(const IssueComment& comment) const {
  const bool admin_comment = comment.author_kind == "admin";
  // For a reviewer the admins' comments are their own side; for everyone else it is every comment
  // of another kind.
  return reviewer_view() ? admin_comment : !admin_comment;
}

std::string IssueCardController::comment_author(const IssueComment& comment) const {
  if (comment.author_kind == "admin") {
    // An admin's address is shown only to privileged users; others see the general label.
    if (privileged() && !comment.author_email.empty()) return comment.author_email;
    return tr("issue_comment_author_admin");
  }
  return comment.author_email.empty() ? tr("issue_comment_author_user") : comment.author_email;
}

bool IssueCardController::comment_watching(const IssueComment& comment) const {
  if (!active()) return false;
  // The viewer's own side counts as watching while the issue is active; the other side follows
  // peer_open_ from the last poll.
  return own_side(comment) || peer_open_;
}

bool IssueCardController::author_is_watching(bool resolution) const {
  if (!active()) return false;
  // The opening message is the reporter's, the resolution the reviewer's.
  const bool own = resolution ? reviewer_view() : !reviewer_view();
  return own || peer_open_;
}

std::string IssueCardController::short_number() const {
  // Until the issue has loaded, the id the card was opened with serves instead.
  return issue_log_id_fragment(issue_ ? issue_->id : issue_id_);
}

}  // namespace app
