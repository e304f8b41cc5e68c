// An anonymous visitor's cookie consent record from the public web site.
#pragma once

#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

struct AnonymousCookieConsent {
  std::string consent_id;
  std::string action;
  std::optional<std::string> ip;
  std::optional<std::string> user_agent;
  std::optional<std::string> page_url;
  std::optional<DateTime> created_at;  // UTC
  bool operator==(const AnonymousCookieConsent&) const = default;
};

}  // namespace app
