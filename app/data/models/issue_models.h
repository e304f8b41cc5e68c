// The issues service's replies as the wire carries them. These models have
// no JSON form: the network log writes the protocol messages, with file
// bytes summarised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace quenlo {
class Issue;
class IssueFile;
class IssueComment;
class IssueResponse;
class IssuesListResponse;
class PollIssueCommentsResponse;
class IssueLogContentResponse;
class IssueFileContentResponse;
}  // namespace quenlo

namespace app {

struct IssueFileModel {
  std::string id;
  std::string filename;
  std::string content_type;
  std::int64_t size = 0;
  std::optional<DateTime> created_at;

  static IssueFileModel from_proto(const quenlo::IssueFile& message);
  bool operator==(const IssueFileModel&) const = default;
};

struct IssueCommentModel {
  std::string id;
  std::string author_user_id;
  std::string author_email;
  std::string author_kind;
  std::string body;
  std::optional<DateTime> created_at;
  std::vector<IssueFileModel> files;

  static IssueCommentModel from_proto(const quenlo::IssueComment& message);
  bool operator==(const IssueCommentModel&) const = default;
};

struct IssueModel {
  std::string id;
  std::string reporter_id;
  std::string reporter_email;
  std::string workspace_id;
  std::string summary;
  std::string description;
  std::string status;
  std::string log_filename;
  std::string log_content_type;
  std::int64_t log_size = 0;
  std::string resolved_by;
  std::string resolved_email;
  std::optional<DateTime> resolved_at;
  std::string resolution_note;
  std::optional<DateTime> created_at;
  std::vector<IssueFileModel> files;
  std::vector<IssueCommentModel> comments;

  static IssueModel from_proto(const quenlo::Issue& message);
  // The reply's `issue`.
  static IssueModel from_reply(const quenlo::IssueResponse& reply);
  bool operator==(const IssueModel&) const = default;
};

struct IssuesListDto {
  std::vector<IssueModel> issues;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static IssuesListDto from_proto(const quenlo::IssuesListResponse& reply);
  bool operator==(const IssuesListDto&) const = default;
};

struct IssueCommentPollDto {
  std::string status;
  bool peer_open = false;
  std::vector<IssueCommentModel> comments;

  static IssueCommentPollDto from_proto(const quenlo::PollIssueCommentsResponse& reply);
  bool operator==(const IssueCommentPollDto&) const = default;
};

// A downloaded client log or issue file. A reply without bytes is a failed
// download, not an empty file: ApiException (status 0) with the client key
// "issues.download.failed" (log) or "issues.file_download.failed" (file).
// Blank names fall back to "logs.zip" / "file", blank content types to
// "application/zip" / "application/octet-stream"; both are trimmed.
struct IssueLogFileDto {
  std::string filename;
  std::vector<std::uint8_t> data;
  std::string content_type;

  static IssueLogFileDto from_log_reply(const quenlo::IssueLogContentResponse& reply);
  static IssueLogFileDto from_file_reply(const quenlo::IssueFileContentResponse& reply);
  bool operator==(const IssueLogFileDto&) const = default;
};

}  // namespace app
