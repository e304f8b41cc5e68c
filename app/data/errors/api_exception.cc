/*
 * Builds the text form of both exceptions once, in their constructors, so that what() can return a
 * pointer into a stored string without allocating or throwing.
 */
#include "app/data/errors/api_exception.h"

namespace app {

ApiException::ApiException(int http_status_, std::optional<int> code_, std::optional<int> grpc_status_,
                           std::string message_, std::optional<std::vector<AppErrorText>> texts_,
                           std::optional<std::string> detail_, std::optional<std::string> client_key_)
    : http_status(http_status_),
      code(code_),
      grpc_status(grpc_status_),
      message(std::move(message_)),
      texts(std::move(texts_)),
      detail(std::move(detail_)),
      client_key(std::move(client_key_)) {
  // Reads the members, not the parameters: message_ and the other moved parameters no longer hold
  // their values here.
  text_ = "ApiException(http: " + std::to_string(http_status);
  if (code) text_ += ", code: " + std::to_string(*code);
  if (grpc_status) text_ += ", grpc: " + std::to_string(*grpc_status);
  if (client_key) text_ += ", clientKey: " + *client_key;
  text_ += "): " + message;
  if (detail && !detail->empty()) text_ += " [" + *detail + "]";
}

ApiException ApiException::unauthorized() {
  // No call was made, so there is no gRPC status; the text starts "ApiException(http: 401,
  // clientKey: auth.unauthorized)".
  return ApiException(401, std::nullopt, std::nullopt, std::string(kUnauthorizedMessage), std::nullopt,
                      std::nullopt, std::string(client_error_key::kUnauthorized));
}

SessionExpiredException::SessionExpiredException(std::string message_)
    : message(std::move(message_)), text_("SessionExpiredException: " + message) {}

}  // namespace app
