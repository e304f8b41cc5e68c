// The product catalogue of the current workspace and its analog links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/product.h"

namespace app {

class ProductsRepository {
 public:
  virtual ~ProductsRepository() = default;

  virtual Task<std::vector<std::string>> list_product_ids() = 0;
  virtual Task<PaginatedProducts> list_products(int limit, int page, std::optional<std::string> search,
                                                std::optional<bool> only_active) = 0;
  virtual Task<Product> get_product(std::string id) = 0;
  virtual Task<std::vector<Product>> get_product_batch(std::vector<std::string> ids) = 0;
  // The new product's id. The manufacturer is given by its INN only.
  virtual Task<std::string> create_product(ProductTexts texts, UnitData units,
                                           std::optional<std::string> inn_manufacturer) = 0;
  // One chunk of a CSV file; the caller sends the chunks one after another
  // and stops at the first failure.
  virtual Task<CreateProductCSVResult> create_product_csv(std::vector<std::uint8_t> data) = 0;
  // The changes answer the server's message text.
  virtual Task<std::string> update_product(std::string id, ProductTexts texts) = 0;
  virtual Task<std::string> update_product_units(std::string id, UnitData units) = 0;
  virtual Task<std::string> activate_product(std::string id) = 0;
  virtual Task<std::string> deactivate_product(std::string id) = 0;
  virtual Task<ActivateProductBatchResult> activate_product_batch(std::vector<std::string> ids) = 0;
  virtual Task<DeactivateProductBatchResult> deactivate_product_batch(std::vector<std::string> ids) = 0;
  virtual Task<std::string> delete_product(std::string id) = 0;
  virtual Task<DeleteProductBatchResult> delete_product_batch(std::vector<std::string> ids) = 0;
  virtual Task<ProductAnalog> create_analog(NewProductAnalog analog) = 0;
  // Every link the product takes part in, in the server's order.
  virtual Task<std::vector<ProductAnalog>> list_analogs(std::string product_id) = 0;
  // The server's message is dropped.
  virtual Task<void> delete_analog(std::string id) = 0;
};

}  // namespace app
