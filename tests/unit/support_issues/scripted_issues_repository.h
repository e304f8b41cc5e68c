// An issues repository for tests: answers the totals and the created issue it
// is given, records what it was asked, and can hold a call on a fake clock.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/domain/repositories/issues_repository.h"
#include "tests/support/fake_clock.h"

namespace test {

// Holds the arguments of one create by value, so a test can still read them after the call's
// coroutine is gone.
struct CreateIssueCall {
  std::optional<std::string> workspace_id;
  std::string summary, description, filename;
  std::vector<std::uint8_t> data;
  std::vector<app::IssueAttachment> files;
};

// Only list_all and create are scripted. Both are coroutines, so their failures arise inside the
// task. The other overrides contain no co_await or co_return, which makes them plain functions:
// their std::logic_error leaves the call itself, before a task exists.
class ScriptedIssuesRepository final : public app::IssuesRepository {
 public:
  // list_all: the total per status; a status in `failing` fails.
  std::map<std::string, std::int64_t> totals;
  // Compared by exact text. A list_all without a status is looked up as "", so an entry "" would
  // fail the unfiltered request.
  std::vector<std::string> failing;
  // Filled before the hold and before a scripted failure, so its size tells how many reads have
  // begun, not how many have ended.
  std::vector<std::string> listed;  // the statuses asked, in order
  // Every list_all and create waits this long on `clock` first.
  test::FakeClock* clock = nullptr;
  // The hold needs both a clock and a positive duration; with either missing the calls answer
  // without waiting. The clock is borrowed and must outlive a held call.
  std::chrono::milliseconds hold{0};
  // create
  bool create_fails = false;
  // Filled once the hold is over, and also for a create that then fails; a call still waiting is
  // not in it yet.
  std::vector<CreateIssueCall> created;

  app::Task<app::PaginatedIssues> list_mine(std::int32_t, std::int32_t, std::optional<std::string>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::PaginatedIssues> list_all(std::int32_t limit, std::int32_t page,
                                           std::optional<std::string> status) override {
    const std::string s = status.value_or("");
    listed.push_back(s);
    // Accepts only the request that reads a total: page 1 with one item. A caller that fetched
    // real pages would fail here instead of getting an empty list that looks valid.
    if (limit != 1 || page != 1) throw std::logic_error("unexpected page");
    if (clock && hold.count() > 0) {
      // Suspends until the fake clock has moved on by `hold`, which lets a test act while the
      // request is in flight.
      auto wait = app::sleep_for(*clock, hold);
      co_await wait;
    }
    // Checked after the hold, so a scripted failure arrives as late as an answer would.
    for (const auto& f : failing)
      if (f == s) throw std::runtime_error("list failed");
    app::PaginatedIssues result;
    // The count test comes first because operator[] alone would insert the missing status into
    // `totals`. With totals {open: 1}, a request for "in_progress" answers 0 and leaves the map as
    // it was. The result carries no items, only the total.
    result.total = totals.count(s) ? totals[s] : 0;
    co_return result;
  }
  app::Task<app::UserIssue> get_issue(std::string) override { throw std::logic_error("not scripted"); }
  app::Task<app::UserIssue> create(std::optional<std::string> workspace_id, std::string summary,
                                   std::string description, std::string filename,
                                   std::vector<std::uint8_t> data,
                                   std::vector<app::IssueAttachment> files) override {
    if (clock && hold.count() > 0) {
      auto wait = app::sleep_for(*clock, hold);
      co_await wait;
    }
    // The parameters are the coroutine's own copies and are not read again, so they can be moved
    // into the record.
    created.push_back({std::move(workspace_id), std::move(summary), std::move(description),
                       std::move(filename), std::move(data), std::move(files)});
    // Thrown after the record is made, so a test can check what was sent even when the create
    // fails.
    if (create_fails) throw std::runtime_error("create failed");
    app::UserIssue issue;
    issue.id = "new-issue";
    co_return issue;
  }
  app::Task<app::UserIssue> add_comment(std::string, std::string,
                                        std::vector<app::IssueAttachment>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::CreateIssueCommentsBatchResult> add_comments_batch(
      std::vector<std::string>, std::string, std::vector<app::IssueAttachment>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::IssueCommentPoll> poll_comments(std::string, std::string) override {
    throw std::logic_error("not scripted");
  }
  app::Task<void> resolve(std::string, std::optional<std::string>,
                          std::vector<app::IssueAttachment>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::ResolveIssuesBatchResult> resolve_batch(std::vector<std::string>, std::optional<std::string>,
                                                         std::vector<app::IssueAttachment>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<void> unresolve(std::string) override { throw std::logic_error("not scripted"); }
  app::Task<app::DeleteIssuesBatchResult> unresolve_batch(std::vector<std::string>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<void> withdraw(std::string, std::optional<std::string>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<void> delete_issue(std::string) override { throw std::logic_error("not scripted"); }
  app::Task<app::DeleteIssuesBatchResult> delete_batch(std::vector<std::string>) override {
    throw std::logic_error("not scripted");
  }
  app::Task<void> delete_comment(std::string, std::string) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::IssueLogFile> download_file(std::string, std::string) override {
    throw std::logic_error("not scripted");
  }
  app::Task<app::IssueLogFile> download_log(std::string) override { throw std::logic_error("not scripted"); }
};

}  // namespace test
