/*
 * Sends single JSON requests over libsoup and returns the reply object to a coroutine. The
 * constructor prepares the TLS trust once, and the session made for each call borrows it; a
 * configured root that could not be loaded makes send fail before it builds a message. Transport
 * errors and statuses outside 200..299 are put into an HttpFailure and converted to ApiException
 * in the user's locale, while a successful reply must be a JSON object or blank.
 */
#include "app/data/https/https_side_channel.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <stdexcept>

#include "app/core/async/gio_async.h"
#include "app/data/errors/api_exception.h"
#include "app/data/errors/http_error.h"
#include "quenlo/config.h"

namespace app {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FreeError {
  void operator()(GError* error) const { g_error_free(error); }
};
struct FreeBytes {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct FreeText {
  void operator()(char* text) const { g_free(text); }
};

std::string escape(std::string_view text) {
  // The GLib call needs a NUL-terminated string, which a view does not promise. No reserved
  // characters are exempted, so "a/b c" becomes "a%2Fb%20c" and a slash cannot split a segment.
  const std::string copy(text);
  std::unique_ptr<char, FreeText> escaped(g_uri_escape_string(copy.c_str(), nullptr, FALSE));
  return escaped ? std::string(escaped.get()) : std::string();
}

// The configured root as a file for GIO's file database, which reads its
// anchors from a path at every handshake. The file holds a public
// certificate only; it lives in the user's runtime directory and is removed
// with the channel.
std::string write_trust_file(const std::string& pem) {
  std::string path = std::string(g_get_user_runtime_dir()) + "/quenlo-trust-XXXXXX.pem";
  // The X characters are replaced in place, so `path` then holds the real name. Mode 0600 limits
  // the file to the user.
  const int fd = g_mkstemp_full(path.data(), O_WRONLY, 0600);
  if (fd < 0) return {};
  // The descriptor served to reserve a unique name; the content is written through the path below.
  close(fd);
  if (!g_file_set_contents(path.c_str(), pem.data(), static_cast<gssize>(pem.size()), nullptr)) {
    // A failed write removes the reserved file, and the empty result tells the constructor that
    // there is no trust file.
    g_unlink(path.c_str());
    return {};
  }
  return path;
}

// What ended a call that got no reply.
HttpFailure transport_failure(const GError* error) {
  HttpFailure f;
  f.message = error ? error->message : "the request failed";
  if (!error) return f;
  // Cancellation and timeout belong to the G_IO_ERROR domain too, so they must be tested before
  // the branch for the whole domain, which would report them as connection errors.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    f.kind = HttpFailureKind::kCancelled;
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    f.kind = HttpFailureKind::kConnectionTimeout;
  } else if (error->domain == G_TLS_ERROR) {
    f.kind = HttpFailureKind::kBadCertificate;
  } else if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR) {
    f.kind = HttpFailureKind::kConnectionError;
    f.socket_error = error->message;
  } else {
    f.kind = HttpFailureKind::kOther;
  }
  return f;
}

}  // namespace

std::string path_segment(std::string_view id) {
  if (id.empty()) throw std::invalid_argument("an empty id cannot name a resource");
  // Escaping leaves dots as they are, so these two would survive it and be resolved as path steps.
  if (id == "." || id == "..")
    throw std::invalid_argument("\"" + std::string(id) + "\" cannot name a resource");
  return escape(id);
}

void HttpsSideChannel::TlsDatabaseUnref::operator()(GTlsDatabase* database) const {
  g_object_unref(database);
}

HttpsSideChannel::HttpsSideChannel(const ServerConfig& config, AppErrorLocaleReader locale)
    : base_url_(config.rest_base_url), locale_(std::move(locale)) {
  // An empty setting is not an error: `trust_` stays null, `trust_broken_` stays false, and
  // sessions use the system's roots.
  if (config.ca_pem.empty()) return;
  trust_file_ = write_trust_file(config.ca_pem);
  GError* raw = nullptr;
  if (!trust_file_.empty()) trust_.reset(g_tls_file_database_new(trust_file_.c_str(), &raw));
  // The error remains null when the file could not be written, since the database was then never
  // opened; the warning covers that case with its own text.
  std::unique_ptr<GError, FreeError> error(raw);
  if (!trust_) {
    // Fail closed: no server is trusted rather than the system's roots.
    g_warning("the configured trust root cannot be used (%s); HTTPS calls will fail",
              error ? error->message : "not written");
    trust_broken_ = true;
  }
}

HttpsSideChannel::~HttpsSideChannel() {
  // The database is released before its file is removed, because it reads that file at handshakes.
  // For the same reason the channel must outlive its running calls.
  trust_.reset();
  if (!trust_file_.empty()) g_unlink(trust_file_.c_str());
}

