/*
 * Converts between text and instants counted in microseconds since 1970, and splits instants into
 * calendar fields. Parsing runs from the text through the number reader or the cursor to a day
 * count and then to microseconds; formatting goes the other way through civil_time. The utc flag
 * selects the zone of the fields and the trailing Z, while the count itself is the same in both
 * zones. Malformed text gives none, but a number of seconds out of range throws DateRangeError.
 */
#include "app/domain/entities/date_time.h"

#include <fmt/format.h>
#include <time.h>

#include <array>
#include <cctype>
#include <cstdio>

namespace app {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// This is 100,000,000 days of 86,400,000 ms. In microseconds it is 8.64e18, which still fits a
// signed 64-bit integer, so values checked against it can be multiplied by 1000.
constexpr std::int64_t kMaxDateMillis = 8'640'000'000'000'000LL;

// Floor division and modulo for negative instants.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Integer division truncates toward zero, so an inexact quotient of mixed signs is lowered by
  // one: -1 / 86400 gives 0 and becomes -1.
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Years run from March here: January and February belong to the year before, which puts the leap
  // day at the very end.
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March. For 1 April the month index is 1, and (153 * 1 + 2) / 5 gives the 31 days
  // of March.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to 1
  // January 1970.
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on day 146096, the
  // era's final one, which would otherwise land in year 400 instead of 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

bool leap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Needs a month from 1 to 12, since it indexes the table; parse_iso_date_time tests the month
// before calling this.
int days_in_month(std::int64_t y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The local time zone's offset from UTC (seconds) at an instant; 0 when the
// C library cannot place it.
long local_offset_at(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

// The instant of local wall-clock seconds: the offset taken at the first
// guess and checked once more, which settles daylight-saving changes.
std::int64_t local_wall_to_utc_seconds(std::int64_t wall) {
  // The wall time is first read as if it were UTC. In a zone at +3 h, wall 36000 gives offset
  // 10800; the check at 25200 gives 10800 again, so the result is 25200.
  const long first = local_offset_at(wall);
  const long second = local_offset_at(wall - first);
  return wall - second;
}

// Reads the text from left to right. A failed eat or digits leaves the position alone, so the
// caller can try another form. At the end peek gives a null character, so eat must not be asked
// for one. The text is only viewed and must outlive the cursor.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  char peek() const { return done() ? '\0' : s_[i_]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // Exactly `n` digits.
  std::optional<int> digits(std::size_t n) {
    if (s_.size() - i_ < n) return std::nullopt;
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = s_[i_ + k];
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    i_ += n;
    return v;
  }
  bool at_digit() const { return peek() >= '0' && peek() <= '9'; }
  std::size_t pos() const { return i_; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A whole decimal number ("12", "-1.5", ".5", "3e2") as milliseconds
// (seconds x 1000, rounded half away from zero, exactly); none when the text
// is not a number. Throws DateRangeError for numbers out of range.
std::optional<std::int64_t> number_as_millis(std::string_view text) {
  // Only these exact spellings throw; "nan" has no digits and gives none.
  if (text == "NaN" || text == "Infinity" || text == "-Infinity" || text == "+Infinity") {
    throw DateRangeError("not a finite number of seconds: " + std::string(text));
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The digits are kept without the point, and the exponent remembers its place: "-1.5" becomes
  // "15" with exponent -1.
  std::string mantissa;
  int exponent = 0;
  bool any_digit = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, any_digit = true) {
    mantissa += text[i];
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, any_digit = true) {
      mantissa += text[i];
      --exponent;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long e = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      // Further digits are consumed but no longer counted, which keeps e below 1,000,000 however
      // long the exponent is.
      if (e < 100000) e = e * 10 + (text[i] - '0');
    }
    exponent += static_cast<int>(exp_negative ? -e : e);
  }
  if (i != text.size()) return std::nullopt;

  // value x 1000 = mantissa x 10^(exponent + 3)
  const auto first = mantissa.find_first_not_of('0');
  // Zero leaves before the range checks, so "0e999" is 0 and not an error.
  if (first == std::string::npos) return 0;
  mantissa.erase(0, first);
  exponent += 3;
  const auto out_of_range = [&] {
    return DateRangeError("seconds out of the range of dates: " + std::string(text));
  };
  std::string whole = mantissa;
  bool round_up = false;
  if (exponent >= 0) {
    // The largest allowed value has 16 digits. Refusing longer ones before appending zeros keeps
    // the string short and the sum below from overflowing.
    if (whole.size() + static_cast<std::size_t>(exponent) > 16) throw out_of_range();
    whole.append(static_cast<std::size_t>(exponent), '0');
  } else {
    // Digits worth less than a millisecond are cut. "1.2345" has mantissa 12345 and exponent -1
    // here: one digit goes, it is a 5, and 1234 is rounded up to 1235.
    const std::size_t drop = static_cast<std::size_t>(-exponent);
    if (drop >= whole.size()) {
      // With no digit left, only a leading digit just below the millisecond can round up: "0.0005"
      // gives 1, "0.00005" gives 0.
      round_up = drop == whole.size() && whole.front() >= '5';
      whole.clear();
    } else {
      round_up = whole[whole.size() - drop] >= '5';
      whole.resize(whole.size() - drop);
    }
    if (whole.size() > 16) throw out_of_range();
  }
  std::int64_t millis = 0;
  for (const char c : whole) millis = millis * 10 + (c - '0');
  if (round_up) ++millis;
  if (millis > kMaxDateMillis) throw out_of_range();
  // The sign is applied after rounding the magnitude, so "-0.0005" gives -1.
  return negative ? -millis : millis;
}

}  // namespace

DateTime DateTime::from_time_point(std::chrono::system_clock::time_point t, bool utc) {
  return {std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), utc};
}

std::chrono::system_clock::time_point DateTime::time_point() const {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::microseconds(micros)));
}

