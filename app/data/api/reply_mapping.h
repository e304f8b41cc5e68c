// Turning a call's reply into an operation's result, so an operation of
// GrpcApiClient is one call_rpc plus how to read its reply:
//
//   return map_reply(call_rpc<UserAsync>(...), &UserModel::from_proto);
//   return discard_reply(call_rpc<UserAsync>(...));
//
// A reply that carries a file is read with map_reply_off_loop: its bytes are
// copied out of the message on a worker, never on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/core/async/task.h"
#include "app/helpers/services/io/background_io.h"

namespace app {

// `map` is a plain function or a captureless lambda (never a coroutine).
template <typename Reply, typename Map>
auto map_reply(Task<Reply> call, Map map) -> Task<std::decay_t<std::invoke_result_t<Map, Reply&&>>> {
  Reply reply = co_await std::move(call);
  co_return map(std::move(reply));
}

// The same with `map` run on a worker, which takes the reply over (and frees
// it there). `map` must touch nothing but the reply.
template <typename Reply, typename Map>
auto map_reply_off_loop(Task<Reply> call, Map map) -> Task<std::decay_t<std::invoke_result_t<Map, Reply&&>>> {
  using Result = std::decay_t<std::invoke_result_t<Map, Reply&&>>;
  Reply got = co_await std::move(call);
  auto reply = std::make_shared<Reply>(std::move(got));
  std::function<Result()> work = [reply = std::move(reply), map] {
    Reply taken = std::move(*reply);
    return map(std::move(taken));
  };
  auto mapping = run_blocking<Result>(std::move(work));
  Result result = co_await std::move(mapping);
  co_return result;
}

template <typename Reply>
Task<void> discard_reply(Task<Reply> call) {
  co_await std::move(call);
}

}  // namespace app
