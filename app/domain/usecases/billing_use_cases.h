// What the workspace billing screens and the billing administration call.
#pragma once

#include "app/domain/repositories/billing_repository.h"

namespace app {

// Plans, promo codes, subscriptions and the administrators' holds all go through one repository,
// and no result is cached, so a screen that changes something and wants fresh lists has to ask
// again. Batch methods pass their whole list in a single repository call instead of looping over
// the single-item ones, and an empty list is forwarded too.
class BillingUseCases {
 public:
  explicit BillingUseCases(BillingRepository& repository) : repository_(repository) {}

  Task<BillingPolicy> get_billing_policy() { return repository_.get_billing_policy(); }
  // Sends the beta plan only when not empty and the beta period only when
  // given; answers the policy as stored.
  Task<BillingPolicy> save_billing_policy(BillingPolicy policy) {
    return repository_.save_billing_policy(std::move(policy));
  }
  // Answers a string rather than the plan; a caller that needs the changed plan reads it with
  // get_plan.
  Task<std::string> set_plan_purchasable(std::string id, bool purchasable) {
    return repository_.set_plan_purchasable(std::move(id), purchasable);
  }
  Task<BillingPlan> get_plan(std::string id) { return repository_.get_plan(std::move(id)); }
  // The size comes before the page, and swapped integers would still compile: list_plans(50, 2)
  // asks for page 2 with 50 rows a page. To filter by workspace alone, the two middle arguments
  // must be spelled out, as in list_plans(20, std::nullopt, std::nullopt, id).
  Task<PaginatedBillingPlans> list_plans(std::int64_t page_size,
                                         std::optional<std::int64_t> page = std::nullopt,
                                         std::optional<std::string> search = std::nullopt,
                                         std::optional<std::string> workspace_id = std::nullopt) {
    return repository_.list_plans(page_size, page, std::move(search), std::move(workspace_id));
  }
  // With an effective time the plan takes effect then; without, at once.
  Task<std::string> create_plan(PlanDraft draft) { return repository_.create_plan(std::move(draft)); }
  // A dated change of the plan's terms.
  Task<std::string> update_plan(std::string id, PlanTerms terms) {
    return repository_.update_plan(std::move(id), std::move(terms));
  }
  Task<std::vector<PlanRevision>> list_plan_revisions(std::string plan_id) {
    return repository_.list_plan_revisions(std::move(plan_id));
  }
  Task<std::string> update_plan_revision(PlanRevisionChange change) {
    return repository_.update_plan_revision(std::move(change));
  }
  // Both ids are plain strings, so the compiler does not catch them swapped: plan first, revision
  // second.
  Task<std::string> delete_plan_revision(std::string plan_id, std::string revision_id) {
    return repository_.delete_plan_revision(std::move(plan_id), std::move(revision_id));
  }
  Task<std::string> activate_plan(std::string id) { return repository_.activate_plan(std::move(id)); }
  Task<std::string> de_activate_plan(std::string id) { return repository_.de_activate_plan(std::move(id)); }
  Task<std::string> delete_plan(std::string id) { return repository_.delete_plan(std::move(id)); }
  Task<BatchResult> activate_plan_batch(std::vector<std::string> ids) {
    return repository_.activate_plan_batch(std::move(ids));
  }
  Task<BatchResult> de_activate_plan_batch(std::vector<std::string> ids) {
    return repository_.de_activate_plan_batch(std::move(ids));
  }
  Task<BatchResult> delete_plan_batch(std::vector<std::string> ids) {
    return repository_.delete_plan_batch(std::move(ids));
  }

