// Sign-in, registration, OAuth, sign-out and the restore of a saved session.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/auth_session.h"

namespace app {

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // The saved pair's user, or none; never fails. A pair the server no
  // longer accepts is cleared.
  virtual Task<std::optional<AuthSession>> load_saved_session() = 0;
  // Saves the new pair before reading the user; a failed read leaves it
  // saved.
  virtual Task<AuthSession> login(std::string email, std::string password,
                                  std::optional<LegalAcceptance> legal) = 0;
  virtual Task<AuthSession> login_with_tokens(std::string access_token, std::string refresh_token) = 0;
  // Clears the tokens in every case; a failed sign-out call is reported
  // after that.
  virtual Task<void> logout() = 0;
  virtual Task<OAuthStartResult> oauth_start(std::string provider, std::string redirect_uri) = 0;
  virtual Task<OAuthCompleteResult> oauth_complete(OAuthCompletion completion) = 0;
  // The new account's id.
  virtual Task<std::string> register_user(Registration registration) = 0;
  virtual Task<void> verify_email(std::string email, std::string code) = 0;
  virtual Task<void> resend_verification_email(std::string email, std::string language) = 0;
  virtual Task<void> request_password_reset(std::string email, std::string language) = 0;
};

}  // namespace app
