// BillingRepositoryImpl: the billing family over "authorizedClient", with
// the account-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/billing_repository.h"

namespace app {

// Callers reach billing through the BillingRepository interface, and the class is final, so a
// signature change has to be made in the base as well or the override no longer compiles. Text,
// lists and drafts are taken by value, which lets a coroutine keep its own copies while the
// caller's variables go away.
class BillingRepositoryImpl final : public BillingRepository {
 public:
  // Stores references and takes no ownership: both the client and the token manager must outlive
  // this repository and every task it has handed out.
  BillingRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<BillingPolicy> get_billing_policy() override;
  Task<BillingPolicy> save_billing_policy(BillingPolicy policy) override;
  Task<std::string> set_plan_purchasable(std::string id, bool purchasable) override;
  Task<BillingPlan> get_plan(std::string id) override;
  // The size comes first and is required, while the page is optional. An int64 converts silently
  // to an optional, so list_plans(2, 50, ...) compiles and means page 50 with 2 plans a page.
  Task<PaginatedBillingPlans> list_plans(std::int64_t page_size, std::optional<std::int64_t> page,
                                         std::optional<std::string> search,
                                         std::optional<std::string> workspace_id) override;
  Task<std::string> create_plan(PlanDraft draft) override;
  Task<std::string> update_plan(std::string id, PlanTerms terms) override;
  Task<std::vector<PlanRevision>> list_plan_revisions(std::string plan_id) override;
  Task<std::string> update_plan_revision(PlanRevisionChange change) override;
  // Both ids are plain strings, so only their order, plan first and then revision, tells them
  // apart.
  Task<std::string> delete_plan_revision(std::string plan_id, std::string revision_id) override;
  Task<std::string> activate_plan(std::string id) override;
  Task<std::string> de_activate_plan(std::string id) override;
  Task<std::string> delete_plan(std::string id) override;
  // The batch forms return a BatchResult where the single forms return a string, so a caller
  // cannot treat one as a loop over the other.
  Task<BatchResult> activate_plan_batch(std::vector<std::string> ids) override;
  Task<BatchResult> de_activate_plan_batch(std::vector<std::string> ids) override;
  Task<BatchResult> delete_plan_batch(std::vector<std::string> ids) override;

  Task<PaginatedPromoCodes> list_promos(std::int64_t page, std::optional<std::string> search) override;
  Task<PromoCode> create_promo(PromoCodeDraft draft) override;
  Task<PromoCode> update_promo(PromoCodeChange change) override;
  Task<std::string> activate_promo(std::string id) override;
  Task<std::string> deactivate_promo(std::string id) override;
  Task<std::string> delete_promo(std::string id) override;
  Task<BatchResult> activate_promo_batch(std::vector<std::string> ids) override;
  Task<BatchResult> deactivate_promo_batch(std::vector<std::string> ids) override;
  Task<BatchResult> delete_promo_batch(std::vector<std::string> ids) override;

  Task<SubscriptionsList> list_subscriptions(std::string workspace_id) override;
  // The bool sits between two string ids, which makes a missing argument a compile error, but
  // swapped plan and workspace ids still compile.
  Task<PlanChangeResult> change_plan(std::string plan_id, bool refund_statement_accepted,
                                     std::string workspace_id) override;
  // The email and the plan id are neighbouring optionals of the same type; pass std::nullopt in
  // the right slot for the one that does not apply, since the compiler cannot notice a swap.
  Task<RefundStatementPreview> preview_refund_statement(RefundStatementAction action,
                                                        std::optional<std::string> new_owner_email,
                                                        std::optional<std::string> plan_id,
                                                        std::string workspace_id) override;
  Task<BillingInvoice> pay_invoice(std::string invoice_id) override;
  Task<std::vector<BillingInvoice>> list_invoices(std::string workspace_id) override;
  Task<std::vector<BillingPayment>> list_payments(std::string workspace_id) override;
  // The refund mode is free text here, not an enum as in preview_refund_statement, so a misspelt
  // mode is not caught at compile time.
  Task<std::string> admin_set_plan(std::string plan_id, std::string refund_mode,
                                   std::string workspace_id) override;
  Task<BillingNumbers> my_billing_numbers(std::vector<std::string> workspace_ids) override;
  // Either number may be absent, and both have the same type: the user number goes first, the
  // workspace number second.
  Task<std::vector<AdminBillingCard>> lookup_admin_billing(std::optional<std::int64_t> user_no,
                                                           std::optional<std::int64_t> workspace_no) override;
  Task<AdminBillingCard> admin_hold_workspace(std::string comment, std::string workspace_id) override;
  Task<AdminBillingCard> admin_refund_frozen(std::string workspace_id) override;
  Task<AdminBillingCard> admin_release_hold(std::string workspace_id) override;

 private:
  // The account token, checked for presence.
  std::string token() const;
  // Takes the client's task itself, not its result, so the batch operations can share one
  // conversion from BatchResultDto to BatchResult.
  Task<BatchResult> batch(Task<BatchResultDto> call);

  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
