/*
 * Checks how the server address, the extra root certificate and the REST base URL are worked out
 * from optional overrides, and how the version and platform strings are formed. An endpoint text
 * is parsed into host and port, and both the gRPC target and the REST URL are built from the
 * result.
 */
#include "app/core/config/server_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "quenlo/config.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ServerConfig, HostPortForms) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  // Blanks around the text are trimmed, the brackets of an IPv6 address are removed, and 1 and
  // 65535 are the ends of the port range.
  const Case good[] = {{"127.0.0.1:8443", "127.0.0.1", 8443},
                       {" api.local:1 ", "api.local", 1},
                       {"[::1]:65535", "::1", 65535}};
  for (const auto& c : good) {
    const auto parsed = app::parse_host_port(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
  // Ports 0 and 65536 lie just outside the range, and an IPv6 address without brackets is refused
  // because its last colon cannot be told from the port separator.
  for (const char* bad : {"", "host", "host:", ":443", "host:0", "host:65536", "host:12x", "::1:443",
                          "[::1]443", "a b:1", "user@host:1"}) {
    EXPECT_FALSE(app::parse_host_port(bad)) << bad;
  }
}

TEST(ServerConfig, BuiltInValuesWithoutOverrides) {
  const auto config = app::server_config_from(nullptr, "");
  EXPECT_EQ(config.api_host, quenlo::config::kApiHost);
  EXPECT_EQ(config.api_port, 443);
  EXPECT_TRUE(config.ca_pem.empty());
  // The URL leaves out 443, the default port of https, while the gRPC target below spells it out.
  EXPECT_EQ(config.rest_base_url, std::string("https://") + quenlo::config::kApiHost + "/api/");
  EXPECT_EQ(config.grpc_target(), std::string(quenlo::config::kApiHost) + ":443");
}

TEST(ServerConfig, OverridesPointAtAnotherEndpointAndRoot) {
  test::TempDir dir;
  const auto ca = dir / "ca.pem";
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // configuration reads it.
  std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  const auto config = app::server_config_from("[::1]:8443", ca.c_str());
  // The host is kept without brackets; the target and the URL put them back.
  EXPECT_EQ(config.api_host, "::1");
  EXPECT_EQ(config.grpc_target(), "[::1]:8443");
  EXPECT_EQ(config.rest_base_url, "https://[::1]:8443/api/");
  EXPECT_NE(config.ca_pem.find("BEGIN CERTIFICATE"), std::string::npos);

  // The HTTPS calls may go to a port of their own; gRPC stays where it was.
  const auto split = app::server_config_from("[::1]:8443", ca.c_str(), "127.0.0.1:9443");
  EXPECT_EQ(split.grpc_target(), "[::1]:8443");
  EXPECT_EQ(split.rest_base_url, "https://127.0.0.1:9443/api/");

  // Bad overrides are ignored, never half-applied.
  const auto fallback = app::server_config_from("no-port", (dir / "missing.pem").c_str(), "no-port");
  EXPECT_EQ(fallback.api_host, quenlo::config::kApiHost);
  EXPECT_TRUE(fallback.ca_pem.empty());
  EXPECT_EQ(fallback.rest_base_url, std::string("https://") + quenlo::config::kApiHost + "/api/");
}

TEST(ServerConfig, RestBaseAndVersion) {
  EXPECT_EQ(app::rest_base_url("h", 443, " api "), "https://h/api/");
  EXPECT_EQ(app::rest_base_url("h", 8443, "/api/"), "https://h:8443/api/");
  // Blanks are trimmed and everything from the plus sign on is cut off.
  EXPECT_EQ(app::app_notification_version(" 1.12.0+build.7 "), "1.12.0");
  EXPECT_EQ(app::app_notification_version("  "), "");
  EXPECT_EQ(app::app_notification_version(), "1.12.0");
  EXPECT_EQ(app::app_notification_platform(), "linux");
}

}  // namespace
