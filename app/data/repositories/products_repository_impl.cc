/*
 * Forwards product and analog requests to ProductsApiClient methods through checked_call, with the
 * workspace token manager as its first argument. Ids and plain strings come back as the client's
 * own task, without a coroutine in between. Models and Dtos are awaited and mapped: to_domain for
 * a single object or page, to_domain_list for a vector. On the way out only UnitData is converted,
 * by to_model; ProductTexts and NewProductAnalog are handed to the client as they are.
 */
#include "app/data/repositories/products_repository_impl.h"

#include "app/data/mappers/common_mappers.h"
#include "app/data/mappers/product_mappers.h"
#include "app/data/mappers/unit_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

Task<std::vector<std::string>> ProductsRepositoryImpl::list_product_ids() {
  return checked_call(tokens_, api_, &ProductsApiClient::list_product_ids);
}

Task<PaginatedProducts> ProductsRepositoryImpl::list_products(int limit, int page,
                                                              std::optional<std::string> search,
                                                              std::optional<bool> only_active) {
  // limit goes before page, the opposite of OrgsRepositoryImpl::list_orgs. Both are int, so the
  // compiler won't notice a swap: list_products(50, 2, ...) passes 50 and then 2. only_active goes
  // on as an optional, so "not set" stays distinct from false.
  auto call = checked_call(tokens_, api_, &ProductsApiClient::list_products, limit, page, std::move(search),
                           only_active);
  const ProductsListPaginatedDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<Product> ProductsRepositoryImpl::get_product(std::string id) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::get_product, std::move(id));
  const ProductModel product = co_await std::move(call);
  co_return to_domain(product);
}

Task<std::vector<Product>> ProductsRepositoryImpl::get_product_batch(std::vector<std::string> ids) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::get_product_batch, std::move(ids));
  const std::vector<ProductModel> products = co_await std::move(call);
  // The vector is mapped as a whole, with no comparison against the ids asked for; a caller that
  // needs to know which ids were answered has to look at the products themselves.
  co_return to_domain_list(products);
}

Task<std::string> ProductsRepositoryImpl::create_product(ProductTexts texts, UnitData units,
                                                         std::optional<std::string> inn_manufacturer) {
  // The units are mapped before checked_call is entered, so a failure in to_model comes out of
  // this call itself and no task is returned. A missing manufacturer stays an empty optional.
  return checked_call(tokens_, api_, &ProductsApiClient::create_product, std::move(texts), to_model(units),
                      std::move(inn_manufacturer));
}

Task<CreateProductCSVResult> ProductsRepositoryImpl::create_product_csv(std::vector<std::uint8_t> data) {
  // The bytes are moved on untouched: nothing here parses the CSV or rejects empty data.
  auto call = checked_call(tokens_, api_, &ProductsApiClient::create_product_csv, std::move(data));
  const CreateProductCSVResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<std::string> ProductsRepositoryImpl::update_product(std::string id, ProductTexts texts) {
  // Carries the texts only; units are changed through update_product_units, so editing both takes
  // two separate calls.
  return checked_call(tokens_, api_, &ProductsApiClient::update_product, std::move(id), std::move(texts));
}

Task<std::string> ProductsRepositoryImpl::update_product_units(std::string id, UnitData units) {
  return checked_call(tokens_, api_, &ProductsApiClient::update_product_units, std::move(id),
                      to_model(units));
}

Task<std::string> ProductsRepositoryImpl::activate_product(std::string id) {
  return checked_call(tokens_, api_, &ProductsApiClient::activate_product, std::move(id));
}

Task<std::string> ProductsRepositoryImpl::deactivate_product(std::string id) {
  return checked_call(tokens_, api_, &ProductsApiClient::deactivate_product, std::move(id));
}

Task<ActivateProductBatchResult> ProductsRepositoryImpl::activate_product_batch(
    std::vector<std::string> ids) {
  // One client call covers the whole list, and the mapped result describes the batch. Empty lists
  // and repeated ids are passed on as given.
  auto call = checked_call(tokens_, api_, &ProductsApiClient::activate_product_batch, std::move(ids));
  const ActivateProductBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<DeactivateProductBatchResult> ProductsRepositoryImpl::deactivate_product_batch(
    std::vector<std::string> ids) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::deactivate_product_batch, std::move(ids));
  const DeactivateProductBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<std::string> ProductsRepositoryImpl::delete_product(std::string id) {
  return checked_call(tokens_, api_, &ProductsApiClient::delete_product, std::move(id));
}

Task<DeleteProductBatchResult> ProductsRepositoryImpl::delete_product_batch(std::vector<std::string> ids) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::delete_product_batch, std::move(ids));
  const DeleteProductBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<ProductAnalog> ProductsRepositoryImpl::create_analog(NewProductAnalog analog) {
  // The input is a NewProductAnalog and the answer a ProductAnalogModel, so the caller gets the
  // analog as the client returned it, not an echo of what was sent.
  auto call = checked_call(tokens_, api_, &ProductsApiClient::create_analog, std::move(analog));
  const ProductAnalogModel created = co_await std::move(call);
  co_return to_domain(created);
}

Task<std::vector<ProductAnalog>> ProductsRepositoryImpl::list_analogs(std::string product_id) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::list_analogs, std::move(product_id));
  const std::vector<ProductAnalogModel> analogs = co_await std::move(call);
  co_return to_domain_list(analogs);
}

Task<void> ProductsRepositoryImpl::delete_analog(std::string id) {
  auto call = checked_call(tokens_, api_, &ProductsApiClient::delete_analog, std::move(id));
  // There is no value to map, but the await is needed: without it delete_analog could finish
  // before the client call did.
  co_await std::move(call);
}

}  // namespace app
