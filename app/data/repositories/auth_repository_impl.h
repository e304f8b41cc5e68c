// AuthRepositoryImpl: sign-in, OAuth, registration, sign-out and the restore
// of a saved session over "baseClient". Reading the user and signing out go
// through a RefreshingApiClient of its own (read, save and clear the account
// pair, and the session-expiry handler; no legal gate, no workspace), whose
// shared refresh is separate from "authorizedClient"'s.
#pragma once

#include <functional>

#include "app/core/logs/network_log.h"
#include "app/data/api/api_client.h"
#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/auth_repository.h"

namespace app {

// The client key of a sign-in whose session this computer could not store.
inline constexpr const char* kSessionNotStoredKey = "auth.session_not_stored";

class AuthRepositoryImpl final : public AuthRepository {
 public:
  AuthRepositoryImpl(ApiClient& base, AuthTokenManager& tokens, NetworkDebugLogStore& log,
                     std::function<Task<void>()> on_session_expired, const Clock& clock = Clock::system());

  // A failure to reach the server (time-out, no network) keeps the stored
  // pair for the next start; any other failure clears it.
  Task<std::optional<AuthSession>> load_saved_session() override;
  Task<AuthSession> login(std::string email, std::string password,
                          std::optional<LegalAcceptance> legal) override;
  Task<AuthSession> login_with_tokens(std::string access_token, std::string refresh_token) override;
  Task<void> logout() override;
  Task<OAuthStartResult> oauth_start(std::string provider, std::string redirect_uri) override;
  Task<OAuthCompleteResult> oauth_complete(OAuthCompletion completion) override;
  Task<std::string> register_user(Registration registration) override;
  Task<void> verify_email(std::string email, std::string code) override;
  Task<void> resend_verification_email(std::string email, std::string language) override;
  Task<void> request_password_reset(std::string email, std::string language) override;

 private:
  Task<AuthSession> read_session();
  // Saves a pair the server has just issued. When the secret store refuses
  // it, the session is ended on the server and the sign-in fails with the
  // client key kSessionNotStoredKey.
  Task<void> keep_issued_pair(TokenPair pair);

  ApiClient& base_;
  AuthTokenManager& tokens_;
  RefreshingApiClient session_client_;
};

}  // namespace app
