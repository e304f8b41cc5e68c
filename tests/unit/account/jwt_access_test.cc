// Token expiry: reading "exp" from the payload of a JSON Web Token.
#include "app/data/tokens/jwt_access.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "tests/support/fake_clock.h"

namespace {

// GLib encodes with the plain alphabet and padding and returns a buffer the caller must free, so
// the text is copied first. The URL-safe and unpadded forms are then made from that copy.
std::string base64(const std::string& bytes, bool url_safe, bool padded) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  for (char& c : text) {
    if (url_safe && c == '+') c = '-';
    if (url_safe && c == '/') c = '_';
  }
  // Cuts everything after the last character that is not '=': "e30=" becomes "e30". For empty text
  // the search gives npos, npos + 1 wraps to 0, and erasing from 0 is harmless.
  if (!padded) text.erase(text.find_last_not_of('=') + 1);
  return text;
}

// The first and last parts are fixed, so a case differs from another in its payload and in how
// that payload is encoded.
std::string token(const std::string& payload, bool url_safe = true, bool padded = false) {
  return "eyJhbGciOiJIUzI1NiJ9." + base64(payload, url_safe, padded) + ".c2ln";
}

TEST(JwtAccess, ExpiryTable) {
  // "?>>" encodes to "Pz4+" / "Pz4-": both alphabets must be read.
  const std::string payload_with_62 = R"({"x":"?>>","exp":1797191389})";
  struct Case {
    const char* name;
    std::string token;
    // No value here means the reader must report no expiry; it must not throw for malformed tokens
    // either.
    std::optional<long long> exp;
  };
  const std::vector<Case> cases = {
      {"url-safe, unpadded", token(payload_with_62), 1797191389},
      {"url-safe, padded", token(R"({"exp":1797191389})", true, true), 1797191389},
      {"plain alphabet", token(payload_with_62, false, true), 1797191389},
      {"two parts suffice", "h." + base64(R"({"exp":5})", true, false), 5},
      {"fraction truncated", token(R"({"exp":1797191389.9})"), 1797191389},
      {"negative fraction toward zero", token(R"({"exp":-1.9})"), -1},
      {"exp as text", token(R"({"exp":"1797191389"})"), std::nullopt},
      {"exp null", token(R"({"exp":null})"), std::nullopt},
      {"exp missing", token(R"({"sub":"u1"})"), std::nullopt},
      {"beyond the range of dates", token(R"({"exp":1e300})"), std::nullopt},
      {"payload not an object", token(R"([1797191389])"), std::nullopt},
      {"payload not JSON", token("exp=1"), std::nullopt},
      {"not Base64", "a.b*c.d", std::nullopt},
      {"impossible length", "a.abcde.d", std::nullopt},
      {"not UTF-8", "a." + base64("\xff\xfe", true, false) + ".c", std::nullopt},
      {"no dot", "abc", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto expiry = app::JwtAccess::expiry_utc(c.token);
    if (!c.exp) {
      EXPECT_FALSE(expiry) << c.name;
      continue;
    }
    ASSERT_TRUE(expiry) << c.name;
    // "exp" counts seconds and the date microseconds, so -1 is expected as -1,000,000.
    EXPECT_EQ(expiry->micros, *c.exp * 1'000'000) << c.name;
    EXPECT_TRUE(expiry->utc) << c.name;
  }
}

TEST(JwtAccess, ExpiredWhenNotAfterNowPlusFiveSeconds) {
  test::FakeClock clock;
  const long long now =
      std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  // Builds a payload such as {"exp":1797191389} with the number unquoted, because an "exp" given
  // as text is not read.
  const auto at = [](long long exp) { return token(R"({"exp":)" + std::to_string(exp) + "}"); };
  EXPECT_TRUE(app::JwtAccess::is_expired(at(now - 100), clock));
  // The margin is inclusive: a token that ends exactly five seconds from now already counts as
  // expired, one that ends in six does not.
  EXPECT_TRUE(app::JwtAccess::is_expired(at(now + 5), clock));
  EXPECT_FALSE(app::JwtAccess::is_expired(at(now + 6), clock));
  // A token whose expiry cannot be read counts as not expired, so a false result does not prove
  // that the token is valid.
  EXPECT_FALSE(app::JwtAccess::is_expired("", clock));
  EXPECT_FALSE(app::JwtAccess::is_expired("no-expiry", clock));
  // One second later the token with now + 6 lies exactly on the five-second margin, so its answer
  // changes though the token did not.
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(app::JwtAccess::is_expired(at(now + 6), clock));
}

}  // namespace
