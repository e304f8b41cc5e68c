/*
 * Derives its answers about legal documents and consents from the lists passed in, with the kKinds
 * table supplying labels, order and public pages. Lookups by kind go through row_of, and the
 * sorting and the acceptance sentence build on those lookups. Where one consent must stand for
 * several, replaces picks the newest, while cookie periods come from pairing grants with
 * withdrawals in time order. The page address and new consent ids take their input from the system
 * instead.
 */
#include "app/helpers/services/legal/legal_documents.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <map>
#include <memory>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// One known kind. The order does two jobs: it sorts documents, and a value below 99 marks a
// registration kind, so a new row's order also decides whether its consents are listed as
// accepted.
struct KindRow {
  std::string_view kind;
  std::string_view label;
  std::string_view phrase;  // empty: the label
  int order;
  std::string_view page;  // empty: none
};

constexpr KindRow kKinds[] = {
    {"offer", "legal_kind_offer", "legal_link_offer", 0, "/public_offer.html"},
    {"privacy", "legal_kind_privacy", "legal_link_privacy", 1, "/privacy.html"},
    {"pdn", "legal_kind_pdn", "legal_link_pdn", 2, "/consent.html"},
    {"tariffs", "legal_kind_tariffs", "legal_link_tariffs", 3, "/pricing.html"},
    {"cookie", "legal_kind_cookie", "", 99, ""},
    {"terms", "legal_kind_terms", "", 99, ""},
};

