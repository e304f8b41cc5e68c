// Where the client finds the service. The values are fixed at build time
// (quenlo/config.h); tests and local runs may point the client at another
// endpoint and trust root through two environment variables, read here and
// nowhere else:
//
//   QUENLO_API_ENDPOINT=host:port   ("[::1]:8443" for an IPv6 literal)
//   QUENLO_API_CA_FILE=/path/ca.pem  a PEM trust root replacing the system roots
//   QUENLO_API_REST_ENDPOINT=host:port  the plain HTTPS endpoints, when a
//                                    local setup serves them on a port of
//                                    their own (default: the API endpoint)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct ServerConfig {
  std::string api_host;
  int api_port = 443;
  // PEM text of the trust root; empty means the system's trusted roots.
  std::string ca_pem;
  // "https://host[:port]/api/", always ending in "/".
  std::string rest_base_url;

  // "host:port" for the gRPC target; IPv6 literals keep their brackets.
  std::string grpc_target() const;
};

// Host and port of "host:port" or "[v6]:port"; none when malformed or the
// port is outside 1..65535.
struct HostPort {
  std::string host;
  int port = 0;
};
std::optional<HostPort> parse_host_port(std::string_view text);

// The REST base URL for a host and port: the configured path trimmed and
// given a trailing "/"; the port is written only when it is not 443.
std::string rest_base_url(std::string_view host, int port, std::string_view base_path);

// The build-time values with the overrides applied. A malformed endpoint or
// an unreadable CA file is reported once on the diagnostic log and ignored,
// so the client keeps verifying against the system roots.
ServerConfig server_config_from(const char* endpoint_override, const char* ca_file_override,
                                const char* rest_endpoint_override = nullptr);

// server_config_from with the three environment variables.
ServerConfig read_server_config();

// The client version sent with notification registrations: the configured
// version trimmed and cut before its first "+"; "" when empty.
std::string app_notification_version(std::string_view configured);
std::string app_notification_version();
// "linux".
std::string app_notification_platform();

}  // namespace app
