// WsUnitsService operations of GrpcApiClient: all with the given token and
// the default deadline (a units file too). The units file is made ready and
// sent from a worker.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using WsUnitsStub = quenlo::WsUnitsService::Stub;

// Does the common part of the unit calls: builds the full method name, attaches the token and
// picks the stub. create_ws_unit_json goes round it, since its request does not exist yet when the
// call is made.
template <typename Request, typename Reply>
Task<Reply> ws_units_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                         UnaryMethod<WsUnitsStub, Request, Reply> stub_method) {
  return client.call_rpc<WsUnitsStub>(std::string("WsUnitsService.") + method, std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), client.stubs().ws_units.get(),
                                      stub_method);
}

}  // namespace

// The limit comes before the page and both are int, so swapped arguments compile without a
// warning: (token, 50, 2) asks for page 2 with 50 units a page.
Task<ListWsUnitsResponseDto> GrpcApiClient::list_ws_units(std::string token, int limit, int page,
                                                          std::optional<std::string> search) {
  quenlo::ListWsUnitsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  // A missing search and an empty one give the same request.
  request.set_search(search.value_or(""));
  return map_reply(
      ws_units_rpc(*this, std::move(token), "List", std::move(request), &WsUnitsStub::PrepareAsyncList),
      [](quenlo::ListWsUnitsResponse r) { return ListWsUnitsResponseDto::from_proto(r); });
}

// Gives ids alone, in the same integer type that get_ws_unit_batch takes, so a caller can fetch
// the ids first and then load the units it needs.
Task<std::vector<std::int32_t>> GrpcApiClient::list_ws_unit_ids(std::string token) {
  return map_reply(ws_units_rpc(*this, std::move(token), "ListID", quenlo::ListWsUnitIDRequest{},
                                &WsUnitsStub::PrepareAsyncListID),
                   [](quenlo::ListWsUnitIDResponse r) { return list_of<std::int32_t>(r.ids()); });
}

Task<std::vector<WsUnitModel>> GrpcApiClient::get_ws_unit_batch(std::string token,
                                                                std::vector<std::int32_t> ids) {
  quenlo::GetWsUnitBatchRequest request;
  // Copies the whole range in one step, keeping order and duplicates.
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(ws_units_rpc(*this, std::move(token), "GetBatch", std::move(request),
                                &WsUnitsStub::PrepareAsyncGetBatch),
                   [](quenlo::GetWsUnitBatchResponse r) {
                     std::vector<WsUnitModel> out;
                     // The result follows the reply, not the request: nothing pairs units with the
                     // ids asked for. Callers should match by id and not by position, as the list
                     // may differ in length.
                     for (const auto& unit : r.units()) out.push_back(WsUnitModel::from_proto(unit));
                     return out;
                   });
}

Task<std::string> GrpcApiClient::create_ws_unit(std::string token, std::string name, UnitDataModel units) {
  quenlo::CreateWsUnitRequest request;
  request.set_name(std::move(name));
  // mutable_units creates the nested message, so the field is present in the request even if
  // to_proto has nothing to write into it.
  units.to_proto(*request.mutable_units());
  return map_reply(
      ws_units_rpc(*this, std::move(token), "Create", std::move(request), &WsUnitsStub::PrepareAsyncCreate),
      &message_text);
}

// The shared bytes are moved into the builder, which keeps them alive until the worker has copied
// them. The caller may drop its own handle as soon as this returns.
Task<std::string> GrpcApiClient::create_ws_unit_json(std::string token, SharedBytes data) {
  // Made on a worker: the file's bytes are copied into the request there.
  std::function<quenlo::CreateWsUnitJSONRequest()> build = [data = std::move(data)] {
    quenlo::CreateWsUnitJSONRequest request;
    // Pointer and length go together, so the content needs no terminator and may hold zero bytes.
    request.set_data(data.data(), data.size());
    return request;
  };
  return map_reply(call_rpc_off_loop<quenlo::MessageResponse>("WsUnitsService.CreateJSON", std::move(build),
                                                              CallOptionsSpec::auth(std::move(token))),
                   &message_text);
}

// Name and units are both sent each time; there is no way here to change one and leave the other
// out, so the caller passes the current value of what it keeps.
Task<std::string> GrpcApiClient::update_ws_unit(std::string token, std::int32_t id, std::string name,
                                                UnitDataModel units) {
  quenlo::UpdateWsUnitRequest request;
  request.set_id(id);
  request.set_name(std::move(name));
  units.to_proto(*request.mutable_units());
  return map_reply(
      ws_units_rpc(*this, std::move(token), "Update", std::move(request), &WsUnitsStub::PrepareAsyncUpdate),
      &message_text);
}

Task<std::string> GrpcApiClient::delete_ws_unit(std::string token, std::int32_t id) {
  quenlo::DeleteWsUnitRequest request;
  request.set_id(id);
  return map_reply(
      ws_units_rpc(*this, std::move(token), "Delete", std::move(request), &WsUnitsStub::PrepareAsyncDelete),
      &message_text);
}

Task<DeleteWsUnitBatchResultDto> GrpcApiClient::delete_ws_unit_batch(std::string token,
                                                                     std::vector<std::int32_t> ids) {
  quenlo::DeleteWsUnitBatchRequest request;
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(ws_units_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                                &WsUnitsStub::PrepareAsyncDeleteBatch),
                   [](quenlo::DeleteWsUnitBatchResponse r) {
                     // The deleted count is taken from the reply, not from ids.size(), so the two
                     // can differ; the errors that came with it are passed along in the same
                     // result.
                     return counted_batch<DeleteWsUnitBatchResultDto>(r.deleted(), r.errors());
                   });
}

}  // namespace app
