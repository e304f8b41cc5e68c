// The page both catalogue screens show inside the frame: the header with
// its reload button, the selection toolbar (the selected count and two
// actions on the selection) and the table below, with the side inset of
// the administrators' lists: 24 when the window's logical width, rounded to
// the nearest 20 (or the page's own step), is 1200 or more, else 12.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/page_gap.h"

namespace app {

// An action on the selection; one without an icon is not shown.
struct CatalogListAction {
  const char* icon = nullptr;
  const char* tooltip_key = nullptr;
  const char* color = nullptr;  // when enabled
  std::function<void()> run;
};

// The lists' round floating button: `size` across, blue, with `icon`; at
// the frame's bottom right (44 from the right, 56 from the bottom) unless
// `corner` is false (a button inside a floating menu).
void catalog_fab_style(Gtk::Button& button, const char* icon, int size, bool corner = true);

class CatalogListPage : public Gtk::Box {
 public:
  CatalogListPage(const char* title_key, std::function<void()> reload, CatalogListAction first,
                  CatalogListAction second);
  // Any number of actions on the selection, in this order.
  CatalogListPage(const char* title_key, std::function<void()> reload, std::vector<CatalogListAction> actions,
                  int inset_step = 20);

  // The table goes below the toolbar.
  void set_table(Gtk::Widget& table);
  // The controller's state: reload while idle, the actions with a selection
  // and nothing busy.
  void update(std::size_t selected, bool loading, bool busy);
  // The same with each control's own condition, one flag an action.
  void update_each(std::size_t selected, bool reload_enabled, std::vector<bool> actions_enabled);
  // The list's own filters, between the selection toolbar and the table.
  void set_filters(Gtk::Widget& filters);
  void set_second_action_shown(bool shown);
  // At the end of the selection toolbar, after the actions.
  void add_to_toolbar(Gtk::Widget& widget);

  Gtk::Button& reload_button() { return reload_; }
  Gtk::Button& first_action() { return *buttons_.at(0); }
  Gtk::Button& second_action() { return *buttons_.at(1); }
  Gtk::Button& action(std::size_t index) { return *buttons_.at(index); }
  const MyText& selection_text() const { return selection_; }

  // The side inset now (0 before the window has a width).
  int side_inset() const { return inset_.gap(); }
  // The round blue add button the frame floats over the list's lower right.
  static void style_add_button(Gtk::Button& button, const char* tooltip_key);

 private:
  void style_action(Gtk::Button& button, const CatalogListAction& action, bool enabled);

  std::vector<CatalogListAction> specs_;
  Gtk::Button reload_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyText selection_;
  std::vector<std::unique_ptr<Gtk::Button>> buttons_;
  Gtk::Box filters_slot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box table_slot_{Gtk::ORIENTATION_VERTICAL};
  PageGapFollower inset_;
};

}  // namespace app
