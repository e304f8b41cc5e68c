/*
 * Converts between a ThemeMode and its stored JSON text. Reading goes from a blank check through
 * JSONDecoder to a name lookup, and each step that finds nothing usable ends in light. Writing
 * builds a one-key object from theme_mode_name(), whose names must match the table used for
 * reading.
 */
#include "app/helpers/services/storage/theme_settings.h"

#include <glib.h>

#include "app/helpers/services/io/diagnostics.h"

namespace app {

using Json = nlohmann::ordered_json;

std::string_view theme_mode_name(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::system:
      return "system";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::light:
      break;
  }
  return "light";
}

// A scalar such as 5 is valid JSON but fills neither view, so lookups on it give nothing while
// valid() is true.
JSONDecoder::JSONDecoder(std::string_view text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return;
  valid_ = true;
  if (value.is_object()) {
    object_ = std::move(value);
  } else if (value.is_array()) {
    list_ = std::move(value);
  }
}

std::optional<std::string> JSONDecoder::get_string_or_null(const std::string& key) const {
  if (!object_) return std::nullopt;
  auto it = object_->find(key);
  if (it == object_->end()) return std::nullopt;
  return validate_string(*it);
}

// The string "NULL" gives nothing, the number 5 gives "5", and an object gives its compact JSON.
std::optional<std::string> JSONDecoder::validate_string(const Json& value) {
  if (value.is_null()) return std::nullopt;
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  if (g_ascii_strcasecmp(text.c_str(), "null") == 0) return std::nullopt;
  return text;
}

ThemeMode theme_mode_from_settings(const std::optional<std::string>& text) {
  if (!text) return ThemeMode::light;
  // An empty text stays blank because the loop never runs. Blank texts return before parsing,
  // which would reject and log them.
  bool blank = true;
  for (char c : *text) blank = blank && g_ascii_isspace(c);
  if (blank) return ThemeMode::light;
  JSONDecoder decoder(*text);
  if (!decoder.valid()) {
    log_problem("LocalStorage", "stored theme settings are not JSON; using the light theme");
    return ThemeMode::light;
  }
  // Names match exactly, so "Dark" gives light.
  return decoder
      .get_enum_or_null<ThemeMode>(
          "theme", {{"system", ThemeMode::system}, {"light", ThemeMode::light}, {"dark", ThemeMode::dark}})
      .value_or(ThemeMode::light);
}

std::string theme_settings_text(ThemeMode mode) {
  Json doc = Json::object();
  doc["theme"] = std::string(theme_mode_name(mode));
  return doc.dump();
}

}  // namespace app
