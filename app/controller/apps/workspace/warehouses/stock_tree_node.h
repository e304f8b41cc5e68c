// One stock of a warehouse tree that is loaded level by level, and the walks
// shared by the warehouse screen's tree and the stock pickers' trees.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/ws_stock.h"

namespace app {

struct StockTreeNode;
using StockNodePtr = std::shared_ptr<StockTreeNode>;
using StockNodes = std::vector<StockNodePtr>;

struct StockTreeNode {
  explicit StockTreeNode(Stock s) : stock(std::move(s)) {}

  Stock stock;
  // None until the next level was loaded; empty means loaded and empty.
  std::optional<StockNodes> children;
  bool expanded = false;
  bool loading = false;  // a request for this node's children runs

  // Loaded children, else the server's flag: a level that came back empty
  // still shows an expander when the server says there are children.
  bool has_children() const { return (children && !children->empty()) || stock.has_children; }
  // Segments of the dotted path: "4" is 1, "4.2" is 2; 0 for no path.
  int level() const;
};

StockNodes make_stock_nodes(const std::vector<Stock>& stocks);

// Pre-order; into a node's children only while it is expanded.
StockNodes flat_visible_stock_nodes(const StockNodes& roots);
// Pre-order over every loaded level, expanded or not.
void walk_loaded_stock_nodes(const StockNodes& roots, const std::function<void(const StockNodePtr&)>& visit);
StockNodePtr find_stock_node(const StockNodes& roots, const std::string& stock_id);
// The path without its last segment; none for a one-segment path.
std::optional<std::string> parent_stock_path(const std::string& path);

// A subtree answer grouped by parent path, server order inside a group.
using StockPathGroups = std::map<std::string, std::vector<Stock>>;
StockPathGroups group_stocks_by_parent_path(const std::vector<Stock>& subtree);

// Builds the branch below `node` from the groups: its children are replaced
// by new nodes (dropping their earlier state) and it is expanded when its
// group has stocks; `on_child` sees each new child (and its parent) before the build goes on
// inside it. A node without a group keeps its loaded children, or gets an
// empty level.
void build_stock_subtree(
    StockTreeNode& node, const StockPathGroups& groups,
    const std::function<void(const StockTreeNode& parent, StockTreeNode& child)>& on_child);

// Where a stock may move. In its own organisation: the stocks with its
// INN. In its own branch: the stocks whose path starts with the same first
// segment. Never the stock itself nor one below it.
bool stock_move_target_of_organisation(const Stock& moved, const Stock& candidate);
bool stock_move_target_in_branch(const Stock& moved, const Stock& candidate);

// The next free number below `siblings`: prefix + (largest last segment + 1).
// A last segment that is no number counts as 0. None when the number would
// not fit.
std::optional<std::string> next_stock_path(const std::string& prefix, const StockNodes& siblings);

}  // namespace app
