// AuthService operations of GrpcApiClient.
//
// Every argument of an awaited call is a named local: GCC 12 may destroy
// temporaries of a co_await expression twice.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/errors/error_locale.h"

namespace app {

using AuthAsync = quenlo::AuthService::StubInterface::async_interface;

Task<bool> GrpcApiClient::valid_access_token(std::string token) {
  std::string name = "AuthService.ValidAccessToken";
  quenlo::ValidAccessTokenRequest request;
  CallOptionsSpec options = CallOptionsSpec::auth(std::move(token));
  auto call = call_rpc<AuthAsync>(std::move(name), std::move(request), std::move(options),
                                  stubs_->auth->async(), &AuthAsync::ValidAccessToken);
  const quenlo::ValidTokenResponse reply = co_await std::move(call);
  co_return reply.ok();
}

Task<std::string> GrpcApiClient::request_password_reset(std::string email, std::string language) {
  quenlo::RequestPasswordResetRequest request;
  request.set_email(std::move(email));
  request.set_language(normalize_app_error_locale(language));
  std::string name = "AuthService.RequestPasswordReset";
  CallOptionsSpec options = CallOptionsSpec::mail();
  auto call = call_rpc<AuthAsync>(std::move(name), std::move(request), std::move(options),
                                  stubs_->auth->async(), &AuthAsync::RequestPasswordReset);
  quenlo::MessageResponse reply = co_await std::move(call);
  co_return std::move(*reply.mutable_message());
}

}  // namespace app
