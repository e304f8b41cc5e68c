/*
 * Turns the stored codes of broadcasts (status, target, platforms, version) into text for display,
 * and filters broadcasts by a search query. The label functions look a code up in a static map of
 * translation keys and translate it on the call; an unknown code is shown as it is, so a new value
 * stays visible. The search side joins labels, raw codes and localized texts into one string and
 * looks for the query in it.
 */
#include "app/helpers/utils/broadcast_labels.h"

#include <map>
#include <optional>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr const char* kDash = "\u2014";

// The label of a known value, or none.
std::optional<std::string> known(const std::map<std::string, const char*>& keys, const std::string& value) {
  // The map holds translation keys, not finished labels, so tr runs again on each call.
  auto it = keys.find(value);
  if (it == keys.end()) return std::nullopt;
  return tr(TrKey(it->second));
}

// Works on decoded text rather than on single bytes, since a UTF-8 letter may take several.
std::string lower(std::string_view text) {
  return text::to_utf8(text::to_lower(text::to_unicode(text)));
}

}  // namespace

// Null for an unknown status, so callers must test it before use. The pointers refer to string
// literals and need no freeing.
const char* broadcast_status_key(const std::string& status) {
  static const std::map<std::string, const char*> keys{{"pending", "admin_broadcast_status_pending"},
                                                       {"sent", "admin_broadcast_status_sent"},
                                                       {"canceled", "admin_broadcast_status_canceled"}};
  auto it = keys.find(status);
  return it == keys.end() ? nullptr : it->second;
}

std::string broadcast_status_label(const std::string& status) {
  if (const char* key = broadcast_status_key(status)) return tr(TrKey(key));
  return status.empty() ? kDash : status;
}

std::string broadcast_target_label(const std::string& target) {
  static const std::map<std::string, const char*> keys{{"ids", "admin_broadcast_target_ids"},
                                                       {"roots", "admin_broadcast_target_roots"},
                                                       {"admins", "admin_broadcast_target_admins"},
                                                       {"users", "admin_broadcast_target_users"},
                                                       {"all", "admin_broadcast_target_all"}};
  if (auto label = known(keys, target)) return *label;
  return target.empty() ? kDash : target;
}

std::string broadcast_platform_label(const std::string& platform) {
  static const std::map<std::string, const char*> keys{
      {"web", "admin_broadcast_platform_web"},         {"android", "admin_broadcast_platform_android"},
      {"ios", "admin_broadcast_platform_ios"},         {"linux", "admin_broadcast_platform_linux"},
      {"windows", "admin_broadcast_platform_windows"}, {"macos", "admin_broadcast_platform_macos"}};
  // Has no dash for an empty code, unlike the status and target labels: an empty platform stays
  // empty.
  return known(keys, platform).value_or(platform);
}

std::string broadcast_push_status_label(const std::string& status) {
  static const std::map<std::string, const char*> keys{{"none", "admin_inbox_push_none"},
                                                       {"pending", "admin_inbox_push_pending"},
                                                       {"sent", "admin_inbox_push_sent"},
                                                       {"skipped", "admin_inbox_push_skipped"},
                                                       {"failed", "admin_inbox_push_failed"}};
  if (auto label = known(keys, status)) return *label;
  // Only a blank status counts as unknown; other unlisted text is returned untrimmed.
  return text::trim(status).empty() ? tr("admin_inbox_push_unknown") : status;
}

std::string broadcast_version_label(const std::string& version) {
  std::string trimmed = text::trim(version);
  return trimmed.empty() ? kDash : trimmed;
}

std::string broadcast_platforms_label(const std::vector<std::string>& platforms) {
  // Nothing left after sanitizing reads as "all platforms", whether the list was empty or held
  // only values that were dropped.
  const std::vector<std::string> known_keys = sanitize_broadcast_platforms(platforms);
  if (known_keys.empty()) return tr("admin_broadcast_platforms_all");
  std::string out;
  for (const auto& key : known_keys) {
    if (!out.empty()) out += ", ";
    out += broadcast_platform_label(key);
  }
  return out;
}

std::string current_ui_language() {
  auto& l = ServiceLocator::instance();
  std::string code;
  // The registration check comes first, so the function also works where no ThemeCustomizer has
  // been set up; the code then stays empty and "en" is returned.
  if (l.is_registered<ThemeCustomizer>()) code = l.get<ThemeCustomizer>().current_language().code;
  code = lower(text::trim(code));
  return code.empty() ? "en" : code;
}

// Holds the translated platform names as well as the raw codes, so a search finds either. The
// codes come from the unsanitized list, so a value dropped from the label can still be found.
std::string broadcast_audience_extra(const std::string& head, const std::vector<std::string>& platforms,
                                     const std::string& version) {
  std::string out = head + " " + broadcast_platforms_label(platforms);
  for (const auto& platform : platforms) out += " " + platform;
  return out + " " + version;
}

bool broadcast_matches_query(const std::string& query, const LocaleMap& title, const LocaleMap& body,
                             const std::string& name, const std::string& extra) {
  const std::string wanted = lower(text::trim(query));
  // A blank query filters nothing out.
  if (wanted.empty()) return true;
  std::string haystack = name + " " + extra;
  // Values in all languages are searched, not just the current one; the language codes themselves
  // are left out.
  for (const auto& [language, value] : title) haystack += " " + value;
  for (const auto& [language, value] : body) haystack += " " + value;
  // The query is matched as one piece, not word by word. Since fields are joined by a space, it
  // can also match across two of them: name "Ann" and extra "web" are found by "ann web".
  return lower(haystack).find(wanted) != std::string::npos;
}

}  // namespace app
