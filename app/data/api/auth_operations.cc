// AuthService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/legal_acceptance_proto.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/errors/error_locale.h"

namespace app {

using AuthStub = quenlo::AuthService::Stub;

// The view points at a string literal, so it stays valid for the whole program;
// legal_acceptance_proto copies it into the message.
std::string_view legal_client_identifier() {
  return "Quenlo desktop (linux)";
}

// Only reads the acceptance and copies its items in order, so two accepted items give two entries.
// With no items the message still carries the page address and the client identifier.
quenlo::LegalAcceptance legal_acceptance_proto(const LegalAcceptance& acceptance) {
  quenlo::LegalAcceptance proto;
  for (const auto& item : acceptance.items) {
    // The new entry belongs to `proto`, so nothing has to be freed here.
    auto* out = proto.add_items();
    out->set_id(item.id);
    out->set_kind(item.kind);
    out->set_version(item.version);
  }
  proto.set_page_url(acceptance.page_url);
  proto.set_user_agent(std::string(legal_client_identifier()));
  return proto;
}

// Goes out without a token, since there is no session yet. The pair is only returned; storing it
// is left to the caller.
Task<TokenPairModel> GrpcApiClient::login(std::string email, std::string password,
                                          std::optional<LegalAcceptance> legal) {
  quenlo::LoginRequest request;
  request.set_email(std::move(email));
  request.set_password(std::move(password));
  // mutable_legal() marks the field as present, so it is called only when there is an acceptance.
  // Without one the request says nothing about legal terms, rather than carrying an empty
  // acceptance.
  if (legal) *request.mutable_legal() = legal_acceptance_proto(*legal);
  return map_reply(call_rpc<AuthStub>("AuthService.Login", std::move(request), CallOptionsSpec::none(),
                                      stubs().auth.get(), &AuthStub::PrepareAsyncLogin),
                   &TokenPairModel::from_proto);
}

// Answers with the id from the reply and not with tokens, so registering does not by itself give
// the caller a session.
Task<std::string> GrpcApiClient::register_user(Registration registration) {
  quenlo::RegisterRequest request;
  request.set_email(std::move(registration.email));
  request.set_name(std::move(registration.name));
  request.set_password(std::move(registration.password));
  // The two mail requests below normalize the language in the same way, so the three calls send
  // the same set of locale values.
  request.set_language(normalize_app_error_locale(registration.language));
  if (registration.legal) *request.mutable_legal() = legal_acceptance_proto(*registration.legal);
  return map_reply(call_rpc<AuthStub>("AuthService.Register", std::move(request), CallOptionsSpec::none(),
                                      stubs().auth.get(), &AuthStub::PrepareAsyncRegister),
                   [](quenlo::UserIdResponse reply) { return std::move(*reply.mutable_id()); });
}

// The first half of an OAuth sign-in. The returned state is the value the provider hands back
// together with the code, and oauth_complete sends both on.
Task<OAuthStartModel> GrpcApiClient::oauth_start(std::string provider, std::string redirect_uri) {
  quenlo::OAuthStartRequest request;
  request.set_provider(std::move(provider));
  request.set_redirect_uri(std::move(redirect_uri));
  return map_reply(call_rpc<AuthStub>("AuthService.OAuthStart", std::move(request), CallOptionsSpec::none(),
                                      stubs().auth.get(), &AuthStub::PrepareAsyncOAuthStart),
                   [](quenlo::OAuthStartResponse r) {
                     return OAuthStartModel{r.authorize_url(), r.state()};
                   });
}

// Only the fields that are present are set. Since the reply carries needs_legal and pending_id,
// and the request takes pending_id and legal, a sign-in that stopped for consent can be continued
// by a second call. Check needs_legal before using the tokens: they are plain strings, empty when
// the server left them unset.
Task<OAuthCompleteModel> GrpcApiClient::oauth_complete(OAuthCompletion c) {
  quenlo::OAuthCompleteRequest request;
  request.set_provider(std::move(c.provider));
  if (c.code) request.set_code(std::move(*c.code));
  if (c.state) request.set_state(std::move(*c.state));
  if (c.device_id) request.set_device_id(std::move(*c.device_id));
  // OAuth expects the same redirect address here as the one given to oauth_start.
  if (c.redirect_uri) request.set_redirect_uri(std::move(*c.redirect_uri));
  if (c.pending_id) request.set_pending_id(std::move(*c.pending_id));
  if (c.legal) *request.mutable_legal() = legal_acceptance_proto(*c.legal);
  return map_reply(
      call_rpc<AuthStub>("AuthService.OAuthComplete", std::move(request), CallOptionsSpec::none(),
                         stubs().auth.get(), &AuthStub::PrepareAsyncOAuthComplete),
      [](quenlo::OAuthCompleteResponse r) {
        return OAuthCompleteModel{r.needs_legal(), r.pending_id(), r.access_token(), r.refresh_token()};
      });
}

// Both tokens travel in the request itself and not through CallOptionsSpec::auth. The parameters
// are two strings, access token first, so swapped arguments would still compile.
Task<TokenPairModel> GrpcApiClient::refresh_token(std::string access_token, std::string refresh_token) {
  quenlo::RefreshTokenRequest request;
  request.set_refresh_token(std::move(refresh_token));
  request.set_access_token(std::move(access_token));
  return map_reply(call_rpc<AuthStub>("AuthService.RefreshToken", std::move(request), CallOptionsSpec::none(),
                                      stubs().auth.get(), &AuthStub::PrepareAsyncRefreshToken),
                   &TokenPairModel::from_proto);
}

// Finishing without an exception is the only sign of success, because discard_reply drops what the
// server answered.
Task<void> GrpcApiClient::verify_email(std::string email, std::string code) {
  quenlo::VerifyEmailRequest request;
  request.set_email(std::move(email));
  request.set_code(std::move(code));
  return discard_reply(call_rpc<AuthStub>("AuthService.VerifyEmail", std::move(request),
                                          CallOptionsSpec::none(), stubs().auth.get(),
                                          &AuthStub::PrepareAsyncVerifyEmail));
}

// Uses CallOptionsSpec::mail() where the other calls without a token use none();
// request_password_reset does the same, so keep the two alike.
Task<void> GrpcApiClient::resend_verification_email(std::string email, std::string language) {
  quenlo::ResendVerificationEmailRequest request;
  request.set_email(std::move(email));
  request.set_language(normalize_app_error_locale(language));
  return discard_reply(call_rpc<AuthStub>("AuthService.ResendVerificationEmail", std::move(request),
                                          CallOptionsSpec::mail(), stubs().auth.get(),
                                          &AuthStub::PrepareAsyncResendVerificationEmail));
}

Task<void> GrpcApiClient::request_password_reset(std::string email, std::string language) {
  quenlo::RequestPasswordResetRequest request;
  request.set_email(std::move(email));
  request.set_language(normalize_app_error_locale(language));
  return discard_reply(call_rpc<AuthStub>("AuthService.RequestPasswordReset", std::move(request),
                                          CallOptionsSpec::mail(), stubs().auth.get(),
                                          &AuthStub::PrepareAsyncRequestPasswordReset));
}

// The request is empty: the token alone tells the server which session to end.
Task<void> GrpcApiClient::logout_ws(std::string token) {
  return discard_reply(call_rpc<AuthStub>("AuthService.LogoutWs", quenlo::LogoutWsRequest{},
                                          CallOptionsSpec::auth(std::move(token)), stubs().auth.get(),
                                          &AuthStub::PrepareAsyncLogoutWs));
}

// Returns the server's own verdict. Nothing here turns a failed call into false, so a caller must
// be ready for an exception as well as for false.
Task<bool> GrpcApiClient::valid_access_token(std::string token) {
  return map_reply(call_rpc<AuthStub>("AuthService.ValidAccessToken", quenlo::ValidAccessTokenRequest{},
                                      CallOptionsSpec::auth(std::move(token)), stubs().auth.get(),
                                      &AuthStub::PrepareAsyncValidAccessToken),
                   [](quenlo::ValidTokenResponse r) { return r.ok(); });
}

// Has the same shape as logout_ws but calls another RPC, so one cannot stand in for the other.
Task<void> GrpcApiClient::logout(std::string token) {
  return discard_reply(call_rpc<AuthStub>("AuthService.Logout", quenlo::LogoutRequest{},
                                          CallOptionsSpec::auth(std::move(token)), stubs().auth.get(),
                                          &AuthStub::PrepareAsyncLogout));
}

}  // namespace app
