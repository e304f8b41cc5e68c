/*
 * Filters the promo code field on each edit and decides whether the typed form values may be
 * saved; valid leans on discount_percent, so a percent that does not parse also blocks the save.
 */
#include "app/controller/apps/admin/promo_form.h"

#include <glib.h>

#include <charconv>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

TextEditValue PromoCodeFormatter::format_edit_update(const TextEditValue&,
                                                     const TextEditValue& new_value) const {
  std::string out;
  int kept = 0;
  const std::string& text = new_value.text;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return {};
  // Skipped characters do not count towards the limit: "ab-1" gives "AB1" with the caret at 3.
  for (const char* p = text.data(); *p && kept < kMaxLength; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    const bool cyrillic = c >= 0x0400 && c <= 0x04FF;
    if (!latin && !digit && !cyrillic) continue;
    gunichar upper = g_unichar_toupper(c);
    char buffer[6];
    out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(upper, buffer)));
    ++kept;
  }
  return TextEditValue{out, kept};
}

std::optional<int> PromoFormValues::discount_percent() const {
  const std::string text = text::trim(percent);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check refuses "15%" and
  // "7.5" instead of reading 15 and 7.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > 100) return std::nullopt;
  return value;
}

bool PromoFormValues::valid() const {
  return !text::trim(code).empty() && !text::trim(source).empty() && discount_percent() && !(until < from);
}

}  // namespace app
