// WsProductsService operations of GrpcApiClient: all with the given token
// and the default deadline (a CSV chunk too).
#include "app/data/api/api_stubs.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using ProductsStub = quenlo::WsProductsService::Stub;

// The products counterpart of orgs_rpc: every call below goes through it with the ws_products
// stub. A request that doesn't fit the stub method fails to compile, but the method text is free
// and has to be kept matching by hand: "Get" becomes "WsProductsService.Get".
template <typename Request, typename Reply>
Task<Reply> products_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                         UnaryMethod<ProductsStub, Request, Reply> stub_method) {
  return client.call_rpc<ProductsStub>(std::string("WsProductsService.") + method, std::move(request),
                                       CallOptionsSpec::auth(std::move(token)),
                                       client.stubs().ws_products.get(), stub_method);
}

// Keeps the order of the reply. The cast is there because protobuf's size() is an int while
// reserve takes a size_t; no products give an empty vector.
std::vector<ProductModel> product_models(
    const google::protobuf::RepeatedPtrField<quenlo::WsProduct>& products) {
  std::vector<ProductModel> out;
  out.reserve(static_cast<std::size_t>(products.size()));
  for (const auto& product : products) out.push_back(ProductModel::from_proto(product));
  return out;
}

// CSV import, activation, deactivation and deletion all answer with ProductBatchResponse, yet each
// has its own result type. Dto appears only in the return type, so the caller must name it.
template <typename Dto>
Dto batch_dto(const quenlo::ProductBatchResponse& reply) {
  return counted_batch<Dto>(reply.count(), reply.errors());
}

// Activation and deactivation are one RPC that differs in this flag alone, so a change to the
// request reaches both.
quenlo::SetActiveProductRequest set_active(std::string id, bool active) {
  quenlo::SetActiveProductRequest r;
  r.set_id(std::move(id));
  r.set_active(active);
  return r;
}

// Copies the ids, since they come by const reference. An empty list gives a request without ids,
// not an error.
quenlo::SetActiveBatchProductRequest set_active_batch(const std::vector<std::string>& ids, bool active) {
  quenlo::SetActiveBatchProductRequest r;
  r.mutable_ids()->Assign(ids.begin(), ids.end());
  r.set_active(active);
  return r;
}

}  // namespace

Task<std::vector<std::string>> GrpcApiClient::list_product_ids(std::string token) {
  // The empty request is still needed, as products_rpc deduces the request type from it.
  return map_reply(products_rpc(*this, std::move(token), "ListIDs", quenlo::ListProductIDsRequest{},
                                &ProductsStub::PrepareAsyncListIDs),
                   [](quenlo::UUIDArrayResponse r) { return list_of<std::string>(r.ids()); });
}

// Takes limit before page, the reverse of list_orgs. Both are ints, so a mix-up compiles: 20 rows
// of page 1 is (token, 20, 1, ...) here and (token, 1, 20, ...) there.
Task<ProductsListPaginatedDto> GrpcApiClient::list_products(std::string token, int limit, int page,
                                                            std::optional<std::string> search,
                                                            std::optional<bool> only_active) {
  quenlo::ListProductsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  // Not given and false make the same request, so there is no third state.
  request.set_only_active(only_active.value_or(false));
  return map_reply(
      products_rpc(*this, std::move(token), "List", std::move(request), &ProductsStub::PrepareAsyncList),
      [](quenlo::ListProductsResponse r) { return ProductsListPaginatedDto::from_proto(r); });
}

Task<ProductModel> GrpcApiClient::get_product(std::string token, std::string id) {
  quenlo::GetProductRequest request;
  request.set_id(std::move(id));
  // If the reply has no product, r.product() is protobuf's default message, and from_proto works
  // on empty fields instead of a null.
  return map_reply(
      products_rpc(*this, std::move(token), "Get", std::move(request), &ProductsStub::PrepareAsyncGet),
      [](quenlo::ProductResponse r) { return ProductModel::from_proto(r.product()); });
}

