// The billing operations of RefreshingApiClient: all with the account token
// (refresh and one retry; legal-consent codes open the gate).
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Implements plan, promo code, subscription, invoice and admin billing calls as thin forwards: a
// method names its BillingApiClient counterpart by member pointer and hands it, with the remaining
// arguments, to auth_call, whose Task goes straight back to the caller. The leading std::string is
// unnamed and ignored, so a token passed in has no effect here. The bodies are plain functions,
// not coroutines, so strings, vectors and structs are taken by value and moved on before the
// parameters go away. Argument order is the thing to guard, because neighbours of one type can be
// swapped without a compile error.
Task<BillingPolicyModel> RefreshingApiClient::get_billing_policy(std::string) {
  return auth_call(&BillingApiClient::get_billing_policy);
}

// The policy is taken by value: a caller that still needs its model passes an lvalue and pays for
// a copy, one that is done with it moves it in.
Task<BillingPolicyModel> RefreshingApiClient::save_billing_policy(std::string, BillingPolicyModel policy) {
  return auth_call(&BillingApiClient::save_billing_policy, std::move(policy));
}

Task<std::string> RefreshingApiClient::set_plan_purchasable(std::string, std::string id, bool purchasable) {
  return auth_call(&BillingApiClient::set_plan_purchasable, std::move(id), purchasable);
}

Task<BillingPlanModel> RefreshingApiClient::get_plan(std::string, std::string id) {
  return auth_call(&BillingApiClient::get_plan, std::move(id));
}

// Here limit comes before page, the reverse of the issue and notification lists. With limit 20, no
// page and search "pro", the target gets 20, nullopt, "pro", nullopt. An absent value is forwarded
// as nullopt; no default is filled in.
Task<ListPlansResponseDto> RefreshingApiClient::list_plans(std::string, std::int64_t limit,
                                                           std::optional<std::int64_t> page,
                                                           std::optional<std::string> search,
                                                           std::optional<std::string> workspace_id) {
  return auth_call(&BillingApiClient::list_plans, limit, page, std::move(search), std::move(workspace_id));
}

Task<std::string> RefreshingApiClient::create_plan(std::string, PlanDraft draft) {
  return auth_call(&BillingApiClient::create_plan, std::move(draft));
}

Task<std::vector<PlanRevision>> RefreshingApiClient::list_plan_revisions(std::string, std::string plan_id) {
  return auth_call(&BillingApiClient::list_plan_revisions, std::move(plan_id));
}

// No separate id is passed, so the change itself has to say which revision it is for; update_plan
// below takes the id next to the terms instead.
Task<std::string> RefreshingApiClient::update_plan_revision(std::string, PlanRevisionChange change) {
  return auth_call(&BillingApiClient::update_plan_revision, std::move(change));
}

// Both ids are plain strings: the plan goes first, then the revision, and a swap would compile.
Task<std::string> RefreshingApiClient::delete_plan_revision(std::string, std::string plan_id,
                                                            std::string revision_id) {
  return auth_call(&BillingApiClient::delete_plan_revision, std::move(plan_id), std::move(revision_id));
}

Task<std::string> RefreshingApiClient::update_plan(std::string, std::string id, PlanTerms terms) {
  return auth_call(&BillingApiClient::update_plan, std::move(id), std::move(terms));
}

Task<std::string> RefreshingApiClient::activate_plan(std::string, std::string id) {
  return auth_call(&BillingApiClient::activate_plan, std::move(id));
}

// The id list is forwarded as it comes: an empty list still goes to auth_call, and duplicates are
// not removed. The outcome is a BatchResultDto, where the single-plan call gives a string.
Task<BatchResultDto> RefreshingApiClient::activate_plan_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::activate_plan_batch, std::move(ids));
}

// The plan calls spell it de_activate and the promo calls deactivate; the member pointer has to
// follow the spelling of its own family.
Task<std::string> RefreshingApiClient::de_activate_plan(std::string, std::string id) {
  return auth_call(&BillingApiClient::de_activate_plan, std::move(id));
}

Task<BatchResultDto> RefreshingApiClient::de_activate_plan_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::de_activate_plan_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::delete_plan(std::string, std::string id) {
  return auth_call(&BillingApiClient::delete_plan, std::move(id));
}

Task<BatchResultDto> RefreshingApiClient::delete_plan_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::delete_plan_batch, std::move(ids));
}

// Takes a page but no limit, so the page size is not the caller's choice here.
Task<PaginatedPromoCodes> RefreshingApiClient::list_promos(std::string, std::int64_t page,
                                                           std::optional<std::string> search) {
  return auth_call(&BillingApiClient::list_promos, page, std::move(search));
}

