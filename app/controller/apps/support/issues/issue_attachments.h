// Files a user attaches to a new issue, a comment or a resolution: at most
// 10, none empty, none over 25 MiB. Picked files join the held ones under
// these limits; the pick goes through the runner's file selector.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A picked file before it is read: its name, its size as the file system
// reports it (none when unknown) and the reading of its bytes, which stops
// once more than `limit` bytes came (at most `limit` + 1 bytes: a longer
// file is over the limit) and fails when the file cannot be read.
struct PickedIssueFile {
  std::string name;
  std::optional<std::int64_t> size;
  std::function<Task<std::vector<std::uint8_t>>(std::size_t limit)> read;
};

// merge_issue_attachments for files not yet read: the count and the size
// the file system reports decide first, so that a refused file is never
// read; the files kept are read in order, never past the size limit, and
// checked again once read.
Task<IssueAttachmentMerge> add_picked_issue_files(std::vector<IssueAttachment> held,
                                                  std::vector<PickedIssueFile> picked);

// Lets the user pick files; empty when cancelled.
struct IssueFilePicker {
  std::function<Task<std::vector<PickedIssueFile>>()> pick;
};

}  // namespace app
