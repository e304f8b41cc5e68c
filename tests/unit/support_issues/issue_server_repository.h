// An issues repository over an in-memory list of issues: pages of the lists
// (filtered by status), the batch operations with scripted per-item errors,
// one issue's card operations with scripted poll answers and failures, and a
// record of every call. Calls can be held on a fake clock.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/data/errors/api_exception.h"
#include "app/domain/repositories/issues_repository.h"
#include "tests/support/fake_clock.h"

namespace test {

// An empty summary becomes "Issue " plus the id. The id is read back from the issue because the
// parameter has already been moved from. The address is built from the id as well, so each id
// gives a distinct one to search for.
inline app::UserIssue make_issue(std::string id, std::string status = "open", std::string summary = "") {
  app::UserIssue issue;
  issue.id = std::move(id);
  issue.status = std::move(status);
  issue.summary = summary.empty() ? "Issue " + issue.id : std::move(summary);
  issue.reporter_id = "reporter";
  issue.reporter_email = issue.id + "@example.com";
  return issue;
}

// An empty body becomes "Comment " plus the id, so a comment made without text still has something
// to show.
inline app::IssueComment make_comment(std::string id, std::string kind = "user", std::string body = "") {
  app::IssueComment c;
  c.id = std::move(id);
  c.author_kind = std::move(kind);
  c.body = body.empty() ? "Comment " + c.id : std::move(body);
  return c;
}

// An ApiException with the given HTTP status and application code.
inline std::exception_ptr api_error(int status, std::optional<int> code = std::nullopt) {
  // Returned as a pointer and not thrown, so a test can store it in one of the failure fields and
  // every call there rethrows it.
  return std::make_exception_ptr(
      app::ApiException(status, code, std::nullopt, "failed", std::nullopt, std::nullopt, std::nullopt));
}

// The operations change `issues` itself, so a later list call shows their effect. A recorded call
// is logged before it waits or fails, which lets a test see a request that is still on its way.
class IssueServerRepository final : public app::IssuesRepository {
 public:
  std::vector<app::UserIssue> issues;  // the server's issues in list order
  std::vector<std::string> calls;      // "mine p1 open", "all p2 -", "poll i1 after c1", ...
  // Returned unchanged by every batch operation. It does not decide which issues change, so a
  // partial failure needs `refused` set too.
  std::vector<std::string> batch_errors;
  // Stays in force until a test clears it, and is looked at after the hold, so it can be set while
  // a call is waiting.
  std::exception_ptr list_failure;
  // Every list call (of a page larger than 1 row) waits this long first.
  FakeClock* clock = nullptr;
  // Needs `clock` as well; zero means no wait. A call that is already sleeping keeps the time it
  // started with.
  std::chrono::milliseconds list_hold{0};
  // Applies to add_comment, resolve and resolve_batch; the other card and batch operations answer
  // without a wait.
  std::chrono::milliseconds action_hold{0};
  // Card operations.
  std::deque<std::function<app::IssueCommentPoll()>> polls;  // answers in turn; may throw
  std::exception_ptr get_failure;
  // Thrown after the hold and before anything is stored, so a failed comment leaves the issue and
  // comment_files as they were.
  std::exception_ptr comment_failure;
  std::vector<std::vector<app::IssueAttachment>> comment_files;

  // Points into `issues`, so the result is valid only until that vector grows or shrinks. The
  // operations that wait therefore look the issue up after the hold. An unknown id gives null.
  app::UserIssue* find(const std::string& id) {
    for (auto& i : issues)
      if (i.id == id) return &i;
    return nullptr;
  }

