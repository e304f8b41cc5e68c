// Tariff plans, their dated revisions and the service-wide billing policy.
// Distinct from the protocol messages quenlo::BillingPlan and
// quenlo::BillingPolicy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/plan_revision.h"

namespace app {

struct BillingPlan {
  std::string id;
  std::string name;
  std::string description;
  std::string price;  // decimal text, as the server formats it
  // None when the server sends none (an unlimited period), never 0.
  std::optional<int> period_days;
  std::optional<int> max_members;
  bool is_active = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  // From when the plan's current terms apply.
  std::optional<DateTime> effective_at;
  int revision_count = 0;
  bool expandable = false;
  bool superseded = false;
  bool awaiting_effective = false;
  bool purchasable = false;
  bool operator==(const BillingPlan&) const = default;
};

using PaginatedBillingPlans = Paginated<BillingPlan>;

struct BillingPolicy {
  std::string default_plan_id;
  bool beta_enabled = false;
  std::optional<std::string> beta_plan_id;
  std::optional<int> beta_period_days;
  bool operator==(const BillingPolicy&) const = default;
};

// A new plan. With an effective time it is created to take effect then;
// without one it applies at once.
struct PlanDraft {
  std::string name;
  std::string description;
  std::string price;  // decimal text
  std::optional<std::int64_t> period_days;
  std::optional<std::int64_t> max_members;
  std::optional<DateTime> effective_at;
};

// A plan's terms from a given time on: a dated change of the plan (its
// current name and description travel along) or a plan created to take
// effect later.
struct PlanTerms {
  std::string name;
  std::string description;
  std::string price;  // decimal text
  std::optional<std::int64_t> period_days;
  std::optional<std::int64_t> max_members;
  DateTime effective_at;
};

// A change of one revision of a plan; the period and member limit are sent
// only when given.
struct PlanRevisionChange {
  std::string plan_id;
  std::string revision_id;
  std::string price;  // decimal text
  std::optional<std::int64_t> period_days;
  std::optional<std::int64_t> max_members;
  DateTime effective_at;
};

// What a plan's revision list says about its terms (revision_flags_for).
struct PlanRevisionFlags {
  bool has_changes = false;
  bool later_revision_in_effect = false;
  bool initial_pending = false;
  std::optional<DateTime> effective_at;
  bool operator==(const PlanRevisionFlags&) const = default;
};

// The flags of a plan and its revisions (oldest first) at `now`. The first
// revision is the plan's initial one when it was created no later than 2 s
// after the plan (both creation times known). An empty list gives all false
// and no time.
PlanRevisionFlags revision_flags_for(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                     const DateTime& now);
PlanRevisionFlags revision_flags_for(const BillingPlan& plan, const std::vector<PlanRevision>& revisions);

// The revisions when they hold changes of the plan's terms, else none.
std::vector<PlanRevision> tariff_changes(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                         const DateTime& now);
std::vector<PlanRevision> tariff_changes(const BillingPlan& plan, const std::vector<PlanRevision>& revisions);

}  // namespace app
