// The one failure type of the data layer, whatever the transport: a gRPC
// status with the service's error record, a bare gRPC status, a failure of
// the HTTPS client or a JSON error body. Repositories and use cases pass it
// on unchanged; the message resolver turns it into the text shown.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Message keys of errors the client made or classified itself.
namespace client_error_key {
inline constexpr std::string_view kUnauthorized = "auth.unauthorized";
inline constexpr std::string_view kTimeout = "common.timeout";
inline constexpr std::string_view kNetworkError = "common.network_error";
inline constexpr std::string_view kPayloadTooLarge = "common.payload_too_large";
inline constexpr std::string_view kUnknownError = "common.unknown_error";
}  // namespace client_error_key

// One localized message as the server sent it.
struct AppErrorText {
  std::string lang;
  std::string text;

  // lang + ": " + text.
  std::string to_string() const { return lang + ": " + text; }
  bool operator==(const AppErrorText&) const = default;
};

class ApiException : public std::exception {
 public:
  ApiException(int http_status, std::optional<int> code, std::optional<int> grpc_status, std::string message,
               std::optional<std::vector<AppErrorText>> texts = std::nullopt,
               std::optional<std::string> detail = std::nullopt,
               std::optional<std::string> client_key = std::nullopt);

  // Read-only after construction: what() caches the text form.
  int http_status = 0;
  std::optional<int> code;
  std::optional<int> grpc_status;
  std::string message;
  std::optional<std::vector<AppErrorText>> texts;
  std::optional<std::string> detail;
  std::optional<std::string> client_key;

  // "ApiException(http: 401, code: 20002, grpc: 16, clientKey: k): message [detail]",
  // each optional part only when present (detail only when not empty).
  const std::string& to_string() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // The error of a call that needs a session made without a token; it never
  // reaches the network.
  static ApiException unauthorized();

 private:
  std::string text_;
};

// Raised after the session has been ended (tokens cleared, sign-in shown).
class SessionExpiredException : public std::exception {
 public:
  explicit SessionExpiredException(std::string message);
  std::string message;
  // "SessionExpiredException: " + message.
  const std::string& to_string() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

inline constexpr std::string_view kUnauthorizedMessage = "Необходима авторизация";
inline constexpr std::string_view kSessionExpiredMessage = "Сессия истекла, выполните вход заново";

}  // namespace app
