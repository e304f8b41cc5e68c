// BillingService operations of GrpcApiClient, and the billing endpoints of
// the HTTPS side channel (promo codes, dated plan changes, revisions).
#include <limits>
#include <stdexcept>

#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/proto_time.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/https/billing_plan_http.h"
#include "app/data/https/promo_admin_http.h"
#include "app/data/mappers/billing_mappers.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

using BillingStub = quenlo::BillingService::Stub;

// Takes the reply by value so that its text can be moved out instead of copied. Used by the gRPC
// operations whose only result is the server's message; an unset message gives an empty string.
std::string message_of(quenlo::MessageResponse reply) {
  return std::move(*reply.mutable_message());
}

// Copies the count and the texts as they are, so a partly failed batch, say a count of 2 with one
// error text, is an ordinary result. Even a count of 0 does not throw here; turning an
// authentication text into a failure is the work of check_batch_auth_errors.
BatchResultDto batch_of(quenlo::BatchResponse reply) {
  return {reply.count(), {reply.errors().begin(), reply.errors().end()}};
}

// A protobuf getter gives a default message when the field is unset, so a reply without a policy
// reaches from_proto as one with empty fields, not as null. The same holds for plan_of and
// card_of.
BillingPolicyModel policy_of(quenlo::BillingPolicyResponse reply) {
  return BillingPolicyModel::from_proto(reply.policy());
}

BillingPlanModel plan_of(quenlo::PlanResponse reply) {
  return BillingPlanModel::from_proto(reply.plan());
}

AdminBillingCard card_of(quenlo::AdminBillingCardResponse reply) {
  return admin_card_from_proto(reply.card());
}

// The protocol carries periods and member limits as 32-bit numbers; a value
// beyond them is refused rather than cut.
int int32_of(std::int64_t value, const char* what) {
  // The comparison is made in 64 bits, before the cast. 2147483647 passes, while 2147483648 throws
  // with a text such as "period_days is out of range"; a bare cast would have turned it into a
  // negative number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw std::invalid_argument(std::string(what) + " is out of range");
  return static_cast<int>(value);
}

// Moves the ids over in their order. Duplicates and empty ids are not filtered, and an empty
// vector gives a request without ids, so judging them is left to the server.
quenlo::UUIDArrayRequest ids_request(std::vector<std::string> ids) {
  quenlo::UUIDArrayRequest request;
  for (auto& id : ids) request.add_ids(std::move(id));
  return request;
}

}  // namespace

// The pattern of the gRPC operations below: call_rpc gets the method's name, the request, the
// options with the token, the stub and the function that prepares the call, and map_reply applies
// its last argument to the reply. The name is plain text that the compiler cannot compare with the
// function, so change the two together.
Task<BillingPolicyModel> GrpcApiClient::get_billing_policy(std::string token) {
  return map_reply(call_rpc<BillingStub>("BillingService.GetBillingPolicy", quenlo::GetBillingPolicyRequest{},
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncGetBillingPolicy),
                   &policy_of);
}

// The result is the policy from the server's reply. Callers should go on with that one rather than
// with the model they passed in, whose strings may have been moved into the request.
Task<BillingPolicyModel> GrpcApiClient::save_billing_policy(std::string token, BillingPolicyModel policy) {
  quenlo::SaveBillingPolicyRequest request;
  request.set_default_plan_id(std::move(policy.default_plan_id));
  request.set_beta_enabled(policy.beta_enabled);
  // An empty id counts as no beta plan, so the field is left unset in both cases and the server
  // never receives an empty id from here.
  if (policy.beta_plan_id && !policy.beta_plan_id->empty())
    request.set_beta_plan_id(std::move(*policy.beta_plan_id));
  if (policy.beta_period_days) request.set_beta_period_days(*policy.beta_period_days);
  return map_reply(call_rpc<BillingStub>("BillingService.SaveBillingPolicy", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncSaveBillingPolicy),
                   &policy_of);
}

// The same call switches the flag on and off, depending on `purchasable`. The result is the
// server's message and not the plan, so a caller that shows the plan has to read it again.
Task<std::string> GrpcApiClient::set_plan_purchasable(std::string token, std::string id, bool purchasable) {
  quenlo::SetPlanPurchasableRequest request;
  request.set_id(std::move(id));
  request.set_purchasable(purchasable);
  return map_reply(call_rpc<BillingStub>("BillingService.SetPlanPurchasable", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncSetPlanPurchasable),
                   &message_of);
}

