/*
 * Builds a client for a test endpoint by setting the override variables and then reading the
 * configuration back through the normal path.
 */
#include "tests/support/server_test_client.h"

#include <cstdlib>

#include "tests/support/test_certificate.h"

namespace test {

app::ServerConfig point_client_at(const std::string& endpoint, const TempDir& dir) {
  const auto ca = TestCertificate::shared().write_ca(dir / "test-ca.pem");
  setenv("QUENLO_API_ENDPOINT", endpoint.c_str(), 1);
  setenv("QUENLO_API_CA_FILE", ca.c_str(), 1);
  return app::read_server_config();
}

// Members initialise in declaration order: dir_ must exist before the CA file and logs go into it,
// and client_ comes after the config_ and store_ it is given.
ServerTestClient::ServerTestClient(const std::string& endpoint, app::AppErrorLocaleReader locale)
    : config_(point_client_at(endpoint, dir_)),
      writer_(dir_ / "logs" / "support"),
      store_(writer_),
      client_(config_, store_, std::move(locale)) {}

std::string ServerTestClient::log_text() {
  writer_.flush();
  std::string text;
  for (const auto& file :
       app::read_support_log_files(writer_.directory(), std::chrono::system_clock::now())) {
    text.append(file.bytes.begin(), file.bytes.end());
  }
  return text;
}

}  // namespace test
