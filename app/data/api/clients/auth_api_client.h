// AuthService: sign-in, registration, OAuth, token refresh, e-mail
// verification, password reset and sign-out. Operations used before a
// session exists take no token.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/data/models/token_pair_model.h"
#include "app/domain/entities/auth_session.h"
#include "app/domain/entities/legal_acceptance.h"

namespace app {

class AuthApiClient {
 public:
  virtual ~AuthApiClient() = default;

  virtual Task<TokenPairModel> login(std::string email, std::string password,
                                     std::optional<LegalAcceptance> legal) = 0;
  // The new account's id; the language is sent as "en" or "ru".
  virtual Task<std::string> register_user(Registration registration) = 0;
  virtual Task<OAuthStartModel> oauth_start(std::string provider, std::string redirect_uri) = 0;
  virtual Task<OAuthCompleteModel> oauth_complete(OAuthCompletion completion) = 0;
  // The new pair for the given one; no "authorization" metadata.
  virtual Task<TokenPairModel> refresh_token(std::string access_token, std::string refresh_token) = 0;
  virtual Task<void> verify_email(std::string email, std::string code) = 0;
  virtual Task<void> resend_verification_email(std::string email, std::string language) = 0;
  virtual Task<void> request_password_reset(std::string email, std::string language) = 0;
  virtual Task<void> logout_ws(std::string token) = 0;
  virtual Task<bool> valid_access_token(std::string token) = 0;
  virtual Task<void> logout(std::string token) = 0;
};

}  // namespace app