Task<BillingPlanModel> GrpcApiClient::get_plan(std::string token, std::string id) {
  quenlo::GetPlanRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<BillingStub>("BillingService.GetPlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncGetPlan),
                   &plan_of);
}

// Pages are counted from 1, which is also the page asked for when the caller names none. The limit
// has no default and must be given.
Task<ListPlansResponseDto> GrpcApiClient::list_plans(std::string token, std::int64_t limit,
                                                     std::optional<std::int64_t> page,
                                                     std::optional<std::string> search,
                                                     std::optional<std::string> workspace_id) {
  quenlo::ListPlansRequest request;
  request.set_page(static_cast<std::int32_t>(page.value_or(1)));
  request.set_limit(static_cast<std::int32_t>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(search.value_or(""));
  request.set_workspace_id(workspace_id.value_or(""));
  return map_reply(call_rpc<BillingStub>("BillingService.ListPlans", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncListPlans),
                   [](quenlo::ListPlansResponse r) { return ListPlansResponseDto::from_proto(r); });
}

// Chooses the channel by effective_at: with a time the plan is created over HTTPS, without one
// over gRPC. Being a coroutine, it keeps an exception from int32_of in the task, where the
// awaiting caller meets it; a plain function would throw before it returned a task.
Task<std::string> GrpcApiClient::create_plan(std::string token, PlanDraft draft) {
  if (draft.effective_at) {
    // Only the HTTPS endpoint takes an effective time.
    PlanTerms terms{std::move(draft.name),  std::move(draft.description),
                    std::move(draft.price), draft.period_days,
                    draft.max_members,      *draft.effective_at};
    auto call = BillingPlanHttp::create(https_, std::move(token), std::move(terms));
    // This branch must end here. The token and the draft's texts have been moved away, so the gRPC
    // request below would be filled from emptied strings.
    co_return co_await std::move(call);
  }
  quenlo::CreatePlanRequest request;
  request.set_name(std::move(draft.name));
  request.set_description(std::move(draft.description));
  request.set_price(std::move(draft.price));
  // Tests for presence and not for a value other than zero: a period of 0 is sent, and only a
  // missing one leaves the field unset. A number that does not fit throws here, before anything
  // has been sent. The HTTPS branch hands its numbers on without this check, which exists for the
  // 32-bit fields of the protocol.
  if (draft.period_days) request.set_period_days(int32_of(*draft.period_days, "period_days"));
  if (draft.max_members) request.set_max_members(int32_of(*draft.max_members, "max_members"));
  auto call = map_reply(call_rpc<BillingStub>("BillingService.CreatePlan", std::move(request),
                                              CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                              &BillingStub::PrepareAsyncCreatePlan),
                        &message_of);
  co_return co_await std::move(call);
}

// Revisions are listed over HTTPS but changed and deleted over gRPC, so a change to how a revision
// is identified touches both channels.
Task<std::vector<PlanRevision>> GrpcApiClient::list_plan_revisions(std::string token, std::string plan_id) {
  return BillingPlanHttp::list_revisions(https_, std::move(token), std::move(plan_id));
}

// A coroutine for the same reason as create_plan: the range check can throw, and the error should
// reach whoever awaits the task.
Task<std::string> GrpcApiClient::update_plan_revision(std::string token, PlanRevisionChange change) {
  quenlo::UpdatePlanRevisionRequest request;
  request.set_plan_id(std::move(change.plan_id));
  request.set_revision_id(std::move(change.revision_id));
  request.set_price(std::move(change.price));
  // As in create_plan, a missing number leaves its field unset while a 0 is sent. The price and
  // the effective time are set in each request, so a change of the limit alone must still carry
  // both.
  if (change.period_days) request.set_period_days(int32_of(*change.period_days, "period_days"));
  if (change.max_members) request.set_max_members(int32_of(*change.max_members, "max_members"));
  *request.mutable_effective_at() = date_to_timestamp(change.effective_at.time_point());
  auto call = map_reply(call_rpc<BillingStub>("BillingService.UpdatePlanRevision", std::move(request),
                                              CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                              &BillingStub::PrepareAsyncUpdatePlanRevision),
                        &message_of);
  co_return co_await std::move(call);
}

// A revision is named together with its plan. Both ids are strings, the plan's first, so swapped
// arguments would compile and only the server could notice.
Task<std::string> GrpcApiClient::delete_plan_revision(std::string token, std::string plan_id,
                                                      std::string revision_id) {
  quenlo::DeletePlanRevisionRequest request;
  request.set_plan_id(std::move(plan_id));
  request.set_revision_id(std::move(revision_id));
  return map_reply(call_rpc<BillingStub>("BillingService.DeletePlanRevision", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncDeletePlanRevision),
                   &message_of);
}

// Goes over HTTPS whatever the terms hold, unlike create_plan, which picks the channel by the
// effective time. It takes the same PlanTerms that create_plan builds for that endpoint, so a new
// field there concerns both operations.
Task<std::string> GrpcApiClient::update_plan(std::string token, std::string id, PlanTerms terms) {
  return BillingPlanHttp::update(https_, std::move(token), std::move(id), std::move(terms));
}

Task<std::string> GrpcApiClient::activate_plan(std::string token, std::string id) {
  quenlo::ActivatePlanRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<BillingStub>("BillingService.ActivatePlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncActivatePlan),
                   &message_of);
}

// Sends the ids in one request and can succeed in part. Finishing without an exception does not
// mean that each plan was activated; the caller has to look at the count and the error texts.
Task<BatchResultDto> GrpcApiClient::activate_plan_batch(std::string token, std::vector<std::string> ids) {
  return map_reply(call_rpc<BillingStub>("BillingService.ActivatePlanBatch", ids_request(std::move(ids)),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncActivatePlanBatch),
                   &batch_of);
}

Task<std::string> GrpcApiClient::de_activate_plan(std::string token, std::string id) {
  quenlo::DeActivatePlanRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<BillingStub>("BillingService.DeActivatePlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncDeActivatePlan),
                   &message_of);
}

// Differs from activate_plan_batch only in the RPC. The request and reply types are the same, so a
// wrong function pointer here would compile and activate the plans instead.
Task<BatchResultDto> GrpcApiClient::de_activate_plan_batch(std::string token, std::vector<std::string> ids) {
  return map_reply(call_rpc<BillingStub>("BillingService.DeActivatePlanBatch", ids_request(std::move(ids)),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncDeActivatePlanBatch),
                   &batch_of);
}

Task<std::string> GrpcApiClient::delete_plan(std::string token, std::string id) {
  quenlo::DeletePlanRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<BillingStub>("BillingService.DeletePlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncDeletePlan),
                   &message_of);
}

// Shares ids_request and batch_of with the two batches above, so a change to either helper alters
// all three. Here too a mistaken function pointer would compile.
Task<BatchResultDto> GrpcApiClient::delete_plan_batch(std::string token, std::vector<std::string> ids) {
  return map_reply(call_rpc<BillingStub>("BillingService.DeletePlanBatch", ids_request(std::move(ids)),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncDeletePlanBatch),
                   &batch_of);
}

// The promo code operations from here on only forward to PromoAdminHttp, handing it the HTTPS
// channel and the token; requests and replies are handled there. Unlike in list_plans the page is
// required, so no default is filled in.
Task<PaginatedPromoCodes> GrpcApiClient::list_promos(std::string token, std::int64_t page,
                                                     std::optional<std::string> search) {
  return PromoAdminHttp::list(https_, std::move(token), page, std::move(search));
}

// Gives back the promo code itself and not a message, as update_promo does, so the caller can show
// the result without listing the codes again.
Task<PromoCode> GrpcApiClient::create_promo(std::string token, PromoCodeDraft draft) {
  return PromoAdminHttp::create(https_, std::move(token), std::move(draft));
}

Task<PromoCode> GrpcApiClient::update_promo(std::string token, PromoCodeChange change) {
  return PromoAdminHttp::update(https_, std::move(token), std::move(change));
}

Task<std::string> GrpcApiClient::activate_promo(std::string token, std::string id) {
  return PromoAdminHttp::activate(https_, std::move(token), std::move(id));
}

// The result has the same type as that of the plan batches sent over gRPC, so a caller can treat
// both alike and must read the count and the errors here as well.
Task<BatchResultDto> GrpcApiClient::activate_promo_batch(std::string token, std::vector<std::string> ids) {
  return PromoAdminHttp::activate_batch(https_, std::move(token), std::move(ids));
}

Task<std::string> GrpcApiClient::deactivate_promo(std::string token, std::string id) {
  return PromoAdminHttp::deactivate(https_, std::move(token), std::move(id));
}

Task<BatchResultDto> GrpcApiClient::deactivate_promo_batch(std::string token, std::vector<std::string> ids) {
  return PromoAdminHttp::deactivate_batch(https_, std::move(token), std::move(ids));
}

Task<std::string> GrpcApiClient::delete_promo(std::string token, std::string id) {
  return PromoAdminHttp::remove(https_, std::move(token), std::move(id));
}

// Like the other promo batches it passes the ids on unfiltered, an empty list included, so whether
// to send a request at all is not decided here.
Task<BatchResultDto> GrpcApiClient::delete_promo_batch(std::string token, std::vector<std::string> ids) {
  return PromoAdminHttp::remove_batch(https_, std::move(token), std::move(ids));
}

Task<ListSubscriptionsResponseDto> GrpcApiClient::list_subscriptions(std::string token,
                                                                     std::string workspace_id) {
  quenlo::ListSubscriptionsRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(
      call_rpc<BillingStub>("BillingService.ListSubscriptions", std::move(request),
                            CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                            &BillingStub::PrepareAsyncListSubscriptions),
      [](quenlo::ListSubscriptionsResponse r) { return ListSubscriptionsResponseDto::from_proto(r); });
}

// Passes the acceptance on as the caller gave it. Nothing here ties it to an earlier
// preview_refund_statement, so the caller has to see to it that the statement was shown before it
// sends true.
Task<PlanChangeResult> GrpcApiClient::change_plan(std::string token, std::string workspace_id,
                                                  std::string plan_id, bool refund_statement_accepted) {
  quenlo::ChangePlanRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_plan_id(std::move(plan_id));
  request.set_promo_code("");
  request.set_refund_statement_accepted(refund_statement_accepted);
  return map_reply(call_rpc<BillingStub>("BillingService.ChangePlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncChangePlan),
                   [](quenlo::PlanChangeResponse r) { return plan_change_from_proto(r); });
}

// One preview serves several actions, which is why the plan and the new owner are optional.
// Nothing here checks that the ones given suit the action, so the caller must supply what its
// action needs.
Task<RefundStatementPreview> GrpcApiClient::preview_refund_statement(
    std::string token, std::string workspace_id, RefundStatementAction action,
    std::optional<std::string> plan_id, std::optional<std::string> new_owner_email) {
  quenlo::RefundStatementPreviewRequest request;
  request.set_workspace_id(std::move(workspace_id));
  // The action travels as text, so a new enum value needs its text in
  // refund_statement_action_wire_text before it can be sent.
  request.set_action(std::string(refund_statement_action_wire_text(action)));
  request.set_plan_id(plan_id.value_or(""));
  // Trimmed because a typed or pasted address often brings a space along, and the server would
  // otherwise receive it as part of the address.
  request.set_new_owner_email(trim_ascii(new_owner_email.value_or("")));
  return map_reply(
      call_rpc<BillingStub>("BillingService.PreviewRefundStatement", std::move(request),
                            CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                            &BillingStub::PrepareAsyncPreviewRefundStatement),
      [](quenlo::RefundStatementPreviewResponse r) { return refund_statement_preview_from_proto(r); });
}

// Returns the invoice from the reply. Its contents tell how the payment went, so a caller should
// read them rather than take a call without an exception as proof that the invoice is paid.
Task<BillingInvoice> GrpcApiClient::pay_invoice(std::string token, std::string invoice_id) {
  quenlo::InvoiceIdRequest request;
  request.set_id(std::move(invoice_id));
  return map_reply(call_rpc<BillingStub>("BillingService.PayInvoice", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncPayInvoice),
                   [](quenlo::InvoiceResponse r) { return invoice_from_proto(r.invoice()); });
}

// The request names only the workspace, with no page or limit, so the caller gets whatever one
// reply holds. A reply without invoices gives an empty vector and not an error.
Task<std::vector<BillingInvoice>> GrpcApiClient::list_invoices(std::string token, std::string workspace_id) {
  quenlo::WorkspaceScopedRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<BillingStub>("BillingService.ListInvoices", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncListInvoices),
                   [](quenlo::ListInvoicesResponse r) {
                     std::vector<BillingInvoice> out;
                     // Reserved up front so that the vector does not grow while it is filled; the
                     // cast is needed because protobuf counts in int. The order of the reply is
                     // kept.
                     out.reserve(static_cast<std::size_t>(r.invoices_size()));
                     for (const auto& invoice : r.invoices()) out.push_back(invoice_from_proto(invoice));
                     return out;
                   });
}

// Works as list_invoices does, for payments: one request for the workspace, converted item by item
// in the order of the reply.
Task<std::vector<BillingPayment>> GrpcApiClient::list_payments(std::string token, std::string workspace_id) {
  quenlo::WorkspaceScopedRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<BillingStub>("BillingService.ListPayments", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncListPayments),
                   [](quenlo::ListPaymentsResponse r) {
                     std::vector<BillingPayment> out;
                     out.reserve(static_cast<std::size_t>(r.payments_size()));
                     for (const auto& payment : r.payments()) out.push_back(payment_from_proto(payment));
                     return out;
                   });
}

