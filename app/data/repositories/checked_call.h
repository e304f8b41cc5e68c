// One repository operation's road: the held token checked (presence only),
// then the ApiClient operation awaited with it. The check runs inside the
// coroutine, so a missing token fails the awaited task like any other
// failure and nothing is sent.
#pragma once

#include <string>
#include <utility>

#include "app/core/async/task.h"
#include "app/data/api/api_client.h"
#include "app/data/repositories/token_checks.h"

namespace app {

inline std::string held_token(const AuthTokenManager& tokens) {
  return account_token(tokens);
}
inline std::string held_token(const WsTokenManager& tokens) {
  return workspace_token(tokens);
}

template <typename Tokens, typename Iface, typename R, typename... P, typename... A>
Task<R> checked_call(const Tokens& tokens, ApiClient& api, Task<R> (Iface::*op)(std::string, P...),
                     A... args) {
  std::string token = held_token(tokens);
  Iface& client = api;
  auto call = (client.*op)(std::move(token), std::move(args)...);
  co_return co_await std::move(call);
}

}  // namespace app