const KindRow* row_of(std::string_view kind) {
  for (const auto& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// A later candidate replaces the held one only when it has a time and the
// held one has none or an earlier one.
bool replaces(const UserLegalConsent& candidate, const UserLegalConsent& held) {
  if (!candidate.created_at) return false;
  // The comparison is strict, so of two consents with equal times the one listed first stays.
  return !held.created_at || held.created_at->micros < candidate.created_at->micros;
}

// Pads to two digits: 7 gives "07" and 12 stays "12".
std::string two(int value) {
  std::string out = std::to_string(value);
  return out.size() < 2 ? "0" + out : out;
}

std::string date_text(const CivilTime& c) {
  return two(c.day) + "." + two(c.month) + "." + std::to_string(c.year);
}

}  // namespace

std::optional<std::string> legal_kind_label_key(std::string_view kind) {
  const KindRow* row = row_of(kind);
  if (!row) return std::nullopt;
  return std::string(row->label);
}

std::optional<std::string> legal_accept_phrase_key(std::string_view kind) {
  const KindRow* row = row_of(kind);
  if (!row) return std::nullopt;
  return std::string(row->phrase.empty() ? row->label : row->phrase);
}

std::string legal_kind_label(std::string_view kind) {
  auto key = legal_kind_label_key(kind);
  return key ? tr(TrKey(*key)) : std::string(kind);
}

std::string legal_accept_phrase(std::string_view kind) {
  auto key = legal_accept_phrase_key(kind);
  return key ? tr(TrKey(*key)) : std::string(kind);
}

int legal_kind_order(std::string_view kind) {
  const KindRow* row = row_of(kind);
  return row ? row->order : 99;
}

std::optional<std::string> legal_public_page(std::string_view kind) {
  const KindRow* row = row_of(kind);
  if (!row || row->page.empty()) return std::nullopt;
  return std::string(row->page);
}

bool is_registration_legal_kind(std::string_view kind) {
  // Unknown kinds get 99 from legal_kind_order and so fail here together with "cookie" and
  // "terms".
  return legal_kind_order(kind) < 99;
}

std::vector<LegalDocument> legal_documents_in_accept_order(std::vector<LegalDocument> documents) {
  // The sort is stable, so documents of equal order, such as several unknown kinds at 99, keep
  // their given sequence.
  std::stable_sort(documents.begin(), documents.end(), [](const LegalDocument& a, const LegalDocument& b) {
    return legal_kind_order(a.kind) < legal_kind_order(b.kind);
  });
  return documents;
}

std::vector<LegalDocument> unaccepted_legal_documents(const std::vector<LegalDocument>& documents,
                                                      const std::vector<UserLegalConsent>& consents) {
  // Maps each trimmed document id to its latest consent. The pointers refer into consents, which
  // must stay unchanged while the map is used.
  std::map<std::string, const UserLegalConsent*> latest;
  for (const auto& consent : consents) {
    if (consent.kind == "cookie" || !consent.document_id) continue;
    std::string id = text::trim(*consent.document_id);
    if (id.empty()) continue;
    auto [it, inserted] = latest.try_emplace(id, &consent);
    if (!inserted && replaces(consent, *it->second)) it->second = &consent;
  }
  std::vector<LegalDocument> out;
  for (const auto& document : documents) {
    auto it = latest.find(document.id);
    // Only the latest action counts: granted at 10 and withdrawn at 20 puts the document on the
    // list again.
    if (it == latest.end() || it->second->action != "granted") out.push_back(document);
  }
  return out;
}

std::optional<UserLegalConsent> accepted_cookie_consent(const std::vector<UserLegalConsent>& consents) {
  const UserLegalConsent* held = nullptr;
  for (const auto& consent : consents) {
    if (consent.kind != "cookie") continue;
    if (!held || replaces(consent, *held)) held = &consent;
  }
  // Tested after the newest is chosen; looking at grants alone would let an old grant hide a later
  // withdrawal.
  if (!held || held->action != "granted") return std::nullopt;
  return *held;
}

std::vector<UserLegalConsent> accepted_legal_consents(const std::vector<UserLegalConsent>& consents) {
  std::vector<UserLegalConsent> out;
  for (const auto& consent : consents) {
    if (is_registration_legal_kind(consent.kind) && consent.action == "granted") out.push_back(consent);
  }
  // A consent without a time counts as 0, so it sorts behind those with positive times.
  const auto time_of = [](const UserLegalConsent& c) { return c.created_at ? c.created_at->micros : 0; };
  std::stable_sort(out.begin(), out.end(), [&time_of](const UserLegalConsent& a, const UserLegalConsent& b) {
    return time_of(a) > time_of(b);
  });
  return out;
}

std::string first_cookie_consent_id(const std::vector<UserLegalConsent>& consents) {
  for (const auto& consent : consents) {
    if (consent.kind != "cookie" || !consent.consent_id) continue;
    std::string id = text::trim(*consent.consent_id);
    if (!id.empty()) return id;
  }
  return {};
}

std::vector<CookieConsentPeriod> cookie_consent_periods(const std::vector<UserLegalConsent>& consents) {
  std::vector<const UserLegalConsent*> cookies;
  for (const auto& consent : consents) {
    // A consent without a time cannot be placed in the sequence, so it is left out.
    if (consent.kind == "cookie" && consent.created_at) cookies.push_back(&consent);
  }
  std::stable_sort(cookies.begin(), cookies.end(), [](const UserLegalConsent* a, const UserLegalConsent* b) {
    return a->created_at->micros < b->created_at->micros;
  });
  std::vector<CookieConsentPeriod> periods;
  // Start of the period now open, if there is one. Grants at 10 and 20, a withdrawal at 30 and a
  // grant at 40 give the periods 10 to 30 and 40 without an end: the grant at 20 changes nothing,
  // and a withdrawal with no open period is ignored.
  std::optional<DateTime> open;
  for (const auto* consent : cookies) {
    if (consent->action == "granted") {
      if (!open) open = *consent->created_at;
    } else if (consent->action == "withdrawn" && open) {
      periods.push_back({*open, *consent->created_at});
      open.reset();
    }
  }
  if (open) periods.push_back({*open, std::nullopt});
  // Built oldest first with an open period last, so reversing puts the open one in front.
  std::reverse(periods.begin(), periods.end());
  return periods;
}

bool cookie_consent_in_force(const std::vector<CookieConsentPeriod>& periods) {
  return std::any_of(periods.begin(), periods.end(),
                     [](const CookieConsentPeriod& p) { return !p.withdrawn_at.has_value(); });
}

std::string format_legal_date(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "dd.MM.y") : std::string();
}

