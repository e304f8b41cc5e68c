/*
 * Signs the user in and out and restores a saved session. Sign-in uses the base client, stores the
 * issued pair through keep_issued_pair and only then reads the user with read_session, which goes
 * through the refreshing client. Both clients and the token manager are shared by the methods, and
 * the stored pair is the state that links one call to the next. OAuth, registration and password
 * requests go straight to the base client and do not touch that pair.
 */
#include "app/data/repositories/auth_repository_impl.h"

#include "app/data/errors/api_exception.h"
#include "app/data/mappers/account_mappers.h"
#include "app/data/refreshing/token_callbacks.h"

namespace app {
namespace {

// The server was not reached: nothing says the stored pair is bad.
bool is_unreachable(const std::exception_ptr& failure) {
  // An exception_ptr cannot be inspected directly, so it is thrown again to sort it by type.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    // Only these two keys count as unreachable. An ApiException with another key gives false, as
    // does an exception of another type.
    return e.client_key == client_error_key::kTimeout || e.client_key == client_error_key::kNetworkError;
  } catch (...) {
    return false;
  }
}

// Built without a workspace manager, so clearing the tokens here touches the account pair only.
RefreshingApiClient::Callbacks session_callbacks(AuthTokenManager& tokens,
                                                 std::function<Task<void>()> on_session_expired) {
  RefreshingApiClient::Callbacks c = token_callbacks(tokens);
  c.on_session_expired = std::move(on_session_expired);
  return c;
}

// Turns a failure into text for the error detail; an exception outside std::exception has no
// message and gets a fixed one.
std::string what_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

// The expiry handler is moved into the session client's callbacks. The base client, the token
// manager and the log are taken by reference and must outlive this object.
AuthRepositoryImpl::AuthRepositoryImpl(ApiClient& base, AuthTokenManager& tokens, NetworkDebugLogStore& log,
                                       std::function<Task<void>()> on_session_expired, const Clock& clock)
    : base_(base),
      tokens_(tokens),
      session_client_(base, log, session_callbacks(tokens, std::move(on_session_expired)), clock) {}

Task<AuthSession> AuthRepositoryImpl::read_session() {
  // A copy, not a reference: the client may replace the stored pair while the call is awaited.
  // Without a pair the token is empty.
  const std::string access = tokens_.pair() ? tokens_.pair()->access_token : std::string();
  auto call = session_client_.get_current_user(access);
  const UserModel user = co_await std::move(call);
  co_return AuthSession{to_domain(user)};
}

// Gives nullopt for a missing pair, an unreadable store and a failed user request alike, so the
// caller cannot tell them apart by the result.
Task<std::optional<AuthSession>> AuthRepositoryImpl::load_saved_session() {
  std::optional<TokenPair> pair;
  try {
    auto load = tokens_.load();
    pair = co_await std::move(load);
  } catch (...) {
    co_return std::nullopt;  // the secret store cannot be read: signed out
  }
  // Half a pair counts as none: with an access token but an empty refresh token no request is
  // made.
  if (!pair || pair->access_token.empty() || pair->refresh_token.empty()) co_return std::nullopt;
  std::exception_ptr failure;
  try {
    auto read = read_session();
    co_return co_await std::move(read);
  } catch (...) {
    // co_await is not allowed inside a catch block, so the failure is kept and handled after it.
    failure = std::current_exception();
  }
  // Must stand before the clear below, or starting without a network would lose the saved pair. A
  // time-out returns here; a rejected token goes on to the clear.
  if (is_unreachable(failure)) co_return std::nullopt;
  try {
    auto clear = tokens_.clear();
    co_await std::move(clear);
  } catch (...) {
    // Memory is cleared already; the store is tried again at the next
    // sign-out or expiry.
  }
  co_return std::nullopt;
}

Task<AuthSession> AuthRepositoryImpl::login(std::string email, std::string password,
                                            std::optional<LegalAcceptance> legal) {
  auto sign_in = base_.login(std::move(email), std::move(password), std::move(legal));
  const TokenPairModel pair = co_await std::move(sign_in);
  // The pair has to be saved before the user is read, because read_session takes its token from
  // the manager.
  auto keep = keep_issued_pair(to_domain(pair));
  co_await std::move(keep);
  auto read = read_session();
  co_return co_await std::move(read);
}

// Joins the same path as login after the server's answer: store first, then read the user. The
// tokens themselves are not checked for being empty.
Task<AuthSession> AuthRepositoryImpl::login_with_tokens(std::string access_token, std::string refresh_token) {
  auto keep = keep_issued_pair(TokenPair{std::move(access_token), std::move(refresh_token)});
  co_await std::move(keep);
  auto read = read_session();
  co_return co_await std::move(read);
}

// Either returns with the pair stored or throws; login and login_with_tokens therefore never go on
// to read the user without a stored pair.
Task<void> AuthRepositoryImpl::keep_issued_pair(TokenPair pair) {
  std::exception_ptr not_stored;
  try {
    // The pair is not moved, since the sign-out below still needs its access token.
    auto save = tokens_.save(pair);
    co_await std::move(save);
  } catch (...) {
    not_stored = std::current_exception();
  }
  if (!not_stored) co_return;
  // A session that cannot be kept here is not left open on the server
  // either, nor in memory.
  try {
    // Uses the token of the pair in hand, not the manager's, which may not hold it after a failed
    // save. A failure here is swallowed so that the storage error is the one reported.
    auto end = base_.logout(pair.access_token);
    co_await std::move(end);
  } catch (...) {
    // It then ends when its tokens expire.
  }
  try {
    auto forget = tokens_.clear();
    co_await std::move(forget);
  } catch (...) {
    // The store refused the pair already; nothing of it was kept there.
  }
  // Status 0 stands beside a client key because no server reply is behind this error; the text of
  // the storage failure goes along as detail.
  throw ApiException(0, std::nullopt, std::nullopt, "the session could not be stored", std::nullopt,
                     what_of(not_stored), std::string(kSessionNotStoredKey));
}

Task<void> AuthRepositoryImpl::logout() {
  // Copied before the clear, which removes the pair it comes from.
  const std::string access = tokens_.pair() ? tokens_.pair()->access_token : std::string();
  std::exception_ptr failure;
  if (!access.empty()) {
    try {
      auto sign_out = session_client_.logout(access);
      co_await std::move(sign_out);
    } catch (...) {
      // Held back so that the local clear still runs. If the server refuses the sign-out, the pair
      // is removed here first and the caller gets the error afterwards.
      failure = std::current_exception();
    }
  }
  auto clear = tokens_.clear();
  co_await std::move(clear);
  if (failure) std::rethrow_exception(failure);
}

// Only starts the flow and returns the mapped reply; no pair is stored here.
Task<OAuthStartResult> AuthRepositoryImpl::oauth_start(std::string provider, std::string redirect_uri) {
  auto call = base_.oauth_start(std::move(provider), std::move(redirect_uri));
  const OAuthStartModel model = co_await std::move(call);
  co_return to_domain(model);
}

// The result is returned without being stored, so a caller that gets tokens from it still has to
// pass them to login_with_tokens.
Task<OAuthCompleteResult> AuthRepositoryImpl::oauth_complete(OAuthCompletion completion) {
  auto call = base_.oauth_complete(std::move(completion));
  const OAuthCompleteModel model = co_await std::move(call);
  co_return to_domain(model);
}

// There is nothing to map, so the base client's Task is returned directly without a coroutine of
// its own.
Task<std::string> AuthRepositoryImpl::register_user(Registration registration) {
  return base_.register_user(std::move(registration));
}

Task<void> AuthRepositoryImpl::verify_email(std::string email, std::string code) {
  return base_.verify_email(std::move(email), std::move(code));
}

Task<void> AuthRepositoryImpl::resend_verification_email(std::string email, std::string language) {
  return base_.resend_verification_email(std::move(email), std::move(language));
}

Task<void> AuthRepositoryImpl::request_password_reset(std::string email, std::string language) {
  return base_.request_password_reset(std::move(email), std::move(language));
}

}  // namespace app
