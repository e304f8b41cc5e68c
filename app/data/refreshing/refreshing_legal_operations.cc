// LegalApiClient operations of RefreshingApiClient.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Readable by everyone: direct, no token, no refresh.

Task<LegalCurrentSet> RefreshingApiClient::get_current_legal_documents() {
  return inner_.get_current_legal_documents();
}

Task<std::vector<LegalDocument>> RefreshingApiClient::list_upcoming_legal_documents() {
  return inner_.list_upcoming_legal_documents();
}

// The legal gate's own calls: the account token, the gate never opened, so
// the gate can make them while it runs.

Task<LegalUserStatus> RefreshingApiClient::get_legal_status(std::string) {
  return auth_call_without_gate(&LegalApiClient::get_legal_status);
}

Task<LegalUserStatus> RefreshingApiClient::accept_legal(std::string, LegalAcceptance acceptance) {
  return auth_call_without_gate(&LegalApiClient::accept_legal, std::move(acceptance));
}

// Everything else: the account token, with the legal gate.

Task<LegalFile> RefreshingApiClient::download_legal_document(std::string, std::string id) {
  return auth_call(&LegalApiClient::download_legal_document, std::move(id));
}

Task<LegalFile> RefreshingApiClient::download_legal_signature(std::string, std::string id) {
  return auth_call(&LegalApiClient::download_legal_signature, std::move(id));
}

Task<std::vector<LegalDocument>> RefreshingApiClient::list_legal_documents(std::string) {
  return auth_call(&LegalApiClient::list_legal_documents);
}

Task<LegalDocument> RefreshingApiClient::save_legal_source(std::string, std::string kind,
                                                           std::string source) {
  return auth_call(&LegalApiClient::save_legal_source, std::move(kind), std::move(source));
}

Task<LegalDocument> RefreshingApiClient::fork_legal_document(std::string, std::string document_id,
                                                             std::string kind) {
  return auth_call(&LegalApiClient::fork_legal_document, std::move(document_id), std::move(kind));
}

Task<LegalFile> RefreshingApiClient::download_legal_archive(std::string, std::string id) {
  return auth_call(&LegalApiClient::download_legal_archive, std::move(id));
}

Task<LegalFile> RefreshingApiClient::download_legal_source(std::string, std::string id) {
  return auth_call(&LegalApiClient::download_legal_source, std::move(id));
}

Task<void> RefreshingApiClient::delete_legal_document(std::string, std::string id) {
  return auth_call(&LegalApiClient::delete_legal_document, std::move(id));
}

Task<std::vector<UserLegalConsent>> RefreshingApiClient::list_my_legal_consents(std::string) {
  return auth_call(&LegalApiClient::list_my_legal_consents);
}

Task<void> RefreshingApiClient::record_cookie_consent(std::string, std::string consent_id, bool granted,
                                                      std::string page_url, std::string policy_version) {
  return auth_call(&LegalApiClient::record_cookie_consent, std::move(consent_id), granted,
                   std::move(page_url), std::move(policy_version));
}

Task<std::vector<AnonymousCookieConsent>> RefreshingApiClient::list_anonymous_cookie_consents(std::string) {
  return auth_call(&LegalApiClient::list_anonymous_cookie_consents);
}

Task<std::vector<AnonymousCookieConsent>> RefreshingApiClient::anonymous_cookie_consent_history(
    std::string, std::string consent_id) {
  return auth_call(&LegalApiClient::anonymous_cookie_consent_history, std::move(consent_id));
}

Task<void> RefreshingApiClient::withdraw_anonymous_cookie_consent(std::string, std::string consent_id) {
  return auth_call(&LegalApiClient::withdraw_anonymous_cookie_consent, std::move(consent_id));
}

Task<void> RefreshingApiClient::delete_withdrawn_anonymous_cookie_consent(std::string,
                                                                          std::string consent_id) {
  return auth_call(&LegalApiClient::delete_withdrawn_anonymous_cookie_consent, std::move(consent_id));
}

}  // namespace app
