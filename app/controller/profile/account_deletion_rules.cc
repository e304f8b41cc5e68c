#include "app/controller/profile/account_deletion_rules.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "app/utils/decimal/decimal.h"

namespace app {

bool shows_workspace_balance(const std::string& balance) {
  // A balance is money: read exactly, "," taken as the decimal point.
  std::string text = balance;
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  const std::optional<Decimal> value = Decimal::parse(text);
  return value && value->sign() > 0;
}

std::string format_subscription_end(const DateTime& time) {
  std::int64_t seconds = time.micros / 1000000;
  std::int64_t micros = time.micros % 1000000;
  if (micros < 0) {
    micros += 1000000;
    seconds -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(micros / 1000));
  std::string out = text;
  if (micros % 1000 != 0) {
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(micros % 1000));
    out += text;
  }
  return out;
}

}  // namespace app
