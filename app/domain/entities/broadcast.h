// Broadcasts to users, their templates, recipients and delivery report, and
// the helpers the broadcast and template screens share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"

namespace app {

// Localized texts by lower-case language code ("en", "ru").
using LocaleMap = std::map<std::string, std::string>;

// What a new broadcast is created from.
struct CreateBroadcastInput {
  std::string template_id;  // "" when not made from a template
  LocaleMap title;
  LocaleMap body;
  std::string body_format;
  std::string target;  // "all", "users", "admins", "roots" or "ids"
  std::vector<std::string> user_ids;
  std::optional<DateTime> send_at;  // none: at once
  std::vector<std::string> platforms;
  std::string version;
  bool operator==(const CreateBroadcastInput&) const = default;
};

// What a template is created or updated from. The body format is always
// sent as "markdown".
struct BroadcastTemplateInput {
  std::string name;
  LocaleMap title;
  LocaleMap body;
  std::string body_format;
  std::string target;
  std::vector<std::string> platforms;
  std::string version;
  bool operator==(const BroadcastTemplateInput&) const = default;
};

struct NotificationBroadcast {
  std::string id;
  LocaleMap title;
  LocaleMap body;
  std::string body_format;
  std::string target;
  std::vector<std::string> user_ids;  // the recipients when the target is "ids"
  std::optional<DateTime> send_at;
  std::string status;  // "pending", "sent" or "canceled"
  std::string created_by_email;
  std::int64_t recipient_count = 0;
  std::vector<std::string> platforms;  // sanitized; empty means every platform
  std::string version;                 // minimum client version, may be empty

  bool is_pending() const { return status == "pending"; }
  bool is_sent() const { return status == "sent"; }
  std::string locale_title(std::string_view language) const;
  // A new broadcast repeating this one: no template, no send time, the body
  // format or "markdown", the target or "all".
  CreateBroadcastInput to_repeat_draft() const;

  bool operator==(const NotificationBroadcast&) const = default;
};

struct BroadcastTemplate {
  std::string id;
  std::string name;
  LocaleMap title;
  LocaleMap body;
  std::string target;
  std::optional<DateTime> updated_at;
  std::vector<std::string> platforms;  // sanitized
  std::string version;

  std::string locale_title(std::string_view language) const;
  bool operator==(const BroadcastTemplate&) const = default;
};

// A user whose inbox holds a broadcast's notification.
struct BroadcastInboxRecipient {
  std::string user_id;
  std::string email;
  std::string name;
  bool operator==(const BroadcastInboxRecipient&) const = default;
};

struct BroadcastReportDevice {
  std::string platform;
  std::string app_version;
  std::string language;
  std::optional<DateTime> updated_at;
  bool push_eligible = false;
  bool operator==(const BroadcastReportDevice&) const = default;
};

// One recipient row of a broadcast's delivery report.
struct BroadcastReportRecipient {
  std::string user_id;
  std::string email;
  std::optional<DateTime> read_at;
  std::string push_status;  // "none", "pending", "sent", "skipped", "failed", ...
  std::vector<BroadcastReportDevice> devices;
  bool operator==(const BroadcastReportRecipient&) const = default;
};

using PaginatedBroadcasts = Paginated<NotificationBroadcast>;
using PaginatedBroadcastTemplates = Paginated<BroadcastTemplate>;

struct PaginatedBroadcastRecipients {
  std::vector<BroadcastInboxRecipient> items;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
  bool operator==(const PaginatedBroadcastRecipients&) const = default;
};

struct BroadcastBatchDeletedResult {
  std::int64_t deleted = 0;
  std::vector<std::string> errors;
  bool operator==(const BroadcastBatchDeletedResult&) const = default;
};

struct BroadcastBatchCanceledResult {
  std::int64_t canceled = 0;
  std::vector<std::string> errors;
  bool operator==(const BroadcastBatchCanceledResult&) const = default;
};

// The known platforms among `values` (trimmed, any case), each once, in the
// fixed order web, android, ios, linux, windows, macos.
std::vector<std::string> sanitize_broadcast_platforms(const std::vector<std::string>& values);
// "en" and "ru" with the trimmed texts, each only when not empty.
LocaleMap locale_map(std::string_view english, std::string_view russian);
// The trimmed text for the lower-cased language, else the English one, else
// the first non-blank one in the map's order, else "".
std::string localized_text(const LocaleMap& texts, std::string_view language);
// Empty (after trimming) or three dot-separated decimal numbers.
bool is_broadcast_version(std::string_view text);

}  // namespace app
