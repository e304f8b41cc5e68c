/*
 * Splits routes into path, query and parameters, and builds routes whose one parameter is
 * percent-encoded. Reading goes from route_query through the "&" and "=" splits to
 * decode_query_component, while route_with_query writes with encode_query_component, whose output
 * that decoder restores byte for byte. The functions share no state and return copies, so results
 * outlive the route passed in.
 */
#include "app/helpers/navigation/route_query.h"

#include <glib.h>

namespace app {
namespace {

// A query component decoded: "+" is a space, "%XX" the byte XX; none for a
// "%" without two hex digits.
std::optional<std::string> decode_query_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = g_ascii_xdigit_value(text[i + 1]);
      const int low = g_ascii_xdigit_value(text[i + 2]);
      // g_ascii_xdigit_value gives -1 for a character that is no hex digit.
      if (high < 0 || low < 0) return std::nullopt;
      // For "%40" this is 4 * 16 + 0 = 64, the byte "@".
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

}  // namespace

std::string route_path(std::string_view route) {
  return std::string(route.substr(0, route.find_first_of("?#")));
}

std::string route_query(std::string_view route) {
  const auto question = route.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view rest = route.substr(question + 1);
  return std::string(rest.substr(0, rest.find('#')));
}

std::map<std::string, std::string> route_query_parameters(std::string_view route) {
  std::map<std::string, std::string> parameters;
  const std::string query = route_query(route);
  // A view into `query`, which therefore has to be a named local that outlives the loop.
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty() && rest.empty()) break;  // a trailing "&"
    const auto equals = pair.find('=');
    // Drops the pairs already read as well. An empty pair in the middle ends here too: "a=1&&b=2"
    // gives an empty map.
    if (equals == std::string_view::npos) return {};
    // Decoding follows the split, so an encoded "%26" or "%3D" stays part of the text. Only the
    // first "=" divides: "a=b=c" is key "a" with value "b=c".
    auto key = decode_query_component(pair.substr(0, equals));
    auto value = decode_query_component(pair.substr(equals + 1));
    if (!key || !value) return {};
    parameters[std::move(*key)] = std::move(*value);
  }
  return parameters;
}

std::optional<std::string> route_query_parameter(std::string_view route, std::string_view key) {
  // The whole query is parsed, so a malformed pair elsewhere hides this key too.
  auto parameters = route_query_parameters(route);
  auto it = parameters.find(std::string(key));
  if (it == parameters.end()) return std::nullopt;
  return it->second;
}

std::string encode_query_component(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char would shift to a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string route_with_query(std::string_view path, std::string_view key, std::string_view value) {
  std::string route(path);
  // Added unconditionally, so `path` must not carry a query or fragment of its own.
  route += '?';
  route += encode_query_component(key);
  route += '=';
  route += encode_query_component(value);
  return route;
}

}  // namespace app
