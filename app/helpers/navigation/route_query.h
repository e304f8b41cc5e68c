// Routes with a query: "/auth/verify_email?email=a%40b.ru". Values are
// always encoded as query components when a route is built, so text typed
// by the user can never add a parameter or change the path.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The route without its query and fragment.
std::string route_path(std::string_view route);
// The query text after the first "?" (without a fragment); "" when none.
std::string route_query(std::string_view route);
// The decoded query parameters ("+" reads as a space, "%XX" as any byte); a
// malformed query (a pair without "=", a bad escape) gives none. A repeated key keeps its last value.
std::map<std::string, std::string> route_query_parameters(std::string_view route);
std::optional<std::string> route_query_parameter(std::string_view route, std::string_view key);

// Percent-encodes every byte but the unreserved characters (RFC 3986), so
// any value, NUL bytes included, reads back whole.
std::string encode_query_component(std::string_view text);
// `path` followed by "?key=" and the encoded value.
std::string route_with_query(std::string_view path, std::string_view key, std::string_view value);

}  // namespace app
