// WsSupplyPlansService operations of GrpcApiClient: all with the given token
// and the default deadline (the CSV import too). A field the caller may
// leave out is set only when given.
#include "app/data/api/api_stubs.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using SupplyPlansStub = quenlo::WsSupplyPlansService::Stub;

// Request and Reply are deduced from stub_method, so a request of the wrong type for that method
// does not compile. The method text is separate and unchecked: a new operation must change the
// text and the stub method together. The prefix is added here, so callers pass a bare name such as
// "Create". The stub goes on as a raw pointer, its ownership staying with client.stubs().
template <typename Request, typename Reply>
Task<Reply> supply_plans_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                             UnaryMethod<SupplyPlansStub, Request, Reply> stub_method) {
  return client.call_rpc<SupplyPlansStub>(std::string("WsSupplyPlansService.") + method, std::move(request),
                                          CallOptionsSpec::auth(std::move(token)),
                                          client.stubs().ws_supply_plans.get(), stub_method);
}

// Takes the reply by value so that it can be handed to map_reply as it is. The count is the one
// the server reports, not the number of errors.
BatchResultDto batch_of(quenlo::SupplyPlanBatchResponse reply) {
  BatchResultDto dto;
  dto.count = reply.count();
  dto.errors.assign(reply.errors().begin(), reply.errors().end());
  return dto;
}

// Used for the CSV import, whose error texts go through check_batch_auth_errors before the caller
// sees them. delete_supply_plan_batch maps with plain batch_of and returns its error texts as
// data.
BatchResultDto checked_batch_of(quenlo::SupplyPlanBatchResponse reply) {
  return check_batch_auth_errors(batch_of(std::move(reply)));
}

// Shared by creation and cancellation, which answer with the same message type. If the reply
// carries no substitution, protobuf's getter yields a default message, so from_proto still gets a
// valid reference.
SubstitutionModel substitution_of(quenlo::SubstitutionResponse reply) {
  return SubstitutionModel::from_proto(reply.substitution());
}

}  // namespace

Task<ListSupplyPlansPaginatedResponseDto> GrpcApiClient::list_supply_plans_paginated(std::string token,
                                                                                     std::string target_id) {
  quenlo::ListSupplyPlansPaginatedRequest request;
  request.set_target_id(std::move(target_id));
  // Page and limit are fixed, so one call gives at most the first page; a target with more plans
  // than the limit is not read to its end.
  request.set_page(1);
  request.set_limit(kSupplyPlanListLimit);
  return map_reply(supply_plans_rpc(*this, std::move(token), "ListPaginated", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncListPaginated),
                   [](quenlo::ListSupplyPlansPaginatedResponse r) {
                     return ListSupplyPlansPaginatedResponseDto::from_proto(r);
                   });
}

Task<BatchResultDto> GrpcApiClient::delete_supply_plan_batch(std::string token,
                                                             std::vector<std::string> ids) {
  quenlo::UUIDArrayRequest request;
  // Order and duplicates are kept, and an empty list still sends a request. The strings are moved
  // out, so ids must not be read after this loop.
  for (auto& id : ids) request.add_ids(std::move(id));
  return map_reply(supply_plans_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncDeleteBatch),
                   &batch_of);
}

Task<std::string> GrpcApiClient::create_supply_plan(std::string token, NewSupplyPlan plan) {
  quenlo::CreateSupplyPlanRequest request;
  request.set_provider_id(std::move(plan.provider_id));
  request.set_target_id(std::move(plan.target_id));
  request.set_product_id(std::move(plan.product_id));
  request.set_planned_qty(std::move(plan.planned_qty));
  // The test is for presence, not content: a note holding "" is still set, and only nullopt leaves
  // the field alone.
  if (plan.note) request.set_note(std::move(*plan.note));
  for (auto& id : plan.document_ids) request.add_document_ids(std::move(id));
  return map_reply(supply_plans_rpc(*this, std::move(token), "Create", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncCreate),
                   &message_text);
}

