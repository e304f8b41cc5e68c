#include "app/data/api/grpc_channel.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/client_interceptor.h>

#include <utility>

#include "app/core/threading/hand_off.h"

namespace app {
namespace {

using grpc::experimental::InterceptionHookPoints;

// One per call. The reply and the status are delivered in one batch, so the
// status can still be changed when the reply is found missing. Made on the
// thread that starts the call, it sees the reply on the completion queue's.
class UndecodableReplyInterceptor final : public grpc::experimental::Interceptor {
 public:
  UndecodableReplyInterceptor() { HandOff::pass(this); }

  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override {
    HandOff::pass(this);
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::POST_RECV_MESSAGE) &&
        methods->GetRecvMessage() == nullptr) {
      reply_missing_ = true;
    }
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::POST_RECV_STATUS) && reply_missing_) {
      grpc::Status* status = methods->GetRecvStatus();
      if (status && status->ok()) {
        *status = grpc::Status(grpc::StatusCode::INTERNAL, "the reply does not decode");
      }
    }
    HandOff::pass(this);
    methods->Proceed();
  }

 private:
  bool reply_missing_ = false;
};

class UndecodableReplyFactory final : public grpc::experimental::ClientInterceptorFactoryInterface {
 public:
  grpc::experimental::Interceptor* CreateClientInterceptor(grpc::experimental::ClientRpcInfo* info) override {
    if (info->type() != grpc::experimental::ClientRpcInfo::Type::UNARY) return nullptr;
    return new UndecodableReplyInterceptor();  // owned by gRPC's call
  }
};

}  // namespace

std::shared_ptr<grpc::Channel> create_api_channel(const ServerConfig& config) {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = config.ca_pem;  // empty: the system's roots
  grpc::ChannelArguments args;
  args.SetString(GRPC_ARG_DEFAULT_AUTHORITY, config.api_host);
  args.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, 300'000);
  args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 1'000);
  args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 1'000);
  args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 120'000);
  args.SetMaxReceiveMessageSize(kMaxReceiveMessageBytes);
  // Only identity is offered: nothing is compressed either way.
  args.SetInt(GRPC_COMPRESSION_CHANNEL_ENABLED_ALGORITHMS_BITSET, 1);
  std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<UndecodableReplyFactory>());
  return grpc::experimental::CreateCustomChannelWithInterceptors(
      config.grpc_target(), grpc::SslCredentials(tls), args, std::move(interceptors));
}

}  // namespace app
