/*
 * Answers requests from a table of routes that tests fill through `page` and `redirect`. Requests
 * are handled by the main loop of the thread that made the server, so a test has to pump it for a
 * page to load. Each request is counted before its route is looked up.
 */
#include "tests/ui/runner/loopback_http.h"

#include <libsoup/soup.h>

#include <stdexcept>

namespace test {

LoopbackHttp::LoopbackHttp() : server_(soup_server_new(nullptr, nullptr)) {
  // The null path makes this one handler answer for every address.
  soup_server_add_handler(server_, nullptr, reinterpret_cast<SoupServerCallback>(handle), this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port; the chosen one is read back below for `base_`.
  if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    g_object_unref(server_);
    throw std::runtime_error("cannot listen on 127.0.0.1: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  GUri* uri = static_cast<GUri*>(uris->data);
  base_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackHttp::~LoopbackHttp() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void LoopbackHttp::page(const std::string& path, const std::string& html) {
  routes_[path] = Route{200, html, {}};
}

void LoopbackHttp::redirect(const std::string& path, const std::string& location) {
  routes_[path] = Route{302, {}, location};
}

int LoopbackHttp::hits(const std::string& path) const {
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void LoopbackHttp::handle(SoupServer*, void* message_ptr, const char* path, void*, void* self_ptr) {
  auto* self = static_cast<LoopbackHttp*>(self_ptr);
  auto* message = static_cast<SoupServerMessage*>(message_ptr);
  // The path comes without its query, so "/start?x=1" counts as "/start".
  ++self->hits_[path];
  auto it = self->routes_.find(path);
  if (it == self->routes_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  const Route& route = it->second;
  soup_server_message_set_status(message, route.status, nullptr);
  if (!route.location.empty()) {
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                 route.location.c_str());
  }
  // The body is copied, so replacing the route later cannot disturb an answer still being sent.
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, route.body.data(),
                                   route.body.size());
}

}  // namespace test
