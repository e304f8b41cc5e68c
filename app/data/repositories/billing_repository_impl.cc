/*
 * Carries billing requests to the API client and brings the replies back in domain types. A method
 * takes the account token through token(), starts the API call with it and awaits the reply.
 * Policy, plan, subscription and batch replies go through the billing mappers; the other replies
 * are returned as they come. No reply is kept between calls and no failure is caught here, so an
 * error of the API call reaches the caller through the returned Task.
 */
#include "app/data/repositories/billing_repository_impl.h"

#include "app/data/mappers/billing_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

// Asked for anew by each operation instead of being kept in a field, so a pair renewed between two
// calls is picked up by the second.
std::string BillingRepositoryImpl::token() const {
  return account_token(tokens_);
}

// Takes the Task by value, so the pending call lives in this coroutine's frame until it has been
// awaited. The six batch operations share it for their mapping.
Task<BatchResult> BillingRepositoryImpl::batch(Task<BatchResultDto> call) {
  const BatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

// A coroutine, so an exception from reading the token also arrives through the Task and not at the
// call itself.
Task<BillingPolicy> BillingRepositoryImpl::get_billing_policy() {
  auto call = api_.get_billing_policy(token());
  const BillingPolicyModel policy = co_await std::move(call);
  co_return to_domain(policy);
}

// Maps both ways: the domain policy to the wire model, and the reply back. The caller gets the
// policy as the server returned it, which is the one to show after saving.
Task<BillingPolicy> BillingRepositoryImpl::save_billing_policy(BillingPolicy policy) {
  auto call = api_.save_billing_policy(token(), to_model(policy));
  const BillingPolicyModel saved = co_await std::move(call);
  co_return to_domain(saved);
}

// One call for both directions, unlike activate_plan and de_activate_plan, which are separate
// operations.
Task<std::string> BillingRepositoryImpl::set_plan_purchasable(std::string id, bool purchasable) {
  auto call = api_.set_plan_purchasable(token(), std::move(id), purchasable);
  co_return co_await std::move(call);
}

// Returns a single mapped plan; an id the server refuses shows up as an exception, since the
// return type has no empty form.
Task<BillingPlan> BillingRepositoryImpl::get_plan(std::string id) {
  auto call = api_.get_plan(token(), std::move(id));
  const BillingPlanModel plan = co_await std::move(call);
  co_return to_domain(plan);
}

// The page size comes first and is required, while the page is optional. Both are integers, so
// list_plans(20, 3) means page 3 with 20 plans, and the reverse would compile.
Task<PaginatedBillingPlans> BillingRepositoryImpl::list_plans(std::int64_t page_size,
                                                              std::optional<std::int64_t> page,
                                                              std::optional<std::string> search,
                                                              std::optional<std::string> workspace_id) {
  auto call = api_.list_plans(token(), page_size, page, std::move(search), std::move(workspace_id));
  const ListPlansResponseDto reply = co_await std::move(call);
  // The page comes from the reply, not from the request, so it is filled in even when the caller
  // named no page.
  co_return PaginatedBillingPlans{to_domain_list(reply.plans), reply.total, reply.page, reply.total_pages};
}

// The draft is moved on in domain form; no mapper is needed on this side.
Task<std::string> BillingRepositoryImpl::create_plan(PlanDraft draft) {
  auto call = api_.create_plan(token(), std::move(draft));
  co_return co_await std::move(call);
}

// The id travels apart from the terms, so the terms alone do not say which plan they belong to.
Task<std::string> BillingRepositoryImpl::update_plan(std::string id, PlanTerms terms) {
  auto call = api_.update_plan(token(), std::move(id), std::move(terms));
  co_return co_await std::move(call);
}

// The reply is already a vector of the domain type, so it is returned without a mapper.
Task<std::vector<PlanRevision>> BillingRepositoryImpl::list_plan_revisions(std::string plan_id) {
  auto call = api_.list_plan_revisions(token(), std::move(plan_id));
  co_return co_await std::move(call);
}

// Takes no separate ids: whatever identifies the revision has to be inside the change.
Task<std::string> BillingRepositoryImpl::update_plan_revision(PlanRevisionChange change) {
  auto call = api_.update_plan_revision(token(), std::move(change));
  co_return co_await std::move(call);
}

// The plan goes before the revision; both are strings, so a swap would compile.
Task<std::string> BillingRepositoryImpl::delete_plan_revision(std::string plan_id, std::string revision_id) {
  auto call = api_.delete_plan_revision(token(), std::move(plan_id), std::move(revision_id));
  co_return co_await std::move(call);
}

// Works on one plan and returns the reply's string; activate_plan_batch is the form for several
// and returns a BatchResult.
Task<std::string> BillingRepositoryImpl::activate_plan(std::string id) {
  auto call = api_.activate_plan(token(), std::move(id));
  co_return co_await std::move(call);
}

// The counterpart of activate_plan, with the same shape, so only the API method called tells the
// two apart.
Task<std::string> BillingRepositoryImpl::de_activate_plan(std::string id) {
  auto call = api_.de_activate_plan(token(), std::move(id));
  co_return co_await std::move(call);
}

// Whether the plan may be deleted is not checked here; a refusal comes back as the call's failure.
Task<std::string> BillingRepositoryImpl::delete_plan(std::string id) {
  auto call = api_.delete_plan(token(), std::move(id));
  co_return co_await std::move(call);
}

Task<BatchResult> BillingRepositoryImpl::activate_plan_batch(std::vector<std::string> ids) {
  // The API call is made first, with the token, and its pending Task is handed to batch(), which
  // awaits and maps it.
  auto call = batch(api_.activate_plan_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

// Failures inside a batch are part of the returned result, so a finished Task alone does not mean
// that the plans were changed.
Task<BatchResult> BillingRepositoryImpl::de_activate_plan_batch(std::vector<std::string> ids) {
  auto call = batch(api_.de_activate_plan_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

// An empty list is not caught here and goes to the API like another list.
Task<BatchResult> BillingRepositoryImpl::delete_plan_batch(std::vector<std::string> ids) {
  auto call = batch(api_.delete_plan_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

// Takes the page first and has no page size, unlike list_plans; a call copied from there would
// pass the size as the page.
Task<PaginatedPromoCodes> BillingRepositoryImpl::list_promos(std::int64_t page,
                                                             std::optional<std::string> search) {
  auto call = api_.list_promos(token(), page, std::move(search));
  co_return co_await std::move(call);
}

// Returns the created promo code itself, where create_plan returns a string.
Task<PromoCode> BillingRepositoryImpl::create_promo(PromoCodeDraft draft) {
  auto call = api_.create_promo(token(), std::move(draft));
  co_return co_await std::move(call);
}

// The change carries its own target, as in update_plan_revision.
Task<PromoCode> BillingRepositoryImpl::update_promo(PromoCodeChange change) {
  auto call = api_.update_promo(token(), std::move(change));
  co_return co_await std::move(call);
}

// Returns a string and not the promo code, so a caller that shows the new state has to fetch or
// adjust it.
Task<std::string> BillingRepositoryImpl::activate_promo(std::string id) {
  auto call = api_.activate_promo(token(), std::move(id));
  co_return co_await std::move(call);
}

// The same shape as activate_promo and delete_promo; the API method is the only difference.
Task<std::string> BillingRepositoryImpl::deactivate_promo(std::string id) {
  auto call = api_.deactivate_promo(token(), std::move(id));
  co_return co_await std::move(call);
}

Task<std::string> BillingRepositoryImpl::delete_promo(std::string id) {
  auto call = api_.delete_promo(token(), std::move(id));
  co_return co_await std::move(call);
}

// The promo batches use the same batch() helper as the plan batches, so both give one result type.
Task<BatchResult> BillingRepositoryImpl::activate_promo_batch(std::vector<std::string> ids) {
  auto call = batch(api_.activate_promo_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

Task<BatchResult> BillingRepositoryImpl::deactivate_promo_batch(std::vector<std::string> ids) {
  auto call = batch(api_.deactivate_promo_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

// Several ids go out in one request, with no call per id.
Task<BatchResult> BillingRepositoryImpl::delete_promo_batch(std::vector<std::string> ids) {
  auto call = batch(api_.delete_promo_batch(token(), std::move(ids)));
  co_return co_await std::move(call);
}

// The mapped list is wrapped in SubscriptionsList, the domain type, and no paging values come with
// it.
Task<SubscriptionsList> BillingRepositoryImpl::list_subscriptions(std::string workspace_id) {
  auto call = api_.list_subscriptions(token(), std::move(workspace_id));
  const ListSubscriptionsResponseDto reply = co_await std::move(call);
  co_return SubscriptionsList{to_domain_list(reply.subscriptions)};
}

// The parameter order differs from the API's: the workspace is last here and first there, right
// after the token. Both ids are strings, so passing them straight through would compile and swap
// plan and workspace.
Task<PlanChangeResult> BillingRepositoryImpl::change_plan(std::string plan_id, bool refund_statement_accepted,
                                                          std::string workspace_id) {
  auto call =
      api_.change_plan(token(), std::move(workspace_id), std::move(plan_id), refund_statement_accepted);
  co_return co_await std::move(call);
}

// Reordered as well: the API takes workspace, action, plan, new owner's email. Plan and email are
// both optional strings, so their order is easy to get wrong unnoticed.
Task<RefundStatementPreview> BillingRepositoryImpl::preview_refund_statement(
    RefundStatementAction action, std::optional<std::string> new_owner_email,
    std::optional<std::string> plan_id, std::string workspace_id) {
  auto call = api_.preview_refund_statement(token(), std::move(workspace_id), action, std::move(plan_id),
                                            std::move(new_owner_email));
  co_return co_await std::move(call);
}

// Identified by the invoice alone; no workspace is passed along.
Task<BillingInvoice> BillingRepositoryImpl::pay_invoice(std::string invoice_id) {
  auto call = api_.pay_invoice(token(), std::move(invoice_id));
  co_return co_await std::move(call);
}

// Returns the invoices as a plain vector in the order of the reply; nothing is sorted here.
Task<std::vector<BillingInvoice>> BillingRepositoryImpl::list_invoices(std::string workspace_id) {
  auto call = api_.list_invoices(token(), std::move(workspace_id));
  co_return co_await std::move(call);
}

Task<std::vector<BillingPayment>> BillingRepositoryImpl::list_payments(std::string workspace_id) {
  auto call = api_.list_payments(token(), std::move(workspace_id));
  co_return co_await std::move(call);
}

// Another reordering: plan, refund mode, workspace come in, and workspace, plan, refund mode go
// out. The refund mode is a free string that is not checked here.
Task<std::string> BillingRepositoryImpl::admin_set_plan(std::string plan_id, std::string refund_mode,
                                                        std::string workspace_id) {
  auto call =
      api_.admin_set_plan(token(), std::move(workspace_id), std::move(plan_id), std::move(refund_mode));
  co_return co_await std::move(call);
}

// Takes several workspaces in one call but returns a single BillingNumbers, not one per workspace.
Task<BillingNumbers> BillingRepositoryImpl::my_billing_numbers(std::vector<std::string> workspace_ids) {
  auto call = api_.my_billing_numbers(token(), std::move(workspace_ids));
  co_return co_await std::move(call);
}

// Both numbers are optional and of one type, so their position matters: a lookup by workspace 7 is
// nullopt, 7. Giving neither is not rejected here.
Task<std::vector<AdminBillingCard>> BillingRepositoryImpl::lookup_admin_billing(
    std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
  auto call = api_.lookup_admin_billing(token(), user_no, workspace_no);
  co_return co_await std::move(call);
}

// The comment comes first here, but the API takes the workspace first, so the two strings change
// places in the call.
Task<AdminBillingCard> BillingRepositoryImpl::admin_hold_workspace(std::string comment,
                                                                   std::string workspace_id) {
  auto call = api_.admin_hold_workspace(token(), std::move(workspace_id), std::move(comment));
  co_return co_await std::move(call);
}

// Returns the card from the reply, so the caller can show the state after the refund without
// another lookup.
Task<AdminBillingCard> BillingRepositoryImpl::admin_refund_frozen(std::string workspace_id) {
  auto call = api_.admin_refund_frozen(token(), std::move(workspace_id));
  co_return co_await std::move(call);
}

// Undoes admin_hold_workspace and, unlike it, takes no comment.
Task<AdminBillingCard> BillingRepositoryImpl::admin_release_hold(std::string workspace_id) {
  auto call = api_.admin_release_hold(token(), std::move(workspace_id));
  co_return co_await std::move(call);
}

}  // namespace app
