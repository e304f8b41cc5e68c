/*
 * Derives what an inbox entry is about from its type, entity and audience strings, which are
 * compared exactly, case included. links_to_user_issue is the gate for the card mode and the
 * attention signal; it turns broadcasts away first, so a broadcast that names an issue gives
 * neither.
 */
#include "app/domain/entities/notification.h"

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

bool is_issue_type(const std::string& type) {
  return type == "user_issue" || type == "user_issue_reply" || type == "user_issue_reopened";
}

bool is_legal_kind(const std::string& kind) {
  return kind == "legal_document" || kind == "legal_bundle";
}

}  // namespace

bool AppNotification::is_admin_broadcast() const {
  return type == "admin_broadcast" || entity_type == "notification_broadcast";
}

bool AppNotification::links_to_user_issue() const {
  return !is_admin_broadcast() && entity_type == "user_issue" && !trim_ascii(entity_id).empty();
}

std::optional<bool> AppNotification::issue_card_admin_mode() const {
  if (!links_to_user_issue()) return std::nullopt;
  // The type outranks the audience: "user_issue_reply" gives true for any audience, which decides
  // only for other types.
  if (is_issue_type(type)) return true;
  return audience == "global_admins";
}

bool AppNotification::signals_issue_attention_for_admin() const {
  return !read_at && is_active && links_to_user_issue() && is_issue_type(type);
}

bool AppNotification::is_legal_bundle() const {
  return is_legal_kind(type) || is_legal_kind(entity_type);
}

std::string AppNotification::recipient_row_key() const {
  const std::string recipient = trim_ascii(recipient_user_id);
  // Id "n1" with recipient " u7 " gives "n1|u7"; a blank recipient leaves no trailing "|".
  return recipient.empty() ? id : id + "|" + recipient;
}

AppNotification AppNotification::copy_with(std::optional<DateTime> read_time) const {
  AppNotification copy = *this;
  copy.read_at = read_time;
  return copy;
}

std::string notification_query_language(std::string_view language) {
  return ascii_lower(trim_ascii(language)) == "ru" ? "ru" : "en";
}

}  // namespace app
