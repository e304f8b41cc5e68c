/*
 * Works out where the application connects: built-in host and port, replaced by environment
 * overrides that parse. Each override is judged alone, so a bad one costs a warning and leaves the
 * value it would have replaced. The API endpoint is settled before the HTTPS base URL is built
 * from it, so one override moves both unless the REST one is given as well. Hosts are kept without
 * brackets, and the functions that join host and port put them back for IPv6.
 */
#include "app/core/config/server_config.h"

#include <glib.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "quenlo/config.h"

namespace app {
namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::optional<std::string> read_small_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) return std::nullopt;
  return text.str();
}

}  // namespace

std::string ServerConfig::grpc_target() const {
  if (api_host.find(':') != std::string::npos) return "[" + api_host + "]:" + std::to_string(api_port);
  return api_host + ":" + std::to_string(api_port);
}

// Accepts "name:port" or "[v6]:port": "[::1]:8443" gives host "::1" and port 8443. Nothing is
// guessed, so a missing port yields nullopt.
std::optional<HostPort> parse_host_port(std::string_view text) {
  text = trim(text);
  std::string_view host;
  std::string_view port_text;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return std::nullopt;
    host = text.substr(1, close - 1);
    port_text = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;  // a bare IPv6 literal
  }
  if (host.empty() || host.find_first_of(" \t/?#@") != std::string_view::npos) return std::nullopt;
  int port = 0;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // from_chars stops at the first non-digit, so "443x" converts but ends early; the end check
  // refuses it. An empty port or one too big for int sets ec.
  if (ec != std::errc{} || end != port_text.data() + port_text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return HostPort{std::string(host), port};
}

std::string rest_base_url(std::string_view host, int port, std::string_view base_path) {
  std::string path(trim(base_path));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path.back() != '/') path.push_back('/');
  std::string authority =
      host.find(':') != std::string_view::npos ? "[" + std::string(host) + "]" : std::string(host);
  if (port != 443) authority += ":" + std::to_string(port);
  return "https://" + authority + path;
}

// A null or empty override counts as not given and warns of nothing.
ServerConfig server_config_from(const char* endpoint_override, const char* ca_file_override,
                                const char* rest_endpoint_override) {
  ServerConfig config;
  config.api_host = quenlo::config::kApiHost;
  config.api_port = quenlo::config::kApiPort;
  if (endpoint_override && *endpoint_override) {
    if (auto parsed = parse_host_port(endpoint_override)) {
      config.api_host = std::move(parsed->host);
      config.api_port = parsed->port;
    } else {
      g_warning("QUENLO_API_ENDPOINT is not host:port; the built-in API endpoint is used");
    }
  }
  if (ca_file_override && *ca_file_override) {
    auto pem = read_small_file(ca_file_override);
    // Only the marker is looked for here; the certificate itself is not parsed.
    if (pem && pem->find("-----BEGIN CERTIFICATE-----") != std::string::npos) {
      config.ca_pem = std::move(*pem);
    } else {
      g_warning("QUENLO_API_CA_FILE does not name a readable PEM certificate; the system roots are used");
    }
  }
  config.rest_base_url = rest_base_url(config.api_host, config.api_port, quenlo::config::kRestBasePath);
  if (rest_endpoint_override && *rest_endpoint_override) {
    if (auto parsed = parse_host_port(rest_endpoint_override)) {
      config.rest_base_url = rest_base_url(parsed->host, parsed->port, quenlo::config::kRestBasePath);
    } else {
      g_warning("QUENLO_API_REST_ENDPOINT is not host:port; the API endpoint serves the HTTPS calls");
    }
  }
  return config;
}

ServerConfig read_server_config() {
  return server_config_from(std::getenv("QUENLO_API_ENDPOINT"), std::getenv("QUENLO_API_CA_FILE"),
                            std::getenv("QUENLO_API_REST_ENDPOINT"));
}

// Drops build metadata: "1.4.2+57" becomes "1.4.2".
std::string app_notification_version(std::string_view configured) {
  std::string_view v = trim(configured);
  if (const auto plus = v.find('+'); plus != std::string_view::npos) v = v.substr(0, plus);
  return std::string(v);
}

std::string app_notification_version() {
  return app_notification_version(quenlo::config::kAppVersion);
}

std::string app_notification_platform() {
  return quenlo::config::kPlatform;
}

}  // namespace app
