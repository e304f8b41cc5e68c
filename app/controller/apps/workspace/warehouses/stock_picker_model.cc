/*
 * Keeps the tree behind a stock picker and reports each visible change through on_changed. Levels
 * come from the loaders in the setup, are filtered and become nodes, while full_paths_ records
 * each stock's path name by id. A parent's path has to be recorded before its children are made,
 * because theirs is built on it. A node without children data has not been loaded, whereas an
 * empty list is a loaded level with nothing in it; expanding and checking both depend on that
 * difference.
 */
#include "app/controller/apps/workspace/warehouses/stock_picker_model.h"

namespace app {

// The callback is optional, so the model also works before a view has attached one.
void StockPickerModel::changed() {
  if (on_changed) on_changed();
}

std::vector<Stock> StockPickerModel::filtered(std::vector<Stock> stocks) const {
  if (!setup_.filter) return stocks;
  std::vector<Stock> kept;
  for (auto& stock : stocks) {
    if (setup_.filter(stock)) kept.push_back(std::move(stock));
  }
  return kept;
}

// A stock whose path was never recorded falls back to its bare name.
std::string StockPickerModel::full_path_name(const Stock& stock) const {
  const auto found = full_paths_.find(stock.id);
  return found == full_paths_.end() ? stock.name : found->second;
}

StockNodes StockPickerModel::make_children(const StockTreeNode& parent, const std::vector<Stock>& stocks) {
  const std::string prefix = full_path_name(parent.stock);
  // With the parent recorded as "Central", a child "Shelf 2" is stored as "Central/Shelf 2", which
  // then is the prefix for its own children.
  for (const auto& stock : stocks) full_paths_[stock.id] = prefix + "/" + stock.name;
  return make_stock_nodes(stocks);
}

// The tree is built in a local list and becomes visible only when finished, including the
// automatic expansion. Until then roots() keeps its former content.
Work<void> StockPickerModel::load() {
  StockNodes roots;
  try {
    auto call = setup_.load_top();
    std::vector<Stock> top = co_await std::move(call);
    top = filtered(std::move(top));
    // Must precede the expansion below, which reads these names as prefixes.
    for (const auto& stock : top) full_paths_[stock.id] = stock.name;
    roots = make_stock_nodes(top);
    if (setup_.auto_expand_top_level && setup_.load_children) {
      for (const auto& root : roots) {
        auto expand = expand_recursively(root);
        co_await std::move(expand);
      }
    }
  } catch (...) {
    // Reached when the top level itself fails; a failing lower level is already absorbed in
    // load_children().
    roots.clear();
  }
  roots_ = std::move(roots);
  loading_ = false;
  changed();
}

Task<void> StockPickerModel::load_children(StockNodePtr node) {
  try {
    auto call = setup_.load_children(node->stock.id);
    std::vector<Stock> level = co_await std::move(call);
    node->children = make_children(*node, filtered(std::move(level)));
  } catch (...) {
    // Marks the level as loaded and empty, so callers may dereference children afterwards, and a
    // later toggle does not ask for it again.
    node->children.emplace();
  }
}

// Loads depth first, one request at a time, and awaits each branch before starting the next.
// Calling it needs a load_children loader, which load() checks.
Task<void> StockPickerModel::expand_recursively(StockNodePtr node) {
  if (!node->children) {
    auto load = load_children(node);
    co_await std::move(load);
  }
  // A level that turned out empty, or failed, leaves its node collapsed.
  node->expanded = !node->children->empty();
  for (const auto& child : *node->children) {
    if (!child->has_children()) continue;
    auto inner = expand_recursively(child);
    co_await std::move(inner);
  }
}

Work<void> StockPickerModel::toggle(StockNodePtr node) {
  if (!node || setup_.top_level_only || !setup_.load_children) co_return;
  // Collapsing keeps the children, so opening the node again needs no request.
  if (node->expanded) {
    node->expanded = false;
    changed();
    co_return;
  }
  if (!node->children) {
    node->loading = true;
    changed();
    auto load = load_children(node);
    co_await std::move(load);
    node->loading = false;
  }
  node->expanded = true;
  changed();
}

void StockPickerModel::select(StockNodePtr node) {
  selected_ = std::move(node);
  changed();
}

bool StockPickerModel::can_confirm() const {
  return selected_ && (!setup_.can_select || setup_.can_select(selected_->stock));
}

// Only loaded descendants can be reached from here; each id is erased whether or not it was
// checked.
void StockPickerModel::uncheck_recursive(const StockTreeNode& node) {
  checked_.erase(node.stock.id);
  if (!node.children) return;
  for (const auto& child : *node.children) uncheck_recursive(*child);
}

Work<void> StockPickerModel::toggle_check(StockNodePtr node) {
  if (!node) co_return;
  if (checked_.count(node->stock.id)) {
    uncheck_recursive(*node);
    changed();
    co_return;
  }
  // Checked before the branch is requested, so the mark shows at once and a second click during
  // loading unchecks it.
  checked_.insert(node->stock.id);
  // A leaf, or a picker without a subtree loader, is finished with the single stock.
  if (!node->stock.has_children || !setup_.load_subtree) {
    changed();
    co_return;
  }
  node->loading = true;
  changed();
  try {
    auto call = setup_.load_subtree(node->stock.id);
    std::vector<Stock> subtree = co_await std::move(call);
    // The answer follows the check as it is now: a branch unchecked while it
    // loaded gets its stocks, none of them checked.
    const bool still_checked = checked_.count(node->stock.id) > 0;
    build_stock_subtree(*node, group_stocks_by_parent_path(subtree),
                        [&](const StockTreeNode& parent, StockTreeNode& child) {
                          // The prefix is the parent's recorded path, so parents need to be
                          // visited before their children; otherwise a deeper name would start at
                          // the parent's bare name.
                          full_paths_[child.stock.id] = full_path_name(parent.stock) + "/" + child.stock.name;
                          if (still_checked) checked_.insert(child.stock.id);
                        });
  } catch (...) {
    // After a failure the node itself stays checked, a level loaded earlier is kept, and one never
    // loaded becomes empty.
    if (!node->children) node->children.emplace();
  }
  node->loading = false;
  changed();
}

// Walks the tree instead of the checked set because the set is sorted by id and holds no stock
// data. A checked id that is not among the loaded nodes yields no result.
std::vector<StockPickResult> StockPickerModel::checked_results() const {
  std::vector<StockPickResult> results;
  walk_loaded_stock_nodes(roots_, [&](const StockNodePtr& node) {
    if (checked_.count(node->stock.id)) results.push_back({full_path_name(node->stock), node->stock});
  });
  return results;
}

}  // namespace app
