/*
 * Runs a modal with a paged product list and passes the chosen product to `on_selected`, whether
 * it came from a row or was created through "add". The base picker holds the items, while this
 * class supplies the row widgets and the reaction to a pick. Creation runs as a coroutine in the
 * picker's scope and reloads the list if it yields no product.
 */
#include "app/helpers/widgets/product/product_search_dialog.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_dialog.h"

namespace app {

std::string product_search_subtitle(const Product& product) {
  std::vector<std::string> parts;
  if (product.model && !product.model->empty()) parts.push_back(*product.model);
  if (product.article && !product.article->empty())
    parts.push_back(tr("ws_stock_article_prefix") + " " + *product.article);
  if (product.units) parts.push_back(tr("ws_stock_unit_prefix") + " " + product.units->base.name);
  std::string out;
  // The separator goes in only once there is text: model "X1", no article and base unit "pc" give
  // "X1 · ", the unit prefix and " pc".
  for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
  return out;
}

// The base class reads `options` before the move into `options_`. Without `on_create_product` it
// gets an empty callback, so `create` may call that option unchecked.
ProductSearchContent::ProductSearchContent(DialogCloser dialog, ProductSearchOptions options)
    : PagedListPicker<Product>(std::move(dialog), options.clock, options.list_products,
                               options.on_create_product
                                   ? std::function<void()>([this] { scope().spawn(create(this)); })
                                   : std::function<void()>{}),
      options_(std::move(options)) {
  start();
}

ProductSearchContent::~ProductSearchContent() {
  stop();
}

Gtk::Widget* ProductSearchContent::build_row(std::size_t index) {
  const Product& product = products()[index];
  return paged_picker_row("package-x-generic-symbolic", product.name, product_search_subtitle(product));
}

void ProductSearchContent::picked(std::size_t index) {
  if (options_.on_selected) options_.on_selected(dialog(), products()[index]);
}

Task<void> ProductSearchContent::create(ProductSearchContent* self) {
  auto creating = self->options_.on_create_product(self->dialog());
  std::optional<Product> product = co_await std::move(creating);
  // The dialog may have closed during the wait; the new product is then not reported.
  if (!self->dialog().is_open()) co_return;
  if (product) {
    if (self->options_.on_selected) self->options_.on_selected(self->dialog(), *product);
    co_return;
  }
  self->reload_first_page();
}

Task<void> show_product_search_dialog(Gtk::Widget& context, ProductSearchOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* content = Gtk::make_managed<ProductSearchContent>(dialog.closer(), options);
    FormModalOptions frame;
    frame.title = UiText::plain(options.title);
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 440, .width = 520, .min_height = 560};
    return std::make_unique<FormDialog>(*content, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // The answer is unused, as the choice has already gone through `on_selected`; awaiting only
  // marks the closing.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
