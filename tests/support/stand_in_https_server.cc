/*
 * Answers HTTPS requests from what a test has set for each method and path, and keeps a copy of
 * each request. libsoup calls on_request, which passes the message to handle; there it is
 * recorded, then parked in held_ if its key is in holding_, or else answered through a responder
 * or the fixed replies. A parked message leaves held_ through release, on_disconnected or the
 * destructor, and each of them gives back the reference handle took. No lock guards these
 * containers, so test calls and libsoup callbacks must share one thread.
 */
#include "tests/support/stand_in_https_server.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tests/support/test_certificate.h"

namespace test {
namespace {

// unique_ptr does not call its deleter for null, so owning an unset GError is fine.
struct GFree {
  void operator()(GError* e) const { g_error_free(e); }
  void operator()(GObject* o) const { g_object_unref(o); }
};

// Shuts down both ends of every TCP connection of this process to `port`
// on the loopback address.
void shut_connections_to(int port) {
  // With the error_code overload, a directory that cannot be opened gives an empty loop instead of
  // an exception, which matters because the destructor calls this.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_in mine{}, peer{};
    socklen_t mine_size = sizeof mine, peer_size = sizeof peer;
    // Files and pipes fail getsockname; IPv6 and Unix sockets have another family and cannot
    // belong to this IPv4-only server.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mine_size) != 0 || mine.sin_family != AF_INET)
      continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;  // a listener
    // A client in the same process has its end here too: with the server on 40000 and the client
    // on 51000, one descriptor matches by its own port and the other by its peer's. shutdown
    // leaves both descriptors open for their owners to close.
    if (ntohs(mine.sin_port) == port || ntohs(peer.sin_port) == port) shutdown(fd, SHUT_RDWR);
  }
}

std::string lower(std::string s) {
  for (char& c : s) c = g_ascii_tolower(c);
  return s;
}

}  // namespace

// The lookup is exact, so the name must be in lower case, as handle stores it. Of a repeated
// header, just one value comes back.
std::optional<std::string> CapturedHttpRequest::header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

StandInHttpsServer::StandInHttpsServer() {
  const auto& certificate = TestCertificate::shared();
  const std::string pem = certificate.cert_pem + certificate.key_pem;
  GError* error = nullptr;
  GTlsCertificate* tls = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
  if (!tls) {
    std::unique_ptr<GError, GFree> owned(error);
    throw std::runtime_error(std::string("stand-in HTTPS server: ") +
                             (error ? error->message : "certificate"));
  }
  server_ = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", tls, nullptr));
  g_object_unref(tls);
  // The null path makes this the handler for every path, so unscripted ones reach answer and get
  // its 404.
  soup_server_add_handler(server_, nullptr, &StandInHttpsServer::on_request, this, nullptr);
  const auto options =
      static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY);
  // Port 0 lets the system pick a free port, which is read back from the server's URIs below.
  if (!soup_server_listen_local(server_, 0, options, &error)) {
    std::unique_ptr<GError, GFree> owned(error);
    // A constructor that throws never gets its destructor run, so the server must be released
    // here.
    g_object_unref(server_);
    throw std::runtime_error(std::string("stand-in HTTPS server: ") + (error ? error->message : "listen"));
  }
  GSList* uris = soup_server_get_uris(server_);
  if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port_ <= 0) {
    g_object_unref(server_);
    throw std::runtime_error("stand-in HTTPS server: no port");
  }
}

