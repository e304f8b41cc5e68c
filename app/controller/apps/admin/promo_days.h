// The calendar days of a promo code's validity. The server keeps the end
// as an exclusive instant: local midnight after the last valid day. Days
// are counted on the local calendar, never as 24-hour spans, so a
// daylight-saving change between the two days does not move the end.
#pragma once

#include <compare>

#include "app/domain/entities/date_time.h"

namespace app {

struct PromoDay {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend auto operator<=>(const PromoDay&, const PromoDay&) = default;
};

// The local day `date` falls on.
PromoDay promo_day_of(const DateTime& date);
// `day` moved by `days` on the local calendar.
PromoDay add_promo_days(PromoDay day, int days);
// Local midnight at the start of `day`.
DateTime promo_day_start(PromoDay day);
// The exclusive end of a validity whose last day is `last`.
DateTime promo_valid_until(PromoDay last);
// The last valid day of an exclusive end (the day of one second before it).
PromoDay promo_last_day(const DateTime& valid_until);
// "dd.MM.yyyy".
std::string promo_day_text(PromoDay day);

}  // namespace app
