// Access tokens of the shape the client reads (a JWT whose payload carries
// its expiry), for the stand-in servers' tests and benchmarks.
#pragma once

#include <string>

namespace test {

// Base64url without padding.
std::string base64url(const std::string& bytes);
// A JWT-shaped token whose payload is {"exp": <exp>, "n": <nonce>}.
std::string jwt_with_exp(long long exp, const std::string& nonce = "a");

}  // namespace test
