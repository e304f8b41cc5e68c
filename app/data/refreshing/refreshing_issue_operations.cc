// IssuesService operations of RefreshingApiClient: every one with the
// account token, refreshed once on an authentication failure (a batch that
// did nothing for an expired sign-in counts as one), and the legal gate.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Forwards issue reporting, listing, commenting, resolving and deletion to the IssuesApiClient
// member of the same name. Control passes through auth_call once per method, and its Task is
// returned without being awaited or inspected here, so results and failures reach the caller as
// auth_call delivers them. The unnamed leading string is dropped; strings, byte buffers and
// attachment lists are moved on because they would not outlive the method. No ids, texts or pages
// are validated in these bodies.
Task<IssueModel> RefreshingApiClient::create_issue(std::string, std::optional<std::string> workspace_id,
                                                   std::string summary, std::string description,
                                                   std::string filename, SharedBytes data,
                                                   std::vector<IssueAttachment> files) {
  return auth_call(&IssuesApiClient::create_issue, std::move(workspace_id), std::move(summary),
                   std::move(description), std::move(filename), std::move(data), std::move(files));
}

// Same parameters and result type as list_issues, so the member pointer is what keeps the two
// apart; pointing it at the other one would compile and change whose issues are asked for.
Task<IssuesListDto> RefreshingApiClient::list_my_issues(std::string, std::int32_t page, std::int32_t limit,
                                                        std::optional<std::string> status) {
  return auth_call(&IssuesApiClient::list_my_issues, page, limit, std::move(status));
}

Task<IssuesListDto> RefreshingApiClient::list_issues(std::string, std::int32_t page, std::int32_t limit,
                                                     std::optional<std::string> status) {
  return auth_call(&IssuesApiClient::list_issues, page, limit, std::move(status));
}

Task<IssueModel> RefreshingApiClient::get_issue(std::string, std::string id) {
  return auth_call(&IssuesApiClient::get_issue, std::move(id));
}

Task<IssueLogFileDto> RefreshingApiClient::download_issue_log(std::string, std::string id) {
  return auth_call(&IssuesApiClient::download_issue_log, std::move(id));
}

// The issue id comes before the file id. The result type is shared with download_issue_log, which
// needs just the one id.
Task<IssueLogFileDto> RefreshingApiClient::download_issue_file(std::string, std::string issue_id,
                                                               std::string file_id) {
  return auth_call(&IssuesApiClient::download_issue_file, std::move(issue_id), std::move(file_id));
}

Task<IssueModel> RefreshingApiClient::create_issue_comment(std::string, std::string id, std::string body,
                                                           std::vector<IssueAttachment> files) {
  return auth_call(&IssuesApiClient::create_issue_comment, std::move(id), std::move(body), std::move(files));
}

// Makes one forward per call and has no loop or delay, so repeating the poll, and choosing the
// next value of after, is up to the caller.
Task<IssueCommentPollDto> RefreshingApiClient::poll_issue_comments(std::string, std::string id,
                                                                   std::string after) {
  return auth_call(&IssuesApiClient::poll_issue_comments, std::move(id), std::move(after));
}

Task<void> RefreshingApiClient::resolve_issue(std::string, std::string id, std::optional<std::string> note,
                                              std::vector<IssueAttachment> files) {
  return auth_call(&IssuesApiClient::resolve_issue, std::move(id), std::move(note), std::move(files));
}

// One note and one set of files go with the whole list: three ids with one note make a single
// forward, not three. Issues that need different notes need separate calls.
Task<ResolveIssuesBatchResult> RefreshingApiClient::resolve_issues_batch(std::string,
                                                                         std::vector<std::string> ids,
                                                                         std::optional<std::string> note,
                                                                         std::vector<IssueAttachment> files) {
  return auth_call(&IssuesApiClient::resolve_issues_batch, std::move(ids), std::move(note), std::move(files));
}

// The body is a required string here, while the note in resolve_issues_batch is optional.
Task<CreateIssueCommentsBatchResult> RefreshingApiClient::create_issue_comments_batch(
    std::string, std::vector<std::string> ids, std::string body, std::vector<IssueAttachment> files) {
  return auth_call(&IssuesApiClient::create_issue_comments_batch, std::move(ids), std::move(body),
                   std::move(files));
}

// A missing reason is passed on as nullopt, not turned into an empty text.
Task<void> RefreshingApiClient::withdraw_issue(std::string, std::string id,
                                               std::optional<std::string> reason) {
  return auth_call(&IssuesApiClient::withdraw_issue, std::move(id), std::move(reason));
}

Task<void> RefreshingApiClient::delete_issue(std::string, std::string id) {
  return auth_call(&IssuesApiClient::delete_issue, std::move(id));
}

Task<DeleteIssuesBatchResult> RefreshingApiClient::delete_issues_batch(std::string,
                                                                       std::vector<std::string> ids) {
  return auth_call(&IssuesApiClient::delete_issues_batch, std::move(ids));
}

Task<void> RefreshingApiClient::delete_issue_resolution(std::string, std::string id) {
  return auth_call(&IssuesApiClient::delete_issue_resolution, std::move(id));
}

// Returns the same DeleteIssuesBatchResult as delete_issues_batch and takes the same arguments, so
// a mix-up of the two would compile and delete the wrong kind of thing.
Task<DeleteIssuesBatchResult> RefreshingApiClient::delete_issue_resolutions_batch(
    std::string, std::vector<std::string> ids) {
  return auth_call(&IssuesApiClient::delete_issue_resolutions_batch, std::move(ids));
}

// The issue id goes first and the comment id second, as in download_issue_file.
Task<void> RefreshingApiClient::delete_issue_comment(std::string, std::string id, std::string comment_id) {
  return auth_call(&IssuesApiClient::delete_issue_comment, std::move(id), std::move(comment_id));
}

}  // namespace app
