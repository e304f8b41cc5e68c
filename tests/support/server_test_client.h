// A GrpcApiClient for tests, pointed at a stand-in server through the one
// configuration override (QUENLO_API_ENDPOINT and QUENLO_API_CA_FILE), with
// its network log written to support log files in a temporary directory.
#pragma once

#include <string>

#include "app/core/config/server_config.h"
#include "app/core/logs/network_log.h"
#include "app/core/logs/support_log.h"
#include "app/data/api/grpc_api_client.h"
#include "tests/support/temp_dir.h"

namespace test {

// Sets the two override variables for `endpoint` and the test CA, writing
// the CA file into `dir`; returns the configuration the client reads.
app::ServerConfig point_client_at(const std::string& endpoint, const TempDir& dir);

class ServerTestClient {
 public:
  explicit ServerTestClient(const std::string& endpoint, app::AppErrorLocaleReader locale = {});

  app::GrpcApiClient& client() noexcept { return client_; }
  app::SupportLogWriter& log_writer() noexcept { return writer_; }
  const app::ServerConfig& config() const noexcept { return config_; }

  // Everything written to the support log files so far, oldest file first.
  std::string log_text();

 private:
  TempDir dir_{"quenlo-server-test"};
  app::ServerConfig config_;
  app::SupportLogWriter writer_;
  app::NetworkDebugLogStore store_;
  app::GrpcApiClient client_;
};

}  // namespace test
