// ProductsRepositoryImpl: the workspace's products over "authorizedClient",
// with the workspace-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/products_repository.h"

namespace app {

// The methods work on the workspace that the token manager stands for: no workspace id appears
// among their parameters. The object itself keeps no products, so each list or get call goes to
// the client again.
class ProductsRepositoryImpl final : public ProductsRepository {
 public:
  // Takes a WsTokenManager, where the organisation and conversion repositories take an
  // AuthTokenManager.
  ProductsRepositoryImpl(ApiClient& api, WsTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<std::vector<std::string>> list_product_ids() override;
  // only_active may be unset, true or false; no default is filled in for an unset value. The limit
  // comes before the page.
  Task<PaginatedProducts> list_products(int limit, int page, std::optional<std::string> search,
                                        std::optional<bool> only_active) override;
  Task<Product> get_product(std::string id) override;
  Task<std::vector<Product>> get_product_batch(std::vector<std::string> ids) override;
  Task<std::string> create_product(ProductTexts texts, UnitData units,
                                   std::optional<std::string> inn_manufacturer) override;
  Task<CreateProductCSVResult> create_product_csv(std::vector<std::uint8_t> data) override;
  Task<std::string> update_product(std::string id, ProductTexts texts) override;
  Task<std::string> update_product_units(std::string id, UnitData units) override;
  Task<std::string> activate_product(std::string id) override;
  Task<std::string> deactivate_product(std::string id) override;
  Task<ActivateProductBatchResult> activate_product_batch(std::vector<std::string> ids) override;
  Task<DeactivateProductBatchResult> deactivate_product_batch(std::vector<std::string> ids) override;
  Task<std::string> delete_product(std::string id) override;
  Task<DeleteProductBatchResult> delete_product_batch(std::vector<std::string> ids) override;
  Task<ProductAnalog> create_analog(NewProductAnalog analog) override;
  Task<std::vector<ProductAnalog>> list_analogs(std::string product_id) override;
  Task<void> delete_analog(std::string id) override;

 private:
  // Borrowed, not owned: the client and the token manager must outlive the repository and its
  // unfinished tasks.
  ApiClient& api_;
  WsTokenManager& tokens_;
};

}  // namespace app
