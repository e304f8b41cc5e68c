// The state of an open issue card: the issue as last loaded, polled or
// changed, its live comment thread (a poll every 3 s while the issue is open
// or in progress and the application is in the foreground, every 8 s after a
// rate-limit answer), the composer, and the actions that change the issue.
// The card's view asks for confirmations and notes and then calls in here;
// an issue that has gone on the server closes the card. No GTK.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/issue.h"

namespace app {

class IssuesUseCases;
class IssuesListSync;
class NotificationsUseCases;

// The issue has gone: HTTP 404, gRPC status 5, or code 30000 or 30005.
bool is_issue_missing_error(std::exception_ptr error);
// The server asks to slow down: HTTP 429, or code 11000, 11001 or 11002.
bool is_issue_rate_limit_error(std::exception_ptr error);

struct IssueCardEnvironment {
  // Null while not registered: nothing is loaded or polled.
  std::function<IssuesUseCases*()> issues;
  std::function<NotificationsUseCases*()> notifications;
  Clock* clock = nullptr;
  IssuesListSync* sync = nullptr;
  // The notifications inbox's refresh; may be empty.
  std::function<Task<void>()> refresh_inbox;
  std::function<bool()> privileged;
  std::function<bool()> root;
  std::function<std::string()> user_id;
  // Failures with the fallback "common.unknown_error".
  std::function<void(std::exception_ptr)> show_error;
  std::function<void(std::string key)> show_event;
  // The translated text of the key as a warning, or as information.
  std::function<void(std::string key, bool warning)> show_notice;
};

IssueCardEnvironment issue_card_environment();

class IssueCardController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "issue_card";
  static constexpr std::chrono::seconds kLiveInterval{3};
  static constexpr std::chrono::seconds kSlowInterval{8};

  // `admin_mode` unset: the side follows the viewer's roles.
  IssueCardController(IssueCardEnvironment env, std::string issue_id, std::optional<bool> admin_mode,
                      std::optional<UserIssue> initial);
  ~IssueCardController() override;

  // What the view does for the controller.
  struct ViewHooks {
    // Whether the thread is within 80 pixels of its end (true without a
    // scroll position).
    std::function<bool()> near_thread_bottom;
    std::function<void(bool instant)> scroll_to_end;
    // Closes the card with the answer true.
    std::function<void()> close;
    std::function<void()> focus_composer;
  };
  void set_view(ViewHooks hooks) { view_ = std::move(hooks); }
  // The card is gone: running work finishes but changes nothing.
  void detach();

  // Loads the issue and starts the live thread.
  void open();
  Work<void> open_card();
  // One poll with its merge.
  Work<void> tick();
  void did_change_app_lifecycle(bool resumed);

  void set_composer(std::string text);
  void set_attachments(std::vector<IssueAttachment> files);
  Work<void> send_comment();
  Work<void> delete_comment(std::string comment_id);
  Work<void> resolve(std::vector<IssueAttachment> files, std::string note);
  Work<void> withdraw(std::string reason);
  Work<void> unresolve();
  Work<void> delete_issue();
  // The broadcast of the notify action; true when created.
  Work<bool> create_notification(CreateBroadcastInput input);
  // Viewer facts.
  bool privileged() const;
  bool root() const;
  bool is_author() const;
  bool active() const;
  bool reviewer_view() const;
  bool reviewer_for_actions() const;
  bool show_resolve() const;
  bool show_withdraw() const;
  bool show_reopen() const;
  bool can_comment() const;
  bool can_send_comment() const;
  bool can_delete_comments() const { return root() && !busy_ && !sending_; }
  // Whether the author of a message stands on the viewer's side.
  bool own_side(const IssueComment& comment) const;
  std::string comment_author(const IssueComment& comment) const;
  // The presence dot of a comment, of the opening message and of the
  // resolution.
  bool comment_watching(const IssueComment& comment) const;
  bool author_is_watching(bool resolution) const;
  // The card's short number.
  std::string short_number() const;

  const std::string& issue_id() const noexcept { return issue_id_; }
  const std::optional<UserIssue>& issue() const noexcept { return issue_; }
  const std::string& poll_after() const noexcept { return poll_after_; }
  bool loading() const noexcept { return loading_; }
  bool busy() const noexcept { return busy_; }
  bool sending() const noexcept { return sending_; }
  bool polling() const noexcept { return polling_; }
  bool peer_open() const noexcept { return peer_open_; }
  bool timer_running() const noexcept { return static_cast<bool>(timer_); }
  std::chrono::milliseconds timer_interval() const noexcept { return interval_; }
  const std::string& composer() const noexcept { return composer_; }
  const std::vector<IssueAttachment>& attachments() const noexcept { return attachments_; }
  bool detached() const noexcept { return detached_; }

  void start_live_timer(std::chrono::milliseconds interval = kLiveInterval);
  void stop_live_timer();

 private:
  // Runs one of the card's own steps in its scope.
  void spawn(Task<void> work);
  void arm_timer();
  void replace_issue(UserIssue issue);
  void changed();
  Task<void> refresh_closed_card();
  void handle_issue_missing();
  Task<void> refresh_inbox();
  // Stops the timer and marks busy; false when no action may start.
  bool begin_action();
  // The inbox refreshed, the event shown, the card closed.
  Task<void> close_after_action(std::string event);
  // A failed action: missing, or shown with busy cleared and the timer
  // started again.
  void action_failed(std::exception_ptr error);
  IssuesUseCases* issues() const;
  void show_error(std::exception_ptr error);

  IssueCardEnvironment env_;
  ViewHooks view_;
  const std::string issue_id_;
  const std::optional<bool> admin_mode_;
  std::optional<UserIssue> issue_;
  std::string poll_after_;
  std::unique_ptr<TimerHandle> timer_;
  std::chrono::milliseconds interval_{0};
  bool loading_ = true;
  bool busy_ = false;
  bool sending_ = false;
  bool polling_ = false;
  bool peer_open_ = false;
  bool inbox_refreshed_ = false;
  bool scroll_pending_ = false;
  bool detached_ = false;
  std::vector<IssueAttachment> attachments_;
  std::string composer_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
