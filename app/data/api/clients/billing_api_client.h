// BillingService: tariff plans, subscriptions, invoices and promo codes.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;
};

}  // namespace app
