/*
 * Reads the token pairs held by the two managers and returns a copy of the access token, or throws
 * when a required one is absent.
 */
#include "app/data/repositories/token_checks.h"

#include "app/data/errors/api_exception.h"
#include "app/data/tokens/session_state_error.h"

namespace app {

std::string account_token(const AuthTokenManager& tokens) {
  const auto& pair = tokens.pair();
  // The missing pair is tested first, because the arrow may be used only on a pair that exists.
  if (!pair || pair->access_token.empty()) throw SessionStateError(std::string(kUnauthorizedMessage));
  return pair->access_token;
}

std::string workspace_token(const WsTokenManager& tokens) {
  const auto& pair = tokens.cached();
  if (!pair || pair->access_token.empty())
    throw SessionStateError(std::string(kWorkspaceUnauthorizedMessage));
  return pair->access_token;
}

std::string legal_access(const AuthTokenManager& tokens) {
  const auto& pair = tokens.pair();
  return pair ? pair->access_token : std::string();
}

}  // namespace app
