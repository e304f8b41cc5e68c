// What the product, warehouse, journal, supply-plan and report screens call
// for the workspace's products. Every operation is forwarded as given;
// outside a workspace each fails before sending anything.
#pragma once

#include "app/domain/repositories/products_repository.h"

namespace app {

// Texts and units are edited by separate calls, update_product and update_product_units. A screen
// that changes both makes two calls, and nothing here ties them together, so one can succeed while
// the other fails.
class ProductsUseCases {
 public:
  explicit ProductsUseCases(ProductsRepository& repository) : repository_(repository) {}

  Task<std::vector<std::string>> list_product_ids() { return repository_.list_product_ids(); }
  // The product pickers pass `only_active` true; the catalogue leaves it out.
  Task<PaginatedProducts> list_products(int limit, int page, std::optional<std::string> search = std::nullopt,
                                        std::optional<bool> only_active = std::nullopt) {
    // The optional flag has three states that are passed on distinctly: true, false and not given.
    // The limit comes before the page, while OrgsUseCases::list_orgs starts with the page, so
    // list_products(50, 2) is page 2 at 50 rows.
    return repository_.list_products(limit, page, std::move(search), only_active);
  }
  Task<Product> get_product(std::string id) { return repository_.get_product(std::move(id)); }
  // Asks for several products with one call instead of one get_product per id; an empty list is
  // still forwarded.
  Task<std::vector<Product>> get_product_batch(std::vector<std::string> ids) {
    return repository_.get_product_batch(std::move(ids));
  }
  // Texts and units go in together here, and `inn_manufacturer` may be left out; update_product
  // has no separate argument for it.
  Task<std::string> create_product(ProductTexts texts, UnitData units,
                                   std::optional<std::string> inn_manufacturer = std::nullopt) {
    return repository_.create_product(std::move(texts), std::move(units), std::move(inn_manufacturer));
  }
  // Takes the file as raw bytes already in memory; no parsing or encoding check is done in this
  // class.
  Task<CreateProductCSVResult> create_product_csv(std::vector<std::uint8_t> data) {
    return repository_.create_product_csv(std::move(data));
  }
  Task<std::string> update_product(std::string id, ProductTexts texts) {
    return repository_.update_product(std::move(id), std::move(texts));
  }
  Task<std::string> update_product_units(std::string id, UnitData units) {
    return repository_.update_product_units(std::move(id), std::move(units));
  }
  Task<std::string> activate_product(std::string id) { return repository_.activate_product(std::move(id)); }
  Task<std::string> deactivate_product(std::string id) {
    return repository_.deactivate_product(std::move(id));
  }
  Task<ActivateProductBatchResult> activate_product_batch(std::vector<std::string> ids) {
    return repository_.activate_product_batch(std::move(ids));
  }
  Task<DeactivateProductBatchResult> deactivate_product_batch(std::vector<std::string> ids) {
    return repository_.deactivate_product_batch(std::move(ids));
  }
  Task<std::string> delete_product(std::string id) { return repository_.delete_product(std::move(id)); }
  Task<DeleteProductBatchResult> delete_product_batch(std::vector<std::string> ids) {
    return repository_.delete_product_batch(std::move(ids));
  }
  Task<ProductAnalog> create_analog(NewProductAnalog analog) {
    return repository_.create_analog(std::move(analog));
  }
  Task<std::vector<ProductAnalog>> list_analogs(std::string product_id) {
    return repository_.list_analogs(std::move(product_id));
  }
  // Takes one id and answers no value, so a caller showing analogs reloads them with list_analogs.
  Task<void> delete_analog(std::string id) { return repository_.delete_analog(std::move(id)); }

 private:
  ProductsRepository& repository_;
};

}  // namespace app
