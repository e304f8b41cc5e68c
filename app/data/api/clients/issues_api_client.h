// IssuesService: support issues with their client log archive, files,
// comments, resolutions and withdrawals. Files travel inline; calls that
// carry attachments get the file-transfer deadline (180 s), the others
// 20 s. Every batch operation carries the server's count and per-item
// errors; one that did nothing because the sign-in expired fails as
// unauthenticated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/issue_models.h"
#include "app/domain/entities/issue.h"

namespace app {

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;

  // Always a file transfer. The workspace id is sent as "" when not given;
  // `filename` and `data` are the client log archive.
  virtual Task<IssueModel> create_issue(std::string token, std::optional<std::string> workspace_id,
                                        std::string summary, std::string description, std::string filename,
                                        SharedBytes data, std::vector<IssueAttachment> files) = 0;
  // The status filter is sent as "" (every status) when not given.
  virtual Task<IssuesListDto> list_my_issues(std::string token, std::int32_t page, std::int32_t limit,
                                             std::optional<std::string> status) = 0;
  virtual Task<IssuesListDto> list_issues(std::string token, std::int32_t page, std::int32_t limit,
                                          std::optional<std::string> status) = 0;
  virtual Task<IssueModel> get_issue(std::string token, std::string id) = 0;
  virtual Task<IssueLogFileDto> download_issue_log(std::string token, std::string id) = 0;
  virtual Task<IssueLogFileDto> download_issue_file(std::string token, std::string issue_id,
                                                    std::string file_id) = 0;
  // The whole issue as the comment left it.
  virtual Task<IssueModel> create_issue_comment(std::string token, std::string id, std::string body,
                                                std::vector<IssueAttachment> files) = 0;
  // `after`: the newest comment the caller holds, or the issue's id.
  virtual Task<IssueCommentPollDto> poll_issue_comments(std::string token, std::string id,
                                                        std::string after) = 0;
  // The note is sent as "" when not given.
  virtual Task<void> resolve_issue(std::string token, std::string id, std::optional<std::string> note,
                                   std::vector<IssueAttachment> files) = 0;
  virtual Task<ResolveIssuesBatchResult> resolve_issues_batch(std::string token, std::vector<std::string> ids,
                                                              std::optional<std::string> note,
                                                              std::vector<IssueAttachment> files) = 0;
  virtual Task<CreateIssueCommentsBatchResult> create_issue_comments_batch(
      std::string token, std::vector<std::string> ids, std::string body,
      std::vector<IssueAttachment> files) = 0;
  // The reason is sent as "" when not given.
  virtual Task<void> withdraw_issue(std::string token, std::string id, std::optional<std::string> reason) = 0;
  virtual Task<void> delete_issue(std::string token, std::string id) = 0;
  virtual Task<DeleteIssuesBatchResult> delete_issues_batch(std::string token,
                                                            std::vector<std::string> ids) = 0;
  // Takes the resolution off: the issue is open again.
  virtual Task<void> delete_issue_resolution(std::string token, std::string id) = 0;
  virtual Task<DeleteIssuesBatchResult> delete_issue_resolutions_batch(std::string token,
                                                                       std::vector<std::string> ids) = 0;
  virtual Task<void> delete_issue_comment(std::string token, std::string id, std::string comment_id) = 0;
};

}  // namespace app
