// How the issue card keeps a comment thread live: when polling stops, from
// which comment the next poll asks, and how a poll's answer joins the issue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/issue.h"

namespace app {

// True for "resolved" and "withdrawn" (exact, case-sensitive).
bool should_stop_issue_poll(std::string_view status);
// The id of the last comment; "" for none.
std::string last_issue_comment_id(const std::vector<IssueComment>& comments);
// The last comment's id, or the issue's own id when that is empty.
std::string issue_poll_after(const UserIssue& issue);
// The issue unchanged (`changed` false) when the answer brings neither a
// comment with a new non-empty id nor another status; else a copy with the
// new comments appended and the answer's status.
UserIssue apply_issue_comment_poll(const UserIssue& issue, const IssueCommentPoll& poll,
                                   bool* changed = nullptr);

}  // namespace app
