// The account-side operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// AuthApiClient: before a session exists, or the refresh itself: direct.

Task<TokenPairModel> RefreshingApiClient::login(std::string email, std::string password,
                                                std::optional<LegalAcceptance> legal) {
  // Hands back the inner client's own task: no stored token is read, nothing is retried, and the
  // new pair is not saved here.
  return inner_.login(std::move(email), std::move(password), std::move(legal));
}

Task<std::string> RefreshingApiClient::register_user(Registration registration) {
  return inner_.register_user(std::move(registration));
}

Task<OAuthStartModel> RefreshingApiClient::oauth_start(std::string provider, std::string redirect_uri) {
  return inner_.oauth_start(std::move(provider), std::move(redirect_uri));
}

Task<OAuthCompleteModel> RefreshingApiClient::oauth_complete(OAuthCompletion completion) {
  return inner_.oauth_complete(std::move(completion));
}

Task<TokenPairModel> RefreshingApiClient::refresh_token(std::string access_token, std::string refresh_token) {
  // Both tokens are used exactly as passed, unlike in the wrapped operations. The call goes past
  // refresh_flight_, so it neither joins a running refresh nor stores the pair it gets.
  return inner_.refresh_token(std::move(access_token), std::move(refresh_token));
}

Task<void> RefreshingApiClient::verify_email(std::string email, std::string code) {
  return inner_.verify_email(std::move(email), std::move(code));
}

Task<void> RefreshingApiClient::resend_verification_email(std::string email, std::string language) {
  return inner_.resend_verification_email(std::move(email), std::move(language));
}

Task<void> RefreshingApiClient::request_password_reset(std::string email, std::string language) {
  return inner_.request_password_reset(std::move(email), std::move(language));
}

Task<void> RefreshingApiClient::logout_ws(std::string) {
  // auth_call takes the token from the stored account pair. If that pair is missing or its access
  // token is empty, the call fails with SessionStateError before the inner client is reached.
  return auth_call(&AuthApiClient::logout_ws);
}

Task<bool> RefreshingApiClient::valid_access_token(std::string) {
  // The question concerns the stored account token, not the argument. An expired one is refreshed
  // first, so the inner client is then asked about the renewed token.
  return auth_call(&AuthApiClient::valid_access_token);
}

Task<void> RefreshingApiClient::logout(std::string) {
  // This line clears no stored tokens on success. If an expired token cannot be renewed because
  // the refresh is refused, the caller gets SessionExpiredException instead.
  return auth_call(&AuthApiClient::logout);
}

// UserApiClient: the account token, with the legal gate.

Task<UserModel> RefreshingApiClient::get_current_user(std::string) {
  // The pointer names the interface method; bind_inner calls it on inner_, where virtual dispatch
  // picks the inner client's override.
  return auth_call(&UserApiClient::get_current_user);
}

Task<void> RefreshingApiClient::update_name(std::string, std::string name) {
  return auth_call(&UserApiClient::update_name, std::move(name));
}

Task<SelfDeletionChallenge> RefreshingApiClient::request_self_deletion(std::string, std::string language) {
  return auth_call(&UserApiClient::request_self_deletion, std::move(language));
}

Task<void> RefreshingApiClient::confirm_self_deletion(std::string, std::string code,
                                                      std::optional<std::string> password) {
  return auth_call(&UserApiClient::confirm_self_deletion, std::move(code), std::move(password));
}

Task<void> RefreshingApiClient::cancel_self_deletion(std::string) {
  return auth_call(&UserApiClient::cancel_self_deletion);
}

Task<void> RefreshingApiClient::change_password(std::string, std::string old_password,
                                                std::string new_password, std::string confirm_password) {
  // Old, new, confirmation: all three are strings, so a swapped pair would still compile.
  return auth_call(&UserApiClient::change_password, std::move(old_password), std::move(new_password),
                   std::move(confirm_password));
}

Task<AvatarModel> RefreshingApiClient::upload_avatar(std::string, std::vector<std::uint8_t> data,
                                                     std::string filename) {
  // The bytes stay in the bound call and are copied for each attempt, so a first try refused for
  // its token leaves them intact for the second.
  return auth_call(&UserApiClient::upload_avatar, std::move(data), std::move(filename));
}

Task<void> RefreshingApiClient::delete_avatar(std::string) {
  return auth_call(&UserApiClient::delete_avatar);
}

Task<AvatarContentDto> RefreshingApiClient::download_avatar(std::string, std::optional<std::string> user_id) {
  return auth_call(&UserApiClient::download_avatar, std::move(user_id));
}

// InfoApiClient, CheckApiClient: no session: direct.

Task<std::vector<AclRoleModel>> RefreshingApiClient::get_acl_info() {
  return inner_.get_acl_info();
}

Task<std::vector<AclRoleModel>> RefreshingApiClient::get_acl_ws_info() {
  return inner_.get_acl_ws_info();
}

Task<HealthResponseModel> RefreshingApiClient::health() {
  return inner_.health();
}

}  // namespace app
