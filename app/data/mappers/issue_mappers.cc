/*
 * Maps issues, their comments and attached files to entities. The mapping nests: an issue maps its
 * files and comments, and each comment maps its own files, through to_domain_list. Lists and polls
 * reuse the same element mappers, so a change to the comment mapper shows in both.
 */
#include "app/data/mappers/issue_mappers.h"

namespace app {

IssueFile to_domain(const IssueFileModel& m) {
  return {m.id, m.filename, m.content_type, m.size, m.created_at};
}

IssueComment to_domain(const IssueCommentModel& m) {
  return {m.id, m.author_email, m.author_kind, m.body, m.created_at, to_domain_list(m.files)};
}

// Assigned by name, so a member added to UserIssue keeps its default until it is copied here.
UserIssue to_domain(const IssueModel& m) {
  UserIssue i;
  i.id = m.id;
  i.reporter_id = m.reporter_id;
  i.reporter_email = m.reporter_email;
  i.workspace_id = m.workspace_id;
  i.summary = m.summary;
  i.description = m.description;
  i.status = m.status;
  i.log_filename = m.log_filename;
  i.log_content_type = m.log_content_type;
  i.log_size = m.log_size;
  i.resolved_by = m.resolved_by;
  i.resolved_email = m.resolved_email;
  i.resolved_at = m.resolved_at;
  i.resolution_note = m.resolution_note;
  i.created_at = m.created_at;
  i.files = to_domain_list(m.files);
  i.comments = to_domain_list(m.comments);
  return i;
}

PaginatedIssues to_domain(const IssuesListDto& dto) {
  return {to_domain_list(dto.issues), dto.total, dto.page, dto.total_pages};
}

// Carries the issue's status and peer_open beside the comments, so one poll refreshes all three.
IssueCommentPoll to_domain(const IssueCommentPollDto& dto) {
  return {dto.status, dto.peer_open, to_domain_list(dto.comments)};
}

// Chosen for a named dto, which stays intact; the bytes are copied.
IssueLogFile to_domain(const IssueLogFileDto& dto) {
  return {dto.filename, dto.data, dto.content_type};
}

// Chosen for a temporary or a moved dto, whose three members should not be read afterwards.
IssueLogFile to_domain(IssueLogFileDto&& dto) {
  return {std::move(dto.filename), std::move(dto.data), std::move(dto.content_type)};
}

}  // namespace app
