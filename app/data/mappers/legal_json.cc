/*
 * Reads legal documents and anonymous cookie consents out of parsed JSON replies. Both payload
 * readers first locate the list, then build entities from its object elements in order, so a reply
 * without a list gives an empty vector. Document dates pass through parse_legal_time, which the
 * protocol mappers share, and the two file flags through parse_legal_bool. No state is kept
 * between calls.
 */
#include "app/data/mappers/legal_json.h"

#include <glib.h>

#include "app/data/errors/app_error_codes.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

// Checks the shape only: the length test comes first so that the fixed indexes stay in range, and
// a text such as "2024-13-45" passes here and is left to parse_iso_date_time.
bool is_bare_date(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!g_ascii_isdigit(s[i])) return false;
  }
  return true;
}

std::optional<DateTime> member_legal_time(const WireJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end()) return std::nullopt;
  return parse_legal_time(json_text_form(*it));
}

// The trimmed text form; absent when missing or blank.
std::optional<std::string> optional_text(const WireJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  const std::string text(trim_space(json_text_form(*it)));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<DateTime> parse_legal_time(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string trimmed(trim_space(*text));
  if (trimmed.empty()) return std::nullopt;
  // The suffix pins the day to UTC: "2024-05-01" becomes "2024-05-01T00:00:00Z". A date-time
  // without a zone counts as local, so midnight without the Z could land on another UTC day.
  if (is_bare_date(trimmed)) trimmed += "T00:00:00Z";
  const auto date = parse_iso_date_time(trimmed);
  if (!date) return std::nullopt;
  return date->to_utc();
}

bool parse_legal_bool(const WireJson& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<std::int64_t>() == 1;
  if (value.is_number_float()) return value.get<double>() == 1.0;
  // A number kept as its source text is compared as a decimal value; one that Decimal cannot parse
  // counts as false.
  if (const auto source = json_number_source(value)) {
    const auto number = Decimal::parse(*source);
    return number && *number == Decimal(1);
  }
  if (value.is_string()) {
    std::string text(trim_space(value.get<std::string>()));
    for (char& c : text) c = g_ascii_tolower(c);
    return text == "true" || text == "1";
  }
  return false;
}

LegalDocument legal_document_from_json(const WireJson& json) {
  LegalDocument d;
  d.id = json_member_text(json, "id");
  d.kind = json_member_text(json, "kind");
  d.version = json_member_text(json, "version");
  d.title = json_member_text(json, "title");
  d.document_date = member_legal_time(json, "document_date");
  d.status = json_member_text(json, "status");
  // A missing flag is replaced by a default JSON value, which parse_legal_bool reads as false.
  d.has_file = parse_legal_bool(json.value("has_file", WireJson()));
  d.has_signature = parse_legal_bool(json.value("has_signature", WireJson()));
  d.valid_from = member_legal_time(json, "valid_from");
  return d;
}

std::vector<LegalDocument> legal_documents_from_payload(const WireJson& payload) {
  const WireJson* list = payload.is_object() ? nullptr : &payload;
  if (payload.is_object()) {
    for (const char* key : {"items", "documents", "data"}) {
      const auto it = payload.find(key);
      // The first key with a non-null value wins, even if that value is not a list. A null "items"
      // falls through to "documents", but an "items" object ends the search and gives an empty
      // result.
      if (it != payload.end() && !it->is_null()) {
        list = &*it;
        break;
      }
    }
  }
  std::vector<LegalDocument> out;
  if (!list || !list->is_array()) return out;
  for (const auto& item : *list) {
    if (item.is_object()) out.push_back(legal_document_from_json(item));
  }
  return out;
}

std::vector<AnonymousCookieConsent> anonymous_cookie_consents_from_payload(const WireJson& payload) {
  std::vector<AnonymousCookieConsent> out;
  if (!payload.is_object()) return out;
  const auto items = payload.find("items");
  if (items == payload.end() || !items->is_array()) return out;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    AnonymousCookieConsent c;
    c.consent_id = json_member_text(item, "consent_id");
    // The id is the one required field, so the check comes before the others are read.
    if (c.consent_id.empty()) continue;
    c.action = json_member_text(item, "action");
    c.ip = optional_text(item, "ip");
    c.user_agent = optional_text(item, "user_agent");
    c.page_url = optional_text(item, "page_url");
    if (const auto created = optional_text(item, "created_at")) {
      // Consent times skip the bare-date rule of parse_legal_time; an unreadable text leaves
      // created_at unset and keeps the consent.
      if (auto date = parse_iso_date_time(*created)) c.created_at = date->to_utc();
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace app
