// Files a user attaches to a new issue, a comment or a resolution: at most
// 10, none empty, none over 25 MiB. Picked files join the held ones under
// these limits; the pick goes through the runner's file selector.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/issue.h"

namespace app {

inline constexpr std::size_t kMaxIssueAttachments = 10;
inline constexpr std::size_t kMaxIssueAttachmentBytes = 26'214'400;

// What one pick added and the message key of the last refusal, if any.
struct IssueAttachmentMerge {
  std::vector<IssueAttachment> attachments;
  std::optional<std::string> error_key;
};

// Appends the picked files in order: an 11th file stops the pick
// ("issues.attachments_limit", the rest dropped), an empty file
// ("issues.attachment_empty") or one over the size limit
// ("issues.attachment_too_large") is skipped.
IssueAttachmentMerge merge_issue_attachments(std::vector<IssueAttachment> held,
                                             std::vector<IssueAttachment> picked);

// Lets the user pick files and reads them; empty when cancelled. Fails when
// a file cannot be read.
struct IssueFilePicker {
  std::function<Task<std::vector<IssueAttachment>>()> pick;
};

}  // namespace app
