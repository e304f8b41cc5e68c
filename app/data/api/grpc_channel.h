// The one channel to the service.
#pragma once

#include <grpcpp/channel.h>
#include <grpcpp/support/status.h>

#include <memory>
#include <thread>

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
// method's reply (or does not come at all) is turned into a failed status
// that undecodable_reply() recognises: gRPC's callback calls would otherwise
// hand over an empty message as if the server had sent it. A call started
// while the channel waits out its reconnect back-off cuts the wait short.
std::shared_ptr<grpc::Channel> create_api_channel(const ServerConfig& config);

// The status a call ends with when its reply does not decode.
bool undecodable_reply(const grpc::Status& status);

// The channel made on a worker thread, which also starts its first
// connection attempt: gRPC's start-up, the TLS library's initialisation and
// the root certificates parsed for the first secure connection cost some
// 50 ms, which the first call would otherwise spend on the UI thread. Made
// at start-up before the steps that read the session, so the two overlap.
class PreparedApiChannel {
 public:
  explicit PreparedApiChannel(ServerConfig config);
  // Waits for the worker.
  ~PreparedApiChannel();
  PreparedApiChannel(const PreparedApiChannel&) = delete;
  PreparedApiChannel& operator=(const PreparedApiChannel&) = delete;

  // The prepared channel, once it is made; a later take gets a new one.
  std::shared_ptr<grpc::Channel> take();

 private:
  ServerConfig config_;
  std::shared_ptr<grpc::Channel> channel_;  // the worker's until it is joined
  std::thread worker_;
};

}  // namespace app
