/*
 * Converts failures of plain HTTPS calls into ApiException. The kind of failure is judged first,
 * then a socket error, then the JSON body, and last the bare status. The body helpers accept
 * loosely typed input, such as numbers sent as strings or JSON wrapped in a JSON string, and
 * report what they cannot read as none or leave it out instead of throwing.
 */
#include "app/data/errors/http_error.h"

#include <glib.h>

#include "app/data/errors/app_error_codes.h"
#include "app/data/errors/error_locale.h"

namespace app {
namespace {

// The value's plain text form: text as is, anything else as JSON.
std::string text_form(const LogValue& value) {
  if (value.is_string()) return value.get<std::string>();
  // The replace handler keeps dump from throwing on invalid UTF-8 inside the value.
  return value.dump(-1, ' ', false, LogValue::error_handler_t::replace);
}

std::optional<int> as_int(std::optional<long long> v) {
  // A code outside the int range counts as absent instead of being truncated.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

std::optional<LogValue> as_json_map(const LogValue& value) {
  // An object ends the recursion. Each decoding round strips one layer of quoting, so a string
  // holding "{}" in quotes becomes the string {} and then an empty object; a decoded number, list
  // or null gives none.
  if (value.is_object()) return value;
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    // Invalid sequences are replaced rather than rejected, so one damaged byte in a text does not
    // lose the whole body. The result is a new allocation, copied and then freed.
    gchar* valid =
        g_utf8_make_valid(reinterpret_cast<const char*>(bytes.data()), static_cast<gssize>(bytes.size()));
    text = valid;
    g_free(valid);
  } else {
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  LogValue decoded = LogValue::parse(text, nullptr, false);
  if (decoded.is_discarded()) return std::nullopt;
  // A JSON text holding a JSON text is decoded once more.
  return as_json_map(decoded);
}

std::vector<AppErrorText> parse_message_list(const LogValue& value) {
  std::vector<AppErrorText> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    if (!item.is_object()) continue;
    auto field = [&](const char* key) {
      const auto it = item.find(key);
      // A missing member and an explicit null both count as empty text.
      if (it == item.end() || it->is_null()) return std::string();
      return std::string(trim_space(text_form(*it)));
    };
    AppErrorText text{field("lang"), field("text")};
    if (!text.lang.empty() || !text.text.empty()) out.push_back(std::move(text));
  }
  return out;
}

std::optional<long long> parse_catalog_code(const LogValue& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_null()) return std::nullopt;
  // The text form of a string has no quotes, so "12" reads as 12 just like the bare number.
  return parse_decimal(text_form(value));
}

std::optional<ApiException> api_exception_from_http_body(const LogValue& body, std::string_view locale,
                                                         int status) {
  const auto json = as_json_map(body);
  if (!json) return std::nullopt;
  auto get = [&](const char* key) { return json->contains(key) ? (*json)[key] : LogValue(nullptr); };
  const auto code = as_int(parse_catalog_code(get("code")));
  // The body's own "http" wins over the transport status: a 400 reply whose body says 409 is
  // reported as 409.
  if (const auto http = as_int(parse_catalog_code(get("http")))) status = *http;
  const auto grpc = as_int(parse_catalog_code(get("grpc")));
  std::vector<AppErrorText> texts = parse_message_list(get("message"));
  std::string message = pick_localized_text(texts, locale);
  const LogValue detail_value = get("detail");
  std::string detail = detail_value.is_string() ? detail_value.get<std::string>() : std::string();
  // An object with none of these, such as {}, is not taken for a service error, and the caller
  // falls back to the status.
  if (!code && message.empty() && texts.empty()) return std::nullopt;
  return ApiException(status, code, grpc, std::move(message), std::move(texts), std::move(detail));
}

ApiException api_exception_from_http_failure(const HttpFailure& failure, std::string_view locale) {
  const int status = failure.status.value_or(0);
  const std::string message = failure.message.value_or("");
  // Timeouts and connection failures are settled by their kind alone, without looking at the body.
  // The remaining kinds break out to the checks below.
  switch (failure.kind) {
    case HttpFailureKind::kConnectionTimeout:
    case HttpFailureKind::kSendTimeout:
    case HttpFailureKind::kReceiveTimeout:
      return ApiException(status, std::nullopt, std::nullopt, message, std::nullopt, std::nullopt,
                          std::string(client_error_key::kTimeout));
    case HttpFailureKind::kBadCertificate:
    case HttpFailureKind::kConnectionError:
      return ApiException(0, std::nullopt, std::nullopt, message, std::nullopt, std::nullopt,
                          std::string(client_error_key::kNetworkError));
    case HttpFailureKind::kBadResponse:
    case HttpFailureKind::kCancelled:
    case HttpFailureKind::kOther:
      break;
  }
  if (failure.socket_error) {
    return ApiException(0, std::nullopt, std::nullopt, failure.message ? message : *failure.socket_error,
                        std::nullopt, std::nullopt, std::string(client_error_key::kNetworkError));
  }
  // The body is tried before the 413 check, so a code or text from the service is kept even for an
  // oversized request.
  if (auto from_body = api_exception_from_http_body(failure.body, locale, status))
    return std::move(*from_body);
  if (status == 413) {
    return ApiException(413, std::nullopt, std::nullopt, message, std::nullopt, std::nullopt,
                        std::string(client_error_key::kPayloadTooLarge));
  }
  return ApiException(status, std::nullopt, std::nullopt, message, std::nullopt, std::nullopt,
                      std::string(client_error_key::kUnknownError));
}

}  // namespace app
