// The workspace product operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation. All run
// with the active token: the workspace token while a workspace is entered.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Passes each product and analog operation to active_call, naming the member of ProductsApiClient
// to run and moving the arguments along. The leading unnamed string is ignored, so a caller cannot
// choose the token through it. Since the token follows the workspace state, the same call can run
// under a different token after a workspace is entered or left. The bodies hold no state and do no
// checks of their own; the task from the wrapper is returned as it is.
Task<std::vector<std::string>> RefreshingApiClient::list_product_ids(std::string) {
  return active_call(&ProductsApiClient::list_product_ids);
}

Task<ProductsListPaginatedDto> RefreshingApiClient::list_products(std::string, int limit, int page,
                                                                  std::optional<std::string> search,
                                                                  std::optional<bool> only_active) {
  // Limit precedes page, the reverse of list_orgs: a limit of 20 on page 3 is sent as 20, 3. An
  // empty only_active differs from false and is kept apart from it.
  return active_call(&ProductsApiClient::list_products, limit, page, std::move(search),
                     std::move(only_active));
}

Task<ProductModel> RefreshingApiClient::get_product(std::string, std::string id) {
  return active_call(&ProductsApiClient::get_product, std::move(id));
}

Task<std::vector<ProductModel>> RefreshingApiClient::get_product_batch(std::string,
                                                                       std::vector<std::string> ids) {
  return active_call(&ProductsApiClient::get_product_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::create_product(std::string, ProductTexts texts, UnitDataModel units,
                                                      std::optional<std::string> inn_manufacturer) {
  // An absent manufacturer inn is passed as an empty optional, not as an empty string.
  return active_call(&ProductsApiClient::create_product, std::move(texts), std::move(units),
                     std::move(inn_manufacturer));
}

Task<CreateProductCSVResultDto> RefreshingApiClient::create_product_csv(std::string,
                                                                        std::vector<std::uint8_t> data) {
  // The file content is moved, so its bytes are not copied at this step; they are not parsed here
  // either.
  return active_call(&ProductsApiClient::create_product_csv, std::move(data));
}

// Changes the texts alone. The units have their own operation below, so a caller editing both has
// to make two calls, and one may succeed without the other.
Task<std::string> RefreshingApiClient::update_product(std::string, std::string id, ProductTexts texts) {
  return active_call(&ProductsApiClient::update_product, std::move(id), std::move(texts));
}

Task<std::string> RefreshingApiClient::update_product_units(std::string, std::string id,
                                                            UnitDataModel units) {
  return active_call(&ProductsApiClient::update_product_units, std::move(id), std::move(units));
}

Task<std::string> RefreshingApiClient::activate_product(std::string, std::string id) {
  return active_call(&ProductsApiClient::activate_product, std::move(id));
}

Task<std::string> RefreshingApiClient::deactivate_product(std::string, std::string id) {
  return active_call(&ProductsApiClient::deactivate_product, std::move(id));
}

Task<ActivateProductBatchResultDto> RefreshingApiClient::activate_product_batch(
    std::string, std::vector<std::string> ids) {
  // The ids travel in one call and the result object covers the whole batch, unlike
  // activate_product, which takes one id.
  return active_call(&ProductsApiClient::activate_product_batch, std::move(ids));
}

Task<DeactivateProductBatchResultDto> RefreshingApiClient::deactivate_product_batch(
    std::string, std::vector<std::string> ids) {
  return active_call(&ProductsApiClient::deactivate_product_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::delete_product(std::string, std::string id) {
  return active_call(&ProductsApiClient::delete_product, std::move(id));
}

Task<DeleteProductBatchResultDto> RefreshingApiClient::delete_product_batch(std::string,
                                                                            std::vector<std::string> ids) {
  return active_call(&ProductsApiClient::delete_product_batch, std::move(ids));
}

Task<ProductAnalogModel> RefreshingApiClient::create_analog(std::string, NewProductAnalog analog) {
  return active_call(&ProductsApiClient::create_analog, std::move(analog));
}

// The key here is the id of the product whose analogs are wanted, while delete_analog below takes
// the id of the analog record. Both are strings, so mixing them up is not caught at compile time.
Task<std::vector<ProductAnalogModel>> RefreshingApiClient::list_analogs(std::string, std::string product_id) {
  return active_call(&ProductsApiClient::list_analogs, std::move(product_id));
}

Task<std::string> RefreshingApiClient::delete_analog(std::string, std::string id) {
  return active_call(&ProductsApiClient::delete_analog, std::move(id));
}

}  // namespace app
