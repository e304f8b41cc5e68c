// OmbrelService operations of GrpcApiClient: every call with the default
// 20 s, the conversion and the downloads included. The conversion's file is
// put into its request and sent from a worker, and the replies that carry a
// file are read on a worker.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using OmbrelStub = quenlo::OmbrelService::Stub;

// An unset conversion() reads as protobuf's default message, so from_proto then gets empty fields,
// never a null.
OmbrelConversionModel conversion_of(quenlo::OmbrelConversionResponse reply) {
  return OmbrelConversionModel::from_proto(reply.conversion());
}

std::string message_of(quenlo::MessageResponse reply) {
  // The move takes the text out of this function's own reply; without it the string would be
  // copied on return.
  return std::move(*reply.mutable_message());
}

// Serves both downloads: DownloadSource and DownloadResult take the same request type, so the stub
// method alone decides which file is asked for.
quenlo::DownloadOmbrelFileRequest file_request(std::string id) {
  quenlo::DownloadOmbrelFileRequest request;
  request.set_id(std::move(id));
  return request;
}

}  // namespace

Task<OmbrelConvertResultModel> GrpcApiClient::convert(std::string token, SharedBytes data,
                                                      std::string filename) {
  // Made on a worker: the file's bytes are copied into the request there.
  std::function<quenlo::OmbrelConvertRequest()> build = [data = std::move(data),
                                                         filename = std::move(filename)] {
    // The closure owns data and filename, since it may run after convert has handed back its Task.
    // It isn't mutable, so both are const in here and are copied, not moved: a second call would
    // build the same request. std::function needs a copyable closure, so a move-only capture
    // wouldn't compile.
    quenlo::OmbrelConvertRequest request;
    request.set_data(data.data(), data.size());
    request.set_filename(filename);
    return request;
  };
  // Passes a builder instead of a finished request, and no stub or method pointer, so the reply
  // type has to be named.
  return map_reply_off_loop(
      call_rpc_off_loop<quenlo::OmbrelConvertResponse>("OmbrelService.Convert", std::move(build),
                                                       CallOptionsSpec::auth(std::move(token))),
      &OmbrelConvertResultModel::from_proto);
}

Task<OmbrelConversionsListDto> GrpcApiClient::list_conversions(std::string token,
                                                               OmbrelConversionQuery query) {
  quenlo::ListOmbrelConversionsRequest request;
  // page and limit go out as given, with no default or clamping here. The query is taken by value
  // so that its texts can be moved.
  request.set_page(query.page);
  request.set_limit(query.limit);
  request.set_sort_by(std::move(query.sort_by));
  request.set_sort_order(std::move(query.sort_order));
  request.set_user_id(std::move(query.user_id));
  return map_reply(call_rpc<OmbrelStub>("OmbrelService.ListConversions", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().ombrel.get(),
                                        &OmbrelStub::PrepareAsyncListConversions),
                   &OmbrelConversionsListDto::from_proto);
}

Task<OmbrelFileDataModel> GrpcApiClient::download_source(std::string token, std::string id) {
  // The request holds just an id, so it is built right here; turning the reply into a model is
  // what moves to a worker. With plain map_reply that step would not.
  return map_reply_off_loop(
      call_rpc<OmbrelStub>("OmbrelService.DownloadSource", file_request(std::move(id)),
                           CallOptionsSpec::auth(std::move(token)), stubs().ombrel.get(),
                           &OmbrelStub::PrepareAsyncDownloadSource),
      &OmbrelFileDataModel::from_proto);
}

Task<OmbrelFileDataModel> GrpcApiClient::download_result(std::string token, std::string id) {
  return map_reply_off_loop(
      call_rpc<OmbrelStub>("OmbrelService.DownloadResult", file_request(std::move(id)),
                           CallOptionsSpec::auth(std::move(token)), stubs().ombrel.get(),
                           &OmbrelStub::PrepareAsyncDownloadResult),
      &OmbrelFileDataModel::from_proto);
}

Task<std::string> GrpcApiClient::delete_conversion(std::string token, std::string id) {
  quenlo::DeleteOmbrelConversionRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<OmbrelStub>("OmbrelService.DeleteConversion", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().ombrel.get(),
                                        &OmbrelStub::PrepareAsyncDeleteConversion),
                   &message_of);
}

Task<OmbrelConversionModel> GrpcApiClient::update_conversion_name(std::string token, std::string id,
                                                                  std::string name) {
  quenlo::UpdateOmbrelConversionNameRequest request;
  request.set_id(std::move(id));
  request.set_name(std::move(name));
  // The result is built from the conversion in the reply, not from the name passed in, so the
  // caller sees what the service answered.
  return map_reply(call_rpc<OmbrelStub>("OmbrelService.UpdateName", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().ombrel.get(),
                                        &OmbrelStub::PrepareAsyncUpdateName),
                   &conversion_of);
}

}  // namespace app
