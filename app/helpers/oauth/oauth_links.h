// The addresses of an OAuth sign-in: the return address the provider
// redirects to on the service's web host, and the application's callback
// route that carries the provider's answer (its query) to the callback
// screen.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr const char* kOAuthProviderYandex = "yandex";
inline constexpr const char* kOAuthProviderVk = "vk";

// The provider name trimmed and in lower case.
std::string normalize_oauth_provider(std::string_view provider);
// `web_base` (such as "https://quenlo.app") + "/app/auth/oauth/" + provider.
std::string oauth_redirect_uri(std::string_view provider, std::string_view web_base);
std::string oauth_redirect_uri(std::string_view provider);
// "/auth/oauth/<provider>", followed by "?" and the callback address's
// query (trimmed) when it has one.
std::string oauth_desktop_callback_route(std::string_view provider, std::string_view callback_uri);

// The parameters of an OAuth callback: the route's query first, then the
// navigation's own parameters, then the entries of a JSON object in
// "payload"; each later source only fills keys that are absent or empty.
std::map<std::string, std::string> oauth_callback_parameters(
    std::string_view route, const std::map<std::string, std::string>& route_parameters = {});

}  // namespace app
