/*
 * Maps dates to a running day number and back, so that weekdays, day steps and the month grid
 * become integer arithmetic. The grid finds its first Monday that way and asks CalendarLimits
 * about each cell. Month steps use a month index instead, because months differ in length. A
 * CalendarDate may hold an impossible day: parse_iso() rejects one through valid(), while the
 * arithmetic does not check.
 */
#include "app/helpers/widgets/date_picker_model.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

namespace app {

bool CalendarDate::is_leap_year(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int CalendarDate::days_in_month(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && is_leap_year(y) ? 29 : kDays[m - 1];
}

bool CalendarDate::valid() const {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// Howard Hinnant's days-from-civil.
long long CalendarDate::to_days() const {
  // Years are counted from March here, which puts the leap day at the end of the year.
  const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives era -1 and yoe 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  // Days before month mp, where March is 0: April gives 155 / 5 = 31 and May 308 / 5 = 61.
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate CalendarDate::from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The terms take out the leap days before dividing. On an era's last day, 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would reach 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return CalendarDate{static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

int CalendarDate::weekday() const {
  // 1970-01-01 was a Thursday (3 counting from Monday = 0).
  const long long w = (to_days() + 3) % 7;
  // The remainder keeps the sign of the dividend: 1969-12-28 is day -4, which gives -1 and so 6, a
  // Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

CalendarDate CalendarDate::add_months(int n) const {
  long long index = static_cast<long long>(year) * 12 + (month - 1) + n;
  // Rounds down for negative indexes too: -1 becomes year -1, month 12. The day is cut afterwards,
  // so 2024-01-31 plus one month is 2024-02-29, and going back one month gives 01-29, not 01-31.
  const int y = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
  const int m = static_cast<int>(index - static_cast<long long>(y) * 12) + 1;
  return CalendarDate{y, m, std::min(day, days_in_month(y, m))};
}

std::string CalendarDate::iso() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::optional<CalendarDate> CalendarDate::parse_iso(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto num = [&](std::size_t at, std::size_t len) -> std::optional<int> {
    int v = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  auto y = num(0, 4);
  auto m = num(5, 2);
  auto d = num(8, 2);
  if (!y || !m || !d) return std::nullopt;
  CalendarDate date{*y, *m, *d};
  if (!date.valid()) return std::nullopt;
  return date;
}

CalendarDate CalendarDate::today() {
  GDateTime* now = g_date_time_new_now_local();
  CalendarDate d{g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
  g_date_time_unref(now);
  return d;
}

CalendarDate CalendarLimits::clamp(const CalendarDate& d) const {
  if (first && d < *first) return *first;
  // With first on the 10th and last on the 5th, the 12th gets here and would go to the 5th without
  // the inner check.
  if (last && d > *last) return first && *first > *last ? *first : *last;
  return d;
}

bool CalendarLimits::allows_month(int year, int month) const {
  const CalendarDate start{year, month, 1};
  const CalendarDate end{year, month, CalendarDate::days_in_month(year, month)};
  if (first && end < *first) return false;
  if (last && start > *last) return false;
  // Crossed limits inside one month, such as first on the 20th and last on the 10th, pass both
  // tests above.
  return !(first && last && *first > *last);
}

std::array<CalendarCell, 42> calendar_month_grid(int year, int month, const CalendarLimits& limits) {
  std::array<CalendarCell, 42> cells;
  const CalendarDate first_day{year, month, 1};
  // 2024-02-01 is a Thursday (3), so its grid starts on January 29. At most 6 leading days and 31
  // of the month make 37, which 42 cells hold.
  const long long start = first_day.to_days() - first_day.weekday();
  for (int i = 0; i < 42; ++i) {
    CalendarCell& cell = cells[i];
    cell.date = CalendarDate::from_days(start + i);
    cell.in_month = cell.date.year == year && cell.date.month == month;
    cell.selectable = limits.allows(cell.date);
  }
  return cells;
}

}  // namespace app
