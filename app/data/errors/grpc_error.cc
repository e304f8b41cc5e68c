/*
 * Turns a failed gRPC call into the ApiException that callers handle, and into forms fit for
 * logging. Conversion first looks for the service's own ErrorInfo among the decoded status
 * details; when there is none, or it carries neither a code nor a text, the gRPC status decides,
 * helped by an HTTP status dug out of the trailers or the message. The JSON log payload uses the
 * same ErrorInfo search, while the one-line form starts from an error already converted. No state
 * is shared, so each function depends on its arguments alone.
 */
#include "app/data/errors/grpc_error.h"

#include <glib.h>

#include <array>

#include "app/data/api/proto_json.h"
#include "app/data/errors/app_error_codes.h"
#include "app/data/errors/error_locale.h"
#include "google/rpc/status.pb.h"

namespace app {
namespace {

constexpr std::string_view kQuenloDomain = "quenlo.app";
constexpr std::string_view kErrorInfoType = "google.rpc.ErrorInfo";

std::optional<int> parse_int(std::string_view text) {
  // The range is checked before the narrowing cast, so "2147483648" gives none instead of a
  // wrapped negative number.
  const auto v = parse_decimal(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

// The number in "<prefix><digits><suffix>" anywhere in the message.
std::optional<int> status_in_message(std::string_view message, std::string_view prefix,
                                     std::string_view suffix) {
  // A match that fails below does not end the search: it resumes one character further on, so a
  // prefix without digits cannot hide a later, complete occurrence.
  for (auto at = message.find(prefix); at != std::string_view::npos; at = message.find(prefix, at + 1)) {
    std::size_t end = at + prefix.size();
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    if (end == at + prefix.size()) continue;
    // `end` never exceeds the message size, so substr cannot throw. An empty suffix accepts
    // whatever follows the digits.
    if (message.substr(end, suffix.size()) != suffix) continue;
    // For "HTTP connection completed with 413 instead of 200" the prefix takes 31 characters,
    // `end` stops at 34 and the three digits between give 413.
    if (auto v = parse_int(message.substr(at + prefix.size(), end - at - prefix.size()))) return v;
  }
  return std::nullopt;
}

// The pointer refers into the map of `info`, so it holds only while `info` lives unchanged. Null
// means the key is missing, which callers can tell apart from an empty value.
const std::string* metadata(const google::rpc::ErrorInfo& info, const char* key) {
  const auto it = info.metadata().find(key);
  return it == info.metadata().end() ? nullptr : &it->second;
}

}  // namespace

std::string GrpcFailure::to_string() const {
  std::string text = "gRPC Error (code: " + std::to_string(code) +
                     ", codeName: " + std::string(grpc_status_code_name(code)) +
                     ", message: " + message.value_or("null") + ", details: [";
  // Absent details and an empty list both print as "[]".
  if (details) {
    for (std::size_t i = 0; i < details->size(); ++i) {
      if (i) text += ", ";
      text += proto_to_log_json((*details)[i]).dump();
    }
  }
  text += "], trailers: {";
  for (std::size_t i = 0; i < trailers.size(); ++i) {
    if (i) text += ", ";
    text += trailers[i].first + ": " + trailers[i].second;
  }
  return text + "})";
}

// `failure` is declared before `text_` and so is initialized first; the text is built from the
// member, not from the moved-from parameter. Changing `failure` later does not change what().
GrpcCallError::GrpcCallError(GrpcFailure failure_)
    : failure(std::move(failure_)), text_(failure.to_string()) {}

std::string_view grpc_status_code_name(int code) {
  static constexpr std::array<std::string_view, 17> kNames = {
      "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
      "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
      "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
      "DATA_LOSS", "UNAUTHENTICATED"};
  if (code < 0 || code >= static_cast<int>(kNames.size())) return "UNKNOWN";
  return kNames[static_cast<std::size_t>(code)];
}

std::string grpc_status_text(int code) {
  return std::to_string(code) + " " + std::string(grpc_status_code_name(code));
}

std::optional<std::vector<google::protobuf::Any>> decode_status_details(std::string_view status_bytes) {
  google::rpc::Status status;
  // Empty input parses as a default Status, so it gives an empty list, not none.
  if (!status.ParseFromArray(status_bytes.data(), static_cast<int>(status_bytes.size()))) return std::nullopt;
  return std::vector<google::protobuf::Any>(status.details().begin(), status.details().end());
}

std::optional<google::rpc::ErrorInfo> find_quenlo_error_info(
    const std::vector<google::protobuf::Any>& details) {
  for (const auto& any : details) {
    const std::string& url = any.type_url();
    const auto slash = url.rfind('/');
    // The part after the last slash decides, so "x/google.rpc.ErrorInfo" and a bare
    // "google.rpc.ErrorInfo" both match.
    const std::string_view type =
        slash == std::string::npos ? std::string_view(url) : std::string_view(url).substr(slash + 1);
    if (type != kErrorInfoType) continue;
    google::rpc::ErrorInfo info;
    // An ErrorInfo that does not parse or names another domain is passed over, and the search goes
    // on with the next detail.
    if (info.ParseFromString(any.value()) && info.domain() == kQuenloDomain) return info;
  }
  return std::nullopt;
}

std::optional<ApiException> api_exception_from_error_info(const google::rpc::ErrorInfo& info, int status_code,
                                                          const std::optional<std::string>& message,
                                                          std::string_view locale) {
  // The reason is read as a decimal catalog code. A reason that is not a number leaves the code
  // empty, but the error can still be built from its text.
  const std::optional<int> code = parse_int(info.reason());
  int http = 0;
  if (const auto* v = metadata(info, "http")) http = parse_int(*v).value_or(0);
  int grpc = status_code;
  // The metadata may override the status of the call itself; a value that is not a number falls
  // back to that status.
  if (const auto* v = metadata(info, "grpc")) grpc = parse_int(*v).value_or(status_code);
  std::vector<AppErrorText> texts;
  if (const auto* v = metadata(info, "message_en"); v && !v->empty()) texts.push_back({"en", *v});
  if (const auto* v = metadata(info, "message_ru"); v && !v->empty()) texts.push_back({"ru", *v});
  std::string text = pick_localized_text(texts, locale);
  if (text.empty()) text = message.value_or("");
  // With neither a code nor a text there is nothing to show, and none lets api_exception_from_grpc
  // go on to classify by status.
  if (!code && text.empty()) return std::nullopt;
  const auto* detail = metadata(info, "detail");
  return ApiException(http, code, grpc, std::move(text), std::move(texts), detail ? *detail : std::string());
}

std::optional<int> grpc_failure_http_status(const GrpcFailure& failure) {
  // Looping over the keys outside and the trailers inside ranks by key, not by arrival: with
  // "status: 500" followed by ":status: 413" the result is 413.
  for (const char* key : {":status", "status", "http-status"}) {
    for (const auto& [k, v] : failure.trailers) {
      if (k != key) continue;
      if (auto parsed = parse_int(v)) return parsed;
      // The first trailer of a key settles that key. If its value is not a number, a later
      // duplicate is not tried and the next key is.
      break;
    }
  }
  if (!failure.message) return std::nullopt;
  // The form other gRPC transports give a non-200 reply, then the one gRPC
  // C++ gives ("Received http2 header with status: 413", status UNKNOWN).
  if (auto v = status_in_message(*failure.message, "HTTP connection completed with ", " instead of 200"))
    return v;
  return status_in_message(*failure.message, "Received http2 header with status: ", "");
}

bool is_payload_too_large(const GrpcFailure& failure) {
  return failure.code == 8 || grpc_failure_http_status(failure) == 413;
}

ApiException api_exception_from_grpc(const GrpcFailure& failure, std::string_view locale) {
  if (failure.details) {
    if (auto info = find_quenlo_error_info(*failure.details)) {
      // A successful conversion ends here, so the service's own code and text take precedence over
      // the generic client keys below.
      if (auto converted = api_exception_from_error_info(*info, failure.code, failure.message, locale)) {
        return std::move(*converted);
      }
    }
  }
  const std::string message = failure.message.value_or("");
  if (failure.code == 4) {
    return ApiException(408, std::nullopt, failure.code, message, std::nullopt, std::nullopt,
                        std::string(client_error_key::kTimeout));
  }
  // This test comes before the size check, so status 14 stays a network error even when the
  // trailers report 413.
  if (failure.code == 14) {
    return ApiException(503, std::nullopt, failure.code, message, std::nullopt, std::nullopt,
                        std::string(client_error_key::kNetworkError));
  }
  // The size check reads more than the status: code 2 with the message "Received http2 header with
  // status: 413" also ends up here.
  if (is_payload_too_large(failure)) {
    return ApiException(413, std::nullopt, failure.code, message, std::nullopt, std::nullopt,
                        std::string(client_error_key::kPayloadTooLarge));
  }
  // HTTP status 0 stands for none known. The full text form replaces a missing message, whereas a
  // message that is present but empty stays empty.
  return ApiException(0, std::nullopt, failure.code, failure.message ? message : failure.to_string(),
                      std::nullopt, std::nullopt, std::string(client_error_key::kUnknownError));
}

LogValue raw_grpc_error_log_payload(const GrpcFailure& failure) {
  LogValue out = LogValue::object();
  out["grpc_status"] = failure.code;
  out["grpc_code_name"] = grpc_status_code_name(failure.code);
  out["message"] = failure.message ? LogValue(*failure.message) : LogValue(nullptr);
  std::optional<google::rpc::ErrorInfo> info;
  if (failure.details) info = find_quenlo_error_info(*failure.details);
  // Once the service's ErrorInfo is found, it alone is logged and the other details are left out;
  // the raw list is the fallback.
  if (info) {
    LogValue meta = LogValue::object();
    // The map's own order is unspecified; sorted keys keep entries comparable.
    std::vector<std::pair<std::string, std::string>> sorted(info->metadata().begin(), info->metadata().end());
    std::sort(sorted.begin(), sorted.end());
    for (auto& [k, v] : sorted) meta[k] = v;
    out["error_info"] = {
        {"domain", info->domain()}, {"reason", info->reason()}, {"metadata", std::move(meta)}};
  } else if (failure.details && !failure.details->empty()) {
    LogValue list = LogValue::array();
    for (const auto& any : *failure.details) list.push_back(proto_to_log_json(any));
    out["details"] = std::move(list);
  }
  return out;
}

std::string api_exception_log_line(const ApiException& error, std::optional<std::string_view> method,
                                   std::optional<std::string_view> transport) {
  std::string prefix;
  if (transport) prefix += *transport;
  if (method) {
    if (!prefix.empty()) prefix += ' ';
    prefix += *method;
  }
  if (!prefix.empty()) prefix += ' ';
  // Optional numbers print as "null", so the fields keep their places: code=null http=503 grpc=14.
  auto or_null = [](const auto& v) { return v ? std::to_string(*v) : std::string("null"); };
  return prefix + "code=" + or_null(error.code) + " http=" + std::to_string(error.http_status) +
         " grpc=" + or_null(error.grpc_status) + " clientKey=" + error.client_key.value_or("null") +
         " message=" + error.message;
}

void log_api_exception(const ApiException& error, std::optional<std::string_view> method,
                       std::string_view name, std::optional<std::string_view> transport) {
  const std::string line = api_exception_log_line(error, method, transport);
  // `name` is a view that need not end in a NUL, hence the explicit length. The line is passed as
  // an argument, not as the format, so percent signs in a server message are printed as they are.
  g_log_structured("quenlo", G_LOG_LEVEL_DEBUG, "MESSAGE", "%.*s: %s", static_cast<int>(name.size()),
                   name.data(), line.c_str());
}

}  // namespace app
