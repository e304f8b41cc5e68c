#include "app/helpers/widgets/product/product_search_dialog.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_dialog.h"

namespace app {
namespace {

constexpr double kButtonWidth = 260;

// A product as a picker row; a pick hands it on.
PagedPickerRow product_row(const Product& product,
                           const std::function<void(DialogCloser, Product)>& on_selected) {
  PagedPickerRow row;
  row.icon = "package-x-generic-symbolic";
  row.title = product.name;
  row.subtitle = product_search_subtitle(product);
  row.pick = [on_selected, product](DialogCloser dialog) {
    if (on_selected) on_selected(std::move(dialog), product);
  };
  return row;
}

PagedPickerOptions picker_options(const ProductSearchOptions& options) {
  PagedPickerOptions out;
  out.load = [list = options.list_products, on_selected = options.on_selected](
                 int page, int limit, std::optional<std::string> search) {
    auto call = list(page, limit, std::move(search));
    auto row = [on_selected](const Product& product) { return product_row(product, on_selected); };
    return picker_rows(std::move(call), std::move(row));
  };
  out.list_height = 360;
  out.button_width = kButtonWidth;
  out.clock = options.clock;
  return out;
}

}  // namespace

std::string product_search_subtitle(const Product& product) {
  std::vector<std::string> parts;
  if (product.model && !product.model->empty()) parts.push_back(*product.model);
  if (product.article && !product.article->empty())
    parts.push_back(tr("ws_stock_article_prefix") + " " + *product.article);
  if (product.units) parts.push_back(tr("ws_stock_unit_prefix") + " " + product.units->base.name);
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
  return out;
}

ProductSearchContent::ProductSearchContent(DialogCloser dialog, ProductSearchOptions options)
    : PagedPickerContent(std::move(dialog), picker_options(options)),
      on_selected_(std::move(options.on_selected)),
      on_create_product_(std::move(options.on_create_product)) {
  if (on_create_product_) {
    add_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [this] { scope().spawn(create(this)); },
                          .label = UiText::key("add"),
                          .width = kButtonWidth});
    buttons().pack_start(*add_, Gtk::PACK_SHRINK);
    add_->show();
  }
}

Task<void> ProductSearchContent::create(ProductSearchContent* self) {
  auto creating = self->on_create_product_(self->dialog());
  std::optional<Product> product = co_await std::move(creating);
  if (!self->dialog().is_open()) co_return;
  if (product) {
    if (self->on_selected_) self->on_selected_(self->dialog(), *product);
    co_return;
  }
  self->reload();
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
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
