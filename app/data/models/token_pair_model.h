// A token pair as the wire and the token storage carry it.
#pragma once

#include <string>

#include "app/data/models/wire_json.h"

namespace quenlo {
class TokenPairResponse;
}

namespace app {

struct TokenPairModel {
  std::string access_token;
  std::string refresh_token;

  static TokenPairModel from_proto(const quenlo::TokenPairResponse& reply);
  // {"access_token", "refresh_token"}.
  WireJson to_json() const;
  bool operator==(const TokenPairModel&) const = default;
};

// The two OAuth steps' replies; no JSON form.
struct OAuthStartModel {
  std::string authorize_url;
  std::string state;
};

struct OAuthCompleteModel {
  bool needs_legal = false;
  std::string pending_id;
  std::string access_token;
  std::string refresh_token;
};

}  // namespace app