CivilTime civil_time(const DateTime& date) {
  // Flooring keeps the microseconds from 0 to 999999 before 1970 too: -1 µs is second -1 with
  // 999999 µs.
  const std::int64_t seconds = floor_div(date.micros, kMicrosPerSecond);
  CivilTime out;
  out.micro = static_cast<int>(date.micros - seconds * kMicrosPerSecond);
  const std::int64_t wall = date.utc ? seconds : seconds + local_offset_at(seconds);
  const std::int64_t days = floor_div(wall, 86400);
  const std::int64_t in_day = wall - days * 86400;
  civil_from_days(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(in_day / 3600);
  out.minute = static_cast<int>(in_day % 3600 / 60);
  out.second = static_cast<int>(in_day % 60);
  return out;
}

// A run of y gives the year, padded to four digits from "yyyy" on. MM, dd, HH, mm and ss need
// exactly two letters and SSS three; a lone M, or a character with no meaning here, is copied.
std::string local_date_text(const DateTime& date, std::string_view pattern) {
  const CivilTime c = civil_time(date.to_local());
  std::string out;
  char field[32];
  std::size_t i = 0;
  while (i < pattern.size()) {
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
    const char letter = pattern[i];
    int value = -1;
    int digits = 2;
    if (letter == 'y') {
      std::snprintf(field, sizeof field, run >= 4 ? "%04lld" : "%lld", static_cast<long long>(c.year));
      out += field;
      i += run;
      continue;
    }
    switch (letter) {
      case 'M':
        value = c.month;
        break;
      case 'd':
        value = c.day;
        break;
      case 'H':
        value = c.hour;
        break;
      case 'm':
        value = c.minute;
        break;
      case 's':
        value = c.second;
        break;
      case 'S':
        value = c.micro / 1000;
        digits = 3;
        break;
      default:
        break;
    }
    if (value < 0 || static_cast<int>(run) != digits) {
      out += letter;
      ++i;
      continue;
    }
    std::snprintf(field, sizeof field, "%0*d", digits, value);
    out += field;
    i += run;
  }
  return out;
}

std::string local_date_time_micros(const DateTime& date) {
  std::string out = local_date_text(date, "yyyy-MM-dd HH:mm:ss.SSS");
  // The pattern ends at milliseconds, so the last three digits are added only when not zero:
  // 123456 µs ends in ".123456", 123000 µs in ".123".
  const int micro = civil_time(date.to_local()).micro % 1000;
  if (micro != 0) {
    char rest[8];
    std::snprintf(rest, sizeof rest, "%03d", micro);
    out += rest;
  }
  return out;
}

// Takes a date with an optional time and offset, dashed or compact: "2024-03-05T10:20:30Z" or
// "20240305T102030Z". Separators may not be mixed within the date or within the time. Without Z or
// an offset the time is local.
std::optional<DateTime> parse_iso_date_time(std::string_view text) {
  Cursor c(trim(text));
  std::int64_t year = 0;
  if (c.peek() == '+' || c.peek() == '-') {
    const bool negative = c.peek() == '-';
    c.eat(c.peek());
    const auto y = c.digits(6);
    if (!y) return std::nullopt;
    year = negative ? -*y : *y;
  } else {
    const auto y = c.digits(4);
    if (!y) return std::nullopt;
    year = *y;
  }
  const bool dashed = c.eat('-');
  const auto month = c.digits(2);
  if (!month || (dashed && !c.eat('-')) || (!dashed && c.peek() == '-')) return std::nullopt;
  const auto day = c.digits(2);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(year, *month))
    return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  std::int64_t micro = 0;
  std::optional<long> offset;  // seconds east of UTC, when given
  if (!c.done()) {
    if (!(c.eat('T') || c.eat('t') || c.eat(' '))) return std::nullopt;
    const auto h = c.digits(2);
    if (!h) return std::nullopt;
    hour = *h;
    const bool colon = c.eat(':');
    if (colon || c.at_digit()) {
      const auto m = c.digits(2);
      if (!m) return std::nullopt;
      minute = *m;
      const bool colon2 = c.eat(':');
      if (colon2 && !colon) return std::nullopt;
      if (colon2 || (!colon && c.at_digit())) {
        const auto s = c.digits(2);
        if (!s) return std::nullopt;
        second = *s;
        if (c.eat('.') || c.eat(',')) {
          if (!c.at_digit()) return std::nullopt;
          int kept = 0;
          while (c.at_digit()) {
            // Digits after the sixth are read but dropped without rounding; shorter fractions are
            // padded below, so ".5" becomes 500000.
            if (kept < 6) {
              micro = micro * 10 + (c.peek() - '0');
              ++kept;
            }
            c.eat(c.peek());
          }
          for (; kept < 6; ++kept) micro *= 10;
        }
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    c.eat(' ');
    if (c.eat('Z') || c.eat('z')) {
      offset = 0;
    } else if (c.peek() == '+' || c.peek() == '-') {
      const bool negative = c.peek() == '-';
      c.eat(c.peek());
      const auto oh = c.digits(2);
      if (!oh) return std::nullopt;
      int om = 0;
      // The minutes of the offset are optional: "+03", "+0300" and "+03:00" are equal, and
      // "-05:30" gives -19800.
      if (c.eat(':') || c.at_digit()) {
        const auto m = c.digits(2);
        if (!m) return std::nullopt;
        om = *m;
      }
      if (*oh > 23 || om > 59) return std::nullopt;
      offset = (negative ? -1 : 1) * (*oh * 3600L + om * 60L);
    }
  }
  if (!c.done()) return std::nullopt;

  const std::int64_t wall = days_from_civil(year, *month, *day) * 86400 + hour * 3600 + minute * 60 + second;
  // An offset counts east of UTC and is therefore subtracted: 12:00+03:00 is 09:00 UTC.
  const std::int64_t seconds = offset ? wall - *offset : local_wall_to_utc_seconds(wall);
  // Tested before the multiplication below, which would overflow for the largest six-digit years.
  if (seconds > kMaxDateMillis / 1000 || seconds < -kMaxDateMillis / 1000) return std::nullopt;
  return DateTime{seconds * kMicrosPerSecond + micro, offset.has_value()};
}

std::optional<DateTime> parse_iso_date(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  // Numbers are tried first, as seconds since 1970, so "1.5" is 1,500,000 µs and "20240305" is a
  // count of seconds, not a compact date.
  if (const auto millis = number_as_millis(trim(*text))) return DateTime::local(*millis * 1000);
  return parse_iso_date_time(*text);
}

std::string date_to_json_text(const DateTime& date) {
  const CivilTime t = civil_time(date);
  std::string year;
  // Years outside 0 to 9999 get a sign and six digits, the form parse_iso_date_time expects after
  // a sign.
  if (t.year >= 0 && t.year <= 9999) {
    year = fmt::format("{:04d}", t.year);
  } else {
    year = fmt::format("{}{:06d}", t.year < 0 ? '-' : '+', t.year < 0 ? -t.year : t.year);
  }
  std::string out = fmt::format("{}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}", year, t.month, t.day, t.hour,
                                t.minute, t.second, t.micro / 1000);
  if (t.micro % 1000 != 0) out += fmt::format("{:03d}", t.micro % 1000);
  // Without the Z the text reads back as local time.
  if (date.utc) out += 'Z';
  return out;
}

std::optional<std::string> date_to_json(const std::optional<DateTime>& date) {
  if (!date) return std::nullopt;
  return date_to_json_text(*date);
}

std::string date_to_utc_json_text(const DateTime& date) {
  return date_to_json_text(date.to_utc());
}

}  // namespace app
