// The plain HTTPS side channel: the few operations that the service offers
// as JSON over HTTPS instead of gRPC (promo codes, dated plan changes,
// anonymous cookie consents, upcoming legal documents).
//
// Every call uses a session of its own (no connection is reused), verifies
// TLS against the system roots or the configured trust root, sets no time
// limit on connecting, sending or waiting for the reply, and turns every
// failure into ApiException. These calls are not written to the network log.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/config/server_config.h"
#include "app/data/errors/error_locale.h"
#include "app/data/models/wire_json.h"

typedef struct _GTlsDatabase GTlsDatabase;
typedef struct _SoupSession SoupSession;

namespace app {

struct HttpsRequest {
  std::string method = "GET";
  // Below the REST base; a leading "/" is dropped. Ids inside go through
  // path_segment.
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  std::optional<WireJson> body;
  // Sent as "Authorization: Bearer <token>", an empty token too (the server
  // answers it); none sends no header.
  std::optional<std::string> token;
};

// `id` percent-encoded as one path segment. Throws std::invalid_argument for
// an empty id and for "." and "..", which would name another path.
std::string path_segment(std::string_view id);

class HttpsSideChannel {
 public:
  explicit HttpsSideChannel(const ServerConfig& config, AppErrorLocaleReader locale = {});
  ~HttpsSideChannel();
  HttpsSideChannel(const HttpsSideChannel&) = delete;
  HttpsSideChannel& operator=(const HttpsSideChannel&) = delete;

  // "https://host[:port]/api/".
  const std::string& base_url() const noexcept { return base_url_; }
  // The full address of a request.
  std::string url_of(const HttpsRequest& request) const;

  // The reply's JSON object ({} for an empty body). No connect, send or
  // receive time limit is set. A status outside 200..299 or a transport
  // failure throws ApiException; a body that is not a JSON object throws
  // WireFormatError.
  Task<WireJson> send(HttpsRequest request);

  struct SessionUnref {
    void operator()(SoupSession* session) const;
  };
  using Session = std::unique_ptr<SoupSession, SessionUnref>;
  // The session one call runs on: the configured trust root (or the
  // system's roots), the program's user agent, no I/O or idle time limit.
  Session new_call_session() const;

 private:
  struct TlsDatabaseUnref {
    void operator()(GTlsDatabase* database) const;
  };

  std::string base_url_;
  std::string trust_file_;
  std::unique_ptr<GTlsDatabase, TlsDatabaseUnref> trust_;  // none: the system roots
  bool trust_broken_ = false;                              // a configured root that could not be used
  AppErrorLocaleReader locale_;
};

// The "message" member of a reply in its text form; "" when there is none.
std::string reply_message(const WireJson& reply);

}  // namespace app
