/*
 * Converts an organisation to the plain strings of an edit form and back. from_org writes absent
 * values as empty text, and to_org trims each text and turns blank optional ones back into absent
 * values. The day 1970-01-01 counts as no date in both directions. to_org also needs the
 * organisation as it was opened, for the dates it falls back on and for the data the form does not
 * edit.
 */
#include "app/controller/apps/admin/org_form.h"

#include <charconv>
#include <vector>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

std::string list_text(const std::optional<std::vector<std::string>>& list) {
  std::string out;
  if (!list) return out;
  for (const auto& item : *list) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

std::optional<std::vector<std::string>> list_of(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The bound is inclusive, so the text after a trailing comma is visited too, as an empty piece.
  // For "12, ,34" the pieces are "12", a blank that is dropped, and "34"; the start then becomes
  // 8, past the size of 7, and the loop ends.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string piece = text::trim(std::string_view(text).substr(start, comma - start));
    if (!piece.empty()) items.push_back(std::move(piece));
    start = comma + 1;
  }
  // A field with no items means an absent list, not an empty one.
  if (items.empty()) return std::nullopt;
  return items;
}

std::optional<std::string> optional_text(const std::string& text) {
  std::string trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Tests how the ISO text begins, so any time on that day counts.
bool is_epoch_day(const DateTime& date) {
  const std::string iso = date_to_json_text(date);
  return iso.rfind("1970-01-01", 0) == 0;
}

}  // namespace

std::string org_form_date_text(const std::optional<DateTime>& date) {
  if (!date || is_epoch_day(*date)) return {};
  const std::string iso = date_to_json_text(*date);
  // Keeps the part before the "T"; a text without one is returned whole.
  return iso.substr(0, iso.find('T'));
}

// Blank, unreadable or 1970-01-01 text gives the fallback, so emptying the field keeps the opened
// date. A fallback on 1970-01-01 becomes none.
std::optional<DateTime> org_form_date(const std::string& text, const std::optional<DateTime>& fallback) {
  const std::string trimmed = text::trim(text);
  if (!trimmed.empty()) {
    std::optional<DateTime> parsed = parse_iso_date_time(trimmed);
    if (parsed && !is_epoch_day(*parsed)) return parsed;
  }
  if (fallback && is_epoch_day(*fallback)) return std::nullopt;
  return fallback;
}

OrgFormValues OrgFormValues::from_org(const Org& org) {
  OrgFormValues v;
  v.inn = org.inn;
  v.ogrn = org.ogrn;
  v.kpp = org.kpp.value_or("");
  v.full_name = org.full_name;
  v.short_name = org.short_name.value_or("");
  v.management_full_name = org.management_full_name.value_or("");
  v.management_short_name = org.management_short_name.value_or("");
  v.management_post = org.management_post.value_or("");
  v.ogrn_date = org_form_date_text(org.ogrn_date);
  v.registration_date = org_form_date_text(org.registration_date);
  v.address_full = org.address_full.value_or("");
  v.actual_address = org.actual_address.value_or("");
  v.okved = org.okved.value_or("");
  v.okved_type = org.okved_type.value_or("");
  v.okpo = org.okpo.value_or("");
  v.okato = org.okato.value_or("");
  v.oktmo = org.oktmo.value_or("");
  v.okogu = org.okogu.value_or("");
  v.okfs = org.okfs.value_or("");
  v.branch_count = org.branch_count ? std::to_string(*org.branch_count) : std::string();
  v.phones = list_text(org.phones);
  v.emails = list_text(org.emails);
  return v;
}

Org OrgFormValues::to_org(const Org& opened) const {
  // Starts from defaults, not from a copy of `opened`: a field that is not set below is lost on
  // saving, so a new one must be added here.
  Org org;
  org.inn = text::trim(inn);
  org.ogrn = text::trim(ogrn);
  org.full_name = text::trim(full_name);
  org.kpp = optional_text(kpp);
  org.short_name = optional_text(short_name);
  org.management_full_name = optional_text(management_full_name);
  org.management_short_name = optional_text(management_short_name);
  org.management_post = optional_text(management_post);
  org.address_full = optional_text(address_full);
  org.actual_address = optional_text(actual_address);
  org.okved = optional_text(okved);
  org.okved_type = optional_text(okved_type);
  org.okpo = optional_text(okpo);
  org.okato = optional_text(okato);
  org.oktmo = optional_text(oktmo);
  org.okogu = optional_text(okogu);
  org.okfs = optional_text(okfs);
  org.ogrn_date = org_form_date(ogrn_date, opened.ogrn_date);
  org.registration_date = org_form_date(registration_date, opened.registration_date);
  const std::string count = text::trim(branch_count);
  std::int32_t parsed = 0;
  auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), parsed);
  // The whole text must be one number that fits 32 bits: "12" is taken, while "12a", "+5" and
  // "99999999999" leave the count absent.
  if (!count.empty() && error == std::errc() && end == count.data() + count.size()) org.branch_count = parsed;
  org.phones = list_of(phones);
  org.emails = list_of(emails);
  // The form has no text for these, so they pass through unchanged.
  org.bank_accounts = opened.bank_accounts;
  org.branches = opened.branches;
  org.created_at = opened.created_at;
  org.updated_at = opened.updated_at;
  return org;
}

}  // namespace app