// The result is the refund amount as text, where change_plan gives a whole PlanChangeResult. It is
// not parsed here, so a caller that calculates with it must convert it. The refund mode is passed
// on as it came, and an unknown one is for the server to judge.
Task<std::string> GrpcApiClient::admin_set_plan(std::string token, std::string workspace_id,
                                                std::string plan_id, std::string refund_mode) {
  quenlo::AdminSetPlanRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_plan_id(std::move(plan_id));
  request.set_refund_mode(std::move(refund_mode));
  return map_reply(call_rpc<BillingStub>("BillingService.AdminSetPlan", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncAdminSetPlan),
                   [](quenlo::AdminPlanChangeResponse r) { return std::move(*r.mutable_refund_amount()); });
}

// Asks for several workspaces in one call. An empty list is sent as a request that names none, and
// duplicates are kept.
Task<BillingNumbers> GrpcApiClient::my_billing_numbers(std::string token,
                                                       std::vector<std::string> workspace_ids) {
  quenlo::MyBillingNumbersRequest request;
  for (auto& id : workspace_ids) request.add_workspace_ids(std::move(id));
  return map_reply(call_rpc<BillingStub>("BillingService.MyBillingNumbers", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncMyBillingNumbers),
                   [](quenlo::MyBillingNumbersResponse r) { return billing_numbers_from_proto(r); });
}

