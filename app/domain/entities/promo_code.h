// Promo codes of the billing administration.
#pragma once

#include <cstdint>
#include <string>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"

namespace app {

struct PromoCode {
  std::string id;
  std::string code;
  std::string source;
  std::int64_t discount_percent = 0;
  DateTime valid_from;   // local
  DateTime valid_until;  // local
  bool is_active = false;
  std::int64_t redemption_count = 0;
  bool operator==(const PromoCode&) const = default;
};

using PaginatedPromoCodes = Paginated<PromoCode>;

// A new promo code.
struct PromoCodeDraft {
  std::string code;
  std::int64_t discount_percent = 0;
  std::string source;
  DateTime valid_from;
  DateTime valid_until;
};

// A change of a promo code; its code stays as it is.
struct PromoCodeChange {
  std::string id;
  std::int64_t discount_percent = 0;
  bool is_active = false;
  std::string source;
  DateTime valid_from;
  DateTime valid_until;
};

}  // namespace app
