// What every legal feature shares: the kind table (labels, link phrases,
// order, public pages), which documents a user still has to accept, which
// consents are in force, the cookie-consent periods, the date formats and
// new cookie consent ids. Display-free and stateless.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/date_time.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_document.h"
#include "app/domain/entities/legal_status.h"

namespace app {

// The kind's label key ("legal_kind_offer", ...); none for a kind the table
// does not list (its label is the kind text itself).
std::optional<std::string> legal_kind_label_key(std::string_view kind);
// The kind's link phrase key: "legal_link_..." for the four registration
// kinds, the label key for "cookie" and "terms", none for other kinds.
std::optional<std::string> legal_accept_phrase_key(std::string_view kind);
// The translated label or phrase (the kind text itself for unknown kinds).
std::string legal_kind_label(std::string_view kind);
std::string legal_accept_phrase(std::string_view kind);
// 0 to 3 for "offer", "privacy", "pdn", "tariffs"; 99 for every other kind.
int legal_kind_order(std::string_view kind);
// The public page of the kind on the service's web host ("/privacy.html"),
// none for kinds without one.
std::optional<std::string> legal_public_page(std::string_view kind);
bool is_registration_legal_kind(std::string_view kind);

// A copy sorted by the kind order.
std::vector<LegalDocument> legal_documents_in_accept_order(std::vector<LegalDocument> documents);

// The documents (in the given order) whose latest consent is missing or not
// a grant. Cookie consents and consents without a document id never count.
std::vector<LegalDocument> unaccepted_legal_documents(const std::vector<LegalDocument>& documents,
                                                      const std::vector<UserLegalConsent>& consents);
// The latest cookie consent when it is a grant.
std::optional<UserLegalConsent> accepted_cookie_consent(const std::vector<UserLegalConsent>& consents);
// Granted consents to the registration kinds, newest first.
std::vector<UserLegalConsent> accepted_legal_consents(const std::vector<UserLegalConsent>& consents);
// The consent id (trimmed) of the first cookie consent that has one; empty
// when none has.
std::string first_cookie_consent_id(const std::vector<UserLegalConsent>& consents);

struct CookieConsentPeriod {
  DateTime granted_at;
  std::optional<DateTime> withdrawn_at;  // none while in force
  bool operator==(const CookieConsentPeriod&) const = default;
};
// The periods in which the cookie consent was in force, newest first.
std::vector<CookieConsentPeriod> cookie_consent_periods(const std::vector<UserLegalConsent>& consents);
// Some period is still open.
bool cookie_consent_in_force(const std::vector<CookieConsentPeriod>& periods);

// Local "dd.MM.yyyy" and "dd.MM.yyyy HH:mm"; no time gives "".
std::string format_legal_date(const std::optional<DateTime>& time);
std::string format_legal_date_time(const std::optional<DateTime>& time);
// The earliest valid-from later than `now`, as its calendar date in UTC+3
// ("dd.MM.yyyy"); none when no document comes into force later.
std::optional<std::string> legal_upcoming_date(const std::vector<LegalDocument>& documents, DateTime now);

// The acceptance sentence: "legal_accept_prefix", the phrases of the
// documents in accept order separated by ", " and, before the last one,
// "legal_accept_join", then ".". A phrase with a public page links to it.
// Empty without documents.
struct LegalLinePart {
  std::string text;
  std::optional<std::string> page;
  bool operator==(const LegalLinePart&) const = default;
};
std::vector<LegalLinePart> legal_acceptance_line_parts(const std::vector<LegalDocument>& documents);

// The address sent as the page of an acceptance made in this client: the
// working directory as a file URI.
std::string legal_page_url();
// What the acceptance dialog submits: all its documents under the page
// address; none when there is no document.
std::optional<LegalAcceptance> legal_dialog_acceptance(const std::vector<LegalDocument>& documents,
                                                       std::string page_url);

// A random version 4 UUID ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx") from the
// system's secure random source, and its text from given bytes.
std::string new_consent_id();
std::string consent_id_from_bytes(std::array<std::uint8_t, 16> bytes);

// The signer's certificate. Qualified electronic signatures are not made on
// this platform.
struct LegalSignCertificate {};
class LegalSignerUnavailable : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// The reader's refusal on this platform, shown as it stands.
inline constexpr const char* kLegalSignerUnavailableText =
    "КЭП поддерживается в приложении Windows и в веб-версии";
// Always fails with LegalSignerUnavailable(kLegalSignerUnavailableText).
Task<LegalSignCertificate> read_legal_certificate();

}  // namespace app
