/*
 * Holds the text rules behind broadcasts and templates: choosing a title by language, cleaning
 * platform lists, building locale maps and checking version numbers. Input is trimmed before it is
 * judged, so blank text counts as absent. Both locale_title methods go through localized_text and
 * share its fallbacks.
 */
#include "app/domain/entities/broadcast.h"

#include <algorithm>
#include <array>

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

constexpr std::array<std::string_view, 6> kPlatforms = {"web", "android", "ios", "linux", "windows", "macos"};

bool is_decimal_number(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string NotificationBroadcast::locale_title(std::string_view language) const {
  return localized_text(title, language);
}

CreateBroadcastInput NotificationBroadcast::to_repeat_draft() const {
  CreateBroadcastInput draft;
  draft.title = title;
  draft.body = body;
  draft.body_format = body_format.empty() ? "markdown" : body_format;
  draft.target = target.empty() ? "all" : target;
  draft.user_ids = user_ids;
  draft.platforms = platforms;
  draft.version = version;
  return draft;
}

std::string BroadcastTemplate::locale_title(std::string_view language) const {
  return localized_text(title, language);
}

// Walking the known list instead of the input gives the fixed order and drops repeats and unknown
// names: " iOS", "web", "ios" becomes "web", "ios".
std::vector<std::string> sanitize_broadcast_platforms(const std::vector<std::string>& values) {
  std::vector<std::string> cleaned;
  cleaned.reserve(values.size());
  for (const auto& v : values) cleaned.push_back(ascii_lower(trim_ascii(v)));
  std::vector<std::string> out;
  for (std::string_view known : kPlatforms) {
    if (std::find(cleaned.begin(), cleaned.end(), known) != cleaned.end()) out.emplace_back(known);
  }
  return out;
}

LocaleMap locale_map(std::string_view english, std::string_view russian) {
  LocaleMap map;
  if (std::string en = trim_ascii(english); !en.empty()) map["en"] = std::move(en);
  if (std::string ru = trim_ascii(russian); !ru.empty()) map["ru"] = std::move(ru);
  return map;
}

std::string localized_text(const LocaleMap& texts, std::string_view language) {
  // The whole tag is the key: "ru-RU" is looked up as "ru-ru", misses a text stored under "ru",
  // and English is tried next.
  for (const std::string& key : {ascii_lower(language), std::string("en")}) {
    const auto it = texts.find(key);
    if (it == texts.end()) continue;
    if (std::string text = trim_ascii(it->second); !text.empty()) return text;
  }
  for (const auto& [key, value] : texts) {
    if (std::string text = trim_ascii(value); !text.empty()) return text;
  }
  return {};
}

bool is_broadcast_version(std::string_view text) {
  const std::string trimmed = trim_ascii(text);
  if (trimmed.empty()) return true;
  std::string_view rest = trimmed;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? rest.find('.') : std::string_view::npos;
    if (i < 2 && dot == std::string_view::npos) return false;
    if (!is_decimal_number(rest.substr(0, dot))) return false;
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  return true;
}

}  // namespace app