// The import is moved into the builder, which then owns the file data until a worker runs it,
// whatever happens to the caller's variables. std::function needs a copyable closure, so
// SupplyPlanCsvImport has to stay copyable.
Task<BatchResultDto> GrpcApiClient::create_supply_plan_csv(std::string token, SupplyPlanCsvImport import) {
  // Made on a worker: the file's bytes are copied into the request there.
  std::function<quenlo::CreateSupplyPlanCSVRequest()> build = [import = std::move(import)] {
    // The lambda is not mutable, so import is const in here: its fields are copied, not moved, and
    // running the builder again would give the same request.
    quenlo::CreateSupplyPlanCSVRequest request;
    request.set_provider_id(import.provider_id);
    request.set_target_id(import.target_id);
    // The length is passed explicitly, so a zero byte in the file does not cut the data short.
    request.set_data(import.data.begin(), import.data.size());
    for (const auto& id : import.document_ids) request.add_document_ids(id);
    return request;
  };
  // There is no stub method to deduce from, so the reply type is named as a template argument. The
  // full method name is written out because supply_plans_rpc, which adds the prefix, is not used.
  return map_reply(
      call_rpc_off_loop<quenlo::SupplyPlanBatchResponse>("WsSupplyPlansService.CreateCSV", std::move(build),
                                                         CallOptionsSpec::auth(std::move(token))),
      &checked_batch_of);
}

// Provider, target, product and quantity are written on every update, so the caller must fill in
// the current values even for those it does not change. Document ids are not part of this request.
Task<std::string> GrpcApiClient::update_supply_plan(std::string token, SupplyPlanChange change) {
  quenlo::UpdateSupplyPlanRequest request;
  request.set_id(std::move(change.id));
  request.set_provider_id(std::move(change.provider_id));
  request.set_target_id(std::move(change.target_id));
  request.set_product_id(std::move(change.product_id));
  request.set_planned_qty(std::move(change.planned_qty));
  if (change.note) request.set_note(std::move(*change.note));
  return map_reply(supply_plans_rpc(*this, std::move(token), "Update", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncUpdate),
                   &message_text);
}

Task<SubstitutionModel> GrpcApiClient::create_substitution(std::string token, NewSubstitution substitution) {
  quenlo::CreateSubstitutionRequest request;
  request.set_plan_id(std::move(substitution.plan_id));
  request.set_substitute_product_id(std::move(substitution.substitute_product_id));
  request.set_qty_planned(std::move(substitution.qty_planned));
  request.set_qty_substitute(std::move(substitution.qty_substitute));
  if (substitution.reason) request.set_reason(std::move(*substitution.reason));
  for (auto& id : substitution.document_ids) request.add_document_ids(std::move(id));
  return map_reply(supply_plans_rpc(*this, std::move(token), "CreateSubstitution", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncCreateSubstitution),
                   &substitution_of);
}

Task<ListSubstitutionsPaginatedResponseDto> GrpcApiClient::list_substitutions(std::string token,
                                                                              std::string plan_id) {
  quenlo::ListSubstitutionsPaginatedRequest request;
  request.set_page(1);
  request.set_limit(kSubstitutionListLimit);
  // An empty plan id counts as no plan given: the filter stays unset instead of being sent as an
  // empty id.
  if (!plan_id.empty()) request.set_plan_id(std::move(plan_id));
  // Cancelled substitutions are asked for too, so callers that want just the active ones must sort
  // them out themselves.
  request.set_include_cancelled(true);
  return map_reply(supply_plans_rpc(*this, std::move(token), "ListSubstitutions", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncListSubstitutions),
                   [](quenlo::ListSubstitutionsPaginatedResponse r) {
                     return ListSubstitutionsPaginatedResponseDto::from_proto(r);
                   });
}

// Gives back the substitution from the reply, not a message text as create_supply_plan and
// update_supply_plan do, so the caller can take its new state from the result.
Task<SubstitutionModel> GrpcApiClient::cancel_substitution(std::string token, std::string id) {
  quenlo::CancelSubstitutionRequest request;
  request.set_id(std::move(id));
  return map_reply(supply_plans_rpc(*this, std::move(token), "CancelSubstitution", std::move(request),
                                    &SupplyPlansStub::PrepareAsyncCancelSubstitution),
                   &substitution_of);
}

}  // namespace app
