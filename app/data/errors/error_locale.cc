/*
 * Reduces any interface language to "en" or "ru" and picks the matching text from a server's list,
 * falling back step by step so that an error message is still found.
 */
#include "app/data/errors/error_locale.h"

#include <glib.h>

#include <optional>

namespace app {

namespace {
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Independent of the C locale; bytes outside ASCII stay as they are.
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}
}  // namespace

std::string normalize_app_error_locale(std::string_view language) {
  return ascii_lower(language).starts_with("en") ? "en" : "ru";
}

std::string read_app_error_locale(const AppErrorLocaleReader& reader) noexcept {
  try {
    // An empty reader is not called, and gives "ru".
    return reader ? normalize_app_error_locale(reader()) : "ru";
  } catch (...) {
    return "ru";
  }
}

std::string pick_localized_text(const std::vector<AppErrorText>& texts, std::string_view locale) {
  if (texts.empty()) return "";
  const std::string first = texts.front().text;
  std::optional<std::string> en;
  std::optional<std::string> ru;
  for (const auto& item : texts) {
    const std::string lang = ascii_lower(item.lang);
    // Skipped before the match, so an empty translation cannot win over a filled one.
    if (item.text.empty()) continue;
    // Only the item's language is lowered, so locale must already be in lower case.
    if (lang == locale) return item.text;
    if (lang == "en") en = item.text;
    if (lang == "ru") ru = item.text;
  }
  if (locale == "en" && en) return *en;
  if (locale != "en" && ru) return *ru;
  if (en) return *en;
  if (ru) return *ru;
  return first;
}

}  // namespace app
