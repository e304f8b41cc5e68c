// What the issue lists, the issue card, the issue files dialog, the
// create-issue dialog and the administrators' badge call.
#pragma once

#include "app/domain/repositories/issues_repository.h"

namespace app {

// Single and batch variants are separate repository calls; a batch is not built from the single
// ones, so its outcome arrives as one result object rather than one task per issue. Nothing is
// stored between calls: a list fetched earlier stays as it was until the caller asks again.
class IssuesUseCases {
 public:
  explicit IssuesUseCases(IssuesRepository& repository) : repository_(repository) {}

  // The caller's own issues; every status when none is given.
  Task<PaginatedIssues> list_mine(std::int32_t limit, std::int32_t page,
                                  std::optional<std::string> status = std::nullopt) {
    // Limit and page are both 32-bit integers, so a swap compiles: list_mine(20, 3) means page 3
    // at 20 rows, and an absent status goes on as std::nullopt.
    return repository_.list_mine(limit, page, std::move(status));
  }
  // Every user's issues.
  Task<PaginatedIssues> list_all(std::int32_t limit, std::int32_t page,
                                 std::optional<std::string> status = std::nullopt) {
    return repository_.list_all(limit, page, std::move(status));
  }
  Task<UserIssue> get_issue(std::string id) { return repository_.get_issue(std::move(id)); }
  // `filename` and `data` describe one file of their own, apart from `files`, which may be left
  // empty. The bytes are taken by value and moved on, so a caller that passes its buffer with
  // std::move avoids copying it here.
  Task<UserIssue> create(std::optional<std::string> workspace_id, std::string summary,
                         std::string description, std::string filename, std::vector<std::uint8_t> data,
                         std::vector<IssueAttachment> files = {}) {
    return repository_.create(std::move(workspace_id), std::move(summary), std::move(description),
                              std::move(filename), std::move(data), std::move(files));
  }
  Task<UserIssue> add_comment(std::string issue_id, std::string body,
                              std::vector<IssueAttachment> files = {}) {
    return repository_.add_comment(std::move(issue_id), std::move(body), std::move(files));
  }
  // One body and one set of files serve all the listed issues; they are passed once, not repeated
  // per issue.
  Task<CreateIssueCommentsBatchResult> add_comments_batch(std::vector<std::string> issue_ids,
                                                          std::string body,
                                                          std::vector<IssueAttachment> files = {}) {
    return repository_.add_comments_batch(std::move(issue_ids), std::move(body), std::move(files));
  }
  // Asks once; there is no loop or delay here, so repeating the poll and choosing the next `after`
  // is the caller's work.
  Task<IssueCommentPoll> poll_comments(std::string issue_id, std::string after) {
    return repository_.poll_comments(std::move(issue_id), std::move(after));
  }
  // The note has no default, so a caller without one passes std::nullopt, while withdraw lets its
  // reason be omitted.
  Task<void> resolve(std::string issue_id, std::optional<std::string> note,
                     std::vector<IssueAttachment> files = {}) {
    return repository_.resolve(std::move(issue_id), std::move(note), std::move(files));
  }
  Task<ResolveIssuesBatchResult> resolve_batch(std::vector<std::string> issue_ids,
                                               std::optional<std::string> note,
                                               std::vector<IssueAttachment> files = {}) {
    return repository_.resolve_batch(std::move(issue_ids), std::move(note), std::move(files));
  }
  Task<void> unresolve(std::string issue_id) { return repository_.unresolve(std::move(issue_id)); }
  // Shares its result type with delete_batch, so the type alone does not tell a caller which of
  // the two ran.
  Task<DeleteIssuesBatchResult> unresolve_batch(std::vector<std::string> issue_ids) {
    return repository_.unresolve_batch(std::move(issue_ids));
  }
  Task<void> withdraw(std::string issue_id, std::optional<std::string> reason = std::nullopt) {
    return repository_.withdraw(std::move(issue_id), std::move(reason));
  }
  Task<void> delete_issue(std::string issue_id) { return repository_.delete_issue(std::move(issue_id)); }
  Task<DeleteIssuesBatchResult> delete_batch(std::vector<std::string> issue_ids) {
    return repository_.delete_batch(std::move(issue_ids));
  }
  Task<void> delete_comment(std::string issue_id, std::string comment_id) {
    return repository_.delete_comment(std::move(issue_id), std::move(comment_id));
  }
  Task<IssueLogFile> download_file(std::string issue_id, std::string file_id) {
    return repository_.download_file(std::move(issue_id), std::move(file_id));
  }
  Task<IssueLogFile> download_log(std::string issue_id) {
    return repository_.download_log(std::move(issue_id));
  }

 private:
  IssuesRepository& repository_;
};

}  // namespace app
