// The administrators' tariff plans (route "/app/admin/tariffs"): paged from
// the server with the table's search, selected among the loaded rows,
// created, given dated changes (revisions), activated, deactivated and
// deleted one by one or as a selection, and the service-wide billing policy
// (default plan, beta plan). Only failures are reported; a batch's
// per-item errors show its first text and answer false. No GTK.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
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
  Task<std::vector<PlanRevision>> load_revisions(std::string id);

  Task<bool> activate(std::string id);
  Task<bool> deactivate(std::string id);
  Task<bool> remove(std::string id);
  Task<bool> activate_batch(std::vector<std::string> ids);
  Task<bool> deactivate_batch(std::vector<std::string> ids);
  Task<bool> remove_batch(std::vector<std::string> ids);
  Task<bool> create(PlanDraft draft);
  // A new dated change of the plan.
  Task<bool> update_plan(std::string id, PlanTerms terms);
  // Edits a change that is still scheduled.
  Task<bool> update_revision(PlanRevisionChange change);
  Task<bool> delete_revision(std::string plan_id, std::string revision_id);

  Task<void> load_policy();
  // `policy` with beta off loses its beta plan and days. The beta plan goes
  // on sale unless `hide_beta`; a plan that stops being the beta plan goes
  // back on sale.
  Task<bool> save_policy(BillingPolicy policy, bool hide_beta);
  Task<bool> set_default_plan(std::string id);
  Task<bool> save_plan_card(std::string id, PlanCard card);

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

  std::optional<TariffOperations> operations_;
  std::optional<BillingPolicy> policy_;
  std::vector<BillingPlan> active_plans_;
};

}  // namespace app
