// The stock picker dialogs: one stock, one stock with its full path of
// names, or several stocks with whole branches. They never reach the
// server: the caller's loaders answer the levels. Closing without
// confirming gives none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_picker_model.h"
#include "app/core/async/task.h"
#include "app/helpers/widgets/ui_text.h"

namespace Gtk {
class Widget;
}

namespace app {

struct StockPickerOptions {
  std::optional<std::string> title;  // default the text of "ws_stock_picker_title"
  StockLevelLoader load_children;
  StockPredicate can_select;
  StockPredicate filter;
  bool top_level_only = false;
  bool auto_expand_top_level = false;
};

Task<std::optional<Stock>> show_stock_picker_dialog(Gtk::Widget& context, StockListLoader load_top,
                                                    StockPickerOptions options = {});

struct StockPickerWithPathOptions {
  std::optional<std::string> title;
  StockLevelLoader load_children;
  bool top_level_only = false;
};

Task<std::optional<StockPickResult>> show_stock_picker_dialog_with_path(
    Gtk::Widget& context, StockListLoader load_top, StockPickerWithPathOptions options = {});

// Every checked stock (at least one) in tree order.
Task<std::optional<std::vector<StockPickResult>>> show_multi_stock_picker_dialog(
    Gtk::Widget& context, StockLevelLoader load_children, StockLevelLoader load_subtree,
    StockListLoader load_top, std::string title);

}  // namespace app
