// What the legal gate, the consent dialogs, the cookie banner, sign-in and
// registration, and the administrators' legal and cookie-consent screens
// call.
#pragma once

#include "app/domain/repositories/legal_repository.h"

namespace app {

class LegalUseCases {
 public:
  explicit LegalUseCases(LegalRepository& repository) : repository_(repository) {}

  // The cookie policy version every cookie decision is recorded under.
  static constexpr const char* kCookiePolicyVersion = "2026-04-25";

  // Need no session.
  Task<LegalCurrentSet> get_current_documents() { return repository_.get_current_documents(); }
  Task<std::vector<LegalDocument>> list_upcoming_documents() { return repository_.list_upcoming_documents(); }

  Task<LegalUserStatus> get_status() { return repository_.get_status(); }
  Task<LegalUserStatus> accept(LegalAcceptance acceptance) {
    return repository_.accept(std::move(acceptance));
  }
  Task<std::vector<UserLegalConsent>> list_my_consents() { return repository_.list_my_consents(); }
  // Granted or withdrawn under the consent id, with an empty page address.
  Task<void> record_cookie_consent(std::string consent_id, bool granted) {
    return repository_.record_cookie_consent(std::move(consent_id), granted, "", kCookiePolicyVersion);
  }
  // The document's file, or its signature file when `signature`.
  Task<LegalFile> download_by_id(std::string id, bool signature = false) {
    return repository_.download_by_id(std::move(id), signature);
  }
  Task<LegalFile> download_archive(std::string id) { return repository_.download_archive(std::move(id)); }
  Task<LegalFile> download_source(std::string id) { return repository_.download_source(std::move(id)); }

  Task<std::vector<LegalDocument>> list_documents() { return repository_.list_documents(); }
  // The text, as UTF-8, becomes the source of the draft of that kind.
  Task<LegalDocument> save_source(std::string kind, std::string source) {
    return repository_.save_source(std::move(kind), std::move(source));
  }
  // A new draft of `kind` started from the document.
  Task<LegalDocument> fork_document(std::string id, std::string kind) {
    return repository_.fork_document(std::move(id), std::move(kind));
  }
  Task<void> delete_document(std::string id) { return repository_.delete_document(std::move(id)); }

  Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents() {
    return repository_.list_anonymous_cookie_consents();
  }
  Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(std::string consent_id) {
    return repository_.anonymous_cookie_consent_history(std::move(consent_id));
  }
  Task<void> withdraw_anonymous_cookie_consent(std::string consent_id) {
    return repository_.withdraw_anonymous_cookie_consent(std::move(consent_id));
  }
  Task<void> delete_withdrawn_anonymous_cookie_consent(std::string consent_id) {
    return repository_.delete_withdrawn_anonymous_cookie_consent(std::move(consent_id));
  }

 private:
  LegalRepository& repository_;
};

}  // namespace app
