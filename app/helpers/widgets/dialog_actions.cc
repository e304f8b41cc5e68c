#include "app/helpers/widgets/dialog_actions.h"

#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/range.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>
#include <gtkmm/treeview.h>

#include <vector>

#include "app/helpers/widgets/form_buttons.h"

namespace app {
namespace {

enum class BodyPart { gap, action, content };

// What a part of the body is to the reader: something to read or work with,
// only the kit's form buttons, or neither (a gap, a line, a hidden row).
struct BodySurvey {
  // A body not shown yet counts what showing it will show.
  bool shown = true;
  bool buttons = false;
  bool other = false;
};

void survey_body(Gtk::Widget& w, BodySurvey& out) {
  const bool visible = out.shown ? w.get_visible() : w.get_visible() || !w.get_no_show_all();
  if (!visible || out.other) return;
  if (dynamic_cast<FormButtonBase*>(&w)) {
    out.buttons = true;
    return;
  }
  if (auto* label = dynamic_cast<Gtk::Label*>(&w)) {
    if (!label->get_text().empty()) out.other = true;
    return;
  }
  if (dynamic_cast<Gtk::Button*>(&w) || dynamic_cast<Gtk::Entry*>(&w) || dynamic_cast<Gtk::TextView*>(&w) ||
      dynamic_cast<Gtk::ComboBox*>(&w) || dynamic_cast<Gtk::Switch*>(&w) ||
      dynamic_cast<Gtk::TreeView*>(&w) || dynamic_cast<Gtk::ListBox*>(&w) || dynamic_cast<Gtk::Range*>(&w) ||
      dynamic_cast<Gtk::Image*>(&w) || dynamic_cast<Gtk::DrawingArea*>(&w) ||
      dynamic_cast<Gtk::Spinner*>(&w)) {
    out.other = true;
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : container->get_children()) survey_body(*child, out);
  }
}

BodyPart body_part_of(Gtk::Widget& w, bool shown) {
  BodySurvey s;
  s.shown = shown;
  survey_body(w, s);
  if (s.other) return BodyPart::content;
  return s.buttons ? BodyPart::action : BodyPart::gap;
}

// The column a wrapper holds: through viewports, event boxes and scopes
// down to the first box; none when it is not a vertical box.
Gtk::Box* column_inside(Gtk::Widget& w) {
  Gtk::Widget* at = &w;
  while (auto* bin = dynamic_cast<Gtk::Bin*>(at)) {
    if (dynamic_cast<Gtk::Button*>(at) || !bin->get_child()) return nullptr;
    at = bin->get_child();
  }
  auto* box = dynamic_cast<Gtk::Box*>(at);
  return box && box->get_orientation() == Gtk::ORIENTATION_VERTICAL ? box : nullptr;
}

bool lift_actions_from(Gtk::Box& column, Gtk::Box& footer) {
  const std::vector<Gtk::Widget*> children = column.get_children();
  const bool shown = column.get_visible();
  std::size_t start = children.size();
  bool any_action = false;
  while (start > 0) {
    const BodyPart part = body_part_of(*children[start - 1], shown);
    if (part == BodyPart::content) break;
    any_action = any_action || part == BodyPart::action;
    --start;
  }
  if (!any_action) {
    // The column may end in a column of its own (the fields and their
    // buttons inside a wrapper).
    if (start == 0) return false;
    Gtk::Box* inner = column_inside(*children[start - 1]);
    return inner && lift_actions_from(*inner, footer);
  }
  // A body of buttons alone scrolls as it is.
  if (start == 0) return false;
  while (body_part_of(*children[start], shown) == BodyPart::gap) ++start;
  for (std::size_t i = start; i < children.size(); ++i) {
    Gtk::Widget& child = *children[i];
    gboolean expand = FALSE;
    gboolean fill = FALSE;
    guint padding = 0;
    GtkPackType pack = GTK_PACK_START;
    gtk_box_query_child_packing(column.gobj(), child.gobj(), &expand, &fill, &padding, &pack);
    // Held while it moves: a managed widget goes with its last container.
    child.reference();
    column.remove(child);
    footer.pack_start(child, expand != FALSE, fill != FALSE, padding);
    child.unreference();
  }
  return true;
}

}  // namespace

bool lift_dialog_actions(Gtk::Widget& body, Gtk::Box& footer) {
  Gtk::Box* column = column_inside(body);
  return column && lift_actions_from(*column, footer);
}

}  // namespace app
