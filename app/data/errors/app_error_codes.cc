/*
 * Decides whether a bare error text means that the sign-in has to be refreshed. A text is trimmed,
 * compared in lower case with fixed phrases, and failing that its leading number is parsed and
 * checked against the refreshable codes.
 */
#include "app/data/errors/app_error_codes.h"

#include <glib.h>

#include <array>
#include <charconv>
#include <limits>

namespace app {

std::string_view trim_space(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  // For "  ab " first is 2 and last is 3, giving length 2. The view points into the caller's text
  // and must not outlive it.
  return text.substr(first, last - first + 1);
}

std::optional<long long> parse_decimal(std::string_view text) {
  text = trim_space(text);
  // std::from_chars does not accept a leading plus, so one is removed; "++5" is refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses overflow and leftovers: "12a" stops before the "a" and gives none.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool AppErrorCodes::looks_like_refreshable_auth_text(std::string_view text) {
  // Entries must be in lower case, as they are compared whole with the lowered text.
  static constexpr std::array<std::string_view, 8> kPhrases = {"unauthorized",
                                                               "invalid token",
                                                               "token expired",
                                                               "invalid session",
                                                               "не авторизован",
                                                               "недействительный токен",
                                                               "срок действия токена истёк",
                                                               "сессия недействительна"};
  const std::string_view t = trim_space(text);
  const std::string owned(t);
  // g_utf8_strdown needs valid UTF-8, which a server text may not be. Both GLib strings are copied
  // or used before being freed.
  gchar* valid = g_utf8_make_valid(owned.c_str(), static_cast<gssize>(owned.size()));
  gchar* folded = g_utf8_strdown(valid, -1);
  const std::string lower = folded;
  g_free(folded);
  g_free(valid);
  for (auto phrase : kPhrases) {
    if (lower == phrase) return true;
  }
  const auto colon = t.find(':');
  // Without a colon the whole text is taken, so "20002" matches just as "20002: expired" does.
  const auto code = parse_decimal(t.substr(0, colon));
  // The range check comes before the cast: 4294987296 would otherwise typically wrap to 20000 and
  // pass as a refreshable code.
  return code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max() &&
         is_refreshable_auth_code(static_cast<int>(*code));
}

std::optional<std::string> AppErrorCodes::first_refreshable_auth_text(const std::vector<std::string>& texts) {
  for (const auto& text : texts) {
    if (looks_like_refreshable_auth_text(text)) return text;
  }
  return std::nullopt;
}

}  // namespace app
