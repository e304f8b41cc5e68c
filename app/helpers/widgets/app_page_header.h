// The title row of a page: the title (one line, cut with an ellipsis) and,
// when given, an 8 px gap and a trailing element.
#pragma once

#include <gtkmm/box.h>

#include "app/helpers/widgets/my_text.h"

namespace app {

class AppPageHeader : public Gtk::Box {
 public:
  explicit AppPageHeader(UiText title, Gtk::Widget* trailing = nullptr);

  MyText& title() { return title_; }

 private:
  MyText title_;
};

}  // namespace app
