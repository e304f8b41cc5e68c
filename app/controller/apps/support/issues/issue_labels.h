// The small texts and rules the issue screens share: byte sizes, status and
// date labels, and which issues the lists mark because unread inbox items
// point at them.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/issue.h"
#include "app/domain/entities/notification.h"

namespace app {

// "512 B", "1.5 KB", "25.0 MB" (binary units, one decimal digit).
std::string format_byte_size(std::int64_t bytes);

// The translation key of a status: the open key for every unknown status.
std::string_view issue_status_key(std::string_view status);
// The translated label of a status.
std::string issue_status_label(std::string_view status);

// Local "dd.MM.yyyy HH:mm"; no time gives an em dash.
std::string format_issue_date(const std::optional<DateTime>& time);

// The issue ids that unread, active inbox items point at: new issues, user
// replies and reopenings for administrators, support comments for users.
std::set<std::string> attention_issue_ids(bool admin_mode, const std::vector<AppNotification>& notifications);

// Only an open or in-progress issue is ever marked.
bool issue_shows_attention(const UserIssue& issue, const std::set<std::string>& attention_ids);

}  // namespace app
