/*
 * Renews tokens for the wrappers declared in the header: refresh_deduplicated lets callers share
 * one account refresh, and reconnect_ws_deduplicated does the same for the workspace pair. Pairs
 * are read through callbacks on each use instead of being kept here, and a new account pair is
 * saved before the callers waiting for it receive it. A refused refresh leads through
 * expire_session, which clears the stored tokens and then runs the expiry handler, to
 * SessionExpiredException; other refresh failures are logged and rethrown unchanged.
 */
#include "app/data/refreshing/refreshing_api_client.h"

#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"

namespace app {
namespace {

constexpr std::string_view kAuth = "AUTH";
// Only a label for the log; the refresh itself goes through inner_.refresh_token.
constexpr std::string_view kRefreshPath = "/auth/refresh";

// Needs a non-null pointer, since std::rethrow_exception on a null one is undefined. Callers pass
// it what current_exception gave them inside a handler.
std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

RefreshingApiClient::RefreshingApiClient(ApiClient& inner, NetworkDebugLogStore& log, Callbacks callbacks,
                                         const Clock& clock)
    : inner_(inner), log_(log), callbacks_(std::move(callbacks)), clock_(clock) {}

TokenPairModel RefreshingApiClient::account_pair() const {
  auto pair = callbacks_.read_tokens ? callbacks_.read_tokens() : std::nullopt;
  // A pair with an empty access token counts as signed out even if it still holds a refresh token,
  // so no renewal is tried for it.
  if (!pair || pair->access_token.empty()) throw SessionStateError(std::string(kUnauthorizedMessage));
  return *pair;
}

std::optional<TokenPairModel> RefreshingApiClient::ws_pair() const {
  if (!callbacks_.read_ws_tokens) return std::nullopt;
  return callbacks_.read_ws_tokens();
}

std::string RefreshingApiClient::read_active_token() const {
  // With an empty workspace token and the account token "a" the result is "a"; with neither it is
  // empty, and with_retry throws.
  if (const auto ws = ws_pair(); ws && !ws->access_token.empty()) return ws->access_token;
  const auto pair = callbacks_.read_tokens ? callbacks_.read_tokens() : std::nullopt;
  return pair ? pair->access_token : std::string();
}

Task<void> RefreshingApiClient::signal_legal(int code) {
  if (!callbacks_.on_legal_required) co_return;
  std::exception_ptr failure;
  try {
    auto gate = callbacks_.on_legal_required(code);
    co_await std::move(gate);
  } catch (...) {
    failure = std::current_exception();
  }
  // The call's own failure is what the caller must see.
  if (failure) log_.log_error_object(failure_text(failure), "LEGAL_REQUIRED", "/legal/gate", kAuth);
}

Task<TokenPairModel> RefreshingApiClient::refresh_deduplicated(TokenPairModel pair) {
  if (refresh_flight_.running()) {
    log_.log_request("REFRESH_TOKEN_WAIT", kRefreshPath, LogValue{{"reason", "refresh_already_in_flight"}},
                     kAuth);
    auto joined = refresh_flight_.run({});
    co_return co_await std::move(joined);
  }
  const auto current = callbacks_.read_tokens ? callbacks_.read_tokens() : std::nullopt;
  if (!current) {
    // The pair was cleared after this call began (sign-out, or a session
    // that has already ended): refreshing the old pair would sign the user
    // back in.
    throw SessionExpiredException(std::string(kSessionExpiredMessage));
  }
  // Two calls start with refresh token r1; the first renews and stores r2, then the second fails
  // late. Its r1 differs from r2, so it takes the stored pair without another refresh.
  if (!current->refresh_token.empty() && current->refresh_token != pair.refresh_token) {
    log_.log_request("REFRESH_TOKEN_SKIP", kRefreshPath, LogValue{{"reason", "tokens_already_refreshed"}},
                     kAuth);
    co_return *current;
  }
  // No co_await lies between the running() check and this start, so no other coroutine on the same
  // thread can begin a second refresh in between.
  auto started = refresh_flight_.run([this, pair] { return refresh(pair); });
  co_return co_await std::move(started);
}

Task<TokenPairModel> RefreshingApiClient::refresh(TokenPairModel pair) {
  if (pair.refresh_token.empty()) {
    auto end = expire_session("Refresh token is missing");
    co_await std::move(end);
    throw SessionExpiredException(std::string(kSessionExpiredMessage));
  }
  log_.log_request("REFRESH_TOKEN_START", kRefreshPath,
                   LogValue{{"has_access_token", !pair.access_token.empty()}, {"has_refresh_token", true}},
                   kAuth);
  std::exception_ptr failure;
  try {
    auto call = inner_.refresh_token(pair.access_token, pair.refresh_token);
    TokenPairModel fresh = co_await std::move(call);
    // The save is part of the refresh: it must finish before waiting callers get the pair, and if
    // it throws, the refresh counts as failed.
    auto save = callbacks_.save_tokens(fresh);
    co_await std::move(save);
    log_.log_response("REFRESH_TOKEN_SUCCESS", kRefreshPath,
                      LogValue{{"access_token_updated", !fresh.access_token.empty()},
                               {"refresh_token_updated", !fresh.refresh_token.empty()}},
                      kAuth);
    co_return fresh;
  } catch (...) {
    failure = std::current_exception();
  }
  const FailureCheck check = inspect_failure(failure);
  bool refused = false;
  std::string reason;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    log_.log_error(LogValue(e.message), "REFRESH_TOKEN_FAIL", kRefreshPath, kAuth, std::nullopt,
                   e.http_status);
    refused = check.refresh_refused;
    reason = e.message;
  } catch (const GrpcCallError& e) {
    log_.log_error(LogValue(e.failure.message.value_or("Refresh token failed")), "REFRESH_TOKEN_FAIL",
                   kRefreshPath, kAuth, std::nullopt, e.failure.code);
    refused = check.refresh_refused;
    reason = e.failure.message.value_or("Refresh token expired");
  } catch (...) {
    log_.log_error_object(failure_text(failure), "REFRESH_TOKEN_FAIL", kRefreshPath, kAuth);
  }
  // HTTP 401 without a code sets refused and ends the session. A 503 with neither a code nor gRPC
  // status 16 does not: the tokens stay and the caller gets the original failure.
  if (!refused) std::rethrow_exception(failure);
  auto end = expire_session(std::move(reason));
  co_await std::move(end);
  throw SessionExpiredException(std::string(kSessionExpiredMessage));
}

Task<void> RefreshingApiClient::expire_session(std::string reason) {
  log_.log_error(LogValue(reason), "SESSION_EXPIRED", "/auth/session", kAuth);
  std::exception_ptr failure;
  try {
    // The stored tokens go first, so a restart cannot bring the session
    // back even when the handler fails.
    if (callbacks_.clear_tokens) {
      auto clear = callbacks_.clear_tokens();
      co_await std::move(clear);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) log_.log_error_object(failure_text(failure), "SESSION_EXPIRED", "/auth/session", kAuth);
  // Reset so that a failed clear is not logged a second time as a failure of the handler below.
  failure = nullptr;
  try {
    if (callbacks_.on_session_expired) {
      auto handler = callbacks_.on_session_expired();
      co_await std::move(handler);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The callers still learn that the session has ended.
  if (failure) log_.log_error_object(failure_text(failure), "SESSION_EXPIRED", "/auth/session", kAuth);
}

Task<TokenPairModel> RefreshingApiClient::reconnect_ws_deduplicated() {
  if (reconnect_flight_.running()) {
    auto joined = reconnect_flight_.run({});
    co_return co_await std::move(joined);
  }
  if (!callbacks_.reconnect_ws) throw SessionStateError(std::string(kReconnectMissingMessage));
  auto started = reconnect_flight_.run([this] { return reconnect(); });
  co_return co_await std::move(started);
}

Task<TokenPairModel> RefreshingApiClient::reconnect() {
  auto connect = callbacks_.reconnect_ws();
  TokenPairModel fresh = co_await std::move(connect);
  // The pair is stored before it is handed out, so a call that starts after the flight has ended
  // reads the new one.
  if (callbacks_.save_ws_tokens) {
    auto save = callbacks_.save_ws_tokens(fresh);
    co_await std::move(save);
  }
  co_return fresh;
}

}  // namespace app