std::string format_legal_date_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "dd.MM.y HH:mm") : std::string();
}

std::optional<std::string> legal_upcoming_date(const std::vector<LegalDocument>& documents, DateTime now) {
  std::optional<std::int64_t> earliest;
  for (const auto& document : documents) {
    // A document whose valid-from equals now is no longer upcoming.
    if (!document.valid_from || document.valid_from->micros <= now.micros) continue;
    if (!earliest || document.valid_from->micros < *earliest) earliest = document.valid_from->micros;
  }
  if (!earliest) return std::nullopt;
  constexpr std::int64_t kMoscowOffsetMicros = 10'800LL * 1'000'000;
  // Adding three hours and then reading the UTC calendar fields gives the UTC+3 date whatever the
  // machine's time zone: 21:30 UTC on 31 May becomes 00:30 on 1 June, so the text starts "01.06.".
  return date_text(civil_time(DateTime::in_utc(*earliest + kMoscowOffsetMicros)));
}

std::vector<LegalLinePart> legal_acceptance_line_parts(const std::vector<LegalDocument>& documents) {
  const std::vector<LegalDocument> sorted = legal_documents_in_accept_order(documents);
  std::vector<LegalLinePart> parts;
  if (sorted.empty()) return parts;
  parts.push_back({tr("legal_accept_prefix"), std::nullopt});
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // The last separator is the join text: three documents get ", " and then the join, two get
    // just the join, and one gets neither.
    if (i > 0) parts.push_back({i + 1 == sorted.size() ? tr("legal_accept_join") : ", ", std::nullopt});
    parts.push_back({legal_accept_phrase(sorted[i].kind), legal_public_page(sorted[i].kind)});
  }
  parts.push_back({".", std::nullopt});
  return parts;
}

std::string legal_page_url() {
  // GLib returns newly allocated strings here, so both are released with g_free. If no URI can be
  // made, the file root stands in.
  std::unique_ptr<gchar, decltype(&g_free)> dir(g_get_current_dir(), &g_free);
  std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(dir.get(), nullptr, nullptr), &g_free);
  std::string out = uri ? std::string(uri.get()) : std::string("file:///");
  if (out.empty() || out.back() != '/') out.push_back('/');
  return out;
}

std::optional<LegalAcceptance> legal_dialog_acceptance(const std::vector<LegalDocument>& documents,
                                                       std::string page_url) {
  LegalAcceptance acceptance = legal_acceptance_from_documents(documents, std::move(page_url));
  // Judged by the items that were built, not by the documents passed in.
  if (acceptance.items.empty()) return std::nullopt;
  return acceptance;
}

std::string consent_id_from_bytes(std::array<std::uint8_t, 16> bytes) {
  // Sets the version and variant bits and keeps the rest. In byte 6 the high digit becomes 4, so
  // 0xAB turns into 0x4B; in byte 8 the top two bits become 10, so 0xFF turns into 0xBF and the
  // digit there is 8, 9, a or b.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // 32 hex digits and four hyphens.
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

std::string new_consent_id() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on from what is filled. Other errors throw, so no id is made from partly filled bytes.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no secure random source");
    }
    filled += static_cast<std::size_t>(got);
  }
  return consent_id_from_bytes(bytes);
}

Task<LegalSignCertificate> read_legal_certificate() {
  throw LegalSignerUnavailable(kLegalSignerUnavailableText);
  // Not reached, but its presence makes this function a coroutine, so the exception goes to the
  // Task's promise instead of leaving an ordinary call.
  co_return LegalSignCertificate{};
}

}  // namespace app