Task<PromoCode> RefreshingApiClient::create_promo(std::string, PromoCodeDraft draft) {
  return auth_call(&BillingApiClient::create_promo, std::move(draft));
}

Task<PromoCode> RefreshingApiClient::update_promo(std::string, PromoCodeChange change) {
  return auth_call(&BillingApiClient::update_promo, std::move(change));
}

Task<std::string> RefreshingApiClient::activate_promo(std::string, std::string id) {
  return auth_call(&BillingApiClient::activate_promo, std::move(id));
}

Task<BatchResultDto> RefreshingApiClient::activate_promo_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::activate_promo_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::deactivate_promo(std::string, std::string id) {
  return auth_call(&BillingApiClient::deactivate_promo, std::move(id));
}

Task<BatchResultDto> RefreshingApiClient::deactivate_promo_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::deactivate_promo_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::delete_promo(std::string, std::string id) {
  return auth_call(&BillingApiClient::delete_promo, std::move(id));
}

Task<BatchResultDto> RefreshingApiClient::delete_promo_batch(std::string, std::vector<std::string> ids) {
  return auth_call(&BillingApiClient::delete_promo_batch, std::move(ids));
}

Task<ListSubscriptionsResponseDto> RefreshingApiClient::list_subscriptions(std::string,
                                                                           std::string workspace_id) {
  return auth_call(&BillingApiClient::list_subscriptions, std::move(workspace_id));
}

// A false refund_statement_accepted is not stopped here but passed on like true. Nothing in this
// method checks that preview_refund_statement ran first.
Task<PlanChangeResult> RefreshingApiClient::change_plan(std::string, std::string workspace_id,
                                                        std::string plan_id, bool refund_statement_accepted) {
  return auth_call(&BillingApiClient::change_plan, std::move(workspace_id), std::move(plan_id),
                   refund_statement_accepted);
}

// Which optional goes with which action is not checked here; both are forwarded even when absent.
// They share a type, so an email put in the plan_id place would compile.
Task<RefundStatementPreview> RefreshingApiClient::preview_refund_statement(
    std::string, std::string workspace_id, RefundStatementAction action, std::optional<std::string> plan_id,
    std::optional<std::string> new_owner_email) {
  return auth_call(&BillingApiClient::preview_refund_statement, std::move(workspace_id), action,
                   std::move(plan_id), std::move(new_owner_email));
}

Task<BillingInvoice> RefreshingApiClient::pay_invoice(std::string, std::string invoice_id) {
  return auth_call(&BillingApiClient::pay_invoice, std::move(invoice_id));
}

Task<std::vector<BillingInvoice>> RefreshingApiClient::list_invoices(std::string, std::string workspace_id) {
  return auth_call(&BillingApiClient::list_invoices, std::move(workspace_id));
}

Task<std::vector<BillingPayment>> RefreshingApiClient::list_payments(std::string, std::string workspace_id) {
  return auth_call(&BillingApiClient::list_payments, std::move(workspace_id));
}

// Three strings in a row: workspace, plan, refund mode. The mode is free text passed on unchecked,
// unlike the typed action of preview_refund_statement, so a misspelt one is not caught at compile
// time.
Task<std::string> RefreshingApiClient::admin_set_plan(std::string, std::string workspace_id,
                                                      std::string plan_id, std::string refund_mode) {
  return auth_call(&BillingApiClient::admin_set_plan, std::move(workspace_id), std::move(plan_id),
                   std::move(refund_mode));
}

Task<BillingNumbers> RefreshingApiClient::my_billing_numbers(std::string,
                                                             std::vector<std::string> workspace_ids) {
  return auth_call(&BillingApiClient::my_billing_numbers, std::move(workspace_ids));
}

// The two numbers have the same type, so position alone tells them apart: (nullopt, 42) asks for
// workspace 42, (42, nullopt) for user 42. Both absent is also forwarded.
Task<std::vector<AdminBillingCard>> RefreshingApiClient::lookup_admin_billing(
    std::string, std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
  return auth_call(&BillingApiClient::lookup_admin_billing, user_no, workspace_no);
}

Task<AdminBillingCard> RefreshingApiClient::admin_hold_workspace(std::string, std::string workspace_id,
                                                                 std::string comment) {
  return auth_call(&BillingApiClient::admin_hold_workspace, std::move(workspace_id), std::move(comment));
}

Task<AdminBillingCard> RefreshingApiClient::admin_refund_frozen(std::string, std::string workspace_id) {
  return auth_call(&BillingApiClient::admin_refund_frozen, std::move(workspace_id));
}

Task<AdminBillingCard> RefreshingApiClient::admin_release_hold(std::string, std::string workspace_id) {
  return auth_call(&BillingApiClient::admin_release_hold, std::move(workspace_id));
}

}  // namespace app
