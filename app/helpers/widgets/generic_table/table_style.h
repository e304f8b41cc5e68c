// The generic table's own style rules: the card, the filter field, the
// grid's header and rows. They name the kit's colours and sit just below the
// kit's style sheet, which may restyle any of them.
#pragma once

#include <gtkmm/widget.h>

namespace app {

// Installs the rules on the widget's screen once.
void install_table_style(Gtk::Widget& widget);

}  // namespace app
