// The closing buttons of a dialog (save and cancel, a confirmation's delete
// and cancel): the run of the kit's form buttons that ends the dialog's
// body. The dialog templates keep them under the part that scrolls, so a
// long name or many fields never push them out of view.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

namespace app {

// Moves the closing buttons out of `body` into `footer`, in their order.
// They are looked for at the end of `body` (through single-child wrappers
// such as a scrolled window's viewport) and, when its last part is a column
// of fields and buttons, at the end of that column. Gaps before the first
// button stay where they were. Answers whether any moved.
bool lift_dialog_actions(Gtk::Widget& body, Gtk::Box& footer);

}  // namespace app
