/*
 * Works out when a token expires by decoding its second part, parsing that as JSON and turning the
 * numeric exp claim into a date. A step that cannot go on yields no expiry, which is_expired takes
 * as not expired. The seconds are kept within the date range before they become microseconds, so
 * the multiplication cannot overflow.
 */
#include "app/data/tokens/jwt_access.h"

#include <glib.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace app {
namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;
  if (c == '_' || c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64url(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A single character left after the groups of four holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    // Bits shifted out at the top are already used; at most 12 are pending. For "TQ", 19 and 16
    // give 1232, and shifting right by 4 gives 77, the letter M. The last 4 bits are dropped.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::optional<DateTime> JwtAccess::expiry_utc(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view payload = token.substr(first + 1);
  if (const auto second = payload.find('.'); second != std::string_view::npos)
    payload = payload.substr(0, second);
  const auto bytes = decode_base64url(payload);
  if (!bytes || !g_utf8_validate(bytes->data(), static_cast<gssize>(bytes->size()), nullptr))
    return std::nullopt;
  const auto json = nlohmann::json::parse(*bytes, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto exp = json.find("exp");
  if (exp == json.end() || !exp->is_number()) return std::nullopt;
  constexpr std::int64_t kMaxSeconds = kMaxDateMicros / 1'000'000;
  std::int64_t seconds = 0;
  if (exp->is_number_unsigned()) {
    const auto v = exp->get<std::uint64_t>();
    // Compared while still unsigned, because a huge value could turn negative in the cast and pass
    // the range check below.
    if (v > static_cast<std::uint64_t>(kMaxSeconds)) return std::nullopt;
    seconds = static_cast<std::int64_t>(v);
  } else if (exp->is_number_integer()) {
    seconds = exp->get<std::int64_t>();
  } else {
    const double v = std::trunc(exp->get<double>());
    // Must come before the cast, which is undefined for a double that does not fit the integer.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kMaxSeconds)) return std::nullopt;
    seconds = static_cast<std::int64_t>(v);
  }
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return std::nullopt;
  return DateTime::in_utc(seconds * 1'000'000);
}

bool JwtAccess::is_expired(std::string_view token, const Clock& clock) {
  if (token.empty()) return false;
  const auto expiry = expiry_utc(token);
  if (!expiry) return false;
  const auto limit = DateTime::from_time_point(clock.now() + kExpiryMargin);
  return expiry->micros <= limit.micros;
}

}  // namespace app
