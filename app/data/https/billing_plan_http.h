// Dated plan changes over the HTTPS side channel: creating a plan that takes
// effect at a given time, changing a plan's terms, and a plan's revisions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/https/https_side_channel.h"
#include "app/domain/entities/billing_plan.h"

namespace app {

struct BillingPlanHttp {
  // The reply's message text.
  static Task<std::string> create(HttpsSideChannel& http, std::string token, PlanTerms terms);
  static Task<std::string> update(HttpsSideChannel& http, std::string token, std::string plan_id,
                                  PlanTerms terms);
  static Task<std::vector<PlanRevision>> list_revisions(HttpsSideChannel& http, std::string token,
                                                        std::string plan_id);
};

// {"name", "description", "price"}, "period_days" and "max_members" only
// when given, then "effective_at" in UTC.
WireJson plan_terms_body(const PlanTerms& terms);

}  // namespace app
