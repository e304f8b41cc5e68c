/*
 * Builds legal and consent entities directly from protocol replies. The current set converts its
 * documents one by one through legal_document_from_proto and adds the registration flag. Document
 * dates follow the lenient rules of parse_legal_time, while the times of a user's consent go
 * through the stricter utc_time.
 */
#include "app/data/mappers/legal_mappers.h"

#include "app/data/mappers/legal_json.h"
#include "app/data/models/optional_text.h"
#include "quenlo/consent.pb.h"
#include "quenlo/legal.pb.h"

namespace app {
namespace {

// Unlike parse_legal_time, this neither trims the text nor completes a bare date itself; whatever
// parse_iso_date_time rejects becomes absent.
std::optional<DateTime> utc_time(const std::string& text) {
  const auto date = parse_iso_date_time(text);
  if (!date) return std::nullopt;
  return date->to_utc();
}

}  // namespace

LegalDocument legal_document_from_proto(const quenlo::LegalDocumentItem& item) {
  LegalDocument document;
  document.id = item.id();
  document.kind = item.kind();
  document.version = item.version();
  document.title = item.title();
  document.document_date = parse_legal_time(item.document_date());
  document.status = item.status();
  document.has_file = item.has_file();
  document.has_signature = item.has_signature();
  document.valid_from = parse_legal_time(item.valid_from());
  return document;
}

LegalCurrentSet legal_current_set_from_proto(const quenlo::LegalCurrentResponse& reply) {
  LegalCurrentSet set;
  // Reserving first avoids regrowing the vector while the documents are appended.
  set.documents.reserve(static_cast<std::size_t>(reply.documents_size()));
  for (const auto& item : reply.documents()) set.documents.push_back(legal_document_from_proto(item));
  set.registration_enabled = reply.registration_enabled();
  return set;
}

LegalUserStatus legal_status_from_proto(const quenlo::LegalStatusResponse& reply) {
  return {reply.status(), reply.is_root()};
}

LegalFile legal_file_from_proto(const quenlo::LegalFileResponse& reply) {
  const std::string& bytes = reply.data();
  // The bytes are copied by length, so zero bytes inside the file survive, and the result does not
  // depend on the reply's lifetime.
  return {reply.filename(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

UserLegalConsent user_legal_consent_from_proto(const quenlo::ConsentItem& item) {
  UserLegalConsent c;
  c.kind = item.kind();
  c.action = item.action();
  c.consent_id = non_empty(item.consent_id());
  c.policy_version = item.policy_version();
  c.document_id = non_empty(item.document_id());
  c.created_at = utc_time(item.created_at());
  c.valid_from = utc_time(item.valid_from());
  c.valid_to = utc_time(item.valid_to());
  return c;
}

}  // namespace app
