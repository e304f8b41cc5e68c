// The workspace's product catalogue (route "/app/ws/products"): products
// paged from the server with the table's search and their manufacturers
// completed from the organisation catalogues, the selection (select-all
// takes exactly the products matching the search), creating, editing,
// activating, deactivating and deleting one product or the selection, and
// the CSV import in pieces. It also lends the product form its unit
// listings and, through the OrgListController it keeps, its organisation
// work. No GTK.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"
#include "app/domain/entities/unit.h"
#include "app/helpers/utils/files/csv_io.h"

namespace app {

class ProductsUseCases;
class OrgsUseCases;
class WsOrgsUseCases;
class UnitsUseCases;
class WsUnitsUseCases;
class PlatformFile;

// The use cases the catalogue reaches the server through; absent ones are
// taken from the service locator at on_init.
struct ProductCatalogServices {
  ProductsUseCases* products = nullptr;
  OrgsUseCases* orgs = nullptr;
  WsOrgsUseCases* ws_orgs = nullptr;
  UnitsUseCases* units = nullptr;
  WsUnitsUseCases* ws_units = nullptr;
};

// What a create sends, as the form hands it over.
struct NewProduct {
  std::string name;
  std::string full_name;
  std::string model;
  std::string article;
  std::string description;
  std::optional<Org> manufacturer;
  UnitData units;
};

class ProductListController : public PagedCatalogController<Product, std::string> {
 public:
  static constexpr const char* kTableRegion = "product_list_table";
  static constexpr const char* kToolbarRegion = "product_list_toolbar";
  static constexpr const char* kDialogsRegion = "product_list_dialogs";
  // The busy key of a running create or import.
  static constexpr const char* kNewKey = "__new__";
  static constexpr int kPageSize = 20;
  // The most CSV text one import request carries.
  static constexpr std::size_t kCsvPieceBytes = 524288;

  ProductListController(AppearanceNotifier& appearance, ProductCatalogServices services = {},
                        CatalogNotices notices = catalog_notices());
  ~ProductListController() override;

  void on_init() override;
  void on_close() override;

  bool is_create_submitting() const { return is_busy(kNewKey); }
  // The organisation work of the manufacturer section.
  OrgListController& orgs() { return *orgs_; }
  // `change`, one of orgs()' changes made in the manufacturer section, run
  // as this controller's own too: its screen leaving keeps this controller,
  // and with it the organisations', until the change ends.
  Work<bool> manufacturer_change(Work<bool> change);

  Work<std::vector<Product>> get_product_batch(std::vector<std::string> ids);
  // None when it cannot be read (nothing is shown).
  Work<std::optional<Product>> get_product(std::string id);
  // Active products only, for the pickers; failures reach the caller.
  Work<PaginatedProducts> list_products_for_picker(int page, int limit, std::optional<std::string> search);

  // The texts are sent trimmed; a manufacturer found only in the register
  // is added to the catalogue first and copied into the workspace.
  Work<bool> create_product(ProductTexts texts, std::optional<Org> manufacturer, UnitData units);
  // The same, answering the new product's id (none after a failure, shown).
  Work<std::optional<std::string>> create_product_id(NewProduct product);
  // A product made from a product search outside the catalogue: the texts
  // as typed and the manufacturer's INN alone (no organisation made or
  // copied first), no check and no busy row; "ws_product_created" once made.
  Work<std::optional<std::string>> create_product_as_given(NewProduct product);
  // True once saved; a failure is told, named, wherever the user is.
  Work<bool> update_product(std::string id, ProductTexts texts);
  Work<bool> update_product_units(std::string id, UnitData units);
  Work<bool> activate_product(Product product);
  Work<bool> deactivate_product(Product product);
  Work<bool> delete_product(Product product) { return delete_one(product.id); }

  // The selection in one batch; the server's count and per-item errors are
  // reported.
  Work<void> activate_selected_products();
  Work<void> deactivate_selected_products();
  Work<void> delete_selected_products() { return delete_selected(); }

  // The normalised CSV in pieces, one request at a time; the first failure
  // stops. The rows the server refused are reported. Busy (kNewKey) from
  // the start until the end. A change ("change_products_import"): leaving
  // the screen does not drop it (controller_registry.h).
  Work<bool> import_products_from_file(std::vector<std::uint8_t> csv);
  // The same for a picked file (seven columns), read on workers, its header
  // checked ("admin_product_csv_bad_headers" otherwise) and rewritten on a
  // worker first; one over the import limit is refused
  // ("import_file_too_large").
  Work<bool> import_products_csv_file(std::shared_ptr<PlatformFile> file);

  // The unit picker's listings: an empty page after a failure (shown).
  Work<PaginatedUnits> list_units_for_picker(int page, int limit, std::optional<std::string> search);
  Work<PaginatedUnits> list_ws_units_for_picker(int page, int limit, std::optional<std::string> search);

  // The export of the checked products is done: the check marks go.
  void selection_exported();

 protected:
  std::string key_of(const Product& product) const override { return product.id; }
  Task<CatalogPage<Product>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string id) override;
  Task<BatchResult> delete_batch(std::vector<std::string> ids) override;

 private:
  Task<bool> set_active(Product product, bool active);
  // The product busy while `change` runs; the grid starts over after it, a
  // failure is shown with `failed_key`.
  Task<bool> changed_on_server(std::string id, Task<std::string> change, const char* failed_key);
  Task<std::vector<Product>> with_manufacturers(std::vector<Product> products);
  ProductsUseCases& products();
  Task<bool> run_csv_import(std::shared_ptr<PlatformFile> file, std::vector<std::uint8_t> csv);

  ProductCatalogServices services_;
  std::unique_ptr<OrgListController> orgs_;
  // Organisations read to complete manufacturers, by INN; kept while the
  // controller lives.
  std::map<std::string, Org> manufacturers_;
};

// The import cut into pieces of at most kCsvPieceBytes (split_csv_for_upload).
inline std::vector<std::vector<std::uint8_t>> split_csv_for_upload(const std::vector<std::uint8_t>& csv) {
  return split_csv_for_upload(csv, ProductListController::kCsvPieceBytes);
}

// The CSV export of products: the nine columns' translated headers, then
// one row per product, ";" between fields.
std::vector<std::string> product_csv_row(const Product& product);
std::string products_csv_text(const std::vector<Product>& products);
// The name offered for one product's file: every character but ASCII
// letters, digits, "_", "-" and blanks becomes "_", then ".csv".
std::string product_csv_file_name(const Product& product);

}  // namespace app
