/*
 * Turns the issue service's protobuf replies into plain structs. An issue is built from the inside
 * out: its comments and its own files go through list helpers, and each comment converts its files
 * through the same file helper. List and poll replies reuse these conversions row by row.
 * Downloads take a separate path, where a reply without bytes throws instead of giving a model.
 */
#include "app/data/models/issue_models.h"

#include <string_view>

#include "app/data/errors/api_exception.h"
#include "app/data/mappers/proto_date.h"
#include "app/utils/text/ascii_text.h"
#include "quenlo/issues.pb.h"

namespace app {
namespace {

std::vector<IssueFileModel> files_of(const google::protobuf::RepeatedPtrField<quenlo::IssueFile>& files) {
  std::vector<IssueFileModel> out;
  out.reserve(static_cast<std::size_t>(files.size()));
  for (const auto& f : files) out.push_back(IssueFileModel::from_proto(f));
  return out;
}

std::vector<IssueCommentModel> comments_of(
    const google::protobuf::RepeatedPtrField<quenlo::IssueComment>& comments) {
  std::vector<IssueCommentModel> out;
  out.reserve(static_cast<std::size_t>(comments.size()));
  for (const auto& c : comments) out.push_back(IssueCommentModel::from_proto(c));
  return out;
}

// Trims first and tests afterwards, so a text of blanks only counts as missing: "  " gives the
// fallback, " a.zip " gives "a.zip".
std::string trimmed_or(const std::string& text, std::string_view fallback) {
  std::string trimmed = trim_ascii(text);
  return trimmed.empty() ? std::string(fallback) : trimmed;
}

// A template because the two download replies are unrelated message types that share only the
// accessors used here: data(), filename() and content_type().
template <typename Reply>
IssueLogFileDto download_of(const Reply& reply, std::string_view failure_key, std::string_view filename,
                            std::string_view content_type) {
  if (reply.data().empty()) {
    // The failure key is the one argument that differs between the two downloads, so it is what
    // tells a caller which of them failed.
    throw ApiException(0, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt,
                       std::string(failure_key));
  }
  IssueLogFileDto dto;
  dto.filename = trimmed_or(reply.filename(), filename);
  // Copies by iterator range and not as a C string, so zero bytes inside the file survive.
  dto.data.assign(reply.data().begin(), reply.data().end());
  dto.content_type = trimmed_or(reply.content_type(), content_type);
  return dto;
}

}  // namespace

IssueFileModel IssueFileModel::from_proto(const quenlo::IssueFile& f) {
  // Filled by position, so the values must follow the field order of IssueFileModel; swapping two
  // of the texts would still compile.
  return {f.id(), f.filename(), f.content_type(), f.size(), ts_to_date(f.created_at())};
}

IssueCommentModel IssueCommentModel::from_proto(const quenlo::IssueComment& c) {
  IssueCommentModel m;
  m.id = c.id();
  m.author_user_id = c.author_user_id();
  m.author_email = c.author_email();
  m.author_kind = c.author_kind();
  m.body = c.body();
  m.created_at = ts_to_date(c.created_at());
  m.files = files_of(c.files());
  return m;
}

IssueModel IssueModel::from_proto(const quenlo::Issue& i) {
  IssueModel m;
  m.id = i.id();
  m.reporter_id = i.reporter_id();
  m.reporter_email = i.reporter_email();
  m.workspace_id = i.workspace_id();
  m.summary = i.summary();
  m.description = i.description();
  m.status = i.status();
  m.log_filename = i.log_filename();
  m.log_content_type = i.log_content_type();
  m.log_size = i.log_size();
  m.resolved_by = i.resolved_by();
  m.resolved_email = i.resolved_email();
  m.resolved_at = ts_to_date(i.resolved_at());
  m.resolution_note = i.resolution_note();
  m.created_at = ts_to_date(i.created_at());
  m.files = files_of(i.files());
  m.comments = comments_of(i.comments());
  return m;
}

IssueModel IssueModel::from_reply(const quenlo::IssueResponse& reply) {
  // An unset issue field reads as protobuf's default message, so a missing issue is not reported
  // here and its id comes out empty.
  return from_proto(reply.issue());
}

IssuesListDto IssuesListDto::from_proto(const quenlo::IssuesListResponse& reply) {
  IssuesListDto dto;
  dto.issues.reserve(static_cast<std::size_t>(reply.issues_size()));
  for (const auto& i : reply.issues()) dto.issues.push_back(IssueModel::from_proto(i));
  // The counters are the server's own figures; none is worked out from the rows of this reply.
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

IssueCommentPollDto IssueCommentPollDto::from_proto(const quenlo::PollIssueCommentsResponse& reply) {
  // Holds just the comments of this reply; nothing is merged with an earlier poll.
  return {reply.status(), reply.peer_open(), comments_of(reply.comments())};
}

IssueLogFileDto IssueLogFileDto::from_log_reply(const quenlo::IssueLogContentResponse& reply) {
  return download_of(reply, "issues.download.failed", "logs.zip", "application/zip");
}

IssueLogFileDto IssueLogFileDto::from_file_reply(const quenlo::IssueFileContentResponse& reply) {
  return download_of(reply, "issues.file_download.failed", "file", "application/octet-stream");
}

}  // namespace app
