// The one dialog for picking a workspace product outside the catalogue: it
// pages through the caller's listing (20 a page, more as the list is
// scrolled to its end) with a filter that searches 400 ms after the last
// keystroke, and may offer creating a new product. The chosen product goes
// to `on_selected`, which closes the dialog through the closer it is given.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/domain/entities/product.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/product/paged_picker.h"

namespace app {

struct ProductSearchOptions {
  std::function<void(DialogCloser, Product)> on_selected;
  // One page; reports its own failures and answers an empty page then.
  std::function<Task<PaginatedProducts>(int page, int limit, std::optional<std::string> search)>
      list_products;
  std::string title;  // translated by the caller
  // When given, the dialog offers "add"; a product in the answer is selected.
  std::function<Task<std::optional<Product>>(DialogCloser)> on_create_product;
  Clock* clock = nullptr;  // default: the system clock
};

// The line under a product's name: model, article and base unit, " · "
// between them; empty when the product has none of them.
std::string product_search_subtitle(const Product& product);

Task<void> show_product_search_dialog(Gtk::Widget& context, ProductSearchOptions options);

// The dialog's content (exposed for tests).
class ProductSearchContent : public PagedListPicker<Product> {
 public:
  ProductSearchContent(DialogCloser dialog, ProductSearchOptions options);
  ~ProductSearchContent() override;

  const std::vector<Product>& products() const { return items(); }

 protected:
  Gtk::Widget* build_row(std::size_t index) override;
  void picked(std::size_t index) override;

 private:
  static Task<void> create(ProductSearchContent* self);

  ProductSearchOptions options_;
};

}  // namespace app
