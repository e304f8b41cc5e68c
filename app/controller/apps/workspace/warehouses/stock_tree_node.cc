/*
 * Works on a stock tree of shared nodes, where a node owns its next level once that level was
 * loaded. A flat server answer turns into one level, or into a whole branch when it is first
 * grouped by parent path and then built from the groups. Walks and searches go down only through
 * loaded levels. Grouping, numbering and move targets all read the hierarchy from the dotted path,
 * so they rely on paths of the same form.
 */
#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace app {

int StockTreeNode::level() const {
  if (stock.path.empty()) return 0;
  // One segment plus one for each dot, so "4.2.1" gives 1 + 2 = 3.
  int segments = 1;
  for (char c : stock.path) segments += c == '.';
  return segments;
}

StockNodes make_stock_nodes(const std::vector<Stock>& stocks) {
  StockNodes nodes;
  nodes.reserve(stocks.size());
  for (const auto& stock : stocks) nodes.push_back(std::make_shared<StockTreeNode>(stock));
  return nodes;
}

namespace {

void visible_into(const StockNodes& nodes, StockNodes& out) {
  for (const auto& node : nodes) {
    out.push_back(node);
    if (node->expanded && node->children) visible_into(*node->children, out);
  }
}

}  // namespace

StockNodes flat_visible_stock_nodes(const StockNodes& roots) {
  StockNodes out;
  visible_into(roots, out);
  return out;
}

void walk_loaded_stock_nodes(const StockNodes& roots, const std::function<void(const StockNodePtr&)>& visit) {
  for (const auto& node : roots) {
    visit(node);
    if (node->children) walk_loaded_stock_nodes(*node->children, visit);
  }
}

StockNodePtr find_stock_node(const StockNodes& roots, const std::string& stock_id) {
  for (const auto& node : roots) {
    if (node->stock.id == stock_id) return node;
    if (node->children) {
      if (auto found = find_stock_node(*node->children, stock_id)) return found;
    }
  }
  return nullptr;
}

std::optional<std::string> parent_stock_path(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return path.substr(0, dot);
}

// An answer with 4.1 and 4.1.2 gives the group "4" holding 4.1 and the group "4.1" holding 4.1.2.
// A one-segment path has no parent and is left out.
StockPathGroups group_stocks_by_parent_path(const std::vector<Stock>& subtree) {
  StockPathGroups groups;
  for (const auto& stock : subtree) {
    if (auto parent = parent_stock_path(stock.path)) groups[*parent].push_back(stock);
  }
  return groups;
}

void build_stock_subtree(
    StockTreeNode& node, const StockPathGroups& groups,
    const std::function<void(const StockTreeNode& parent, StockTreeNode& child)>& on_child) {
  const auto group = groups.find(node.stock.path);
  if (group == groups.end() || group->second.empty()) {
    if (!node.children) node.children.emplace();
    return;
  }
  node.children = make_stock_nodes(group->second);
  node.expanded = true;
  for (const auto& child : *node.children) {
    if (on_child) on_child(node, *child);
    build_stock_subtree(*child, groups, on_child);
  }
}

// With the prefix "4." and the siblings 4.1 and 4.7 the result is "4.8"; without siblings it is
// "4.1".
std::optional<std::string> next_stock_path(const std::string& prefix, const StockNodes& siblings) {
  std::uint64_t largest = 0;
  for (const auto& sibling : siblings) {
    const std::string& path = sibling->stock.path;
    const auto dot = path.rfind('.');
    const std::string_view last =
        dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), value);
    // The last segment must be digits to its end: for "4.2x" the parse stops at the x, and the
    // sibling is skipped.
    if (last.empty() || error == std::errc::invalid_argument || end != last.data() + last.size()) continue;
    // A number too large to count up from cannot give a free path.
    if (error == std::errc::result_out_of_range) return std::nullopt;
    if (value > largest) largest = value;
  }
  // Adding one here would wrap round to 0.
  if (largest == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return prefix + std::to_string(largest + 1);
}

namespace {

// The dot added to the moved path keeps siblings apart: for 4.2 the candidate 4.2.1 lies below it,
// but 4.20 does not.
bool itself_or_below(const Stock& moved, const Stock& candidate) {
  return candidate.id == moved.id || candidate.path == moved.path ||
         candidate.path.rfind(moved.path + ".", 0) == 0;
}

std::string first_path_segment(const std::string& path) {
  return path.substr(0, path.find('.'));
}

}  // namespace

bool stock_move_target_of_organisation(const Stock& moved, const Stock& candidate) {
  return candidate.inn == moved.inn && !itself_or_below(moved, candidate);
}

bool stock_move_target_in_branch(const Stock& moved, const Stock& candidate) {
  return first_path_segment(candidate.path) == first_path_segment(moved.path) &&
         !itself_or_below(moved, candidate);
}

}  // namespace app
