/*
 * Maps a message status from its text form and to its upper-case label; unknown or absent text
 * becomes info.
 */
#include "app/helpers/services/messages/app_message.h"

#include <glib.h>

#include <string>

namespace app {

AppMessageStatus app_message_status_from_string(std::optional<std::string_view> text) {
  if (!text) return AppMessageStatus::info;
  // The copy supplies the terminating NUL that g_ascii_strcasecmp needs and a string_view does not
  // promise.
  const std::string value(*text);
  if (g_ascii_strcasecmp(value.c_str(), "warn") == 0 || g_ascii_strcasecmp(value.c_str(), "warning") == 0) {
    return AppMessageStatus::warn;
  }
  return AppMessageStatus::info;
}

std::string_view app_message_status_upper(AppMessageStatus status) {
  switch (status) {
    case AppMessageStatus::error:
      return "ERROR";
    case AppMessageStatus::warn:
      return "WARN";
    case AppMessageStatus::info:
      break;
  }
  return "INFO";
}

}  // namespace app
