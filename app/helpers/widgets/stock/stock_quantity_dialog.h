// The quantities dialog of the inventory and of the transfer: the shared
// data table with one row per ticked product (name, model, unit, balance)
// and, in its quantity column, an input of the counted quantity (inventory:
// starts at the balance) or of the quantity to move (transfer: starts
// empty); a note and documents below. A quantity cell that is no valid
// quantity turns red, a changed count blue; the primary button is on only
// while the whole grid can be submitted. The caller's confirm callback
// answers true to close the dialog, false to keep it open with its input.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"

namespace app {

class OperationNoteWithDocuments;

using StockQuantitiesConfirm =
    std::function<Task<bool>(StockQuantities items, std::optional<std::string> note,
                             std::optional<std::vector<std::string>> document_ids)>;

struct StockQuantityDialogOptions {
  QuantityGridKind kind = QuantityGridKind::inventory;
  std::vector<StockProductEntry> products;
  UiText title;
  std::string headline;  // translated
  UiText button_label;
  StockQuantitiesConfirm confirm;
};

Task<void> show_stock_quantity_dialog(Gtk::Widget& context, StockQuantityDialogOptions options);

// The dialog's content (exposed for tests).
class StockQuantityContent : public Gtk::Box {
 public:
  StockQuantityContent(DialogCloser dialog, StockQuantityDialogOptions options);
  ~StockQuantityContent() override;

  const QuantityGrid& grid() const noexcept { return grid_; }
  GenericTable& table() noexcept { return *table_; }
  // The input of a product's row, laid over its quantity cell.
  Gtk::Entry* entry(const std::string& product_id);
  bool busy() const noexcept { return busy_; }
  SaveCancelButtons& buttons() const noexcept { return *buttons_; }
  OperationNoteWithDocuments* note() noexcept { return note_view_; }
  void submit();

 private:
  void restyle(const std::string& product_id);
  // Where a product's input lies over its quantity cell; false while the
  // cell is not wholly in the table's view.
  bool place_entry(Gtk::Widget* widget, Gdk::Rectangle& place);
  void replace_entries();
  std::optional<TableColor> cell_background(const TableCellContext& cell) const;
  void refresh_buttons();
  static Task<void> run_submit(StockQuantityContent* self, Task<bool> confirm);

  DialogCloser dialog_;
  StockQuantityDialogOptions options_;
  QuantityGrid grid_;
  std::map<std::string, Gtk::Entry*> entries_;
  std::map<Gtk::Widget*, std::size_t> entry_rows_;
  std::shared_ptr<TextController> note_ = std::make_shared<TextController>();
  std::vector<std::string> document_ids_;
  bool busy_ = false;
  std::unique_ptr<GenericTable> table_;
  Gtk::Overlay over_table_;
  std::vector<sigc::connection> connections_;
  sigc::connection replacing_;
  OperationNoteWithDocuments* note_view_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace app
