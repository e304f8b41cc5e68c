// BillingService and the billing endpoints of the HTTPS side channel:
// tariff plans and their revisions, the billing policy, promo codes,
// subscriptions, plan changes with their refund statements, invoices and
// payments, public billing numbers and the administrators' billing cards.
// Every operation takes the account token first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/batch_result_dto.h"
#include "app/data/models/billing_models.h"
#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"
#include "app/domain/entities/promo_code.h"

namespace app {

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;

  virtual Task<BillingPolicyModel> get_billing_policy(std::string token) = 0;
  // The beta plan id is sent only when present and not empty, the beta
  // period only when present; the policy as the server stored it.
  virtual Task<BillingPolicyModel> save_billing_policy(std::string token, BillingPolicyModel policy) = 0;
  // The server's message text, as for every operation below that answers a
  // text.
  virtual Task<std::string> set_plan_purchasable(std::string token, std::string id, bool purchasable) = 0;
  virtual Task<BillingPlanModel> get_plan(std::string token, std::string id) = 0;
  // Page 1 when none; no search and no workspace are sent as "".
  virtual Task<ListPlansResponseDto> list_plans(std::string token, std::int64_t limit,
                                                std::optional<std::int64_t> page,
                                                std::optional<std::string> search,
                                                std::optional<std::string> workspace_id) = 0;
  // With an effective time over the HTTPS side channel, without one by gRPC.
  virtual Task<std::string> create_plan(std::string token, PlanDraft draft) = 0;
  virtual Task<std::vector<PlanRevision>> list_plan_revisions(std::string token, std::string plan_id) = 0;
  virtual Task<std::string> update_plan_revision(std::string token, PlanRevisionChange change) = 0;
  virtual Task<std::string> delete_plan_revision(std::string token, std::string plan_id,
                                                 std::string revision_id) = 0;
  // A dated change of the plan's terms (HTTPS side channel).
  virtual Task<std::string> update_plan(std::string token, std::string id, PlanTerms terms) = 0;
  virtual Task<std::string> activate_plan(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> activate_plan_batch(std::string token, std::vector<std::string> ids) = 0;
  virtual Task<std::string> de_activate_plan(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> de_activate_plan_batch(std::string token, std::vector<std::string> ids) = 0;
  virtual Task<std::string> delete_plan(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> delete_plan_batch(std::string token, std::vector<std::string> ids) = 0;

  // Promo codes (HTTPS side channel): pages of 20, the search only when
  // given.
  virtual Task<PaginatedPromoCodes> list_promos(std::string token, std::int64_t page,
                                                std::optional<std::string> search) = 0;
  virtual Task<PromoCode> create_promo(std::string token, PromoCodeDraft draft) = 0;
  virtual Task<PromoCode> update_promo(std::string token, PromoCodeChange change) = 0;
  virtual Task<std::string> activate_promo(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> activate_promo_batch(std::string token, std::vector<std::string> ids) = 0;
  virtual Task<std::string> deactivate_promo(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> deactivate_promo_batch(std::string token, std::vector<std::string> ids) = 0;
  virtual Task<std::string> delete_promo(std::string token, std::string id) = 0;
  virtual Task<BatchResultDto> delete_promo_batch(std::string token, std::vector<std::string> ids) = 0;

  virtual Task<ListSubscriptionsResponseDto> list_subscriptions(std::string token,
                                                                std::string workspace_id) = 0;
  // The plan change offers no promo code: the request's is always empty.
  virtual Task<PlanChangeResult> change_plan(std::string token, std::string workspace_id, std::string plan_id,
                                             bool refund_statement_accepted) = 0;
  // No plan id and no new owner are sent as ""; the e-mail is trimmed.
  virtual Task<RefundStatementPreview> preview_refund_statement(
      std::string token, std::string workspace_id, RefundStatementAction action,
      std::optional<std::string> plan_id, std::optional<std::string> new_owner_email) = 0;
  virtual Task<BillingInvoice> pay_invoice(std::string token, std::string invoice_id) = 0;
  virtual Task<std::vector<BillingInvoice>> list_invoices(std::string token, std::string workspace_id) = 0;
  virtual Task<std::vector<BillingPayment>> list_payments(std::string token, std::string workspace_id) = 0;
  // The refund amount text of the reply.
  virtual Task<std::string> admin_set_plan(std::string token, std::string workspace_id, std::string plan_id,
                                           std::string refund_mode) = 0;
  virtual Task<BillingNumbers> my_billing_numbers(std::string token,
                                                  std::vector<std::string> workspace_ids) = 0;
  // A number not given is sent as 0.
  virtual Task<std::vector<AdminBillingCard>> lookup_admin_billing(
      std::string token, std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) = 0;
  virtual Task<AdminBillingCard> admin_hold_workspace(std::string token, std::string workspace_id,
                                                      std::string comment) = 0;
  virtual Task<AdminBillingCard> admin_refund_frozen(std::string token, std::string workspace_id) = 0;
  virtual Task<AdminBillingCard> admin_release_hold(std::string token, std::string workspace_id) = 0;
};

}  // namespace app
