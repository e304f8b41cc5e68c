/*
 * Builds a page's title row once, in its constructor: the title is a member that lives as long as
 * the row, and the optional trailing widget is packed after it.
 */
#include "app/helpers/widgets/app_page_header.h"

namespace app {

AppPageHeader::AppPageHeader(UiText title, Gtk::Widget* trailing)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      title_(std::move(title), MyTextOptions{.type = MyTextType::titleMedium,
                                             .font_weight = 600,
                                             .font_size = 18,
                                             .max_lines = 1,
                                             .ellipsis = true}) {
  add_style_class(*this, "app-page-header");
  // Keeps the row at its natural width instead of filling the parent.
  set_halign(Gtk::ALIGN_START);
  pack_start(title_, Gtk::PACK_SHRINK);
  title_.show();
  if (trailing) {
    pack_start(*trailing, Gtk::PACK_SHRINK);
    trailing->show();
  }
}

}  // namespace app
