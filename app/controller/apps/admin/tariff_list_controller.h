// The administrators' tariff plans (route "/app/admin/tariffs"): paged from
// the server with the table's search, selected among the loaded rows,
// created, given dated changes (revisions), activated, deactivated and
// deleted one by one or as a selection, and the service-wide billing policy
// (default plan, beta plan). Only failures are reported; a batch's
// per-item errors show with the count done and answer false. No GTK.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/billing_plan.h"

namespace app {

class BillingUseCases;

// The tariff operations of the billing family the list runs.
struct TariffOperations {
  std::function<Task<PaginatedBillingPlans>(std::int64_t page_size, std::int64_t page,
                                            std::optional<std::string> search)>
      list;
  std::function<Task<BillingPlan>(std::string id)> get;
  std::function<Task<std::string>(PlanDraft)> create;
  std::function<Task<std::string>(std::string id, PlanTerms)> update;
  std::function<Task<std::vector<PlanRevision>>(std::string id)> revisions;
  std::function<Task<std::string>(PlanRevisionChange)> update_revision;
  std::function<Task<std::string>(std::string plan_id, std::string revision_id)> delete_revision;
  std::function<Task<std::string>(std::string id)> activate, deactivate, remove;
  std::function<Task<BatchResult>(std::vector<std::string> ids)> activate_batch, deactivate_batch,
      remove_batch;
  std::function<Task<BillingPolicy>()> get_policy;
  std::function<Task<BillingPolicy>(BillingPolicy)> save_policy;
  std::function<Task<std::string>(std::string id, bool purchasable)> set_purchasable;
};
TariffOperations tariff_operations(BillingUseCases& use_cases);

// What the plan card saves.
struct PlanCard {
  bool is_active = false;
  bool is_default = false;
  bool is_beta = false;
  bool hide_from_sale = false;
  std::optional<int> beta_period_days;
};

// What a plan row's status shows: "inactive", "revision_scheduled" or
// "active". An unfolded plan whose later change is in effect shows inactive
// (that change shows active); folded it never does.
const char* tariff_plan_status(const BillingPlan& plan, bool expanded);
// The status of change `index` of a plan's changes (oldest first) at `now`:
// the last one in effect is "active", later ones "revision_scheduled",
// earlier ones and every change of an inactive plan "inactive".
const char* tariff_revision_status(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                   std::size_t index, const DateTime& now);
// From when the plan row says the plan applies: with its changes read (not
// empty), the time they give; otherwise the plan's effective time; the
// creation time when there is none.
std::optional<DateTime> tariff_plan_effective_at(const BillingPlan& plan,
                                                 const std::vector<PlanRevision>* revisions);

class TariffListController : public PagedCatalogController<BillingPlan, std::string> {
 public:
  static constexpr const char* kTag = "admin_tariff_list";
  static constexpr const char* kTableRegion = "tariff_list_table";
  static constexpr const char* kToolbarRegion = "tariff_list_toolbar";
  static constexpr const char* kPolicyRegion = "tariff_list_policy";
  static constexpr const char* kCreateKey = "__create__";

  // Without `operations` they are bound to the billing use cases of the
  // service locator at on_init.
  explicit TariffListController(AppearanceNotifier& appearance,
                                std::optional<TariffOperations> operations = std::nullopt,
                                CatalogNotices notices = catalog_notices());

  void on_init() override;
  // As the header's reload does: the billing policy and page 1.
  void reload_after_change() override {
    run_detached(*this, load_policy());
    run_detached(*this, load());
  }

  const std::optional<BillingPolicy>& policy() const noexcept { return policy_; }
  // The active plans among the first 100 of the whole list: the candidates
  // for the default and beta roles.
  const std::vector<BillingPlan>& active_plans() const noexcept { return active_plans_; }

  // The name; a plan that is not on sale says it is granted only.
  std::string plan_display_name(const BillingPlan& plan) const;
  bool is_default_plan(const std::string& id) const;
  bool is_beta_plan(const std::string& id) const;
  bool can_deactivate_plan(const std::string& id) const { return !is_default_plan(id) && !is_beta_plan(id); }
  // Failures are the caller's.
  Work<std::vector<PlanRevision>> load_revisions(std::string id);

  // The changes unfolded under a plan's row: read on demand, kept per plan
  // for the controller's life; a failed read keeps an empty list, silently.
  bool can_expand(const std::string& id) const;
  bool is_expanded(const std::string& id) const { return expanded_.contains(id); }
  bool revisions_loading(const std::string& id) const { return loading_.contains(id); }
  // None until read.
  const std::vector<PlanRevision>* cached_revisions(const std::string& id) const;
  // Folds an unfolded plan, else unfolds it (its changes read when none are
  // kept). Ignored while its changes are being read.
  Work<void> toggle_revisions(std::string id);
  // After the plans changed in place: the kept changes of the unfolded plans
  // are dropped, then read again one plan after another (reload_expanded);
  // those of folded plans stay.
  void drop_expanded_revisions();
  Work<void> reload_expanded();

  Work<bool> activate(std::string id);
  Work<bool> deactivate(std::string id);
  Work<bool> remove(std::string id);
  Work<bool> activate_batch(std::vector<std::string> ids);
  Work<bool> deactivate_batch(std::vector<std::string> ids);
  Work<bool> remove_batch(std::vector<std::string> ids);
  Work<bool> create(PlanDraft draft);
  // A new dated change of the plan.
  Work<bool> update_plan(std::string id, PlanTerms terms);
  // Edits a change that is still scheduled.
  Work<bool> update_revision(PlanRevisionChange change);
  Work<bool> delete_revision(std::string plan_id, std::string revision_id);

  Work<void> load_policy();
  // `policy` with beta off loses its beta plan and days. The beta plan goes
  // on sale unless `hide_beta`; a plan that stops being the beta plan goes
  // back on sale. A failure after the policy was saved reads the policy and
  // the plans again and answers false.
  Work<bool> save_policy(BillingPolicy policy, bool hide_beta);
  Work<bool> set_default_plan(std::string id);
  Work<bool> save_plan_card(std::string id, PlanCard card);

 protected:
  std::string key_of(const BillingPlan& plan) const override { return plan.id; }
  Task<CatalogPage<BillingPlan>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string id) override;
  Task<BatchResult> delete_batch(std::vector<std::string> ids) override;

 private:
  // A plan, or its change, altered in place: its row is read again.
  Task<bool> run_in_place(std::string id, Task<std::string> call, const char* failed_key);
  // The row read again; a failure keeps the old one, silently.
  Task<void> replace_plan(std::string id);
  void set_purchasable_locally(const std::string& id, bool purchasable);
  const BillingPlan* active_plan(const std::string& id) const;
  void update_policy_and_table();
  const TariffOperations& operations();

  // A plan's changes; none when the read failed.
  Task<std::vector<PlanRevision>> read_revisions(std::string id);

  std::optional<TariffOperations> operations_;
  std::optional<BillingPolicy> policy_;
  std::vector<BillingPlan> active_plans_;
  std::map<std::string, std::vector<PlanRevision>> revisions_;
  std::set<std::string> expanded_;
  std::set<std::string> loading_;
};

}  // namespace app
