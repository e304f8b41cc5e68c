// The workspace's product catalogue at "/app/ws/products": the page with
// its reload button and selection toolbar (activate, deactivate, save to a
// file, delete), the products table, and a floating button that opens two
// actions: create a product by hand (the product form) and import products
// from a CSV file. From a row: edit (the form, with a copy action), the
// activation toggle, save to a file, the analogs, delete, and a click opens
// the product's journal.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/product_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/floating_action_menu.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/product/product_form_dialog.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The floating button and its two actions (shown above it while open).
class ProductsFab : public FloatingActionMenu {
 public:
  ProductsFab(std::function<void()> add_manual, std::function<void()> add_from_file);

  Gtk::Button& manual_button() { return action_button(1); }
  Gtk::Button& file_button() { return action_button(0); }
};

class ProductListPage : public Gtk::Box {
 public:
  ProductListPage(ProductListController& controller, ControllerRegistry& registry,
                  AppearanceNotifier* appearance, LocalStorage* storage);
  ~ProductListPage() override;

  ProductListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  AdminProductsTableBox& table_box() noexcept { return *table_box_; }
  ProductsFab& fab() noexcept { return fab_; }

  void start_create(ProductFormInitialData initial = {});
  void start_edit(Product product);
  void start_delete(Product product);
  void start_delete_selected();
  void start_import();
  void start_export_selected();
  void start_export(Product product);
  void start_analogs(Product product);
  void start_journal(Product product);
  void toggle_active(Product product);

 private:
  static Task<void> import_file(ProductListPage* self);
  static Task<void> export_selected(ProductListPage* self);
  static Task<void> export_one(ProductListPage* self, Product product);
  static Task<bool> submit_create(ProductListController* controller, ProductFormData data);
  static Task<bool> submit_update(ProductListController* controller, std::string id, ProductFormData data);
  static Task<bool> save_units(ProductListController* controller, std::string id, UnitData units);
  static Work<void> delete_and_close(ProductListController* controller, Product product, DialogCloser closer);
  static Work<void> delete_selected_and_close(ProductListController* controller, DialogCloser closer);
  UnitCallbacks unit_callbacks(std::optional<std::string> product_id);
  void update_toolbar();

  ProductListController& controller_;
  ControllerRegistry& registry_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<AdminProductsTableBox> table_box_;
  ProductsFab fab_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route: the controller (created and registered on the
// first build; it stays with the route) and the page inside the frame, with
// the floating button.
class WsProductListScreen : public Gtk::Box {
 public:
  explicit WsProductListScreen(FrameContext& frame);
  ~WsProductListScreen() override;

  ProductListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<ProductListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
