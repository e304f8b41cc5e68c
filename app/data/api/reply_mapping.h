// Turning a call's reply into an operation's result, so an operation of
// GrpcApiClient is one call_rpc plus how to read its reply:
//
//   return map_reply(call_rpc<UserAsync>(...), &UserModel::from_proto);
//   return discard_reply(call_rpc<UserAsync>(...));
#pragma once

#include <type_traits>
#include <utility>

#include "app/core/async/task.h"

namespace app {

// `map` is a plain function or a captureless lambda (never a coroutine).
template <typename Reply, typename Map>
auto map_reply(Task<Reply> call, Map map) -> Task<std::decay_t<std::invoke_result_t<Map, Reply&&>>> {
  Reply reply = co_await std::move(call);
  co_return map(std::move(reply));
}

template <typename Reply>
Task<void> discard_reply(Task<Reply> call) {
  co_await std::move(call);
}

}  // namespace app
