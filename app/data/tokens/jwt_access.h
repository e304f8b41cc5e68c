// Reading the expiry of an access token (a JSON Web Token) so it can be
// renewed before the server refuses it. Only the "exp" claim is read; the
// signature is never checked. Malformed tokens have no expiry: they are
// sent, and the server's answer decides.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "app/core/async/clock.h"
#include "app/domain/entities/date_time.h"

namespace app {

struct JwtAccess {
  // A token this close to its expiry already counts as expired.
  static constexpr std::chrono::seconds kExpiryMargin{5};

  // "exp" of the second part (Base64url, padding optional, the standard
  // alphabet accepted too) as a UTC date; a fractional value is truncated.
  // None for anything unreadable.
  static std::optional<DateTime> expiry_utc(std::string_view token);

  // False for an empty token and one without an expiry; otherwise whether
  // the expiry is not after now + 5 s.
  static bool is_expired(std::string_view token, const Clock& clock = Clock::system());
};

// Base64url or standard Base64, padding optional; none for any character
// outside the alphabets, misplaced padding or an impossible length.
std::optional<std::string> decode_base64url(std::string_view text);

}  // namespace app
