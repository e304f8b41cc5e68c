/*
 * Pure functions over an issue and a poll's answer: they pick the id to poll after, merge what
 * came back and tell when polling ends.
 */
#include "app/controller/apps/support/issues/issue_thread_rules.h"

#include <unordered_set>

namespace app {

bool should_stop_issue_poll(std::string_view status) {
  return status == "resolved" || status == "withdrawn";
}

std::string last_issue_comment_id(const std::vector<IssueComment>& comments) {
  return comments.empty() ? std::string() : comments.back().id;
}

std::string issue_poll_after(const UserIssue& issue) {
  std::string last = last_issue_comment_id(issue.comments);
  return last.empty() ? issue.id : last;
}

UserIssue apply_issue_comment_poll(const UserIssue& issue, const IssueCommentPoll& poll, bool* changed) {
  if (changed) *changed = false;
  if (poll.comments.empty() && poll.status == issue.status) return issue;
  std::unordered_set<std::string> known;
  for (const auto& c : issue.comments) known.insert(c.id);
  std::vector<IssueComment> kept;
  // Only ids the issue lacks are kept: with c1 and c2 present, an answer of c2 and c3 adds c3
  // alone.
  for (const auto& c : poll.comments) {
    if (!c.id.empty() && !known.count(c.id)) kept.push_back(c);
  }
  // Reached with nothing kept when the answer held only known or blank ids; a differing status
  // still counts as a change.
  if (kept.empty() && poll.status == issue.status) return issue;
  std::vector<IssueComment> comments = issue.comments;
  comments.insert(comments.end(), kept.begin(), kept.end());
  if (changed) *changed = true;
  return issue.copy_with(std::move(comments), poll.status);
}

}  // namespace app
