// The receipt dialog: one product (preselected, picked through the product
// search, or created there), a quantity in any of its units, a note and
// documents. The quantity is converted to the base unit exactly and handed
// to the caller's save callback: true closes the dialog, false keeps it open
// with its input. The supply-plan screen adds plan positions with it too, so
// it knows nothing of journals.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/product.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"

namespace app {

class OperationNoteWithDocuments;
class QuenloTextField;

using ProductListing =
    std::function<Task<PaginatedProducts>(int page, int limit, std::optional<std::string> search)>;
// The base-unit quantity as decimal text, the trimmed note (none when
// blank) and the attached documents (none when there are none).
using ProductReceiptSave =
    std::function<Task<bool>(std::string product_id, std::string quantity, std::optional<std::string> note,
                             std::optional<std::vector<std::string>> document_ids)>;

struct AddProductToStockOptions {
  std::optional<Product> product;
  // The product search's "add"; a product answered is picked.
  std::function<Task<std::optional<Product>>(DialogCloser)> create_product;
  ProductReceiptSave save;
  ProductListing list_products;
  std::string target_stock_name;
  std::optional<UiText> title;       // default "ws_stock_add_product"
  std::optional<UiText> save_label;  // default "ws_stock_add_product_btn"
  // Further headline lines: a translated label and a value.
  std::vector<std::pair<std::string, std::string>> additional_info;
};

Task<void> show_add_product_to_stock_dialog(Gtk::Widget& context, AddProductToStockOptions options);
// The product search over the options' listing and create action; the
// product picked (or created there), none when it was closed without one.
Task<std::optional<Product>> pick_product_in_search(Gtk::Widget& context,
                                                    const AddProductToStockOptions& options);
// The product picked in the search first, then the dialog with it; closing
// the search without a product ends here.
Task<void> show_add_product_after_search(Gtk::Widget& context, AddProductToStockOptions options);

// The dialog's content (exposed for tests).
class AddProductToStockContent : public Gtk::Box {
 public:
  AddProductToStockContent(DialogCloser dialog, AddProductToStockOptions options);
  ~AddProductToStockContent() override;

  const std::optional<Product>& product() const noexcept { return product_; }
  const std::optional<std::string>& unit() const noexcept { return unit_; }
  bool saving() const noexcept { return saving_; }
  void select_product(Product product);
  void clear_product();
  void select_unit(const std::string& name);
  // Opens the product search.
  void pick();
  void save();

  // Null while no product is selected (the unit box also without units).
  QuenloTextField* quantity_field() noexcept { return quantity_field_; }
  Gtk::ComboBoxText* unit_box() noexcept { return unit_box_; }
  OperationNoteWithDocuments* note() noexcept { return note_view_; }
  SaveCancelButtons& buttons() const noexcept { return *buttons_; }
  Gtk::Box& tile() noexcept { return tile_; }

 private:
  void rebuild();
  void rebuild_tile();
  void refresh_buttons();
  static Task<void> run_pick(AddProductToStockContent* self);
  static Task<void> run_save(AddProductToStockContent* self, Task<bool> save);

  DialogCloser dialog_;
  AddProductToStockOptions options_;
  std::optional<Product> product_;
  std::optional<std::string> unit_;
  std::shared_ptr<TextController> quantity_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> note_ = std::make_shared<TextController>();
  std::vector<std::string> document_ids_;
  bool saving_ = false;
  Gtk::Box tile_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box section_{Gtk::ORIENTATION_VERTICAL, 12};
  QuenloTextField* quantity_field_ = nullptr;
  Gtk::ComboBoxText* unit_box_ = nullptr;
  OperationNoteWithDocuments* note_view_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace app
