// The body of GrpcApiClient::call_rpc. Included by the files that implement
// operations.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "app/data/api/grpc_api_client.h"
#include "app/data/api/unary_call.h"
#include "app/data/errors/api_exception.h"

namespace app {

template <typename Stub, typename Request, typename Reply>
Task<Reply> GrpcApiClient::call_rpc(std::string name, Request request, CallOptionsSpec options,
                                    std::type_identity_t<Stub>* stub,
                                    UnaryMethod<Stub, Request, Reply> method) {
  using State = UnaryCallState<Request, Reply>;
  {
    auto reconnect = reconnect_if_backing_off();
    co_await std::move(reconnect);
  }
  log_rpc_request(name, request);
  auto state = std::make_shared<State>();
  std::exception_ptr failure;
  try {
    apply_call_options(state->call_context, options.resolve());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    log_rpc_other_failure(name, failure);
    std::rethrow_exception(failure);
  }
  state->request = std::move(request);
  auto start = [stub, method](State& s, grpc::CompletionQueue* queue) {
    return (stub->*method)(&s.call_context, s.request, queue);
  };
  // Named, not a temporary of the co_await expression: GCC 12 may destroy
  // such temporaries twice.
  UnaryCallAwaiter<Request, Reply, decltype(start)> call(state, completions(), start);
  co_await call;
  if (!state->status.ok()) throw rpc_failed(name, state->status, state->call_context);
  log_rpc_reply(name, state->reply);
  co_return std::move(state->reply);
}

}  // namespace app
