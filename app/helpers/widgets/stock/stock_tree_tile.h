// One row of a stock tree, shared by the warehouse and supply-plan screens
// and the stock pickers: indented by level, an expander cell (a spinner
// while the level loads), an optional check box, the stock's icon, its name
// (bold when selected, or when checked in the multi picker), the INN of a
// level-0 stock (empty path), a provider chip and the blocked mark. A press
// anywhere else on the row is its tap.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>

#include <functional>

#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"

namespace app {

struct StockTreeTileOptions {
  bool selected = false;
  bool show_expander = true;
  bool show_check = false;
  bool checked = false;
  bool show_provider_chip = true;
  bool show_blocked = false;  // " (blocked)" after the name, in `blocked_color`
  const char* blocked_color = "#EF9A9A";
  // The multi picker: a checked row is tinted and drawn as a selected one.
  bool checked_emphasis = false;
  int vertical_padding = 6;
  std::function<void()> on_tap;
  std::function<void()> on_toggle;
  std::function<void()> on_check;
};

class StockTreeTile : public Gtk::EventBox {
 public:
  StockTreeTile(const StockTreeNode& node, StockTreeTileOptions options);

  Gtk::Button* expander() noexcept { return expander_; }
  Gtk::CheckButton* check() noexcept { return check_; }
  const std::string& stock_id() const noexcept { return stock_id_; }
  void tap();

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  StockTreeTileOptions options_;
  std::string stock_id_;
  Gtk::Button* expander_ = nullptr;
  Gtk::CheckButton* check_ = nullptr;
};

// The first row of the warehouse screen's tree: all warehouses together.
class RootTreeTile : public Gtk::EventBox {
 public:
  RootTreeTile(bool selected, std::function<void()> on_tap);
  void tap() {
    if (on_tap_) on_tap_();
  }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  std::function<void()> on_tap_;
};

// An icon button with its label as tooltip; no action means disabled.
class StockToolbarButton : public Gtk::Button {
 public:
  StockToolbarButton(std::string icon_name, std::string color, std::string tooltip);
  void set_action(std::function<void()> action);
  bool enabled() const { return static_cast<bool>(action_); }
  void set_look(std::string icon_name, std::string color, std::string tooltip);
  // 1 is the full size (36 square, icon 20); a low card shrinks it.
  void set_scale(double scale);

 private:
  void restyle();
  std::string color_;
  double scale_ = 1;
  std::function<void()> action_;
};

}  // namespace app
