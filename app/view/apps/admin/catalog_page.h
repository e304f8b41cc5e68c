// The page both catalogue screens show inside the frame: the header with
// its reload button, the selection toolbar (the selected count and two
// actions on the selection) and the table below, with the side inset of
// the administrators' lists (24 from a rounded width of 1200, else 12).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>

#include "app/helpers/widgets/my_text.h"

namespace app {

// An action on the selection; one without an icon is not shown.
struct CatalogListAction {
  const char* icon = nullptr;
  const char* tooltip_key = nullptr;
  const char* color = nullptr;  // when enabled
  std::function<void()> run;
};

class CatalogListPage : public Gtk::Box {
 public:
  CatalogListPage(const char* title_key, std::function<void()> reload, CatalogListAction first,
                  CatalogListAction second);

  // The table goes below the toolbar.
  void set_table(Gtk::Widget& table);
  // The controller's state: reload while idle, the actions with a selection
  // and nothing busy.
  void update(std::size_t selected, bool loading, bool busy);

  Gtk::Button& reload_button() { return reload_; }
  Gtk::Button& first_action() { return first_; }
  Gtk::Button& second_action() { return second_; }
  const MyText& selection_text() const { return selection_; }

  // 24 from a width that rounds (to 20) to 1200 or more, else 12.
  static int side_inset(int logical_width);

 private:
  void style_action(Gtk::Button& button, const CatalogListAction& action, bool enabled);

  CatalogListAction first_spec_;
  CatalogListAction second_spec_;
  Gtk::Button reload_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyText selection_;
  Gtk::Button first_;
  Gtk::Button second_;
  Gtk::Box table_slot_{Gtk::ORIENTATION_VERTICAL};
  int inset_ = 0;
};

}  // namespace app
