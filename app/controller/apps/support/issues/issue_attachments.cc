#include "app/controller/apps/support/issues/issue_attachments.h"

namespace app {

IssueAttachmentMerge merge_issue_attachments(std::vector<IssueAttachment> held,
                                             std::vector<IssueAttachment> picked) {
  IssueAttachmentMerge merge{std::move(held), std::nullopt};
  for (auto& file : picked) {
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

}  // namespace app
