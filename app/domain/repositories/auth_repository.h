// Sign-in, registration, OAuth, sign-out and the restore of a saved session.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/auth_session.h"
#include "app/domain/entities/legal_acceptance.h"

namespace app {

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
