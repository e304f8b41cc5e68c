// Legal and consent operations over the HTTPS side channel: the upcoming
// legal documents (no session) and the anonymous cookie consents of the
// public web site.
#pragma once

#include <string>
#include <vector>

#include "app/data/https/https_side_channel.h"
#include "app/domain/entities/cookie_consent.h"
#include "app/domain/entities/legal_document.h"

namespace app {

struct LegalHttp {
  // Sent without "Authorization", even while signed in.
  static Task<std::vector<LegalDocument>> list_upcoming(HttpsSideChannel& http);
};

struct CookieConsentHttp {
  static Task<std::vector<AnonymousCookieConsent>> list(HttpsSideChannel& http, std::string token);
  // One consent's events; with an empty id, the whole collection ("." and
  // ".." are refused).
  static Task<std::vector<AnonymousCookieConsent>> history(HttpsSideChannel& http, std::string token,
                                                           std::string consent_id);
  static Task<void> withdraw(HttpsSideChannel& http, std::string token, std::string consent_id);
  static Task<void> remove_withdrawn(HttpsSideChannel& http, std::string token, std::string consent_id);
};

}  // namespace app
