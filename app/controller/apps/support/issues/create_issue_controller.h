// CreateIssueController: the state of the create-issue dialog. When the
// dialog opens it builds the client's support-log archive of the last day
// (with the server's version in it); the user writes a summary and an
// optional description, may attach files (picked, renamed and checked in
// the issue files dialog) and must agree to send the logs.
// Sending creates the issue, tells the issue lists and the inbox, and closes
// the dialog; a failure keeps everything filled in. Once the dialog is gone
// (detach()), running work finishes but changes no state.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/logs/support_log.h"
#include "app/core/navigation/controller.h"
#include "app/domain/entities/issue.h"

namespace app {

class IssuesUseCases;

inline constexpr std::size_t kMaxIssueLogArchiveBytes = 20'971'520;

struct CreateIssueEnvironment {
  // The server's version (no session needed); failures are allowed.
  std::function<Task<std::string>()> server_version;
  std::function<Task<SupportLogArchive>(std::string server_version)> build_archive;
  std::function<IssuesUseCases&()> use_cases;
  // The current workspace's id while a workspace session is connected.
  std::function<std::optional<std::string>()> workspace_id;
  std::function<void()> notify_changed;
  // Refreshes the notifications inbox; may be empty.
  std::function<Task<void>()> refresh_inbox;
  std::function<void(std::exception_ptr, const std::string& fallback_key)> show_error;
  std::function<void(const std::string& key)> show_event;
};

class CreateIssueController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "issue_create_dialog";

  explicit CreateIssueController(CreateIssueEnvironment env) : env_(std::move(env)) {}
  static CreateIssueEnvironment default_environment();

  // Builds the archive; run once when the dialog opens.
  Work<void> prepare();
  // True when the issue was created (the dialog then closes).
  Work<bool> submit();
  void detach() { detached_ = true; }

  void set_summary(std::string text);
  void set_description(std::string text) { description_ = std::move(text); }
  void set_consent(bool value);
  // The files come from the issue files dialog, which keeps their limits;
  // `attaching` holds while it is open.
  void set_attachments(std::vector<IssueAttachment> files);
  void set_attaching(bool value);

  const std::string& summary() const noexcept { return summary_; }
  const std::string& description() const noexcept { return description_; }
  bool consent() const noexcept { return consent_; }
  bool preparing() const noexcept { return preparing_; }
  bool submitting() const noexcept { return submitting_; }
  bool attaching() const noexcept { return attaching_; }
  const std::optional<SupportLogArchive>& archive() const noexcept { return archive_; }
  bool archive_failed() const noexcept { return archive_error_ != nullptr; }
  // The archive failed or is too large to send.
  bool shows_log_warning() const;
  const std::vector<IssueAttachment>& attachments() const noexcept { return attachments_; }
  bool can_attach() const { return !submitting_ && !attaching_; }
  bool can_submit() const;

 private:
  void changed() {
    if (!detached_) update({kRegion});
  }
  bool archive_sendable() const;
  void show_client_error(const char* key);

  CreateIssueEnvironment env_;
  bool detached_ = false;
  std::string summary_;
  std::string description_;
  bool consent_ = false;
  bool preparing_ = true;
  bool submitting_ = false;
  bool attaching_ = false;
  std::optional<SupportLogArchive> archive_;
  std::exception_ptr archive_error_;
  std::vector<IssueAttachment> attachments_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
