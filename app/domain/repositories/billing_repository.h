// Billing: tariff plans and their revisions, the billing policy, promo
// codes, subscriptions, plan changes, invoices and payments, public billing
// numbers and the administrators' billing cards. Every operation checks the
// account token first; text results are the server's messages unless said
// otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/promo_code.h"

namespace app {

// Abstract boundary between billing callers and whatever carries out the calls: it holds no state
// and each operation is pure virtual, handing its result back through a Task. Strings, lists and
// drafts are taken by value, so an implementation can own them for as long as the task runs. Plan
// writes answer with text or a BatchResult, so a caller that needs the resulting plan reads it
// again through get_plan or list_plans.
class BillingRepository {
 public:
  // Virtual so that deleting an implementation through a pointer to this interface runs its own
  // destructor.
  virtual ~BillingRepository() = default;

  virtual Task<BillingPolicy> get_billing_policy() = 0;
  // The policy as the server stored it.
  virtual Task<BillingPolicy> save_billing_policy(BillingPolicy policy) = 0;
  // Takes the wanted state rather than toggling, so repeating a call asks for the same state.
  virtual Task<std::string> set_plan_purchasable(std::string id, bool purchasable) = 0;
  virtual Task<BillingPlan> get_plan(std::string id) = 0;
  // The size comes before the page, and swapped integers still compile: list_plans(20, 3, ...)
  // asks for page 3 with 20 plans a page. list_promos takes the page first and no size.
  virtual Task<PaginatedBillingPlans> list_plans(std::int64_t page_size, std::optional<std::int64_t> page,
                                                 std::optional<std::string> search,
                                                 std::optional<std::string> workspace_id) = 0;
  virtual Task<std::string> create_plan(PlanDraft draft) = 0;
  virtual Task<std::string> update_plan(std::string id, PlanTerms terms) = 0;
  // Oldest first.
  virtual Task<std::vector<PlanRevision>> list_plan_revisions(std::string plan_id) = 0;
  virtual Task<std::string> update_plan_revision(PlanRevisionChange change) = 0;
  // Both ids are plain strings, so the compiler won't catch a swap: the plan comes first, then its
  // revision.
  virtual Task<std::string> delete_plan_revision(std::string plan_id, std::string revision_id) = 0;
  virtual Task<std::string> activate_plan(std::string id) = 0;
  virtual Task<std::string> de_activate_plan(std::string id) = 0;
  virtual Task<std::string> delete_plan(std::string id) = 0;
  // The server's count and per-item errors.
  virtual Task<BatchResult> activate_plan_batch(std::vector<std::string> ids) = 0;
  // A finished task doesn't mean that every id succeeded; callers must look at the per-item errors
  // too.
  virtual Task<BatchResult> de_activate_plan_batch(std::vector<std::string> ids) = 0;
  virtual Task<BatchResult> delete_plan_batch(std::vector<std::string> ids) = 0;

  virtual Task<PaginatedPromoCodes> list_promos(std::int64_t page, std::optional<std::string> search) = 0;
  // Unlike the plan writes, creating or updating a promo code returns the entity itself, so no
  // second read is needed to get it.
  virtual Task<PromoCode> create_promo(PromoCodeDraft draft) = 0;
  virtual Task<PromoCode> update_promo(PromoCodeChange change) = 0;
  virtual Task<std::string> activate_promo(std::string id) = 0;
  virtual Task<std::string> deactivate_promo(std::string id) = 0;
  virtual Task<std::string> delete_promo(std::string id) = 0;
  virtual Task<BatchResult> activate_promo_batch(std::vector<std::string> ids) = 0;
  virtual Task<BatchResult> deactivate_promo_batch(std::vector<std::string> ids) = 0;
  virtual Task<BatchResult> delete_promo_batch(std::vector<std::string> ids) = 0;

  virtual Task<SubscriptionsList> list_subscriptions(std::string workspace_id) = 0;
  virtual Task<PlanChangeResult> change_plan(std::string plan_id, bool refund_statement_accepted,
                                             std::string workspace_id) = 0;
  // The two optional texts are adjacent and of one type: the e-mail goes before the plan id, with
  // std::nullopt holding the place of an absent one.
  virtual Task<RefundStatementPreview> preview_refund_statement(RefundStatementAction action,
                                                                std::optional<std::string> new_owner_email,
                                                                std::optional<std::string> plan_id,
                                                                std::string workspace_id) = 0;
  virtual Task<BillingInvoice> pay_invoice(std::string invoice_id) = 0;
  virtual Task<std::vector<BillingInvoice>> list_invoices(std::string workspace_id) = 0;
  virtual Task<std::vector<BillingPayment>> list_payments(std::string workspace_id) = 0;
  // The refund amount text.
  virtual Task<std::string> admin_set_plan(std::string plan_id, std::string refund_mode,
                                           std::string workspace_id) = 0;
  virtual Task<BillingNumbers> my_billing_numbers(std::vector<std::string> workspace_ids) = 0;
  // Position tells the two numbers apart: lookup_admin_billing(std::nullopt, 42) passes workspace
  // number 42 and no user number. The result is a list, so callers must handle an empty one.
  virtual Task<std::vector<AdminBillingCard>> lookup_admin_billing(
      std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) = 0;
  // The comment precedes the workspace id, and both are strings.
  virtual Task<AdminBillingCard> admin_hold_workspace(std::string comment, std::string workspace_id) = 0;
  virtual Task<AdminBillingCard> admin_refund_frozen(std::string workspace_id) = 0;
  virtual Task<AdminBillingCard> admin_release_hold(std::string workspace_id) = 0;
};

}  // namespace app
