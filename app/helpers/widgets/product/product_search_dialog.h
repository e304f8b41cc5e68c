// The one dialog for picking a workspace product outside the catalogue: it
// pages through the caller's listing (20 a page, more as the list is
// scrolled to its end) with a filter that searches 400 ms after the last
// keystroke, and may offer creating a new product. The chosen product goes
// to `on_selected`, which closes the dialog through the closer it is given.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/product.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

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
class ProductSearchContent : public Gtk::Box {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kRowHeight = 72;
  static constexpr Clock::Duration kQuiet = std::chrono::milliseconds(400);

  ProductSearchContent(DialogCloser dialog, ProductSearchOptions options);
  ~ProductSearchContent() override;

  Gtk::Entry& filter() { return filter_; }
  Gtk::ListBox& list() { return list_; }
  const std::vector<Product>& products() const { return products_; }
  bool loading() const { return loading_; }
  bool loaded_once() const { return loaded_once_; }
  int page() const { return page_; }
  int total_pages() const { return total_pages_; }
  std::string counter_text() const { return counter_.get_text(); }
  void clear_filter();
  void pick(std::size_t index);
  // Loads the next page when the list is scrolled near its end.
  void scrolled();
  FormPrimaryButton* add_button() { return add_; }

 private:
  static Task<void> load_page(ProductSearchContent* self, int page, std::string search, bool reset);
  static Task<void> create(ProductSearchContent* self);
  void on_changed();
  void show_state();
  void update_counter();

  DialogCloser dialog_;
  ProductSearchOptions options_;
  Clock& clock_;
  std::unique_ptr<TimerHandle> debounce_;
  std::vector<Product> products_;
  int page_ = 1;
  int total_pages_ = 1;
  std::int64_t total_ = 0;
  bool loading_ = false;
  bool loaded_once_ = false;
  std::string query_;
  bool clearing_ = false;
  Gtk::Box filter_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Entry filter_;
  Gtk::Spinner spinner_;
  Gtk::Button clear_;
  Gtk::Label counter_;
  Gtk::ScrolledWindow scroller_;
  Gtk::ListBox list_;
  FormPrimaryButton* add_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace app
