/*
 * Applies the count and size limits to picked files. Files not yet read are judged by their
 * reported size first, then read one by one and passed through merge_issue_attachments, which
 * judges the real bytes.
 */
#include "app/controller/apps/support/issues/issue_attachments.h"

namespace app {

IssueAttachmentMerge merge_issue_attachments(std::vector<IssueAttachment> held,
                                             std::vector<IssueAttachment> picked) {
  IssueAttachmentMerge merge{std::move(held), std::nullopt};
  for (auto& file : picked) {
    // With 9 files held and 3 valid ones picked, the first takes the tenth place, the second sets
    // the error and the third is not looked at.
    if (merge.attachments.size() >= kMaxIssueAttachments) {
      merge.error_key = "issues.attachments_limit";
      break;
    }
    if (file.data.empty()) {
      merge.error_key = "issues.attachment_empty";
    } else if (file.data.size() > kMaxIssueAttachmentBytes) {
      merge.error_key = "issues.attachment_too_large";
    } else {
      merge.attachments.push_back(std::move(file));
    }
  }
  return merge;
}

Task<IssueAttachmentMerge> add_picked_issue_files(std::vector<IssueAttachment> held,
                                                  std::vector<PickedIssueFile> picked) {
  IssueAttachmentMerge merge{std::move(held), std::nullopt};
  for (auto& file : picked) {
    if (merge.attachments.size() >= kMaxIssueAttachments) {
      merge.error_key = "issues.attachments_limit";
      break;
    }
    if (file.size && *file.size == 0) {
      merge.error_key = "issues.attachment_empty";
      continue;
    }
    // Compared as signed numbers, so a negative reported size does not turn into a huge one.
    if (file.size && *file.size > static_cast<std::int64_t>(kMaxIssueAttachmentBytes)) {
      merge.error_key = "issues.attachment_too_large";
      continue;
    }
    // The size reported before reading may have been wrong or missing: the
    // reading stops past the limit, and the bytes are checked again.
    auto read = file.read(kMaxIssueAttachmentBytes);
    // A failing read ends the whole call: no merge comes back.
    std::vector<std::uint8_t> bytes = co_await std::move(read);
    IssueAttachmentMerge one =
        merge_issue_attachments(std::move(merge.attachments),
                                {IssueAttachment{std::move(file.name), std::move(bytes), std::nullopt}});
    merge.attachments = std::move(one.attachments);
    // Overwritten only by a new refusal, so a good file does not erase an earlier one's error.
    if (one.error_key) merge.error_key = std::move(one.error_key);
  }
  co_return merge;
}

}  // namespace app
