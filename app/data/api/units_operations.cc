// UnitsService operations of GrpcApiClient: all with the account token and
// the default deadline (a units file too). The units file is made ready and
// sent from a worker.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using UnitsStub = quenlo::UnitsService::Stub;

// Shared path of the unit operations that already hold a finished request. The label given to the
// call is the service prefix plus method, so "ListID" becomes "UnitsService.ListID". That text
// does not choose the RPC: stub_method does, so the two must be changed together. Request is
// deduced from both the message and the stub method, so a message of the wrong type does not
// compile.
template <typename Request, typename Reply>
Task<Reply> units_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                      UnaryMethod<UnitsStub, Request, Reply> stub_method) {
  return client.call_rpc<UnitsStub>(std::string("UnitsService.") + method, std::move(request),
                                    CallOptionsSpec::auth(std::move(token)), client.stubs().units.get(),
                                    stub_method);
}

// Keeps the order of the reply; an empty list gives an empty vector. The cast is there because
// size() of a protobuf list is a signed int.
std::vector<UnitModel> unit_models(const google::protobuf::RepeatedPtrField<quenlo::Unit>& units) {
  std::vector<UnitModel> out;
  out.reserve(static_cast<std::size_t>(units.size()));
  for (const auto& unit : units) out.push_back(UnitModel::from_proto(unit));
  return out;
}

}  // namespace

Task<std::vector<std::int32_t>> GrpcApiClient::list_unit_ids(std::string token) {
  return map_reply(units_rpc(*this, std::move(token), "ListID", quenlo::ListUnitIDRequest{},
                             &UnitsStub::PrepareAsyncListID),
                   [](quenlo::ListUnitIDResponse r) { return list_of<std::int32_t>(r.ids()); });
}

// limit comes before page here, and both are plain ints, so swapped arguments still compile. The
// search field is set on both paths, from the fallback text when the caller gives none.
Task<UnitsListPaginatedDto> GrpcApiClient::list_units(std::string token, int limit, int page,
                                                      std::optional<std::string> search) {
  quenlo::ListUnitsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  return map_reply(
      units_rpc(*this, std::move(token), "List", std::move(request), &UnitsStub::PrepareAsyncList),
      [](quenlo::UnitsListResponse r) { return UnitsListPaginatedDto::from_proto(r); });
}

// The ids go out in the caller's order, duplicates included, and an empty list is still sent. The
// result follows the order and length of the reply and nothing here pairs it with ids: after
// asking for {5, 9}, do not assume the first element is unit 5.
Task<std::vector<UnitModel>> GrpcApiClient::get_unit_batch(std::string token, std::vector<std::int32_t> ids) {
  quenlo::GetUnitBatchRequest request;
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(
      units_rpc(*this, std::move(token), "GetBatch", std::move(request), &UnitsStub::PrepareAsyncGetBatch),
      [](quenlo::GetUnitBatchResponse r) { return unit_models(r.units()); });
}

Task<UnitModel> GrpcApiClient::create_unit(std::string token, std::string name, UnitDataModel units) {
  quenlo::CreateUnitRequest request;
  request.set_name(std::move(name));
  // Written straight into the nested message; mutable_units() also marks it as present, whatever
  // the model holds.
  units.to_proto(*request.mutable_units());
  return map_reply(
      units_rpc(*this, std::move(token), "Create", std::move(request), &UnitsStub::PrepareAsyncCreate),
      [](quenlo::UnitResponse r) { return UnitModel::from_proto(r.unit()); });
}

// The builder owns its share of the data and holds nothing of this function's frame, so it can run
// after this function has returned.
Task<std::string> GrpcApiClient::create_units_json(std::string token, SharedBytes data) {
  // Made on a worker: the file's bytes are copied into the request there.
  std::function<quenlo::CreateUnitJSONRequest()> build = [data = std::move(data)] {
    quenlo::CreateUnitJSONRequest request;
    // The explicit size keeps zero bytes inside the file. The lambda is not mutable, so building
    // does not use up data.
    request.set_data(data.data(), data.size());
    return request;
  };
  return map_reply(call_rpc_off_loop<quenlo::MessageResponse>("UnitsService.CreateJSON", std::move(build),
                                                              CallOptionsSpec::auth(std::move(token))),
                   &message_text);
}

// Name and unit data are both sent each time, so a caller changing one must pass the current value
// of the other. The result is the message text, not the updated unit.
Task<std::string> GrpcApiClient::update_unit(std::string token, std::int32_t id, std::string name,
                                             UnitDataModel units) {
  quenlo::UpdateUnitRequest request;
  request.set_id(id);
  request.set_name(std::move(name));
  units.to_proto(*request.mutable_units());
  return map_reply(
      units_rpc(*this, std::move(token), "Update", std::move(request), &UnitsStub::PrepareAsyncUpdate),
      &message_text);
}

Task<std::string> GrpcApiClient::delete_unit(std::string token, std::int32_t id) {
  quenlo::DeleteUnitRequest request;
  request.set_id(id);
  return map_reply(
      units_rpc(*this, std::move(token), "Delete", std::move(request), &UnitsStub::PrepareAsyncDelete),
      &message_text);
}

Task<DeleteUnitBatchResultDto> GrpcApiClient::delete_unit_batch(std::string token,
                                                                std::vector<std::int32_t> ids) {
  quenlo::DeleteUnitBatchRequest request;
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(units_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                             &UnitsStub::PrepareAsyncDeleteBatch),
                   [](quenlo::DeleteUnitBatchResponse r) {
                     // Deletions and errors both go into the result, so a call that finished does
                     // not by itself mean that each id was deleted.
                     return counted_batch<DeleteUnitBatchResultDto>(r.deleted(), r.errors());
                   });
}

}  // namespace app