Task<std::vector<AdminBillingCard>> GrpcApiClient::lookup_admin_billing(
    std::string token, std::optional<std::int64_t> user_no, std::optional<std::int64_t> workspace_no) {
  quenlo::LookupAdminBillingRequest request;
  // A missing number is sent as 0, so the server cannot tell it from a 0 given by the caller.
  // Looking up user 42 alone sends user_no 42 and workspace_no 0. With both missing the request is
  // still sent, with two zeros.
  request.set_user_no(user_no.value_or(0));
  request.set_workspace_no(workspace_no.value_or(0));
  return map_reply(call_rpc<BillingStub>("BillingService.LookupAdminBilling", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncLookupAdminBilling),
                   [](quenlo::LookupAdminBillingResponse r) {
                     std::vector<AdminBillingCard> out;
                     // A lookup can match several cards, or none, in which case the vector is
                     // empty and no exception is thrown.
                     out.reserve(static_cast<std::size_t>(r.cards_size()));
                     for (const auto& card : r.cards()) out.push_back(admin_card_from_proto(card));
                     return out;
                   });
}

// The reply holds a billing card, as with the next two operations, so the caller can replace the
// one it shows without another lookup. The comment is passed on as given, even when it is empty.
Task<AdminBillingCard> GrpcApiClient::admin_hold_workspace(std::string token, std::string workspace_id,
                                                           std::string comment) {
  quenlo::AdminHoldWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_comment(std::move(comment));
  return map_reply(call_rpc<BillingStub>("BillingService.AdminHoldWorkspace", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncAdminHoldWorkspace),
                   &card_of);
}

// Request and reply have the same types as in admin_release_hold. Only the name and the function
// pointer tell a refund from a release, so a slip when copying this code would compile and carry
// out the other action.
Task<AdminBillingCard> GrpcApiClient::admin_refund_frozen(std::string token, std::string workspace_id) {
  quenlo::AdminWorkspaceActionRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<BillingStub>("BillingService.AdminRefundFrozen", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncAdminRefundFrozen),
                   &card_of);
}

// Takes no comment, unlike admin_hold_workspace, because the request it shares with
// admin_refund_frozen is filled with the workspace id alone.
Task<AdminBillingCard> GrpcApiClient::admin_release_hold(std::string token, std::string workspace_id) {
  quenlo::AdminWorkspaceActionRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<BillingStub>("BillingService.AdminReleaseHold", std::move(request),
                                         CallOptionsSpec::auth(std::move(token)), stubs().billing.get(),
                                         &BillingStub::PrepareAsyncAdminReleaseHold),
                   &card_of);
}

}  // namespace app
