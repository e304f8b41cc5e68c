/*
 * Reads promo codes, pages of them and plan revisions out of JSON replies. The two families differ
 * in strictness: a promo code without valid dates throws, and since promo_page_from_json builds
 * its items with promo_code_from_json, one such item fails the whole page. Plan revisions are
 * lenient: entries that are not objects or lack an id are skipped, and an unreadable date costs
 * only that date.
 */
#include "app/data/mappers/billing_json.h"

#include "app/data/errors/app_error_codes.h"
#include "app/data/mappers/json_numbers.h"

namespace app {
namespace {

// A missing key, a null and an unparsable value all fall through to the one throw, which names the
// key.
DateTime required_date(const WireJson& json, const char* key) {
  const auto it = json.find(key);
  if (it != json.end() && !it->is_null()) {
    if (auto date = parse_iso_date_time(json_text_form(*it))) return date->to_local();
  }
  throw WireFormatError(std::string("promo code: \"") + key + "\" is not a date-time");
}

// A number, or a text holding a whole number.
std::optional<std::int64_t> flexible_int(const WireJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end()) return std::nullopt;
  if (it->is_string()) return parse_decimal(it->get<std::string>());
  return json_truncated_int(*it);
}

}  // namespace

PromoCode promo_code_from_json(const WireJson& json) {
  PromoCode p;
  p.id = json_member_text(json, "id");
  p.code = json_member_text(json, "code");
  p.source = json_member_text(json, "source");
  p.discount_percent = json_member_int(json, "discount_percent", 0);
  p.valid_from = required_date(json, "valid_from");
  p.valid_until = required_date(json, "valid_until");
  const auto active = json.find("is_active");
  // The type is tested before get<bool>, which would throw on a value such as 1 or "true"; those
  // read as inactive.
  p.is_active = active != json.end() && active->is_boolean() && active->get<bool>();
  p.redemption_count = json_member_int(json, "redemption_count", 0);
  return p;
}

PaginatedPromoCodes promo_page_from_json(const WireJson& json) {
  PaginatedPromoCodes page;
  if (const auto items = json.find("items"); items != json.end() && items->is_array()) {
    for (const auto& item : *items) {
      if (item.is_object()) page.items.push_back(promo_code_from_json(item));
    }
  }
  // Must come after the loop, since the fallback counts the items kept: two objects and a stray
  // number without a "total" give 2.
  page.total = json_member_int(json, "total", static_cast<std::int64_t>(page.items.size()));
  page.page = json_member_int(json, "page", 1);
  page.total_pages = json_member_int(json, "total_pages", 1);
  return page;
}

std::vector<PlanRevision> plan_revisions_from_payload(const WireJson& payload) {
  std::vector<PlanRevision> out;
  if (!payload.is_object()) return out;
  const auto items = payload.find("items");
  if (items == payload.end() || !items->is_array()) return out;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    PlanRevision r;
    r.id = json_member_text(item, "id");
    // An entry without an id is dropped before its other fields are read.
    if (r.id.empty()) continue;
    r.price = json_member_text(item, "price");
    r.period_days = flexible_int(item, "period_days");
    r.max_members = flexible_int(item, "max_members");
    // An unreadable effective date becomes local time zero and the revision is kept, while
    // created_at on the next line stays none.
    r.effective_at = parse_iso_date_time(json_member_text(item, "effective_at")).value_or(DateTime::local(0));
    r.created_at = parse_iso_date_time(json_member_text(item, "created_at"));
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace app
