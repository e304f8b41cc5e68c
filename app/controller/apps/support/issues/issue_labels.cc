/*
 * Turns issue data into display texts and derives which issues to mark. attention_issue_ids
 * reduces the notifications to a set of ids, and issue_shows_attention then tests each row against
 * that set.
 */
#include "app/controller/apps/support/issues/issue_labels.h"

#include <cstdio>

#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

std::string format_byte_size(std::int64_t bytes) {
  constexpr std::int64_t kKb = 1024;
  constexpr std::int64_t kMb = 1024 * 1024;
  if (bytes < kKb) return std::to_string(bytes) + " B";
  // Whole tenths, rounded half up: a decimal point whatever the process
  // locale says ("1.5 KB" under a Russian locale too).
  const std::int64_t unit = bytes < kMb ? kKb : kMb;
  // 1536 bytes give (15360 + 512) / 1024 = 15 tenths, so "1.5 KB". The unit is chosen before
  // rounding, so 1048575 bytes become "1024.0 KB" and not "1.0 MB".
  const std::int64_t tenths = (bytes * 10 + unit / 2) / unit;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + (unit == kKb ? " KB" : " MB");
}

std::string_view issue_status_key(std::string_view status) {
  if (status == "resolved") return "issue_status_resolved";
  if (status == "withdrawn") return "issue_status_withdrawn";
  if (status == "in_progress") return "issue_status_in_progress";
  return "issue_status_open";
}

std::string issue_status_label(std::string_view status) {
  return tr(TrKey(issue_status_key(status)));
}

std::string format_issue_date(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "dd.MM.yyyy HH:mm") : std::string("\u2014");
}

std::set<std::string> attention_issue_ids(bool admin_mode,
                                          const std::vector<AppNotification>& notifications) {
  std::set<std::string> ids;
  for (const auto& n : notifications) {
    // For users a read or inactive item, or one of another type, marks nothing; several items for
    // one issue collapse into one id.
    const bool marks =
        admin_mode ? n.signals_issue_attention_for_admin()
                   : (!n.read_at && n.is_active && n.links_to_user_issue() && n.type == "user_issue_comment");
    if (marks) ids.insert(n.entity_id);
  }
  return ids;
}

bool issue_shows_attention(const UserIssue& issue, const std::set<std::string>& attention_ids) {
  return issue.is_active() && attention_ids.count(issue.id) > 0;
}

}  // namespace app
