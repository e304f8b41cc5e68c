/*
 * Forwards legal document and consent operations to the client. These are plain functions, not
 * coroutines: the access text is read the moment a method is called, and the client's own task is
 * returned directly. A caller that holds the task for a while before awaiting it therefore still
 * uses the access text from the time of the call.
 */
#include "app/data/repositories/legal_repository_impl.h"

#include "app/data/repositories/token_checks.h"

// The client's operations already return entities; each one is passed on as
// it is, with the access text first.

namespace app {

// Must not throw: the methods below call it outside a coroutine, so an exception would leave the
// method call itself instead of failing the awaited task.
std::string LegalRepositoryImpl::access() const {
  return legal_access(tokens_);
}

Task<LegalCurrentSet> LegalRepositoryImpl::get_current_documents() {
  // No access text is passed here or in list_upcoming_documents, so both work before sign-in.
  return api_.get_current_legal_documents();
}

Task<std::vector<LegalDocument>> LegalRepositoryImpl::list_upcoming_documents() {
  return api_.list_upcoming_legal_documents();
}

Task<LegalUserStatus> LegalRepositoryImpl::get_status() {
  return api_.get_legal_status(access());
}

Task<LegalUserStatus> LegalRepositoryImpl::accept(LegalAcceptance acceptance) {
  return api_.accept_legal(access(), std::move(acceptance));
}

Task<std::vector<UserLegalConsent>> LegalRepositoryImpl::list_my_consents() {
  return api_.list_my_legal_consents(access());
}

Task<void> LegalRepositoryImpl::record_cookie_consent(std::string consent_id, bool granted,
                                                      std::string page_url, std::string policy_version) {
  return api_.record_cookie_consent(access(), std::move(consent_id), granted, std::move(page_url),
                                    std::move(policy_version));
}

Task<LegalFile> LegalRepositoryImpl::download_by_id(std::string id, bool signature) {
  // One id serves two files: true fetches the signature, false the document it belongs to. The
  // early return also means the id is moved only once on either path.
  if (signature) return api_.download_legal_signature(access(), std::move(id));
  return api_.download_legal_document(access(), std::move(id));
}

Task<LegalFile> LegalRepositoryImpl::download_archive(std::string id) {
  return api_.download_legal_archive(access(), std::move(id));
}

Task<LegalFile> LegalRepositoryImpl::download_source(std::string id) {
  return api_.download_legal_source(access(), std::move(id));
}

Task<std::vector<LegalDocument>> LegalRepositoryImpl::list_documents() {
  return api_.list_legal_documents(access());
}

Task<LegalDocument> LegalRepositoryImpl::save_source(std::string kind, std::string source) {
  // The kind goes before the source text here, but after the id in fork_document; all of these are
  // strings, so a mix-up compiles.
  return api_.save_legal_source(access(), std::move(kind), std::move(source));
}

Task<LegalDocument> LegalRepositoryImpl::fork_document(std::string id, std::string kind) {
  return api_.fork_legal_document(access(), std::move(id), std::move(kind));
}

Task<void> LegalRepositoryImpl::delete_document(std::string id) {
  return api_.delete_legal_document(access(), std::move(id));
}

Task<std::vector<AnonymousCookieConsent>> LegalRepositoryImpl::list_anonymous_cookie_consents() {
  return api_.list_anonymous_cookie_consents(access());
}

Task<std::vector<AnonymousCookieConsent>> LegalRepositoryImpl::anonymous_cookie_consent_history(
    std::string consent_id) {
  return api_.anonymous_cookie_consent_history(access(), std::move(consent_id));
}

Task<void> LegalRepositoryImpl::withdraw_anonymous_cookie_consent(std::string consent_id) {
  return api_.withdraw_anonymous_cookie_consent(access(), std::move(consent_id));
}

Task<void> LegalRepositoryImpl::delete_withdrawn_anonymous_cookie_consent(std::string consent_id) {
  // A separate client operation from the withdrawal above; this method does not withdraw first or
  // check that it was done, so the caller keeps that order.
  return api_.delete_withdrawn_anonymous_cookie_consent(access(), std::move(consent_id));
}

}  // namespace app