Task<std::vector<ProductModel>> GrpcApiClient::get_product_batch(std::string token,
                                                                 std::vector<std::string> ids) {
  quenlo::GetProductBatchRequest request;
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  // The models come in the order of the reply. Nothing here lines them up with ids or reports an
  // id without a product, so the caller should match by the product's own id and not by position.
  return map_reply(products_rpc(*this, std::move(token), "GetBatch", std::move(request),
                                &ProductsStub::PrepareAsyncGetBatch),
                   [](quenlo::GetProductBatchResponse r) { return product_models(r.products()); });
}

Task<std::string> GrpcApiClient::create_product(std::string token, ProductTexts texts, UnitDataModel units,
                                                std::optional<std::string> inn_manufacturer) {
  quenlo::CreateProductRequest request;
  request.set_name(std::move(texts.name));
  request.set_full_name(std::move(texts.full_name));
  request.set_model(std::move(texts.model));
  request.set_article(std::move(texts.article));
  request.set_description(std::move(texts.description));
  // The units write themselves into the nested message of the request, so there is no separate
  // unit message to copy.
  units.to_proto(*request.mutable_units());
  // No manufacturer and an empty INN go out alike.
  request.set_inn_manufacturer(inn_manufacturer.value_or(""));
  // Returns the new product's id, where the update and delete calls return a message text. The
  // lambda owns its reply, so the id can be moved out of it.
  return map_reply(
      products_rpc(*this, std::move(token), "Create", std::move(request), &ProductsStub::PrepareAsyncCreate),
      [](quenlo::CreateProductResponse r) { return std::move(*r.mutable_id()); });
}

Task<CreateProductCSVResultDto> GrpcApiClient::create_product_csv(std::string token,
                                                                  std::vector<std::uint8_t> data) {
  quenlo::CreateProductCSVRequest request;
  // The setter takes a string, so the bytes are copied into one. Built from a range, it keeps its
  // full length even with zero bytes inside; built from a bare pointer, it would stop at the first
  // one.
  request.set_data(std::string(data.begin(), data.end()));
  return map_reply(products_rpc(*this, std::move(token), "CreateCSV", std::move(request),
                                &ProductsStub::PrepareAsyncCreateCSV),
                   [](quenlo::ProductBatchResponse r) {
                     // The one batch whose result goes through check_batch_auth_errors before the
                     // caller gets it; the others return what batch_dto built.
                     return check_batch_auth_errors(batch_dto<CreateProductCSVResultDto>(r));
                   });
}

Task<std::string> GrpcApiClient::update_product(std::string token, std::string id, ProductTexts texts) {
  quenlo::UpdateProductRequest request;
  request.set_id(std::move(id));
  // All five texts go out on every update, so the caller passes the unchanged ones too. Units are
  // not part of this request and have update_product_units; the manufacturer's INN isn't sent
  // either.
  request.set_name(std::move(texts.name));
  request.set_full_name(std::move(texts.full_name));
  request.set_model(std::move(texts.model));
  request.set_article(std::move(texts.article));
  request.set_description(std::move(texts.description));
  return map_reply(
      products_rpc(*this, std::move(token), "Update", std::move(request), &ProductsStub::PrepareAsyncUpdate),
      &message_text);
}

Task<std::string> GrpcApiClient::update_product_units(std::string token, std::string id,
                                                      UnitDataModel units) {
  quenlo::UpdateProductUnitsRequest request;
  request.set_id(std::move(id));
  // Uses the same to_proto as create_product, so a unit field added there reaches both requests.
  units.to_proto(*request.mutable_units());
  return map_reply(products_rpc(*this, std::move(token), "UpdateUnits", std::move(request),
                                &ProductsStub::PrepareAsyncUpdateUnits),
                   &message_text);
}

Task<std::string> GrpcApiClient::activate_product(std::string token, std::string id) {
  // The label and stub method are those of deactivate_product; only the true differs.
  return map_reply(products_rpc(*this, std::move(token), "SetActive", set_active(std::move(id), true),
                                &ProductsStub::PrepareAsyncSetActive),
                   &message_text);
}

Task<std::string> GrpcApiClient::deactivate_product(std::string token, std::string id) {
  return map_reply(products_rpc(*this, std::move(token), "SetActive", set_active(std::move(id), false),
                                &ProductsStub::PrepareAsyncSetActive),
                   &message_text);
}

