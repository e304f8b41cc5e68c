// "Create a product" of the product searches outside the catalogue screen
// (the warehouse receipt, the supply-plan positions): the product form in
// create mode, the product made with its manufacturer's INN alone (nothing
// made or copied first, no busy mark), then read back; the manufacturer's
// save sends the organisation as it stands. The catalogue controller behind
// it is made on first use and never shown.
//
//   ProductCreator creator(appearance);   // kept by the page
//   std::optional<Product> made = co_await creator.create_and_return(widget);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/admin/product_list_controller.h"
#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}

namespace app {

class ProductCreator {
 public:
  explicit ProductCreator(AppearanceNotifier& appearance);
  ~ProductCreator();
  ProductCreator(const ProductCreator&) = delete;
  ProductCreator& operator=(const ProductCreator&) = delete;

  // The new product; none when the form was closed without a product or the
  // product cannot be read back (the search then reloads its first page).
  // The owner keeps the creator until the returned task has ended.
  Task<std::optional<Product>> create_and_return(Gtk::Widget& context);

  ProductListController& catalogue();

 private:
  static Task<bool> submit(ProductListController* catalogue,
                           std::shared_ptr<std::optional<std::string>> created, NewProduct product);

  AppearanceNotifier& appearance_;
  std::unique_ptr<ProductListController> catalogue_;
};

}  // namespace app
