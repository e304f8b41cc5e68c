/*
 * Builds the two addresses of an OAuth round trip and gathers the parameters that come back. The
 * redirect address and the callback route both end in the name from normalize_oauth_provider, so
 * one provider gives the same last segment in each. oauth_callback_parameters then merges its
 * sources through fill_absent, where the order of the calls sets the precedence.
 */
#include "app/helpers/oauth/oauth_links.h"

#include <nlohmann/json.hpp>

#include "app/helpers/navigation/route_query.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void fill_absent(std::map<std::string, std::string>& into, const std::string& key, const std::string& value) {
  auto it = into.find(key);
  if (it == into.end() || it->second.empty()) into[key] = value;
}

// A JSON object's entries as texts; nothing when it is not an object.
std::map<std::string, std::string> payload_entries(const std::string& payload) {
  std::map<std::string, std::string> entries;
  // With exceptions turned off, bad JSON yields a discarded value, and a broken payload adds no
  // entries.
  const nlohmann::json root = nlohmann::json::parse(payload, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return entries;
  for (const auto& [key, value] : root.items()) {
    // dump() would put quotes around a string, so strings are taken directly; a number 7 becomes
    // "7".
    entries[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return entries;
}

}  // namespace

std::string normalize_oauth_provider(std::string_view provider) {
  return ascii_lower(text::trim(provider));
}

std::string oauth_redirect_uri(std::string_view provider, std::string_view web_base) {
  // `web_base` must not end in "/", or the path would start with two slashes.
  return std::string(web_base) + "/app/auth/oauth/" + normalize_oauth_provider(provider);
}

std::string oauth_redirect_uri(std::string_view provider) {
  return oauth_redirect_uri(provider, UrlService::default_web_base());
}

std::string oauth_desktop_callback_route(std::string_view provider, std::string_view callback_uri) {
  std::string route = "/auth/oauth/" + normalize_oauth_provider(provider);
  // The query is copied still encoded, so "code=a%2Bb" reaches the callback route unchanged and is
  // decoded once, when its parameters are read.
  const std::string query = text::trim(route_query(callback_uri));
  if (!query.empty()) route += "?" + query;
  return route;
}

std::map<std::string, std::string> oauth_callback_parameters(
    std::string_view route, const std::map<std::string, std::string>& route_parameters) {
  std::map<std::string, std::string> parameters = route_query_parameters(route);
  for (const auto& [key, value] : route_parameters) fill_absent(parameters, key, value);
  // Looked up after the first merge, so the payload may come from either source. With query
  // "code=1&state=", navigation state "s" and payload {"state":"x","n":7}, the result has code
  // "1", state "s" and n "7", beside the payload text itself.
  auto payload = parameters.find("payload");
  if (payload != parameters.end() && !payload->second.empty()) {
    for (const auto& [key, value] : payload_entries(payload->second)) fill_absent(parameters, key, value);
  }
  return parameters;
}

}  // namespace app
