// Sign-in results: the token pair, the signed-in session and the two steps
// of an OAuth sign-in.
#pragma once

#include <string>

#include "app/domain/entities/user.h"

namespace app {

// The account pair and the workspace pair alike.
struct TokenPair {
  std::string access_token;
  std::string refresh_token;
  bool operator==(const TokenPair&) const = default;
};

// The signed-in user of a sign-in, a token sign-in or a session restore.
struct AuthSession {
  User user;
  bool operator==(const AuthSession&) const = default;
};

// The provider page to open and the server's state value.
struct OAuthStartResult {
  std::string authorize_url;
  std::string state;
  bool operator==(const OAuthStartResult&) const = default;
};

struct OAuthCompleteResult {
  bool needs_legal = false;
  std::string pending_id;
  std::string access_token;
  std::string refresh_token;

  bool has_tokens() const { return !access_token.empty() && !refresh_token.empty(); }
  bool operator==(const OAuthCompleteResult&) const = default;
};

}  // namespace app
