/*
 * Prepares the log archive for a new issue, checks what the user entered and sends the issue with
 * the archive. prepare() runs first: until it clears preparing_, both can_submit() and submit()
 * refuse. submit() tests the conditions again itself and reports the one that failed, so it does
 * not depend on the state of the button. Setters and finished steps end in changed(), which
 * redraws the dialog until it is detached; notices to the lists, the inbox and the user still go
 * out after that.
 */
#include "app/controller/apps/support/issues/create_issue_controller.h"

#include "app/controller/apps/support/issues/issue_inbox_link.h"
#include "app/controller/apps/support/issues/issues_list_sync.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/check_use_cases.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

// Lets a refusal decided in the client take the same show_error path as a server failure: the
// exception carries little more than its message key.
std::exception_ptr client_error(const char* key) {
  return std::make_exception_ptr(
      ApiException(0, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, key));
}

Task<std::string> read_server_version() {
  auto call = ServiceLocator::instance().get<CheckUseCases>().health();
  HealthStatus health = co_await std::move(call);
  co_return health.version;
}

Task<SupportLogArchive> build_support_archive(std::string server_version) {
  // The registered log sink must also be a SupportLogWriter. If it is not, the throw ends up in
  // prepare() as archive_error_ and the dialog shows its log warning.
  auto* writer = dynamic_cast<SupportLogWriter*>(&ServiceLocator::instance().get<NetworkLogSink>());
  if (!writer) throw std::runtime_error("no support log writer");
  auto build = writer->build_daily_archive(std::move(server_version));
  SupportLogArchive archive = co_await std::move(build);
  co_return archive;
}

// Gives refresh_inbox a task to return when no link is registered or the link has no refresh, so
// that the caller can await the result either way.
Task<void> no_refresh() {
  co_return;
}

}  // namespace

CreateIssueEnvironment CreateIssueController::default_environment() {
  CreateIssueEnvironment env;
  env.server_version = [] { return read_server_version(); };
  env.build_archive = [](std::string version) { return build_support_archive(std::move(version)); };
  env.use_cases = []() -> IssuesUseCases& { return ServiceLocator::instance().get<IssuesUseCases>(); };
  env.workspace_id = []() -> std::optional<std::string> {
    auto& session = WorkspaceSessionService::instance();
    // Without a connected session or with an empty id the issue is created without a workspace.
    if (!session.connected() || session.workspace_id().empty()) return std::nullopt;
    return session.workspace_id();
  };
  env.notify_changed = [] { IssuesListSync::instance().notify_changed(); };
  env.refresh_inbox = []() -> Task<void> {
    auto& locator = ServiceLocator::instance();
    if (locator.is_registered<IssueInboxLink>()) {
      auto& link = locator.get<IssueInboxLink>();
      if (link.refresh) return link.refresh();
    }
    return no_refresh();
  };
  env.show_error = [](std::exception_ptr error, const std::string& fallback) {
    auto& locator = ServiceLocator::instance();
    if (locator.is_registered<AppTooltipNotifier>())
      locator.get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
  };
  env.show_event = [](const std::string& key) {
    auto& locator = ServiceLocator::instance();
    if (locator.is_registered<AppTooltipNotifier>()) locator.get<AppTooltipNotifier>().show_event(key);
  };
  return env;
}

Work<void> CreateIssueController::prepare() {
  std::string version;
  try {
    auto read = env_.server_version();
    version = co_await std::move(read);
  } catch (...) {
    version.clear();
  }
  // A failed read, an empty answer and one of blanks only all end as "unknown"; the archive is
  // built in each case.
  version = trim_ascii(version);
  if (version.empty()) version = "unknown";
  std::optional<SupportLogArchive> archive;
  std::exception_ptr failure;
  try {
    auto build = env_.build_archive(version);
    archive = co_await std::move(build);
  } catch (...) {
    failure = std::current_exception();
  }
  if (detached_) co_return;
  // When the build throws, archive_ stays empty and archive_error_ is set; otherwise it is the
  // other way round. preparing_ falls in the same step, before the redraw.
  archive_ = std::move(archive);
  archive_error_ = failure;
  preparing_ = false;
  changed();
}

void CreateIssueController::set_summary(std::string text) {
  summary_ = std::move(text);
  changed();
}

void CreateIssueController::set_consent(bool value) {
  consent_ = value;
  changed();
}

void CreateIssueController::set_attachments(std::vector<IssueAttachment> files) {
  attachments_ = std::move(files);
  changed();
}

void CreateIssueController::set_attaching(bool value) {
  attaching_ = value;
  changed();
}

bool CreateIssueController::archive_sendable() const {
  // The limit is inclusive: 20,971,520 bytes may be sent, 20,971,521 may not. A missing archive is
  // not sendable either.
  return archive_.has_value() && archive_->bytes.size() <= kMaxIssueLogArchiveBytes;
}

bool CreateIssueController::shows_log_warning() const {
  // While the archive is being built its absence is normal, so no warning shows yet.
  return !preparing_ && !archive_sendable();
}

bool CreateIssueController::can_submit() const {
  return !submitting_ && !preparing_ && archive_sendable() && consent_ && !trim_ascii(summary_).empty();
}

void CreateIssueController::show_client_error(const char* key) {
  if (env_.show_error) env_.show_error(client_error(key), "common.unknown_error");
}

Work<bool> CreateIssueController::submit() {
  co_await changes("change_issue_create");
  // Tested after the wait above, and nothing suspends between here and submitting_ = true, so two
  // calls cannot both get through.
  if (submitting_ || preparing_) co_return false;
  const std::string summary = trim_ascii(summary_);
  if (summary.empty()) {
    show_client_error("issues.summary_required");
    co_return false;
  }
  if (!consent_) {
    show_client_error("issues.consent_required");
    co_return false;
  }
  if (!archive_sendable()) {
    show_client_error("issues.file_too_large");
    co_return false;
  }
  submitting_ = true;
  changed();
  const std::optional<std::string> workspace = env_.workspace_id ? env_.workspace_id() : std::nullopt;
  try {
    auto create = env_.use_cases().create(workspace, summary, trim_ascii(description_), archive_->name,
                                          archive_->bytes, attachments_);
    UserIssue created = co_await std::move(create);
    (void)created;
  } catch (...) {
    // The user hears of the failure even when the dialog has closed; only the state is left alone
    // then.
    if (env_.show_error) env_.show_error(std::current_exception(), "common.unknown_error");
    if (!detached_) {
      submitting_ = false;
      changed();
    }
    co_return false;
  }
  // From here the issue exists. submitting_ stays true on success, so another submit() on this
  // controller is refused.
  if (env_.notify_changed) env_.notify_changed();
  if (env_.refresh_inbox) {
    // The issue exists now: an inbox that cannot be refreshed must not make
    // the send look failed (and invite a second, duplicate issue).
    try {
      auto refresh = env_.refresh_inbox();
      co_await std::move(refresh);
    } catch (...) {
    }
  }
  if (env_.show_event) env_.show_event("issues.created");
  co_return true;
}

}  // namespace app
