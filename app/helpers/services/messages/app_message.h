// What every error or event becomes before it is shown.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// In this order: the order selects title and colour.
enum class AppMessageStatus { error, info, warn };

// "warn" or "warning" in any letter case give warn; anything else info.
AppMessageStatus app_message_status_from_string(std::optional<std::string_view> text);
// "ERROR", "INFO", "WARN".
std::string_view app_message_status_upper(AppMessageStatus status);

struct ResolvedAppMessage {
  AppMessageStatus status = AppMessageStatus::error;
  std::string text;
  std::optional<std::string> key;

  friend bool operator==(const ResolvedAppMessage&, const ResolvedAppMessage&) = default;
};

struct AppErrorMessage {
  std::string key;
  std::string text;
};

struct AppEventMessage {
  std::string key;
  std::string text;
  bool view = false;
  AppMessageStatus status = AppMessageStatus::info;
};

// The support log's entry point for messages shown to the user: kind
// ("resolveError", "snackbar"), headline and detail. The support log masks
// secrets itself.
using SupportLogSink =
    std::function<void(std::string_view kind, std::string_view headline, std::string_view detail)>;

}  // namespace app
