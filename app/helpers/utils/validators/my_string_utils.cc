/*
 * Decides whether a text has the form of an e-mail address and whether its domain lies in one of
 * the listed zones. Each public method first trims and lower-cases its input, and the helpers
 * expect that form. The address is split at its last "@", then the local part and the domain are
 * checked by separate rules.
 */
#include "app/helpers/utils/validators/my_string_utils.h"

#include <array>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

namespace {

constexpr int kMaxAddressLength = 254;
constexpr int kMaxLocalLength = 64;
// The part limits add up to 64 + 1 + 253 = 318, more than the 254 allowed for the whole address,
// so the total needs its own check.
constexpr int kMaxDomainLength = 253;
constexpr int kMaxLabelLength = 63;

icu::UnicodeString normalized(std::string_view text) {
  return text::to_lower(text::trim(text::to_unicode(text)));
}

bool is_local_part(const icu::UnicodeString& local) {
  const int length = text::length(local);
  if (length < 1 || length > kMaxLocalLength) return false;
  // A quoted local part is taken as it is: its inside may hold almost anything.
  if (length >= 2 && local.startsWith(u"\"") && local.endsWith(u"\"")) return true;
  static const text::Regex kAtoms(uR"([a-zA-Z0-9.!#$%&'*+/=?^_`{|}~\-]+)");
  return kAtoms.matches_whole(local);
}

bool is_domain(const icu::UnicodeString& domain) {
  const int length = text::length(domain);
  if (length < 1 || length > kMaxDomainLength) return false;
  if (domain.startsWith(u".") || domain.endsWith(u".") || domain.indexOf(u"..") >= 0) return false;
  static const text::Regex kAddressLiteral(uR"(\[[0-9]{1,3}(?:\.[0-9]{1,3}){3}\])");
  if (kAddressLiteral.matches_whole(domain)) return true;

  // One character, up to 61 in the middle and one at the end make at most 63; a hyphen can stand
  // only in the middle.
  static const text::Regex kLabel(uR"([\p{L}\p{N}](?:[\p{L}\p{N}\-]{0,61}[\p{L}\p{N}])?)");
  int labels = 0;
  int32_t start = 0;
  // Runs once more after the last dot, with the end of the domain as the closing separator.
  while (start <= domain.length()) {
    int32_t dot = domain.indexOf(u'.', start);
    if (dot < 0) dot = domain.length();
    const icu::UnicodeString label(domain, start, dot - start);
    const int label_length = text::length(label);
    if (label_length < 1 || label_length > kMaxLabelLength || !kLabel.matches_whole(label)) return false;
    ++labels;
    start = dot + 1;
  }
  // A single label such as "localhost" is refused, while "mail.ru" has two and passes.
  return labels >= 2;
}

bool is_email_normalized(const icu::UnicodeString& email) {
  const int length = text::length(email);
  if (length < 1 || length > kMaxAddressLength) return false;
  // The last "@" is the separator because a quoted local part may contain one itself.
  const int32_t at = email.lastIndexOf(u'@');
  // Covers a missing "@" (-1), an empty local part (0) and an empty domain.
  if (at <= 0 || at == email.length() - 1) return false;
  return is_local_part(icu::UnicodeString(email, 0, at)) && is_domain(icu::UnicodeString(email, at + 1));
}

}  // namespace

std::string MyStringUtils::normalize_email(std::string_view text) {
  return text::to_utf8(normalized(text));
}

bool MyStringUtils::is_email(std::string_view text) {
  return is_email_normalized(normalized(text));
}

bool MyStringUtils::is_russian_domain_email(std::string_view text) {
  const icu::UnicodeString email = normalized(text);
  if (!is_email_normalized(email)) return false;
  const icu::UnicodeString domain(email, email.lastIndexOf(u'@') + 1);
  // The leading dot makes the match start at a label: "mail.ru" ends with ".ru" but "example.guru"
  // does not. Entries must be lower case, since they are compared with the lower-cased domain.
  static constexpr std::array<std::u16string_view, 6> kZones = {u".su",     u".рф",           u".xn--p1ai",
                                                                u".moscow", u".xn--80adxhks", u".ru"};
  for (const std::u16string_view zone : kZones) {
    if (domain.endsWith(icu::UnicodeString(zone.data(), static_cast<int32_t>(zone.size())))) return true;
  }
  return false;
}

}  // namespace app
