// DateTime: the one date type of entities and wire models. An instant to the
// microsecond plus whether it is meant in UTC or in local time; the flag only
// decides how the instant is written and shown, never which instant it is.
//
// The conversions here are the shared ones of the domain layer: reading a
// date from text (parse_iso_date) and the JSON text of a date
// (date_to_json).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app {

struct DateTime {
  // Microseconds since 1970-01-01T00:00:00Z.
  std::int64_t micros = 0;
  bool utc = false;

  static DateTime local(std::int64_t micros_since_epoch) { return {micros_since_epoch, false}; }
  static DateTime in_utc(std::int64_t micros_since_epoch) { return {micros_since_epoch, true}; }
  static DateTime from_time_point(std::chrono::system_clock::time_point t, bool utc = false);

  DateTime to_utc() const { return {micros, true}; }
  DateTime to_local() const { return {micros, false}; }
  std::chrono::system_clock::time_point time_point() const;

  bool operator==(const DateTime&) const = default;
};

// The instants a DateTime may hold: at most 8.64e15 milliseconds either side
// of the epoch (about 275,000 years), as everywhere else in the service.
inline constexpr std::int64_t kMaxDateMicros = 8'640'000'000'000'000'000LL;

// A number of seconds that gives no representable instant.
class DateRangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// Calendar fields of an instant: UTC fields for a UTC date, the local time
// zone's otherwise.
struct CivilTime {
  std::int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int micro = 0;
};
CivilTime civil_time(const DateTime& date);

// An instant written in local time by a pattern, each screen with its own:
// "y" the year as a plain number, "yyyy" the year with at least four digits,
// "MM", "dd", "HH", "mm" and "ss" two digits each, "SSS" the milliseconds;
// every other character stands as it is ("y-MM-dd HH:mm" gives
// "2025-03-07 09:05").
std::string local_date_text(const DateTime& date, std::string_view pattern);

// "yyyy-MM-dd HH:mm:ss.SSS" in local time, followed by three more digits of
// microseconds when they are not zero.
std::string local_date_time_micros(const DateTime& date);

// Text to date, for dates the protocol carries as text:
// - none or "" gives none;
// - a whole decimal number is seconds since the epoch, rounded to the
//   nearest millisecond, as a local date (DateRangeError when out of range
//   or not finite);
// - an ISO 8601 date or date-time: with "Z" or an offset a UTC date, without
//   a local one; a date alone is local midnight;
// - anything else gives none.
std::optional<DateTime> parse_iso_date(std::optional<std::string_view> text);

// Only the ISO 8601 form of parse_iso_date: none for anything else, never
// throws.
std::optional<DateTime> parse_iso_date_time(std::string_view text);

// "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the microseconds are not
// zero, and "Z" for a UTC date. No date gives none (the key is left out).
std::string date_to_json_text(const DateTime& date);
std::optional<std::string> date_to_json(const std::optional<DateTime>& date);

// The UTC form every request of the HTTPS side channel sends:
// date_to_json_text of the instant in UTC.
std::string date_to_utc_json_text(const DateTime& date);

}  // namespace app
