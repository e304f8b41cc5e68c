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

constexpr const char* kUndecodableDetail = "quenlo:undecodable-reply";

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
        *status = grpc::Status(grpc::StatusCode::INTERNAL, "the reply does not decode", kUndecodableDetail);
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
    // A call started while the channel waits out its reconnect back-off
    // (the server was away) tries to connect now instead of failing at once
    // for the rest of the wait.
    if (auto* channel = dynamic_cast<grpc::Channel*>(info->channel());
        channel && channel->GetState(false) == GRPC_CHANNEL_TRANSIENT_FAILURE) {
      grpc::experimental::ChannelResetConnectionBackoff(channel);
    }
    if (info->type() != grpc::experimental::ClientRpcInfo::Type::UNARY) return nullptr;
    return new UndecodableReplyInterceptor();  // owned by gRPC's call
  }
};

}  // namespace

bool undecodable_reply(const grpc::Status& status) {
  return status.error_code() == grpc::StatusCode::INTERNAL && status.error_details() == kUndecodableDetail;
}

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

PreparedApiChannel::PreparedApiChannel(ServerConfig config)
    : config_(std::move(config)), worker_([this] {
        channel_ = create_api_channel(config_);
        // Returns at once; the connection goes on in gRPC's own threads.
        channel_->GetState(true);
      }) {}

PreparedApiChannel::~PreparedApiChannel() {
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<grpc::Channel> PreparedApiChannel::take() {
  if (worker_.joinable()) worker_.join();
  if (!channel_) return create_api_channel(config_);
  return std::exchange(channel_, nullptr);
}

}  // namespace app