std::string HttpsSideChannel::url_of(const HttpsRequest& request) const {
  std::string_view path = request.path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url = base_url_ + std::string(path);
  char separator = '?';
  // The first pair is joined with "?" and later ones with "&": a=1 and b="x y" give
  // "?a=1&b=x%20y". Without pairs the address gets no question mark.
  for (const auto& [key, value] : request.query) {
    url += separator + escape(key) + "=" + escape(value);
    separator = '&';
  }
  return url;
}

void HttpsSideChannel::SessionUnref::operator()(SoupSession* session) const {
  g_object_unref(session);
}

HttpsSideChannel::Session HttpsSideChannel::new_call_session() const {
  // The returned Session owns the new object and releases it when destroyed. A timeout of 0 means
  // no limit in libsoup, and the values are written 0u because g_object_new reads them as unsigned
  // varargs.
  const std::string user_agent = std::string("Quenlo/") + quenlo::config::kAppVersion + " (linux)";
  // Without a configured root the session keeps GIO's default database: the
  // system's trusted roots.
  return Session(
      trust_ ? SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "timeout", 0u, "idle-timeout", 0u, "user-agent",
                                         user_agent.c_str(), "tls-database", trust_.get(), nullptr))
             : SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "timeout", 0u, "idle-timeout", 0u, "user-agent",
                                         user_agent.c_str(), nullptr)));
}

// The request is taken by value and so lives in the coroutine frame across the wait. The channel
// itself is not copied and must stay alive until the task ends.
Task<WireJson> HttpsSideChannel::send(HttpsRequest request) {
  // Checked before a message exists, so nothing is sent when the configured root is unusable, and
  // the system's roots are not used in its place.
  if (trust_broken_) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::kBadCertificate;
    failure.message = "the configured trust root cannot be used";
    throw api_exception_from_http_failure(failure, read_app_error_locale(locale_));
  }
  const std::string url = url_of(request);
  std::unique_ptr<SoupMessage, Unref> message(soup_message_new(request.method.c_str(), url.c_str()));
  // libsoup returns null when the address cannot be parsed.
  if (!message) throw std::invalid_argument("not a valid request address: " + url);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  soup_message_headers_replace(headers, "Accept", "application/json");
  if (request.token) {
    const std::string bearer = "Bearer " + *request.token;
    soup_message_headers_replace(headers, "Authorization", bearer.c_str());
  }
  if (request.body) {
    const std::string text = request.body->dump(-1, ' ', false, WireJson::error_handler_t::replace);
    // g_bytes_new copies the text, and the message takes its own reference, so both locals may end
    // with this block.
    std::unique_ptr<GBytes, FreeBytes> bytes(g_bytes_new(text.data(), text.size()));
    soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes.get());
  }

  // The session must last until the finish call below, so it is a local of the coroutine rather
  // than a temporary.
  const Session session = new_call_session();

  // The start function captures plain pointers; the owners stay in the coroutine frame for the
  // whole operation.
  SoupSession* raw_session = session.get();
  SoupMessage* raw_message = message.get();
  auto start = [raw_session, raw_message](GCancellable* cancellable, GAsyncReadyCallback done,
                                          gpointer data) {
    soup_session_send_and_read_async(raw_session, raw_message, G_PRIORITY_DEFAULT, cancellable, done, data);
  };
  GioAwaiter call = gio_async(start);
  GioResult result = co_await call;

  GError* raw_error = nullptr;
  std::unique_ptr<GBytes, FreeBytes> bytes(
      soup_session_send_and_read_finish(raw_session, result.get(), &raw_error));
  std::unique_ptr<GError, FreeError> error(raw_error);
  // Null bytes mean that no complete reply arrived. An HTTP error status still delivers bytes and
  // is handled further down.
  if (!bytes) {
    throw api_exception_from_http_failure(transport_failure(error.get()), read_app_error_locale(locale_));
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // For an empty body the data pointer may be null, which std::string must not be given.
  const std::string body(data ? data : "", size);
  const int status = static_cast<int>(soup_message_get_status(raw_message));
  if (status < 200 || status > 299) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::kBadResponse;
    const char* reason = soup_message_get_reason_phrase(raw_message);
    // The reason phrase can be missing, as in HTTP/2: the text is then "HTTP 404" instead of "HTTP
    // 404 Not Found".
    failure.message = "HTTP " + std::to_string(status) + (reason && *reason ? std::string(" ") + reason : "");
    failure.status = status;
    // The body is passed on as plain text; as_json_map decodes it when the failure is converted.
    failure.body = body;
    throw api_exception_from_http_failure(failure, read_app_error_locale(locale_));
  }
  // A body of nothing but whitespace counts as empty, so a successful reply without content gives
  // {} instead of a format error.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) co_return WireJson::object();
  WireJson json = parse_wire_json(body);
  // Valid JSON of another type, such as a list, is refused too, so callers can look up members
  // without checking the type first.
  if (json.is_discarded() || !json.is_object()) {
    throw WireFormatError("the reply of " + request.method + " " + request.path + " is not a JSON object");
  }
  co_return json;
}

std::string reply_message(const WireJson& reply) {
  return json_member_text(reply, "message");
}

}  // namespace app
