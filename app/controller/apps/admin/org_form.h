// The organisation edit form's values: every requisite of an Org as text,
// the shown ones and those the form carries without showing them, and the
// way back to an Org. No GTK.
#pragma once

#include <optional>
#include <string>

#include "app/domain/entities/org.h"

namespace app {

struct OrgFormValues {
  std::string inn, ogrn, kpp, full_name, short_name;
  std::string management_full_name, management_short_name, management_post;
  std::string ogrn_date, registration_date;  // "YYYY-MM-DD"; "" for none and for 1970-01-01
  std::string address_full, actual_address;
  std::string okved, okved_type, okpo, okato, oktmo, okogu, okfs;  // not shown
  std::string branch_count;
  std::string phones, emails;  // ", "-joined; not shown

  static OrgFormValues from_org(const Org& org);
  // The organisation to save: the key texts trimmed (kept when empty), the
  // optional texts absent when blank, dates read from their fields with the
  // opened organisation's as the fallback (a date cannot be removed here),
  // the branch count absent when it is not a number, and the bank accounts,
  // branches and times of the opened organisation.
  Org to_org(const Org& opened) const;
};

// "YYYY-MM-DD" of a date; "" for none and for 1970-01-01.
std::string org_form_date_text(const std::optional<DateTime>& date);
// The date a field gives: none for blank, unparsable or 1970-01-01 text;
// then the fallback unless it is 1970-01-01.
std::optional<DateTime> org_form_date(const std::string& text, const std::optional<DateTime>& fallback);

}  // namespace app