StandInHttpsServer::~StandInHttpsServer() {
  for (auto& [key, message] : held_) {
    // Once disconnected, the handler cannot run during the shutdown below and drop the same
    // reference again.
    g_signal_handlers_disconnect_by_data(message, this);
    g_object_unref(message);
  }
  held_.clear();
  // Disconnecting closes each connection and waits for a TLS handshake still
  // running on it. The client's side of that handshake checks the
  // certificate on the main loop, which this call holds: both would wait
  // for ever. Cut at the socket, the handshakes fail at once.
  shut_connections_to(port_);
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void StandInHttpsServer::reply(std::string method, std::string path, ScriptedHttpReply reply) {
  std::pair<std::string, std::string> key{std::move(method), std::move(path)};
  // A key stays in one map at most: handle looks in responders_ first, so an older responder would
  // otherwise win over this reply. The erase must come before key is moved from.
  responders_.erase(key);
  scripts_[std::move(key)] = std::move(reply);
}

void StandInHttpsServer::respond(std::string method, std::string path, Responder responder) {
  std::pair<std::string, std::string> key{std::move(method), std::move(path)};
  scripts_.erase(key);
  responders_[std::move(key)] = std::move(responder);
}

void StandInHttpsServer::reply_json(std::string method, std::string path, int status,
                                    const nlohmann::json& body) {
  reply(std::move(method), std::move(path), {status, body.dump(), "application/json"});
}

std::size_t StandInHttpsServer::requests_to(const std::string& method, const std::string& path) const {
  std::size_t n = 0;
  for (const auto& r : requests_) n += r.method == method && r.path == path;
  return n;
}

std::size_t StandInHttpsServer::held(const std::string& method, const std::string& path) const {
  std::size_t n = 0;
  for (const auto& entry : held_) n += entry.first.first == method && entry.first.second == path;
  return n;
}

void StandInHttpsServer::hold(std::string method, std::string path) {
  holding_.insert({std::move(method), std::move(path)});
}

void StandInHttpsServer::release(const std::string& method, const std::string& path,
                                 std::optional<ScriptedHttpReply> reply) {
  const std::pair<std::string, std::string> key{method, path};
  // Requests that arrive from now on are answered at once.
  holding_.erase(key);
  std::vector<SoupServerMessage*> released;
  std::erase_if(held_, [&](const auto& entry) {
    if (entry.first != key) return false;
    released.push_back(entry.second);
    return true;
  });
  for (SoupServerMessage* message : released) {
    g_signal_handlers_disconnect_by_data(message, this);
    // Responders are not asked here: without a given reply, a key that has only a responder gets
    // the 404. The response must be set before unpausing, which lets libsoup send it.
    answer(message, key, reply);
    soup_server_message_unpause(message);
    g_object_unref(message);
  }
}

// Drops a held request whose client has gone, so that release does not answer it later and held no
// longer counts it.
void StandInHttpsServer::on_disconnected(SoupServerMessage* message, gpointer self) {
  auto* server = static_cast<StandInHttpsServer*>(self);
  std::erase_if(server->held_, [&](const auto& entry) {
    if (entry.second != message) return false;
    g_signal_handlers_disconnect_by_data(message, server);
    g_object_unref(message);
    return true;
  });
}

void StandInHttpsServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                    gpointer self) {
  static_cast<StandInHttpsServer*>(self)->handle(message, path);
}

void StandInHttpsServer::handle(SoupServerMessage* message, const char* path) {
  CapturedHttpRequest request;
  request.method = soup_server_message_get_method(message);
  request.path = path ? path : "";
  if (GUri* uri = soup_server_message_get_uri(message); uri && g_uri_get_query(uri)) {
    request.query = g_uri_get_query(uri);
  }
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) request.headers.emplace(lower(name), value);
  if (GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message))) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
    request.body.assign(data ? data : "", size);
    g_bytes_unref(body);
  }

  // The key is copied before request is moved away. Recording comes before the hold check, so
  // requests_to counts held requests as well.
  std::pair<std::string, std::string> key{request.method, request.path};
  requests_.push_back(std::move(request));
  if (holding_.count(key) > 0) {
    // The extra reference keeps the pointer in held_ valid after this handler returns, and pausing
    // stops libsoup from sending a response that is not set yet.
    g_object_ref(message);
    soup_server_message_pause(message);
    g_signal_connect(message, "disconnected", G_CALLBACK(&StandInHttpsServer::on_disconnected), this);
    held_.emplace_back(std::move(key), message);
    return;
  }
  if (const auto r = responders_.find(key); r != responders_.end()) {
    answer(message, key, r->second(requests_.back()));
    return;
  }
  answer(message, key, std::nullopt);
}

void StandInHttpsServer::answer(SoupServerMessage* message, const std::pair<std::string, std::string>& key,
                                const std::optional<ScriptedHttpReply>& reply) {
  const auto it = scripts_.find(key);
  if (!reply && it == scripts_.end()) {
    const std::string body =
        R"({"code":40400,"http":404,"message":[{"lang":"en","text":"no reply scripted"}]})";
    soup_server_message_set_status(message, 404, nullptr);
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
    return;
  }
  // A given reply wins over the script; the iterator is dereferenced only without one, when the
  // check above has shown it valid. The body is copied, so r need not outlive this call.
  const ScriptedHttpReply& r = reply ? *reply : it->second;
  soup_server_message_set_status(message, static_cast<guint>(r.status), nullptr);
  soup_server_message_set_response(message, r.content_type.c_str(), SOUP_MEMORY_COPY, r.body.data(),
                                   r.body.size());
}

}  // namespace test