// The batch replies below pass their count and errors on as they are: a
// count of 0 with errors is a result the caller reads.

Task<ActivateProductBatchResultDto> GrpcApiClient::activate_product_batch(std::string token,
                                                                          std::vector<std::string> ids) {
  // One call carries all ids. The flag must agree with the result type named in the lambda,
  // because the reply type is the same for both directions and the compiler can't catch a
  // mismatch.
  return map_reply(
      products_rpc(*this, std::move(token), "SetActiveBatch", set_active_batch(ids, true),
                   &ProductsStub::PrepareAsyncSetActiveBatch),
      [](quenlo::ProductBatchResponse r) { return batch_dto<ActivateProductBatchResultDto>(r); });
}

Task<DeactivateProductBatchResultDto> GrpcApiClient::deactivate_product_batch(std::string token,
                                                                              std::vector<std::string> ids) {
  // Mirrors activate_product_batch with false and its own result type.
  return map_reply(
      products_rpc(*this, std::move(token), "SetActiveBatch", set_active_batch(ids, false),
                   &ProductsStub::PrepareAsyncSetActiveBatch),
      [](quenlo::ProductBatchResponse r) { return batch_dto<DeactivateProductBatchResultDto>(r); });
}

Task<std::string> GrpcApiClient::delete_product(std::string token, std::string id) {
  quenlo::DeleteProductRequest request;
  request.set_id(std::move(id));
  return map_reply(
      products_rpc(*this, std::move(token), "Delete", std::move(request), &ProductsStub::PrepareAsyncDelete),
      &message_text);
}

Task<DeleteProductBatchResultDto> GrpcApiClient::delete_product_batch(std::string token,
                                                                      std::vector<std::string> ids) {
  // The request is a bare list of ids, so the stub method alone makes this a delete.
  quenlo::UUIDArrayRequest request;
  request.mutable_ids()->Assign(ids.begin(), ids.end());
  return map_reply(products_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                                &ProductsStub::PrepareAsyncDeleteBatch),
                   [](quenlo::ProductBatchResponse r) { return batch_dto<DeleteProductBatchResultDto>(r); });
}

Task<ProductAnalogModel> GrpcApiClient::create_analog(std::string token, NewProductAnalog analog) {
  quenlo::CreateProductAnalogRequest request;
  request.set_product_id(std::move(analog.product_id));
  request.set_analog_product_id(std::move(analog.analog_product_id));
  // The ratio goes out as the caller gave it; no range or form is checked here.
  request.set_ratio(std::move(analog.ratio));
  request.set_is_bidirectional(analog.is_bidirectional);
  request.set_note(analog.note.value_or(""));
  // The model is built from the analog in the reply, not from the argument, so it shows what the
  // service answered.
  return map_reply(
      products_rpc(*this, std::move(token), "CreateAnalog", std::move(request),
                   &ProductsStub::PrepareAsyncCreateAnalog),
      [](quenlo::ProductAnalogResponse r) { return ProductAnalogModel::from_proto(r.analog()); });
}

Task<std::vector<ProductAnalogModel>> GrpcApiClient::list_analogs(std::string token, std::string product_id) {
  quenlo::ListProductAnalogsRequest request;
  request.set_product_id(std::move(product_id));
  return map_reply(products_rpc(*this, std::move(token), "ListAnalogs", std::move(request),
                                &ProductsStub::PrepareAsyncListAnalogs),
                   [](quenlo::ListProductAnalogsResponse r) {
                     // Analogs keep the order of the reply, and a product without any gives an
                     // empty vector.
                     std::vector<ProductAnalogModel> out;
                     for (const auto& analog : r.analogs())
                       out.push_back(ProductAnalogModel::from_proto(analog));
                     return out;
                   });
}

Task<std::string> GrpcApiClient::delete_analog(std::string token, std::string id) {
  quenlo::DeleteProductAnalogRequest request;
  // Takes a single id, not the product_id and analog_product_id pair that create_analog sends.
  request.set_id(std::move(id));
  return map_reply(products_rpc(*this, std::move(token), "DeleteAnalog", std::move(request),
                                &ProductsStub::PrepareAsyncDeleteAnalog),
                   &message_text);
}

}  // namespace app
