// IssuesRepositoryImpl: support issues over "authorizedClient", with the
// account-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/issues_repository.h"

namespace app {

// The methods are coroutines that work through a pointer to this object, so the repository must
// stay alive until the tasks it returned have finished. They share no changing state of their own.
class IssuesRepositoryImpl final : public IssuesRepository {
 public:
  IssuesRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  // The limit comes before the page here, while list_promos and list_broadcasts in the sibling
  // repositories put the page first; check the order at each call, since both are int32.
  Task<PaginatedIssues> list_mine(std::int32_t limit, std::int32_t page,
                                  std::optional<std::string> status) override;
  Task<PaginatedIssues> list_all(std::int32_t limit, std::int32_t page,
                                 std::optional<std::string> status) override;
  Task<UserIssue> get_issue(std::string id) override;
  // Two neighbouring strings, summary and description, are told apart by position only, and so is
  // the filename after them. An absent workspace id is passed on as absent, not as empty text.
  Task<UserIssue> create(std::optional<std::string> workspace_id, std::string summary,
                         std::string description, std::string filename, std::vector<std::uint8_t> data,
                         std::vector<IssueAttachment> files) override;
  Task<UserIssue> add_comment(std::string issue_id, std::string body,
                              std::vector<IssueAttachment> files) override;
  Task<CreateIssueCommentsBatchResult> add_comments_batch(std::vector<std::string> issue_ids,
                                                          std::string body,
                                                          std::vector<IssueAttachment> files) override;
  Task<IssueCommentPoll> poll_comments(std::string issue_id, std::string after) override;
  Task<void> resolve(std::string issue_id, std::optional<std::string> note,
                     std::vector<IssueAttachment> files) override;
  Task<ResolveIssuesBatchResult> resolve_batch(std::vector<std::string> issue_ids,
                                               std::optional<std::string> note,
                                               std::vector<IssueAttachment> files) override;
  Task<void> unresolve(std::string issue_id) override;
  // Shares its result type with delete_batch, so code that receives only the result cannot tell
  // which of the two operations ran.
  Task<DeleteIssuesBatchResult> unresolve_batch(std::vector<std::string> issue_ids) override;
  Task<void> withdraw(std::string issue_id, std::optional<std::string> reason) override;
  Task<void> delete_issue(std::string issue_id) override;
  Task<DeleteIssuesBatchResult> delete_batch(std::vector<std::string> issue_ids) override;
  Task<void> delete_comment(std::string issue_id, std::string comment_id) override;
  // Needs the ids of both issue and file, whereas download_log finds its file from the issue id
  // alone; both give the same IssueLogFile.
  Task<IssueLogFile> download_file(std::string issue_id, std::string file_id) override;
  Task<IssueLogFile> download_log(std::string issue_id) override;

 private:
  // Both are borrowed references, so their owner must destroy them after this repository.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
