// Support issues: the issue with its files and comment thread, the files a
// user attaches, downloaded files, comment polls, pages and batch results,
// and the helpers that split an issue's files and name its log archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// The id of the pseudo-file that stands for an issue's client log.
inline constexpr std::string_view kIssueLogFileId = "__issue_log__";

// A stored file's description, without its bytes.
struct IssueFile {
  std::string id;
  std::string filename;
  std::string content_type;
  std::int64_t size = 0;
  std::optional<DateTime> created_at;
  bool operator==(const IssueFile&) const = default;
};

struct IssueComment {
  std::string id;
  std::string author_email;
  std::string author_kind;  // "admin" for the service's administrators
  std::string body;
  std::optional<DateTime> created_at;
  std::vector<IssueFile> files;
  bool operator==(const IssueComment&) const = default;
};

struct UserIssue {
  std::string id;
  std::string reporter_id;
  std::string reporter_email;
  std::string workspace_id;
  std::string summary;
  std::string description;
  std::string status;  // "open", "in_progress", "resolved", "withdrawn", ...
  std::string log_filename;
  std::string log_content_type;
  std::int64_t log_size = 0;
  std::string resolved_by;
  std::string resolved_email;
  std::optional<DateTime> resolved_at;
  std::string resolution_note;
  std::optional<DateTime> created_at;
  // The files of the opening message and of the resolution together.
  std::vector<IssueFile> files;
  std::vector<IssueComment> comments;

  bool is_open() const { return status == "open"; }
  bool is_in_progress() const { return status == "in_progress"; }
  bool is_active() const { return is_open() || is_in_progress(); }
  bool is_resolved() const { return status == "resolved"; }
  // The files added from a second before the resolution on.
  std::vector<IssueFile> resolution_files() const;
  bool has_resolution() const;
  // The client log first (always, whatever its size), then the files that
  // are not resolution files.
  std::vector<IssueFile> opening_files() const;
  // Without a creation time the current local date names the archive.
  std::string log_archive_filename() const;
  // The issue's short number in lists and cards.
  std::string short_number() const;
  // A copy with another comment list and, when given, another status.
  UserIssue copy_with(std::vector<IssueComment> new_comments,
                      std::optional<std::string> new_status = std::nullopt) const;

  bool operator==(const UserIssue&) const = default;
};

// A file attached to a new issue, a comment or a resolution. The content
// type is not sent.
struct IssueAttachment {
  std::string filename;
  SharedBytes data;
  std::optional<std::string> content_type;
  bool operator==(const IssueAttachment&) const = default;
};

// A downloaded issue file or client log.
struct IssueLogFile {
  std::string filename;
  std::vector<std::uint8_t> data;
  std::string content_type;
  bool operator==(const IssueLogFile&) const = default;
};

// The answer of a comment poll: the issue's status now and the comments
// after the one the poll started from.
struct IssueCommentPoll {
  std::string status;
  bool peer_open = false;
  std::vector<IssueComment> comments;
  bool operator==(const IssueCommentPoll&) const = default;
};

using PaginatedIssues = Paginated<UserIssue>;

// For issue deletion and for the removal of resolutions.
struct DeleteIssuesBatchResult {
  std::int64_t deleted = 0;
  std::vector<std::string> errors;
  bool operator==(const DeleteIssuesBatchResult&) const = default;
};

struct CreateIssueCommentsBatchResult {
  std::int64_t commented = 0;
  std::vector<std::string> errors;
  bool operator==(const CreateIssueCommentsBatchResult&) const = default;
};

struct ResolveIssuesBatchResult {
  std::int64_t resolved = 0;
  std::vector<std::string> errors;
  bool operator==(const ResolveIssuesBatchResult&) const = default;
};

// The trimmed id without characters outside A-Z, a-z, 0-9, ".", "_", "-";
// "issue" when nothing is left; else the part before the first "-" unless
// the text starts with it.
std::string issue_log_id_fragment(std::string_view issue_id);
// "quenlo-logs-YYYYMMDD-<fragment>.zip" of the local date of `created_at`,
// or of `now` when there is none.
std::string issue_log_archive_filename(const std::optional<DateTime>& created_at, std::string_view issue_id,
                                       const DateTime& now);
std::string issue_log_archive_filename(const std::optional<DateTime>& created_at, std::string_view issue_id);
IssueFile issue_log_as_file(const UserIssue& issue);
bool is_issue_log_attachment(const IssueFile& file);
// Created no earlier than a second before the resolution; false without a
// resolution time or a creation time.
bool is_issue_resolution_attachment(const IssueFile& file, const std::optional<DateTime>& resolved_at);

}  // namespace app