  // Differs from list_all just in the recorded word: both page through the same issues, without
  // regard to the reporter.
  app::Task<app::PaginatedIssues> list_mine(std::int32_t limit, std::int32_t page,
                                            std::optional<std::string> status) override {
    auto answer = list("mine", limit, page, std::move(status));
    app::PaginatedIssues result = co_await std::move(answer);
    co_return result;
  }
  app::Task<app::PaginatedIssues> list_all(std::int32_t limit, std::int32_t page,
                                           std::optional<std::string> status) override {
    auto answer = list("all", limit, page, std::move(status));
    app::PaginatedIssues result = co_await std::move(answer);
    co_return result;
  }
  // A scripted failure comes before the lookup, so it also hides the 404 of an unknown id.
  app::Task<app::UserIssue> get_issue(std::string id) override {
    calls.push_back("get " + id);
    if (get_failure) std::rethrow_exception(get_failure);
    app::UserIssue* issue = find(id);
    if (!issue) std::rethrow_exception(api_error(404));
    co_return *issue;
  }
  // Without a co_return this is a plain function, so it throws at the call itself and not when the
  // task is awaited.
  app::Task<app::UserIssue> create(std::optional<std::string>, std::string, std::string, std::string,
                                   std::vector<std::uint8_t>, std::vector<app::IssueAttachment>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::UserIssue> add_comment(std::string issue_id, std::string body,
                                        std::vector<app::IssueAttachment> files) override {
    calls.push_back("comment " + issue_id + " " + body);
    co_await hold();
    if (comment_failure) std::rethrow_exception(comment_failure);
    comment_files.push_back(files);
    app::UserIssue* issue = find(issue_id);
    if (!issue) std::rethrow_exception(api_error(404));
    // The counter is raised first, so the first comment added gets the id c101, clear of low ids a
    // test picks itself.
    app::IssueComment c = make_comment("c" + std::to_string(++next_comment_), "user", body);
    for (const auto& f : files)
      c.files.push_back(app::IssueFile{f.filename, f.filename, "", 1, std::nullopt});
    issue->comments.push_back(c);
    co_return *issue;
  }
  app::Task<app::CreateIssueCommentsBatchResult> add_comments_batch(
      std::vector<std::string> ids, std::string body, std::vector<app::IssueAttachment>) override {
    calls.push_back("comment_batch " + joined(ids) + " " + body);
    // Nothing is added to the issues here. The count is the number of ids sent, even when errors
    // are returned with it.
    co_return app::CreateIssueCommentsBatchResult{static_cast<std::int64_t>(ids.size()), batch_errors};
  }
  app::Task<app::IssueCommentPoll> poll_comments(std::string issue_id, std::string after) override {
    calls.push_back("poll " + issue_id + " after " + after);
    // With no scripted answer left, a poll reports the issue's current status and no comments; an
    // unknown id gives an empty status.
    if (polls.empty())
      co_return app::IssueCommentPoll{find(issue_id) ? find(issue_id)->status : "", false, {}};
    // Taken off the queue before it is called, so an answer that throws is used up too and the
    // next poll gets the one after it.
    auto next = std::move(polls.front());
    polls.pop_front();
    co_return next();
  }
  app::Task<void> resolve(std::string issue_id, std::optional<std::string> note,
                          std::vector<app::IssueAttachment>) override {
    calls.push_back("resolve " + issue_id + " " + note.value_or("-"));
    co_await hold();
    if (app::UserIssue* issue = find(issue_id)) issue->status = "resolved";
  }
  app::Task<app::ResolveIssuesBatchResult> resolve_batch(std::vector<std::string> ids,
                                                         std::optional<std::string> note,
                                                         std::vector<app::IssueAttachment>) override {
    calls.push_back("resolve_batch " + joined(ids) + " " + note.value_or("-"));
    co_await hold();
    // For a and b with b refused, a becomes resolved and b stays open, while the count returned is
    // still 2. Unknown ids are passed over.
    for (const auto& id : ids)
      if (app::UserIssue* issue = find(id); issue && !failed(id)) issue->status = "resolved";
    co_return app::ResolveIssuesBatchResult{static_cast<std::int64_t>(ids.size()), batch_errors};
  }
  app::Task<void> unresolve(std::string issue_id) override {
    calls.push_back("unresolve " + issue_id);
    if (app::UserIssue* issue = find(issue_id)) issue->status = "open";
    co_return;
  }
  app::Task<app::DeleteIssuesBatchResult> unresolve_batch(std::vector<std::string> ids) override {
    calls.push_back("unresolve_batch " + joined(ids));
    for (const auto& id : ids)
      if (app::UserIssue* issue = find(id)) issue->status = "open";
    co_return app::DeleteIssuesBatchResult{static_cast<std::int64_t>(ids.size()), batch_errors};
  }
  app::Task<void> withdraw(std::string issue_id, std::optional<std::string> reason) override {
    calls.push_back("withdraw " + issue_id + " " + reason.value_or("-"));
    if (app::UserIssue* issue = find(issue_id)) issue->status = "withdrawn";
    co_return;
  }
  app::Task<void> delete_issue(std::string issue_id) override {
    calls.push_back("delete " + issue_id);
    // An unknown id removes nothing and is not an error.
    std::erase_if(issues, [&](const app::UserIssue& i) { return i.id == issue_id; });
    co_return;
  }
  app::Task<app::DeleteIssuesBatchResult> delete_batch(std::vector<std::string> ids) override {
    calls.push_back("delete_batch " + joined(ids));
    for (const auto& id : ids)
      if (!failed(id)) std::erase_if(issues, [&](const app::UserIssue& i) { return i.id == id; });
    co_return app::DeleteIssuesBatchResult{static_cast<std::int64_t>(ids.size()), batch_errors};
  }
  app::Task<void> delete_comment(std::string issue_id, std::string comment_id) override {
    calls.push_back("delete_comment " + issue_id + " " + comment_id);
    if (app::UserIssue* issue = find(issue_id))
      std::erase_if(issue->comments, [&](const app::IssueComment& c) { return c.id == comment_id; });
    co_return;
  }
  app::Task<app::IssueLogFile> download_file(std::string issue_id, std::string file_id) override {
    calls.push_back("download " + issue_id + " " + file_id);
    co_return app::IssueLogFile{file_id + ".txt", {'f'}, "text/plain"};
  }
  app::Task<app::IssueLogFile> download_log(std::string issue_id) override {
    calls.push_back("download_log " + issue_id);
    co_return app::IssueLogFile{"log.zip", {'l'}, "application/zip"};
  }

  // Ids whose batch operation the server refuses (named in `batch_errors`).
  std::vector<std::string> refused;

 private:
  // Consulted by resolve_batch and delete_batch; the operations on a single issue ignore it.
  bool failed(const std::string& id) const {
    return std::find(refused.begin(), refused.end(), id) != refused.end();
  }
  // Without a clock or with a zero hold it finishes at once, so tests that never advance the clock
  // do not stall.
  app::Task<void> hold() {
    if (clock && action_hold.count() > 0) co_await app::sleep_for(*clock, action_hold);
  }
  // Gives "a,b" for two ids and an empty string for none, the form the recorded batch calls use.
  static std::string joined(const std::vector<std::string>& ids) {
    std::string s;
    for (const auto& id : ids) s += (s.empty() ? "" : ",") + id;
    return s;
  }
  app::Task<app::PaginatedIssues> list(std::string which, std::int32_t limit, std::int32_t page,
                                       std::optional<std::string> status) {
    // A request for a single row is neither recorded, held nor failed, yet its total is right. A
    // count fetched that way does not disturb the recorded page requests.
    if (limit > 1) calls.push_back(which + " p" + std::to_string(page) + " " + status.value_or("-"));
    if (limit > 1 && clock && list_hold.count() > 0) co_await app::sleep_for(*clock, list_hold);
    if (list_failure && limit > 1) std::rethrow_exception(list_failure);
    // Collected after the hold, so the answer shows the issues as they are when the wait ends, not
    // when the call was made.
    std::vector<app::UserIssue> rows;
    for (const auto& i : issues)
      if (!status || i.status == *status) rows.push_back(i);
    const auto total = static_cast<std::int64_t>(rows.size());
    // Pages count from 1. With 45 rows and a limit of 20, page 3 runs from 40 to 45 and has 5
    // rows. A page past the end has both bounds at the row count and comes back empty.
    const std::size_t from = std::min(rows.size(), static_cast<std::size_t>((page - 1) * limit));
    const std::size_t to = std::min(rows.size(), from + static_cast<std::size_t>(limit));
    // The total covers all rows that pass the filter, not just this page. The page count is
    // rounded up: (45 + 19) / 20 is 3, and no rows give 0 pages.
    co_return app::PaginatedIssues{
        {rows.begin() + from, rows.begin() + to}, total, page, (total + limit - 1) / limit};
  }
  int next_comment_ = 100;
};

}  // namespace test
