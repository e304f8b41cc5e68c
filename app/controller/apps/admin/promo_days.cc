#include "app/controller/apps/admin/promo_days.h"

#include <cstdio>
#include <ctime>

namespace app {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// mktime normalises the fields on the local calendar and finds the
// daylight-saving state of that day itself.
std::time_t local_midnight(PromoDay day) {
  std::tm t{};
  t.tm_year = day.year - 1900;
  t.tm_mon = day.month - 1;
  t.tm_mday = day.day;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

}  // namespace

PromoDay promo_day_of(const DateTime& date) {
  const CivilTime t = civil_time(date.to_local());
  return PromoDay{static_cast<int>(t.year), t.month, t.day};
}

PromoDay add_promo_days(PromoDay day, int days) {
  std::tm t{};
  t.tm_year = day.year - 1900;
  t.tm_mon = day.month - 1;
  t.tm_mday = day.day + days;
  t.tm_hour = 12;  // far from any change of the clock
  t.tm_isdst = -1;
  std::mktime(&t);
  return PromoDay{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

DateTime promo_day_start(PromoDay day) {
  return DateTime::local(static_cast<std::int64_t>(local_midnight(day)) * kMicrosPerSecond);
}

DateTime promo_valid_until(PromoDay last) {
  return promo_day_start(add_promo_days(last, 1));
}

PromoDay promo_last_day(const DateTime& valid_until) {
  return promo_day_of(DateTime::local(valid_until.micros - kMicrosPerSecond));
}

std::string promo_day_text(PromoDay day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%d", day.day, day.month, day.year);
  return buffer;
}

}  // namespace app
