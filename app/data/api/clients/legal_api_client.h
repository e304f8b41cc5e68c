// LegalService and ConsentService, and the legal endpoints of the HTTPS side
// channel: legal documents, the user's legal status, acceptance and
// consents, and the administrators' documents and anonymous cookie
// consents. Every operation but the two readable by everyone takes the
// account token first.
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

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;

  // LegalService.GetCurrentDocuments; no session, never refreshed or retried.
  virtual Task<LegalCurrentSet> get_current_legal_documents() = 0;
  // HTTPS GET "v1/legal/upcoming" without "Authorization"; no session.
  virtual Task<std::vector<LegalDocument>> list_upcoming_legal_documents() = 0;

  // The legal gate's own two calls: the refreshing client never opens the
  // gate for them.
  virtual Task<LegalUserStatus> get_legal_status(std::string token) = 0;
  virtual Task<LegalUserStatus> accept_legal(std::string token, LegalAcceptance acceptance) = 0;

  // File transfers (180 s).
  virtual Task<LegalFile> download_legal_document(std::string token, std::string id) = 0;
  virtual Task<LegalFile> download_legal_signature(std::string token, std::string id) = 0;
  // Every document in every status.
  virtual Task<std::vector<LegalDocument>> list_legal_documents(std::string token) = 0;
  // The upload command with the kind and the text as UTF-8 data.
  virtual Task<LegalDocument> save_legal_source(std::string token, std::string kind, std::string source) = 0;
  // The upload command with the kind, the file name "fork" and the source
  // document's id as the version.
  virtual Task<LegalDocument> fork_legal_document(std::string token, std::string document_id,
                                                  std::string kind) = 0;
  // The document download of "<id>:archive" and "<id>:source".
  virtual Task<LegalFile> download_legal_archive(std::string token, std::string id) = 0;
  virtual Task<LegalFile> download_legal_source(std::string token, std::string id) = 0;
  virtual Task<void> delete_legal_document(std::string token, std::string id) = 0;

  // ConsentService: the user's consents in the server's order, and a cookie
  // decision (GrantCookieConsent when granted, else WithdrawCookieConsent,
  // with the categories "necessary" and "analytics").
  virtual Task<std::vector<UserLegalConsent>> list_my_legal_consents(std::string token) = 0;
  virtual Task<void> record_cookie_consent(std::string token, std::string consent_id, bool granted,
                                           std::string page_url, std::string policy_version) = 0;

  // The anonymous cookie consents of the public web site, over the HTTPS
  // side channel. An id that cannot name one path segment (empty, "." or
  // "..") is refused with std::invalid_argument before anything is sent.
  virtual Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents(std::string token) = 0;
  virtual Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(
      std::string token, std::string consent_id) = 0;
  virtual Task<void> withdraw_anonymous_cookie_consent(std::string token, std::string consent_id) = 0;
  virtual Task<void> delete_withdrawn_anonymous_cookie_consent(std::string token, std::string consent_id) = 0;
};

}  // namespace app
