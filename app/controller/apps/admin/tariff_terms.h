// A tariff plan's terms as typed in its dialogs, checked before they are
// sent, and the Moscow time in which plans take effect: UTC plus exactly
// three hours, no daylight-saving rule. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

struct MoscowTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};

MoscowTime moscow_of(const DateTime& time);
// The instant of a Moscow date and time, whole minute.
DateTime from_moscow(const MoscowTime& time);
// "dd.MM.yyyy HH:mm".
std::string moscow_text(const DateTime& time);
// Seconds and smaller units dropped.
DateTime whole_minute(const DateTime& time);

struct TariffTermsText {
  std::string name;  // only where the dialog asks for it
  std::string description;
  std::string price;
  std::string period;
  std::string max_members;
};

struct TariffTerms {
  std::string name;
  std::string description;
  std::string price;  // exact decimal text
  std::optional<std::int64_t> period_days;
  std::optional<std::int64_t> max_members;
};

// Either the terms or the field refused and its message key.
struct TariffTermsCheck {
  std::optional<TariffTerms> terms;
  std::string field;  // "name", "price", "period", "max_members"
  std::string error_key;
};

// Texts trimmed; name (when `name_required`) and price required, the price
// an exact decimal not below 0; a period of 0 is no period; a member limit
// of 0 stays 0, and one that cannot be read is refused rather than sent as
// unlimited.
TariffTermsCheck check_tariff_terms(const TariffTermsText& text, bool name_required);

}  // namespace app
