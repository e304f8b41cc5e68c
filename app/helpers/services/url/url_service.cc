/*
 * Turns a text into an absolute address and passes it to the launcher if its scheme is on a short
 * list. resolve_url() trims, completes and parses the text; go_to_url() then judges the scheme of
 * that parsed result, not of the raw input. The current route is read from the navigator on
 * request and is not stored here.
 */
#include "app/helpers/services/url/url_service.h"

#include <glib.h>

#include <memory>
#include <stdexcept>

#include "app/helpers/services/io/diagnostics.h"
#include "app/utils/text/ascii_text.h"
#include "quenlo/config.h"

namespace app {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

// Throws instead of returning null, so callers can use the result unchecked. The GError is owned
// before the throw and is freed on both paths.
UriPtr parse(const std::string& address) {
  GError* raw_error = nullptr;
  UriPtr uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &raw_error));
  std::unique_ptr<GError, ErrorDeleter> error(raw_error);
  if (!uri)
    throw std::invalid_argument("not an address: " + address +
                                (error ? ": " + std::string(error->message) : ""));
  return uri;
}

// go_to_url() is an ordinary function that returns tasks, so a refusal needs a small coroutine of
// its own.
Task<bool> refuse() {
  co_return false;
}

}  // namespace

// The colon must come before any character a scheme cannot hold: "a/b:c" is a path, but
// "localhost:80" counts as having the scheme "localhost".
bool has_url_scheme(std::string_view text) {
  if (text.empty() || !g_ascii_isalpha(text.front())) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return true;
    if (!(g_ascii_isalnum(c) || c == '+' || c == '.' || c == '-')) return false;
  }
  return false;
}

UrlService::UrlService(std::string web_base, UrlLauncher launcher, const NavigatorKey* navigator)
    : web_base_(std::move(web_base)), launcher_(std::move(launcher)), navigator_(navigator) {
  while (!web_base_.empty() && web_base_.back() == '/') web_base_.pop_back();
}

std::string UrlService::default_web_base() {
  return std::string("https://") + quenlo::config::kWebHost;
}

std::string UrlService::resolve_url(std::string_view text) const {
  std::string value = trim_ascii(text);
  std::string address;
  if (value.empty()) {
    address = web_base_;
  } else if (has_url_scheme(value)) {
    address = value;
  } else {
    // web_base_ has no trailing slash, so "a" and "/a" both end in "/a". A text starting with "//"
    // also stays a path on the web base and does not name another host.
    address = web_base_ + (value.front() == '/' ? "" : "/") + value;
  }
  UriPtr uri = parse(address);
  char* text_form = g_uri_to_string(uri.get());
  std::string out = text_form ? text_form : address;
  // g_uri_to_string() returns a string the caller must free with g_free().
  g_free(text_form);
  return out;
}

std::string UrlService::get_current_url() const {
  // On the desktop the route name is the whole story: there is no web
  // address bar whose path could stand in for it.
  const Navigator* navigator = navigator_ ? navigator_->current() : nullptr;
  if (!navigator) return "/";
  return navigator->current_route().value_or("/");
}

// Since this is not a coroutine, an invalid address throws from the call itself, before there is a
// task to await.
Task<bool> UrlService::go_to_url(std::string text) {
  const std::string address = resolve_url(text);
  // A parsed absolute address always has a scheme, so the first colon ends it.
  const std::string scheme = ascii_lower(address.substr(0, address.find(':')));
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") {
    log_problem("UrlService", "refused to open an address with the scheme \"" + scheme + "\"");
    return refuse();
  }
  if (!launcher_) return refuse();
  const auto mode = (scheme == "mailto" || scheme == "tel") ? UrlLaunchMode::platform_default
                                                            : UrlLaunchMode::external_application;
  return launcher_(address, mode);
}

}  // namespace app
