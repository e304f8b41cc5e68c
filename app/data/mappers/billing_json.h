// Billing replies of the HTTPS side channel: promo codes and plan
// revisions.
#pragma once

#include <vector>

#include "app/data/models/wire_json.h"
#include "app/domain/entities/plan_revision.h"
#include "app/domain/entities/promo_code.h"

namespace app {

// Texts "" and numbers 0 when missing; "is_active" only for the JSON true.
// "valid_from" and "valid_until" must be ISO 8601 date-times (taken as
// local dates); otherwise WireFormatError.
PromoCode promo_code_from_json(const WireJson& json);

// "items" (objects only), "total" (the item count when missing), "page" and
// "total_pages" (1 when missing).
PaginatedPromoCodes promo_page_from_json(const WireJson& json);

// The revisions of {"items": [...]}, those without an id dropped; anything
// else gives none.
std::vector<PlanRevision> plan_revisions_from_payload(const WireJson& payload);

}  // namespace app
