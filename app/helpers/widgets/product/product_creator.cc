/*
 * Opens the product form in create mode and answers the stored product, read back by its id. The
 * form's submit handler runs submit(), which leaves the new id in a slot shared with
 * create_and_return(); that one reads the slot once the form has closed. Every request goes
 * through one catalogue controller, kept between calls.
 */
#include "app/helpers/widgets/product/product_creator.h"

#include "app/di/keep_work.h"
#include "app/helpers/widgets/product/manufacturer_callbacks.h"
#include "app/helpers/widgets/product/product_form_dialog.h"

namespace app {

ProductCreator::ProductCreator(AppearanceNotifier& appearance) : appearance_(appearance) {}

ProductCreator::~ProductCreator() {
  if (!catalogue_) return;
  // A create the user confirmed still runs when the screen goes: the
  // catalogue is kept, open, until it ends, so its failure is told (closing
  // it would cancel the create).
  if (catalogue_->work_scope().active() > 0) {
    keep_until_done(std::move(catalogue_));
    return;
  }
  // No work is running here, so the controller can be closed at once.
  catalogue_->on_close();
}

ProductListController& ProductCreator::catalogue() {
  if (!catalogue_) {
    catalogue_ = std::make_unique<ProductListController>(appearance_);
    catalogue_->on_init();
  }
  return *catalogue_;
}

Task<std::optional<Product>> ProductCreator::create_and_return(Gtk::Widget& context) {
  ProductListController* catalogue = &this->catalogue();
  // Shared with the submit handler, since a create may finish after the form has closed.
  auto created = std::make_shared<std::optional<std::string>>();
  ProductFormOptions form;
  form.mode = ProductFormMode::create;
  form.units.list_units = [catalogue](int page, int limit, std::optional<std::string> search) {
    return catalogue->list_units_for_picker(page, limit, std::move(search));
  };
  form.units.update_units = accept_units;
  form.manufacturers = manufacturer_callbacks(*catalogue);
  form.manufacturers.edit.save = [catalogue](Org org) {
    return catalogue->manufacturer_change(catalogue->orgs().update_org_as_given(std::move(org)));
  };
  form.on_submit = [catalogue, created](ProductFormData data) {
    NewProduct product{data.name,
                       data.full_name,
                       data.model,
                       data.article,
                       data.description,
                       data.manufacturer,
                       data.unit ? data.unit->units : default_product_units()};
    // Without a chosen unit the product still gets units, the defaults with precision 3.
    return submit(catalogue, created, std::move(product));
  };
  auto shown = show_product_form_dialog(context, std::move(form));
  std::optional<ProductFormData> saved = co_await std::move(shown);
  (void)saved;
  // Covers a form closed early, a create that failed and an empty id; none of them leaves a
  // product to read.
  if (!*created || (*created)->empty()) co_return std::nullopt;
  auto reading = catalogue->get_product(**created);
  std::optional<Product> product = co_await std::move(reading);
  co_return product;
}

// The create runs in the catalogue's scope: a form closed meanwhile does not
// cut it short.
Task<bool> ProductCreator::submit(ProductListController* catalogue,
                                  std::shared_ptr<std::optional<std::string>> created, NewProduct product) {
  auto create = catalogue->create_product_as_given(std::move(product));
  *created = co_await std::move(create);
  // No id answers false, which keeps the form open for another try.
  co_return created->has_value();
}

}  // namespace app
