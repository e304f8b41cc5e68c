// AuthService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/errors/error_locale.h"

namespace app {

using AuthAsync = quenlo::AuthService::StubInterface::async_interface;

Task<bool> GrpcApiClient::valid_access_token(std::string token) {
  const quenlo::ValidTokenResponse reply = co_await call_rpc<AuthAsync>(
      "AuthService.ValidAccessToken", quenlo::ValidAccessTokenRequest{},
      CallOptionsSpec::auth(std::move(token)), stubs_->auth->async(), &AuthAsync::ValidAccessToken);
  co_return reply.ok();
}

Task<std::string> GrpcApiClient::request_password_reset(std::string email, std::string language) {
  quenlo::RequestPasswordResetRequest request;
  request.set_email(std::move(email));
  request.set_language(normalize_app_error_locale(language));
  quenlo::MessageResponse reply = co_await call_rpc<AuthAsync>(
      "AuthService.RequestPasswordReset", std::move(request), CallOptionsSpec::mail(), stubs_->auth->async(),
      &AuthAsync::RequestPasswordReset);
  co_return std::move(*reply.mutable_message());
}

}  // namespace app
