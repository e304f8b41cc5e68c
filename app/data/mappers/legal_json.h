// Legal replies of the HTTPS side channel: upcoming legal documents and
// anonymous cookie consents, and the readers of legal dates and flags.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/data/models/wire_json.h"
#include "app/domain/entities/cookie_consent.h"
#include "app/domain/entities/legal_document.h"

namespace app {

// Trimmed; a bare date (YYYY-MM-DD) means midnight UTC; otherwise an ISO
// 8601 date-time (local time without a zone). The instant in UTC; none for
// an empty or unreadable text.
std::optional<DateTime> parse_legal_time(std::optional<std::string_view> text);

// True for the JSON true, the number 1 and the texts "true" and "1"
// (trimmed, any case); false for everything else.
bool parse_legal_bool(const WireJson& value);

LegalDocument legal_document_from_json(const WireJson& json);

// A list, or the "items" (else "documents", else "data") member of an
// object; each object element becomes a document, others are skipped;
// anything that is not a list gives none.
std::vector<LegalDocument> legal_documents_from_payload(const WireJson& payload);

// The consents of {"items": [...]}; those without a consent id are dropped;
// blank optional texts become absent.
std::vector<AnonymousCookieConsent> anonymous_cookie_consents_from_payload(const WireJson& payload);

}  // namespace app
