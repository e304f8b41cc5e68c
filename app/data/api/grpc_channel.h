// The one channel to the service.
#pragma once

#include <grpcpp/channel.h>
#include <grpcpp/support/status.h>

#include <memory>

#include "app/core/config/server_config.h"

namespace app {

// Large enough for the 25 MiB documents and 20 MiB logs the server sends.
inline constexpr int kMaxReceiveMessageBytes = 32 << 20;

// TLS against the system's trusted roots, or the configured root when one is
// given; ":authority" and server name are the host alone; idle connections
// close after 300 s; reconnect back-off from 1 s, times 1.6 with 20 % jitter,
// at most 120 s; no keep-alive pings. Opens no connection by itself.
//
// A unary reply that comes with an OK status but does not decode as the
// method's reply (or does not come at all) is turned into a failed call with
// the status INTERNAL: gRPC's calls would otherwise hand over an empty
// message as if the server had sent it.
std::shared_ptr<grpc::Channel> create_api_channel(const ServerConfig& config);

}  // namespace app
