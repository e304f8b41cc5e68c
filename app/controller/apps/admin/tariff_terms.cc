/*
 * Turns instants into Moscow wall-clock dates and back, and turns the texts of a plan dialog into
 * checked terms. Both directions of the conversion use one fixed offset, so a Moscow date and
 * minute survives the round trip. The term check trims every text first, stops at the first field
 * it refuses, and otherwise returns the terms with both error strings empty.
 */
#include "app/controller/apps/admin/tariff_terms.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr std::int64_t kMoscowOffset = 10800;  // seconds

// Rounds towards minus infinity, where plain division rounds towards zero: -1 microsecond gives
// second -1, not 0.
std::int64_t floor_seconds(std::int64_t micros) {
  return micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
}

// The whole text must be a number: "12a" stops early and gives none, as do an empty text and a
// value beyond 64 bits. "-5" does parse, so callers check the sign themselves.
std::optional<std::int64_t> whole_number(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

TariffTermsCheck refused(const char* field, const char* key) {
  return TariffTermsCheck{std::nullopt, field, key};
}

}  // namespace

MoscowTime moscow_of(const DateTime& time) {
  using namespace std::chrono;
  // The offset goes in before the split into day and clock, so 21:30 UTC on 31 December reads
  // 00:30 on 1 January.
  const sys_seconds at{seconds{floor_seconds(time.micros) + kMoscowOffset}};
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  return MoscowTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day())),
                    static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count())};
}

DateTime from_moscow(const MoscowTime& m) {
  using namespace std::chrono;
  const sys_days day{year{m.year} / month{static_cast<unsigned>(m.month)} /
                     std::chrono::day{static_cast<unsigned>(m.day)}};
  const std::int64_t s =
      day.time_since_epoch().count() * 86400 + m.hour * 3600 + m.minute * 60 - kMoscowOffset;
  return DateTime::in_utc(s * 1000000);
}

std::string moscow_text(const DateTime& time) {
  const MoscowTime m = moscow_of(time);
  char out[40];
  std::snprintf(out, sizeof out, "%02d.%02d.%d %02d:%02d", m.day, m.month, m.year, m.hour, m.minute);
  return out;
}

DateTime whole_minute(const DateTime& time) {
  const std::int64_t s = floor_seconds(time.micros);
  // Rounds down before 1970 too: second -61 gives -120, while -60 stays -60.
  const std::int64_t minute = s >= 0 ? s / 60 * 60 : -((-s + 59) / 60 * 60);
  return DateTime{minute * 1000000, time.utc};
}

TariffTermsCheck check_tariff_terms(const TariffTermsText& text, bool name_required) {
  TariffTerms terms;
  terms.name = text::trim(text.name);
  terms.description = text::trim(text.description);
  const std::string price = text::trim(text.price);
  const std::string period = text::trim(text.period);
  const std::string members = text::trim(text.max_members);
  if (name_required && terms.name.empty()) return refused("name", "admin_tariff_fields_required");
  if (price.empty()) return refused("price", "admin_tariff_fields_required");
  // The server judges the price: it is sent as typed.
  terms.price = price;
  if (!period.empty()) {
    const std::optional<std::int64_t> days = whole_number(period);
    if (!days || *days < 0) return refused("period", "admin_tariff_period_invalid");
    // "0" passes the check but leaves the period unset, just as a blank text does.
    if (*days > 0) terms.period_days = days;
  }
  if (!members.empty()) {
    const std::optional<std::int64_t> limit = whole_number(members);
    if (!limit || *limit < 0) return refused("max_members", "admin_tariff_max_members_invalid");
    terms.max_members = limit;
  }
  return TariffTermsCheck{std::move(terms), "", ""};
}

}  // namespace app
