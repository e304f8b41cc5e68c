/*
 * Builds JWT-shaped strings: two JSON parts and a fixed text in place of a signature, each encoded
 * by base64url() and joined with dots.
 */
#include "tests/support/test_token.h"

#include <glib.h>

namespace test {

std::string base64url(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// The nonce goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string jwt_with_exp(long long exp, const std::string& nonce) {
  return base64url(R"({"alg":"HS256","typ":"JWT"})") + "." +
         base64url(R"({"exp":)" + std::to_string(exp) + R"(,"n":")" + nonce + R"("})") + "." +
         base64url("signature");
}

}  // namespace test
