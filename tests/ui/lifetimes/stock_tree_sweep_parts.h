// What a screen with the workspace's stock tree on top (the warehouses, the
// supply plans) shows of an answered stock change
// (tests/ui/lifetimes/dialog_sweep.h): the stock in its controller's tree
// and its row in the view, against the stand-in's stocks (s1 Central, s2
// North, s3 South blocked; a new one is s9).
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"

namespace test::stock_tree_sweep {

using test::DialogSweep;

inline app::StockTreeController& tree_controller(Gtk::Widget& screen) {
  if (auto* w = dynamic_cast<app::WsStockListScreen*>(&screen)) return w->controller();
  return dynamic_cast<app::WsSupplyPlanListScreen&>(screen).controller();
}

// The stock `id` as the screen shows it: its node in the controller's tree
// and its row in the view (either may be missing); none while the tree loads.
struct ShownStock {
  app::StockNodePtr node;
  app::StockTreeTile* tile = nullptr;
  bool top_level = false;
};
inline std::optional<ShownStock> shown_stock(Gtk::Widget& screen, const std::string& id) {
  app::StockTreeController& controller = tree_controller(screen);
  app::StockTreePage& page = test::goods_sweep::tree(screen);
  if (controller.tree_loading() || page.rebuild_pending()) return std::nullopt;
  const app::StockNodes& roots = controller.roots();
  ShownStock out{app::find_stock_node(roots, id), page.tile(id), false};
  out.top_level = std::any_of(roots.begin(), roots.end(), [&](const auto& n) { return n->stock.id == id; });
  return out;
}

inline const std::string kNotLoaded = "the tree is loading or not shown; ";

using Shown = std::function<std::string(DialogSweep&, Gtk::Widget&)>;

// The stock `id` listed under `name`.
inline Shown stock_named(std::string id, std::string name) {
  return [id, name](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_stock(s, id);
    if (!shown) return kNotLoaded;
    if (!shown->node || !shown->tile) return id + " not in the tree; ";
    if (shown->node->stock.name != name || !test::shows_text(*shown->tile, name))
      return id + " keeps its old name, not " + name + "; ";
    return "";
  };
}

// The stock `id` (named `name`) shown blocked, or not.
inline Shown stock_blocked(std::string id, std::string name, bool blocked) {
  return [id, name, blocked](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_stock(s, id);
    if (!shown) return kNotLoaded;
    if (!shown->node || !shown->tile) return id + " not in the tree; ";
    const std::string text = blocked ? name + DialogSweep::text("ws_stock_blocked_suffix") : name;
    if (shown->node->stock.is_blocked != blocked || !test::shows_text(*shown->tile, text))
      return id + (blocked ? " is not blocked; " : " is still blocked; ");
    return "";
  };
}

// A new top-level stock (the stand-in server names it s9).
inline std::string top_stock_made(DialogSweep&, Gtk::Widget& s) {
  auto shown = shown_stock(s, "s9");
  if (!shown) return kNotLoaded;
  if (!shown->top_level || !shown->tile) return "s9 not in the tree; ";
  return "";
}

// A stock below `parent`: it shows one to unfold (or unfolded).
inline Shown stock_below(std::string parent) {
  return [parent](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_stock(s, parent);
    if (!shown) return kNotLoaded;
    if (!shown->node || !shown->tile) return parent + " not in the tree; ";
    if (!shown->node->has_children() || (!shown->tile->expander() && !shown->node->expanded))
      return parent + " shows no stock below it; ";
    return "";
  };
}

// s2 moved below s1: no longer at the top level, s1 with a stock below it.
inline std::string moved_below_central(DialogSweep& t, Gtk::Widget& s) {
  auto shown = shown_stock(s, "s2");
  if (!shown) return kNotLoaded;
  if (shown->top_level) return "s2 is still at the top level; ";
  return stock_below("s1")(t, s);
}

// s11 moved within its branch, below s1: not at the top level, s1 with a
// stock below it.
inline std::string shelf_kept_below_central(DialogSweep& t, Gtk::Widget& s) {
  auto shown = shown_stock(s, "s11");
  if (!shown) return kNotLoaded;
  if (shown->top_level) return "s11 moved to the top level; ";
  return stock_below("s1")(t, s);
}

// The deleted s2: neither in the controller's tree nor on screen.
inline std::string deleted_gone(DialogSweep&, Gtk::Widget& s) {
  auto shown = shown_stock(s, "s2");
  if (!shown) return kNotLoaded;
  if (shown->node || shown->tile) return "the deleted s2 is still in the tree; ";
  return "";
}

}  // namespace test::stock_tree_sweep
