/*
 * Judges from a plan's dated revisions whether its terms have changed and from when they apply.
 * The flags are worked out first, and tariff_changes passes the list on or drops it by has_changes
 * alone. Revisions must come oldest first, because only the front one is tested as the initial
 * one.
 */
#include "app/domain/entities/billing_plan.h"

#include <chrono>

namespace app {
namespace {

constexpr std::int64_t kInitialRevisionSlackMicros = 2'000'000;

DateTime now_utc() {
  return DateTime::from_time_point(std::chrono::system_clock::now(), true);
}

// An unknown creation time counts as not initial. For a plan created at 10 s, a first revision
// created at 12 s still passes.
bool first_is_initial(const BillingPlan& plan, const std::vector<PlanRevision>& revisions) {
  if (revisions.empty() || !plan.created_at || !revisions.front().created_at) return false;
  return revisions.front().created_at->micros <= plan.created_at->micros + kInitialRevisionSlackMicros;
}

}  // namespace

PlanRevisionFlags revision_flags_for(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                     const DateTime& now) {
  if (revisions.empty()) return {};
  const bool initial = first_is_initial(plan, revisions);
  std::size_t in_effect = 0;
  bool later_in_effect = false;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    if (revisions[i].effective_at.micros > now.micros) continue;
    ++in_effect;
    if (i != 0 || !initial) later_in_effect = true;
  }
  PlanRevisionFlags flags;
  flags.later_revision_in_effect = later_in_effect;
  // Only a lone initial revision already in effect means no changes; a lone initial one still to
  // come counts as a change.
  flags.has_changes = !(revisions.size() == 1 && in_effect == 1 && initial);
  flags.initial_pending = in_effect == 0 && initial;
  flags.effective_at = initial ? std::optional<DateTime>(revisions.front().effective_at) : plan.created_at;
  return flags;
}

PlanRevisionFlags revision_flags_for(const BillingPlan& plan, const std::vector<PlanRevision>& revisions) {
  return revision_flags_for(plan, revisions, now_utc());
}

std::vector<PlanRevision> tariff_changes(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                         const DateTime& now) {
  if (revision_flags_for(plan, revisions, now).has_changes) return revisions;
  return {};
}

std::vector<PlanRevision> tariff_changes(const BillingPlan& plan,
                                         const std::vector<PlanRevision>& revisions) {
  return tariff_changes(plan, revisions, now_utc());
}

}  // namespace app
