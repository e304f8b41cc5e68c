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
  return local_date_time_micros(time);
}

}  // namespace app
