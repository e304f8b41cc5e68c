// A row that stands under one column of the layout above it: its content
// starts `indent` pixels in from the row's start edge. A dialog with a
// column beside its form (an avatar) ends its body with its buttons in one,
// indented by that column while it stands beside the form and not when it
// goes above; the dialog template lifts the row into its footer as it is.
#pragma once

#include <gtkmm/box.h>

namespace app {

class IndentedRow : public Gtk::Box {
 public:
  explicit IndentedRow(Gtk::Widget& content, int indent = 0) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
    content_ = &content;
    pack_start(content, Gtk::PACK_EXPAND_WIDGET);
    set_indent(indent);
  }

  void set_indent(int indent) {
    if (indent == indent_) return;
    indent_ = indent;
    content_->set_margin_start(indent);
  }
  int indent() const noexcept { return indent_; }

 private:
  Gtk::Widget* content_ = nullptr;
  int indent_ = -1;
};

}  // namespace app
