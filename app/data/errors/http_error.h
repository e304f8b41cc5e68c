// Failures of the plain HTTPS side channel and JSON error bodies, converted
// into ApiException.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/logs/log_redaction.h"
#include "app/data/errors/api_exception.h"

namespace app {

enum class HttpFailureKind {
  kConnectionTimeout,
  kSendTimeout,
  kReceiveTimeout,
  kBadCertificate,
  kConnectionError,
  kBadResponse,
  kCancelled,
  kOther,
};

struct HttpFailure {
  HttpFailureKind kind = HttpFailureKind::kOther;
  std::optional<std::string> message;
  // The underlying error was a socket failure, with its text form.
  std::optional<std::string> socket_error;
  // The response, when one arrived: its status and body (an object, text or
  // a JSON binary value holding the raw bytes).
  std::optional<int> status;
  LogValue body;
};

// A JSON object from an object, a JSON text or UTF-8 bytes of one; none for
// anything else or a text that does not decode.
std::optional<LogValue> as_json_map(const LogValue& value);
// The {"lang", "text"} objects of a list, trimmed; items with both empty and
// non-objects are skipped.
std::vector<AppErrorText> parse_message_list(const LogValue& value);
// An integer, or the decimal number in the value's text form.
std::optional<long long> parse_catalog_code(const LogValue& value);

std::optional<ApiException> api_exception_from_http_body(const LogValue& body, std::string_view locale,
                                                         int status);
ApiException api_exception_from_http_failure(const HttpFailure& failure, std::string_view locale);

}  // namespace app
