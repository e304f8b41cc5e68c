// LegalRepositoryImpl: legal documents and consents over "authorizedClient".
// Its access text (the account token, or "" without a session) never fails:
// the current and upcoming documents need no session, and the refreshing
// client refuses every other operation itself when there is none.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/legal_repository.h"

namespace app {

class LegalRepositoryImpl final : public LegalRepository {
 public:
  LegalRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<LegalCurrentSet> get_current_documents() override;
  Task<std::vector<LegalDocument>> list_upcoming_documents() override;
  Task<LegalUserStatus> get_status() override;
  Task<LegalUserStatus> accept(LegalAcceptance acceptance) override;
  Task<std::vector<UserLegalConsent>> list_my_consents() override;
  Task<void> record_cookie_consent(std::string consent_id, bool granted, std::string page_url,
                                   std::string policy_version) override;
  Task<LegalFile> download_by_id(std::string id, bool signature) override;
  Task<LegalFile> download_archive(std::string id) override;
  Task<LegalFile> download_source(std::string id) override;
  Task<std::vector<LegalDocument>> list_documents() override;
  Task<LegalDocument> save_source(std::string kind, std::string source) override;
  Task<LegalDocument> fork_document(std::string id, std::string kind) override;
  Task<void> delete_document(std::string id) override;
  Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents() override;
  Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(std::string consent_id) override;
  Task<void> withdraw_anonymous_cookie_consent(std::string consent_id) override;
  Task<void> delete_withdrawn_anonymous_cookie_consent(std::string consent_id) override;

 private:
  std::string access() const;

  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
