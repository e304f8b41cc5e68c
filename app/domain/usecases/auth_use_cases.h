// What screens and the session service call for signing in and out.
#pragma once

#include "app/domain/repositories/auth_repository.h"

namespace app {

// No session is kept here: a sign-in's result goes to the caller inside the returned task, and
// this class does not store it. The methods are plain functions rather than coroutines, so they
// return the repository's task directly and add no frame or error handling of their own.
class AuthUseCases {
 public:
  explicit AuthUseCases(AuthRepository& repository) : repository_(repository) {}

  // The saved session's user, or none; never fails.
  Task<std::optional<AuthSession>> bootstrap() { return repository_.load_saved_session(); }
  // Omitting `legal` forwards std::nullopt, so the repository can tell a sign-in without an
  // acceptance from one that carries it.
  Task<AuthSession> login(std::string email, std::string password,
                          std::optional<LegalAcceptance> legal = std::nullopt) {
    return repository_.login(std::move(email), std::move(password), std::move(legal));
  }
  Task<AuthSession> login_with_tokens(std::string access_token, std::string refresh_token) {
    return repository_.login_with_tokens(std::move(access_token), std::move(refresh_token));
  }
  Task<void> logout() { return repository_.logout(); }
  Task<OAuthStartResult> oauth_start(std::string provider, std::string redirect_uri) {
    return repository_.oauth_start(std::move(provider), std::move(redirect_uri));
  }
  Task<OAuthCompleteResult> oauth_complete(OAuthCompletion completion) {
    return repository_.oauth_complete(std::move(completion));
  }
  Task<std::string> register_user(Registration registration) {
    return repository_.register_user(std::move(registration));
  }
  Task<void> verify_email(std::string email, std::string code) {
    return repository_.verify_email(std::move(email), std::move(code));
  }
  Task<void> resend_verification_email(std::string email, std::string language) {
    return repository_.resend_verification_email(std::move(email), std::move(language));
  }
  Task<void> request_password_reset(std::string email, std::string language) {
    return repository_.request_password_reset(std::move(email), std::move(language));
  }

 private:
  // Not owned; it must outlive this object, and being a reference it cannot be rebound after
  // construction.
  AuthRepository& repository_;
};

}  // namespace app
