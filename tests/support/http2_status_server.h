// A minimal HTTP/2 server over TLS that answers every request with a bare
// HTTP status and no gRPC status at all, the way a proxy in front of the
// service answers a request body it refuses (413) or a gateway error. It
// shows what the gRPC client library reports for such a reply.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace test {

class Http2StatusServer {
 public:
  // Listens on 127.0.0.1 with an ephemeral port; TLS from TestCertificate,
  // ALPN "h2".
  explicit Http2StatusServer(int status);
  ~Http2StatusServer();
  Http2StatusServer(const Http2StatusServer&) = delete;
  Http2StatusServer& operator=(const Http2StatusServer&) = delete;

  int port() const noexcept { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // Requests answered so far (counted as the answer is sent).
  int answered() const noexcept { return answered_.load(); }

 private:
  void run();
  void serve(int fd);

  int status_;
  int listen_fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<int> answered_{0};
  std::thread thread_;  // last
};

}  // namespace test
