/*
 * Support issue operations, each one a coroutine that takes the account token, moves its arguments
 * into one client call and awaits it. Reads, creation and comments come back as wire models and go
 * through to_domain; batch results are passed on unchanged, and operations without a result just
 * wait so that a failure reaches the caller. The token is read while the call is being built, so
 * without one the task fails before anything is sent. No state is kept between calls, so a caller
 * holding an older UserIssue has to fetch it again to see a change.
 */
#include "app/data/repositories/issues_repository_impl.h"

#include "app/data/mappers/issue_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

Task<PaginatedIssues> IssuesRepositoryImpl::list_mine(std::int32_t limit, std::int32_t page,
                                                      std::optional<std::string> status) {
  // The client wants the page before the limit, the reverse of this method's own order. With limit
  // 20 and page 3 it must receive 3, 20; both are int32, so a swap would compile and quietly ask
  // for page 20 with 3 rows.
  auto call = api_.list_my_issues(account_token(tokens_), page, limit, std::move(status));
  const IssuesListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<PaginatedIssues> IssuesRepositoryImpl::list_all(std::int32_t limit, std::int32_t page,
                                                     std::optional<std::string> status) {
  // The same reordering as in list_mine, page before limit; only the client operation differs.
  auto call = api_.list_issues(account_token(tokens_), page, limit, std::move(status));
  const IssuesListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<UserIssue> IssuesRepositoryImpl::get_issue(std::string id) {
  auto call = api_.get_issue(account_token(tokens_), std::move(id));
  const IssueModel issue = co_await std::move(call);
  co_return to_domain(issue);
}

Task<UserIssue> IssuesRepositoryImpl::create(std::optional<std::string> workspace_id, std::string summary,
                                             std::string description, std::string filename,
                                             std::vector<std::uint8_t> data,
                                             std::vector<IssueAttachment> files) {
  // The single filename and its bytes travel apart from the attachment list, and none of them is
  // checked here, so empty data or an empty list is handed to the client as it is.
  auto call =
      api_.create_issue(account_token(tokens_), std::move(workspace_id), std::move(summary),
                        std::move(description), std::move(filename), std::move(data), std::move(files));
  const IssueModel issue = co_await std::move(call);
  co_return to_domain(issue);
}

Task<UserIssue> IssuesRepositoryImpl::add_comment(std::string issue_id, std::string body,
                                                  std::vector<IssueAttachment> files) {
  auto call = api_.create_issue_comment(account_token(tokens_), std::move(issue_id), std::move(body),
                                        std::move(files));
  // The answer is the issue, not just the new comment, so the caller can replace the copy it holds
  // with the result.
  const IssueModel issue = co_await std::move(call);
  co_return to_domain(issue);
}

Task<CreateIssueCommentsBatchResult> IssuesRepositoryImpl::add_comments_batch(
    std::vector<std::string> issue_ids, std::string body, std::vector<IssueAttachment> files) {
  auto call = api_.create_issue_comments_batch(account_token(tokens_), std::move(issue_ids), std::move(body),
                                               std::move(files));
  // The client already returns the domain's batch type, so there is no mapping step; a changed
  // field in that type reaches callers directly.
  co_return co_await std::move(call);
}

Task<IssueCommentPoll> IssuesRepositoryImpl::poll_comments(std::string issue_id, std::string after) {
  // The position text is forwarded without being parsed or checked, so the caller must supply a
  // value the server understands.
  auto call = api_.poll_issue_comments(account_token(tokens_), std::move(issue_id), std::move(after));
  const IssueCommentPollDto poll = co_await std::move(call);
  co_return to_domain(poll);
}

Task<void> IssuesRepositoryImpl::resolve(std::string issue_id, std::optional<std::string> note,
                                         std::vector<IssueAttachment> files) {
  auto call =
      api_.resolve_issue(account_token(tokens_), std::move(issue_id), std::move(note), std::move(files));
  // Nothing is returned, but the await is still needed: it keeps this task open until the client
  // is done and rethrows its failure here.
  co_await std::move(call);
}

Task<ResolveIssuesBatchResult> IssuesRepositoryImpl::resolve_batch(std::vector<std::string> issue_ids,
                                                                   std::optional<std::string> note,
                                                                   std::vector<IssueAttachment> files) {
  auto call = api_.resolve_issues_batch(account_token(tokens_), std::move(issue_ids), std::move(note),
                                        std::move(files));
  co_return co_await std::move(call);
}

Task<void> IssuesRepositoryImpl::unresolve(std::string issue_id) {
  // Undoing a resolution is a delete of the resolution on the client side; the issue itself is
  // removed by delete_issue, a different client operation.
  auto call = api_.delete_issue_resolution(account_token(tokens_), std::move(issue_id));
  co_await std::move(call);
}

Task<DeleteIssuesBatchResult> IssuesRepositoryImpl::unresolve_batch(std::vector<std::string> issue_ids) {
  // Despite the result type, which delete_batch shares, this call removes resolutions and not
  // issues.
  auto call = api_.delete_issue_resolutions_batch(account_token(tokens_), std::move(issue_ids));
  co_return co_await std::move(call);
}

Task<void> IssuesRepositoryImpl::withdraw(std::string issue_id, std::optional<std::string> reason) {
  auto call = api_.withdraw_issue(account_token(tokens_), std::move(issue_id), std::move(reason));
  co_await std::move(call);
}

Task<void> IssuesRepositoryImpl::delete_issue(std::string issue_id) {
  auto call = api_.delete_issue(account_token(tokens_), std::move(issue_id));
  co_await std::move(call);
}

Task<DeleteIssuesBatchResult> IssuesRepositoryImpl::delete_batch(std::vector<std::string> issue_ids) {
  auto call = api_.delete_issues_batch(account_token(tokens_), std::move(issue_ids));
  co_return co_await std::move(call);
}

Task<void> IssuesRepositoryImpl::delete_comment(std::string issue_id, std::string comment_id) {
  // Both ids are strings, so keep the issue id ahead of the comment id; a swap would not be caught
  // by the compiler.
  auto call = api_.delete_issue_comment(account_token(tokens_), std::move(issue_id), std::move(comment_id));
  co_await std::move(call);
}

Task<IssueLogFile> IssuesRepositoryImpl::download_file(std::string issue_id, std::string file_id) {
  auto call = api_.download_issue_file(account_token(tokens_), std::move(issue_id), std::move(file_id));
  // Kept non-const so the file can be moved into to_domain instead of being copied, which matters
  // when it is large.
  IssueLogFileDto file = co_await std::move(call);
  IssueLogFile downloaded = to_domain(std::move(file));
  co_return downloaded;
}

Task<IssueLogFile> IssuesRepositoryImpl::download_log(std::string issue_id) {
  auto call = api_.download_issue_log(account_token(tokens_), std::move(issue_id));
  IssueLogFileDto file = co_await std::move(call);
  IssueLogFile downloaded = to_domain(std::move(file));
  // Returning a local by name moves it into the task's result, so adding std::move here would gain
  // nothing.
  co_return downloaded;
}

}  // namespace app
