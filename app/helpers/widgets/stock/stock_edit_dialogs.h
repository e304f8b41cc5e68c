// The dialogs that collect a new stock, a stock's new name or a supply-plan
// position and hand them to the caller's save callback: true closes the
// dialog, false keeps it open with its input (the callback has told the user
// why). They check nothing beyond trimming; Enter saves unless a save is
// running.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"

namespace Gtk {
class Widget;
}

namespace app {

using TopLevelStockSave = std::function<Task<bool>(std::string inn, std::string name)>;
using SubStockSave = std::function<Task<bool>(std::string name, bool is_provider)>;
using StockNameSave = std::function<Task<bool>(std::string name)>;
using OrgSearch = std::function<Task<std::vector<Org>>(std::string query)>;

// Short name, else full name.
std::string org_display_name(const Org& org);

// A top-level stock for an organisation: `initial` is preselected, the
// organisation search dialog changes it; the stock takes the
// organisation's INN and display name.
Task<void> show_create_top_level_stock_dialog(Gtk::Widget& context, std::optional<Org> initial,
                                              TopLevelStockSave save, OrgSearch search);
// A stock below `parent_name`; the provider switch starts at `is_provider`.
Task<void> show_create_sub_stock_dialog(Gtk::Widget& context, bool is_provider, SubStockSave save,
                                        std::string parent_name);
// The new name of a stock, prefilled with `current_name`; sent trimmed,
// also when blank (the callback refuses it).
Task<void> show_edit_stock_dialog(Gtk::Widget& context, std::string current_name, StockNameSave save);

// A supply-plan position's quantity and note, under a heading naming the
// product (and lines such as its provider). The quantity goes to the
// callback trimmed, as typed; a blank note as none.
struct SupplyPlanFormArgs {
  std::string product_name;
  std::vector<std::string> lines;
  std::string quantity;
  std::optional<std::string> note;
};
using SupplyPlanSave = std::function<Task<bool>(std::string quantity, std::optional<std::string> note)>;
Task<void> show_edit_supply_plan_dialog(Gtk::Widget& context, SupplyPlanFormArgs args, SupplyPlanSave save);

}  // namespace app
