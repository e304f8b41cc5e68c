#include "app/data/api/grpc_channel.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

namespace app {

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
  return grpc::CreateCustomChannel(config.grpc_target(), grpc::SslCredentials(tls), args);
}

}  // namespace app
