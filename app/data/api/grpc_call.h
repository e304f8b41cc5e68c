// The bodies of GrpcApiClient::call_rpc and call_rpc_off_loop. Included by
// the files that implement operations.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

#include <stdexcept>

#include "app/data/api/grpc_api_client.h"
#include "app/data/api/loggable_views.h"
#include "app/data/api/unary_call.h"
#include "app/data/errors/api_exception.h"
#include "app/helpers/services/io/background_io.h"

namespace app {

// A request made ready on a worker: its wire bytes and its log view.
struct OffLoopRequest {
  grpc::ByteBuffer wire;
  LogValue log_payload;
};

// "/quenlo.WsStocksService/AddProductCSV" for "WsStocksService.AddProductCSV"
// of the package "quenlo".
inline std::string rpc_method_path(std::string_view package, std::string_view name) {
  std::string path = "/" + std::string(package) + "." + std::string(name);
  const auto dot = path.rfind('.');
  if (dot != std::string::npos && dot > package.size() + 1) path[dot] = '/';
  return path;
}

template <typename Request, typename Reply, typename Start>
Task<void> GrpcApiClient::await_call(std::string name, std::shared_ptr<UnaryCallState<Request, Reply>> state,
                                     CallOptionsSpec options, Start start, bool off_loop) {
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
  // Named, not a temporary of the co_await expression: GCC 12 may destroy
  // such temporaries twice.
  UnaryCallAwaiter<Request, Reply, Start> call(state, completions(), std::move(start), off_loop);
  co_await call;
  if (!state->status.ok()) throw rpc_failed(name, state->status, state->call_context);
  log_rpc_reply(name, state->reply);
}

template <typename Stub, typename Request, typename Reply>
Task<Reply> GrpcApiClient::call_rpc(std::string name, Request request, CallOptionsSpec options,
                                    std::type_identity_t<Stub>* stub,
                                    UnaryMethod<Stub, Request, Reply> method) {
  using State = UnaryCallState<Request, Reply>;
  log_rpc_request(name, request);
  auto state = std::make_shared<State>();
  state->request = std::move(request);
  auto start = [stub, method](State& s, grpc::CompletionQueue* queue) {
    return (stub->*method)(&s.call_context, s.request, queue);
  };
  auto call = await_call(name, state, std::move(options), std::move(start), false);
  co_await std::move(call);
  co_return std::move(state->reply);
}

template <typename Reply, typename Request>
Task<Reply> GrpcApiClient::call_rpc_off_loop(std::string name, std::function<Request()> build,
                                             CallOptionsSpec options) {
  using State = UnaryCallState<grpc::ByteBuffer, Reply>;
  // The channel first: it starts gRPC, which the serialisation needs.
  stubs();
  auto generic = std::make_shared<grpc::TemplatedGenericStub<grpc::ByteBuffer, Reply>>(channel());
  const bool redacted = redact_sensitive_rpc(name);
  std::function<OffLoopRequest()> prepare = [build = std::move(build), redacted] {
    const Request request = build();
    OffLoopRequest out;
    out.log_payload = redacted ? LogValue{{"redacted", true}} : request_log_payload(request);
    bool own = false;
    const grpc::Status serialised = grpc::SerializationTraits<Request>::Serialize(request, &out.wire, &own);
    if (!serialised.ok()) throw std::runtime_error("the request cannot be serialised");
    return out;
  };
  auto preparing = run_blocking<OffLoopRequest>(std::move(prepare));
  OffLoopRequest prepared = co_await std::move(preparing);
  log_rpc_request_payload(name, std::move(prepared.log_payload));
  auto state = std::make_shared<State>();
  state->request = std::move(prepared.wire);
  std::string path = rpc_method_path(Request::descriptor()->file()->package(), name);
  // Sending the wire bytes only takes references to them. The call starts on
  // a worker, which writes the request's first window (up to megabytes).
  auto start = [generic, path = std::move(path)](State& s, grpc::CompletionQueue* queue) {
    return generic->PrepareUnaryCall(&s.call_context, path, s.request, queue);
  };
  auto call = await_call(name, state, std::move(options), std::move(start), true);
  co_await std::move(call);
  co_return std::move(state->reply);
}

}  // namespace app
