// Calendar arithmetic of the date picker: civil dates (proleptic Gregorian),
// the 6 x 7 grid of a month (weeks from Monday) and the first and last
// selectable dates. Display-free.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>

namespace app {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;

  static bool is_leap_year(int year);
  static int days_in_month(int year, int month);
  // A real day of the calendar.
  bool valid() const;
  // 0 = Monday ... 6 = Sunday.
  int weekday() const;
  // Days since 1970-01-01 (negative before).
  long long to_days() const;
  static CalendarDate from_days(long long days);
  // The same day `n` months later (or earlier), cut to the month's length.
  CalendarDate add_months(int n) const;
  CalendarDate add_days(long long n) const { return from_days(to_days() + n); }
  // "2024-02-29".
  std::string iso() const;
  static std::optional<CalendarDate> parse_iso(std::string_view text);
  // Today in the local time zone.
  static CalendarDate today();
};

struct CalendarLimits {
  std::optional<CalendarDate> first;  // earliest selectable day
  std::optional<CalendarDate> last;   // latest selectable day

  bool allows(const CalendarDate& d) const { return (!first || d >= *first) && (!last || d <= *last); }
  // The nearest selectable day (the date itself when allowed). With limits
  // that exclude each other (first after last), the first wins.
  CalendarDate clamp(const CalendarDate& d) const;
  // Whether any day of the month (year, month) is selectable.
  bool allows_month(int year, int month) const;
};

struct CalendarCell {
  CalendarDate date;
  bool in_month = false;
  bool selectable = false;
};

// The 42 days shown for (year, month): from the Monday on or before the 1st.
std::array<CalendarCell, 42> calendar_month_grid(int year, int month, const CalendarLimits& limits);

}  // namespace app