  // Pages of 20.
  Task<PaginatedPromoCodes> list_promos(std::int64_t page, std::optional<std::string> search = std::nullopt) {
    // Only the page and the search text are passed; a caller cannot choose the page size here,
    // unlike in list_plans.
    return repository_.list_promos(page, std::move(search));
  }
  // Creating and updating answer a promo code, whereas activating, deactivating and deleting a
  // single one answer only a string.
  Task<PromoCode> create_promo(PromoCodeDraft draft) { return repository_.create_promo(std::move(draft)); }
  Task<PromoCode> update_promo(PromoCodeChange change) { return repository_.update_promo(std::move(change)); }
  Task<std::string> activate_promo(std::string id) { return repository_.activate_promo(std::move(id)); }
  Task<std::string> deactivate_promo(std::string id) { return repository_.deactivate_promo(std::move(id)); }
  Task<std::string> delete_promo(std::string id) { return repository_.delete_promo(std::move(id)); }
  Task<BatchResult> activate_promo_batch(std::vector<std::string> ids) {
    return repository_.activate_promo_batch(std::move(ids));
  }
  Task<BatchResult> deactivate_promo_batch(std::vector<std::string> ids) {
    return repository_.deactivate_promo_batch(std::move(ids));
  }
  Task<BatchResult> delete_promo_batch(std::vector<std::string> ids) {
    return repository_.delete_promo_batch(std::move(ids));
  }

  Task<SubscriptionsList> list_subscriptions(std::string workspace_id) {
    return repository_.list_subscriptions(std::move(workspace_id));
  }
  // No promo code is offered with a plan change.
  Task<PlanChangeResult> change_plan(std::string plan_id, bool refund_statement_accepted,
                                     std::string workspace_id) {
    // The flag is passed on even when it is false; no check happens at this level.
    return repository_.change_plan(std::move(plan_id), refund_statement_accepted, std::move(workspace_id));
  }
  // Takes the action plus two optional details that share one type, so the order matters: the new
  // owner's email, then the plan. Neither has a default, so a caller without one writes
  // std::nullopt, and no check here ties a given detail to the action.
  Task<RefundStatementPreview> preview_refund_statement(RefundStatementAction action,
                                                        std::optional<std::string> new_owner_email,
                                                        std::optional<std::string> plan_id,
                                                        std::string workspace_id) {
    return repository_.preview_refund_statement(action, std::move(new_owner_email), std::move(plan_id),
                                                std::move(workspace_id));
  }
  // Needs the invoice id alone, with no workspace id, and answers an invoice rather than a plain
  // string.
  Task<BillingInvoice> pay_invoice(std::string invoice_id) {
    return repository_.pay_invoice(std::move(invoice_id));
  }
  Task<std::vector<BillingInvoice>> list_invoices(std::string workspace_id) {
    return repository_.list_invoices(std::move(workspace_id));
  }
  Task<std::vector<BillingPayment>> list_payments(std::string workspace_id) {
    return repository_.list_payments(std::move(workspace_id));
  }
  // The refund amount text; the administrators' screen passes "none" unless
  // another mode is chosen.
  Task<std::string> admin_set_plan(std::string plan_id, std::string refund_mode, std::string workspace_id) {
    // Three strings in a row: plan, refund mode, workspace. A swap would compile and be forwarded
    // unnoticed.
    return repository_.admin_set_plan(std::move(plan_id), std::move(refund_mode), std::move(workspace_id));
  }
  // Several workspaces go in and a single BillingNumbers comes back, not one per id.
  Task<BillingNumbers> my_billing_numbers(std::vector<std::string> workspace_ids) {
    return repository_.my_billing_numbers(std::move(workspace_ids));
  }
  Task<std::vector<AdminBillingCard>> lookup_admin_billing(std::optional<std::int64_t> user_no,
                                                           std::optional<std::int64_t> workspace_no) {
    // Both filters are small values, so they are copied rather than moved. With both empty the
    // call still goes out.
    return repository_.lookup_admin_billing(user_no, workspace_no);
  }
  // The comment comes first and the workspace second. Like the refund and release calls below, it
  // answers an AdminBillingCard, so the caller gets a card back without a separate lookup.
  Task<AdminBillingCard> admin_hold_workspace(std::string comment, std::string workspace_id) {
    return repository_.admin_hold_workspace(std::move(comment), std::move(workspace_id));
  }
  Task<AdminBillingCard> admin_refund_frozen(std::string workspace_id) {
    return repository_.admin_refund_frozen(std::move(workspace_id));
  }
  Task<AdminBillingCard> admin_release_hold(std::string workspace_id) {
    return repository_.admin_release_hold(std::move(workspace_id));
  }

 private:
  BillingRepository& repository_;
};

}  // namespace app
