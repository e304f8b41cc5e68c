#include "app/helpers/navigation/route_query.h"

#include <glib.h>

#include <memory>

namespace app {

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
  if (query.empty()) return parameters;
  GError* error = nullptr;
  GHashTable* table = g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, &error);
  if (!table) {
    if (error) g_error_free(error);
    return parameters;
  }
  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> owned(table, &g_hash_table_unref);
  GHashTableIter it;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&it, table);
  while (g_hash_table_iter_next(&it, &key, &value)) {
    parameters[static_cast<const char*>(key)] = value ? static_cast<const char*>(value) : "";
  }
  return parameters;
}

std::optional<std::string> route_query_parameter(std::string_view route, std::string_view key) {
  auto parameters = route_query_parameters(route);
  auto it = parameters.find(std::string(key));
  if (it == parameters.end()) return std::nullopt;
  return it->second;
}

std::string encode_query_component(std::string_view text) {
  const std::string copy(text);
  std::unique_ptr<char, decltype(&g_free)> escaped(g_uri_escape_string(copy.c_str(), nullptr, FALSE),
                                                   &g_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

std::string route_with_query(std::string_view path, std::string_view key, std::string_view value) {
  std::string route(path);
  route += '?';
  route += encode_query_component(key);
  route += '=';
  route += encode_query_component(value);
  return route;
}

}  // namespace app
