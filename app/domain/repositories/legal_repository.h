// Legal documents and consents: the current and upcoming documents (no
// session needed), the user's legal status, acceptance, consents and cookie
// decision, downloads, and the administrators' document maintenance and
// anonymous cookie consents.
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/cookie_consent.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/domain/entities/legal_document.h"
#include "app/domain/entities/legal_status.h"

namespace app {

class LegalRepository {
 public:
  virtual ~LegalRepository() = default;

  virtual Task<LegalCurrentSet> get_current_documents() = 0;
  virtual Task<std::vector<LegalDocument>> list_upcoming_documents() = 0;
  // Never open the legal gate, so the gate itself can call them.
  virtual Task<LegalUserStatus> get_status() = 0;
  virtual Task<LegalUserStatus> accept(LegalAcceptance acceptance) = 0;
  // In the server's order.
  virtual Task<std::vector<UserLegalConsent>> list_my_consents() = 0;
  virtual Task<void> record_cookie_consent(std::string consent_id, bool granted, std::string page_url,
                                           std::string policy_version) = 0;
  // The document's file, or its signature file.
  virtual Task<LegalFile> download_by_id(std::string id, bool signature) = 0;
  virtual Task<LegalFile> download_archive(std::string id) = 0;
  // The editable source of a draft.
  virtual Task<LegalFile> download_source(std::string id) = 0;
  // All versions of all kinds.
  virtual Task<std::vector<LegalDocument>> list_documents() = 0;
  virtual Task<LegalDocument> save_source(std::string kind, std::string source) = 0;
  // A new draft of `kind` copied from the document.
  virtual Task<LegalDocument> fork_document(std::string id, std::string kind) = 0;
  virtual Task<void> delete_document(std::string id) = 0;
  virtual Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents() = 0;
  // The events of one consent.
  virtual Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(
      std::string consent_id) = 0;
  virtual Task<void> withdraw_anonymous_cookie_consent(std::string consent_id) = 0;
  virtual Task<void> delete_withdrawn_anonymous_cookie_consent(std::string consent_id) = 0;
};

}  // namespace app
