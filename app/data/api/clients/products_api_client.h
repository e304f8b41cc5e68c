// WsProductsService: the product catalogue of the workspace named by the
// token, and the analog links between its products. Sort fields are always
// sent empty. A reply that is the server's message answers its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/product_model.h"
#include "app/data/models/unit_model.h"
#include "app/domain/entities/product.h"

namespace app {

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;

  virtual Task<std::vector<std::string>> list_product_ids(std::string token) = 0;
  // The search sent as "" and the activity filter as false when absent.
  virtual Task<ProductsListPaginatedDto> list_products(std::string token, int limit, int page,
                                                       std::optional<std::string> search,
                                                       std::optional<bool> only_active) = 0;
  virtual Task<ProductModel> get_product(std::string token, std::string id) = 0;
  virtual Task<std::vector<ProductModel>> get_product_batch(std::string token,
                                                            std::vector<std::string> ids) = 0;
  // The new product's id; an absent manufacturer INN is sent as "".
  virtual Task<std::string> create_product(std::string token, ProductTexts texts, UnitDataModel units,
                                           std::optional<std::string> inn_manufacturer) = 0;
  // One chunk of a CSV file, unchanged, with the default deadline. A reply
  // that created nothing because the sign-in had expired fails as an
  // authentication failure, so the refreshing client renews and repeats it.
  virtual Task<CreateProductCSVResultDto> create_product_csv(std::string token,
                                                             std::vector<std::uint8_t> data) = 0;
  // Replaces the texts; the units and manufacturer stay.
  virtual Task<std::string> update_product(std::string token, std::string id, ProductTexts texts) = 0;
  virtual Task<std::string> update_product_units(std::string token, std::string id, UnitDataModel units) = 0;
  virtual Task<std::string> activate_product(std::string token, std::string id) = 0;
  virtual Task<std::string> deactivate_product(std::string token, std::string id) = 0;
  // The count and errors as the server sends them.
  virtual Task<ActivateProductBatchResultDto> activate_product_batch(std::string token,
                                                                     std::vector<std::string> ids) = 0;
  virtual Task<DeactivateProductBatchResultDto> deactivate_product_batch(std::string token,
                                                                         std::vector<std::string> ids) = 0;
  virtual Task<std::string> delete_product(std::string token, std::string id) = 0;
  virtual Task<DeleteProductBatchResultDto> delete_product_batch(std::string token,
                                                                 std::vector<std::string> ids) = 0;
  virtual Task<ProductAnalogModel> create_analog(std::string token, NewProductAnalog analog) = 0;
  virtual Task<std::vector<ProductAnalogModel>> list_analogs(std::string token, std::string product_id) = 0;
  virtual Task<std::string> delete_analog(std::string token, std::string id) = 0;
};

}  // namespace app
