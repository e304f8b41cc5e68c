#include "app/controller/profile/account_deletion_rules.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace app {

bool shows_workspace_balance(const std::string& balance) {
  std::string text = balance;
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  const auto begin = text.find_first_not_of(" \t");
  const auto end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  text = text.substr(begin, end - begin + 1);
  char* stop = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) return false;
  return value > 0;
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
