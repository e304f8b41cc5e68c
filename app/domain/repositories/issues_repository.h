// Support issues: the user's own and everyone's, one issue with its files
// and comments, downloads, comments, resolutions, withdrawal and deletion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/issue.h"

namespace app {

class IssuesRepository {
 public:
  virtual ~IssuesRepository() = default;

  virtual Task<PaginatedIssues> list_mine(std::int32_t limit, std::int32_t page,
                                          std::optional<std::string> status) = 0;
  virtual Task<PaginatedIssues> list_all(std::int32_t limit, std::int32_t page,
                                         std::optional<std::string> status) = 0;
  virtual Task<UserIssue> get_issue(std::string id) = 0;
  // `filename` and `data` are the client log archive.
  virtual Task<UserIssue> create(std::optional<std::string> workspace_id, std::string summary,
                                 std::string description, std::string filename,
                                 std::vector<std::uint8_t> data, std::vector<IssueAttachment> files) = 0;
  // The whole issue as the comment left it.
  virtual Task<UserIssue> add_comment(std::string issue_id, std::string body,
                                      std::vector<IssueAttachment> files) = 0;
  virtual Task<CreateIssueCommentsBatchResult> add_comments_batch(std::vector<std::string> issue_ids,
                                                                  std::string body,
                                                                  std::vector<IssueAttachment> files) = 0;
  // `after`: the newest comment the caller holds, or the issue's id.
  virtual Task<IssueCommentPoll> poll_comments(std::string issue_id, std::string after) = 0;
  virtual Task<void> resolve(std::string issue_id, std::optional<std::string> note,
                             std::vector<IssueAttachment> files) = 0;
  virtual Task<ResolveIssuesBatchResult> resolve_batch(std::vector<std::string> issue_ids,
                                                       std::optional<std::string> note,
                                                       std::vector<IssueAttachment> files) = 0;
  // Takes the resolution off.
  virtual Task<void> unresolve(std::string issue_id) = 0;
  virtual Task<DeleteIssuesBatchResult> unresolve_batch(std::vector<std::string> issue_ids) = 0;
  virtual Task<void> withdraw(std::string issue_id, std::optional<std::string> reason) = 0;
  virtual Task<void> delete_issue(std::string issue_id) = 0;
  virtual Task<DeleteIssuesBatchResult> delete_batch(std::vector<std::string> issue_ids) = 0;
  virtual Task<void> delete_comment(std::string issue_id, std::string comment_id) = 0;
  virtual Task<IssueLogFile> download_file(std::string issue_id, std::string file_id) = 0;
  virtual Task<IssueLogFile> download_log(std::string issue_id) = 0;
};

}  // namespace app
