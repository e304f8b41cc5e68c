// Sign-in: the token pair, the signed-in session, what a registration and
// the second OAuth step send, and the results of the two OAuth steps.
#pragma once

#include <optional>
#include <string>

#include "app/domain/entities/legal_acceptance.h"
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

// The second step of an OAuth sign-in; everything but the provider is sent
// only when given.
struct OAuthCompletion {
  std::string provider;
  std::optional<std::string> code;
  std::optional<std::string> state;
  std::optional<std::string> device_id;
  std::optional<std::string> redirect_uri;
  std::optional<std::string> pending_id;
  std::optional<LegalAcceptance> legal;
};

struct Registration {
  std::string email;
  std::string name;
  std::string password;
  // Any language tag; the server is sent "en" or "ru".
  std::string language;
  std::optional<LegalAcceptance> legal;
};

}  // namespace app
