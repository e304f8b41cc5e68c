// The analogs of one product: the links saying that another product may
// stand in for it at a ratio (optionally both ways, with a note). Members
// with the manager role or above add one (picked with the product search)
// and delete them; everyone else only reads. Opened from the product
// catalogue and from the supply plans' substitutions:
//
//   co_await show_product_analogs_dialog(widget, ProductAnalogsOptions{product, listing});
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class ProductsUseCases;
struct CatalogNotices;

struct ProductAnalogsOptions {
  Product product;  // its id, name, model and article are used
  // The analog picker's listing (as the product search takes it).
  std::function<Task<PaginatedProducts>(int page, int limit, std::optional<std::string> search)>
      list_products;
  ProductsUseCases* use_cases = nullptr;  // default: the service locator's
  std::function<bool()> can_write;        // default: a manager or above of the workspace
};

// The ratio as it is sent: trimmed, "," read as "."; none unless it is a
// decimal number above 0.
std::optional<std::string> normalized_analog_ratio(std::string_view typed);

// The title of a link's row: the other product's model, else its article
// (from `articles`), else its name.
std::string analog_row_title(const ProductAnalog& analog, const std::map<std::string, std::string>& articles);

Task<void> show_product_analogs_dialog(Gtk::Widget& context, ProductAnalogsOptions options);

// The dialog's writes: a new link and a link's removal, each told on failure
// (named, wherever the user is by then). The dialog hands its writes to the
// application's WorkKeeper as it closes, so a save or delete the user
// started ends even when the form and the dialog were closed first.
class ProductAnalogWrites {
 public:
  explicit ProductAnalogWrites(ProductsUseCases& use_cases) : use_cases_(use_cases) {}
  UiScope& work_scope() noexcept { return scope_; }
  // True once created.
  Work<bool> create(NewProductAnalog analog);
  // True once the link is gone.
  Work<bool> remove(std::string id);

 private:
  ProductsUseCases& use_cases_;
  UiScope scope_;  // last: dies first
};

// The dialog's content (exposed for tests).
class ProductAnalogsContent : public Gtk::Box {
 public:
  ProductAnalogsContent(DialogCloser dialog, ProductAnalogsOptions options);
  ~ProductAnalogsContent() override;

  const std::vector<ProductAnalog>& analogs() const { return analogs_; }
  bool loading() const { return loading_; }
  bool can_write() const { return can_write_; }
  const std::map<std::string, std::string>& articles() const { return articles_; }
  void add();
  void remove(std::size_t index);
  // Where the dialog's operations (Work) run: they end with it, and a
  // failure belongs to the screen it was opened on.
  UiScope& work_scope() noexcept { return scope_; }

 private:
  static Task<void> load(ProductAnalogsContent* self);
  static Task<void> load_articles(ProductAnalogsContent* self);
  static Task<void> pick_and_add(ProductAnalogsContent* self);
  static Task<void> confirm_delete(ProductAnalogsContent* self, ProductAnalog analog);
  void rebuild();
  Gtk::Widget* build_row(const ProductAnalog& analog);
  ProductsUseCases& use_cases();
  ProductAnalogWrites& writes();

  DialogCloser dialog_;
  ProductAnalogsOptions options_;
  bool can_write_ = false;
  bool loading_ = true;
  std::vector<ProductAnalog> analogs_;
  std::set<std::string> deleting_;
  std::map<std::string, std::string> articles_;
  Gtk::Widget* body_ = nullptr;
  std::shared_ptr<ProductAnalogWrites> writes_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
