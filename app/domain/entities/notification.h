// The inbox: one notification of one recipient, its pages, the read marks
// and the pairs an administrator purges. Distinct from the protocol message
// quenlo::Notification.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"

namespace app {

struct AppNotification {
  std::string id;
  // "admin_broadcast", "user_issue", "user_issue_reply", "user_issue_reopened",
  // "legal_document", "legal_bundle" and others of the server's.
  std::string type;
  std::string audience;  // "global_admins" and others
  std::string workspace_id;
  std::string entity_type;
  std::string entity_id;
  std::string actor_user_id;
  std::string actor_email;
  std::string title;
  std::string body;
  bool is_active = false;
  std::string resolved_by;
  std::string resolved_email;
  std::optional<DateTime> resolved_at;
  std::optional<DateTime> created_at;
  std::optional<DateTime> read_at;  // none while unread
  std::string language;
  std::string recipient_user_id;
  std::string recipient_email;

  bool is_admin_broadcast() const;
  // Not a broadcast, and names a user issue by a non-blank id.
  bool links_to_user_issue() const;
  // Whether the issue card opens in the administrators' mode; none when the
  // notification links to no issue.
  std::optional<bool> issue_card_admin_mode() const;
  // Unread, active, issue-linked and of one of the three issue types.
  bool signals_issue_attention_for_admin() const;
  bool is_legal_bundle() const;
  // One (notification, recipient) row of the administrators' inbox: the id,
  // "|" and the trimmed recipient; the id alone without a recipient.
  std::string recipient_row_key() const;
  // A copy with another read time (none: unread again).
  AppNotification copy_with(std::optional<DateTime> read_at) const;

  bool operator==(const AppNotification&) const = default;
};

using PaginatedNotifications = Paginated<AppNotification>;

// One inbox entry of one recipient, as chosen for a purge.
struct InboxRecipientPair {
  std::string notification_id;
  std::string user_id;
  bool operator==(const InboxRecipientPair&) const = default;
};

struct MarkNotificationsReadBatchResult {
  std::int64_t marked = 0;
  std::vector<std::string> errors;
  bool operator==(const MarkNotificationsReadBatchResult&) const = default;
};

// The language the inbox is asked in: "ru" for Russian (trimmed, any case),
// "en" for everything else, also for an empty code.
std::string notification_query_language(std::string_view language);

}  // namespace app
