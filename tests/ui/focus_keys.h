// Tab and Shift+Tab as a user presses them in a form: the first field is
// clicked, Tab moves the focus to the next control in reading order (top to
// bottom, a row left to right) and text typed then lands there; Shift+Tab
// brings the focus back to the first field. Each control reached shows its
// focus: it holds the :focus state and the window draws the focus (GTK
// draws it once the keyboard moved the focus).
#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

// A control a user can reach: shown, laid out, sensitive and taking the
// focus. A box or holder that takes the focus is none.
inline bool reachable_control(Gtk::Widget& w) {
  const bool kind = dynamic_cast<Gtk::Entry*>(&w) || dynamic_cast<Gtk::TextView*>(&w) ||
                    dynamic_cast<Gtk::Button*>(&w) || dynamic_cast<Gtk::Switch*>(&w) ||
                    dynamic_cast<Gtk::ComboBox*>(&w);
  return kind && w.get_mapped() && w.is_sensitive() && w.get_allocated_width() > 1 &&
         w.get_allocated_height() > 1 && (w.get_can_focus() || dynamic_cast<Gtk::ComboBox*>(&w));
}

inline bool editable_field(Gtk::Widget& w) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) return entry->get_editable();
  if (auto* view = dynamic_cast<Gtk::TextView*>(&w)) return view->get_editable();
  return false;
}

inline std::string field_text(Gtk::Widget& w) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) return entry->get_text();
  if (auto* view = dynamic_cast<Gtk::TextView*>(&w)) return view->get_buffer()->get_text();
  return {};
}

// The controls inside `form` in reading order: rows top to bottom (a
// control whose middle lies within the first one's height joins its row),
// each row left to right.
inline std::vector<Gtk::Widget*> controls_in_reading_order(Gtk::Widget& form) {
  struct Placed {
    Gtk::Widget* widget;
    int x, y, h;
  };
  std::vector<Placed> placed;
  for (Gtk::Widget* w : find_all<Gtk::Widget>(form)) {
    if (!reachable_control(*w)) continue;
    // Inside another control (a combo box's button): that control counts.
    bool inner = false;
    for (Gtk::Widget* p = w->get_parent(); p && p != &form; p = p->get_parent())
      inner = inner || reachable_control(*p);
    int x = 0;
    int y = 0;
    if (inner || !w->translate_coordinates(form, 0, 0, x, y)) continue;
    placed.push_back({w, x, y, w->get_allocated_height()});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.y + a.h / 2 < b.y + b.h / 2; });
  std::vector<Gtk::Widget*> out;
  for (std::size_t i = 0; i < placed.size();) {
    std::size_t end = i + 1;
    while (end < placed.size() && placed[end].y + placed[end].h / 2 < placed[i].y + placed[i].h) ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(i),
                     placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.x < b.x; });
    for (; i < end; ++i) out.push_back(placed[i].widget);
  }
  return out;
}

// What holds the focus, described for a failure.
inline std::string focus_described(Gtk::Window& window) {
  Gtk::Widget* focus = window.get_focus();
  if (!focus) return "nothing";
  std::string out = G_OBJECT_TYPE_NAME(focus->gobj());
  for (Gtk::Widget* w = focus->get_parent(); w && w != &window; w = w->get_parent())
    out += std::string(" in ") + G_OBJECT_TYPE_NAME(w->gobj());
  if (auto* button = dynamic_cast<Gtk::Button*>(focus); button && !button->get_label().empty())
    out += " \"" + button->get_label() + "\"";
  if (editable_field(*focus)) out += " reading \"" + field_text(*focus) + "\"";
  return out;
}

// The control `control` holds the focus (itself or a part of it, as the
// button of a combo box) and shows it: the :focus state, the window's
// visible focus, and the caret of a field or the focus ring of any other
// control.
inline bool shows_focus_on(Gtk::Window& window, Gtk::Widget& control) {
  Gtk::Widget* focus = window.get_focus();
  if (!focus || !(focus == &control || focus->is_ancestor(control))) return false;
  if (!focus->has_visible_focus() || !(focus->get_state_flags() & Gtk::STATE_FLAG_FOCUSED)) return false;
  // A field shows its caret; any other control draws its focus ring, which
  // no style may take away.
  if (editable_field(*focus)) return true;
  GtkStyleContext* style = focus->get_style_context()->gobj();
  GtkBorderStyle ring = GTK_BORDER_STYLE_NONE;
  gint width = 0;
  gtk_style_context_get(style, gtk_style_context_get_state(style), "outline-style", &ring, "outline-width",
                        &width, nullptr);
  return ring != GTK_BORDER_STYLE_NONE && width > 0;
}

// Clicks the first field of `form`, presses Tab and types, then Shift+Tab
// and types; answers what went wrong, "" when nothing did. A form with no
// field answers "" after the same steps from its first control.
inline std::string tab_keys_problem(Gtk::Window& window, Gtk::Widget& form) {
  const std::vector<Gtk::Widget*> controls = controls_in_reading_order(form);
  const auto first =
      std::find_if(controls.begin(), controls.end(), [](Gtk::Widget* w) { return editable_field(*w); });
  if (first == controls.end()) return "";
  if (first + 1 == controls.end()) return "";  // a single control: Tab has nowhere else to go
  Gtk::Widget& field = **first;
  Gtk::Widget& next = **(first + 1);
  click_center(field);
  if (!run_until([&] { return field.has_focus(); }, kComesWithin))
    return "a click on the first field gave it no focus (" + focus_described(window) + " has it)";
  const std::string first_text = field_text(field);
  const std::string next_text = field_text(next);
  press_key(window, GDK_KEY_Tab);
  if (!run_until([&] { return shows_focus_on(window, next); }, kComesWithin))
    return "Tab from the first field: the focus is on " + focus_described(window) +
           ", not shown on the next control (" + G_OBJECT_TYPE_NAME(next.gobj()) + ")";
  type_text(window, "42");
  if (editable_field(next) && field_text(next) == next_text)
    return "typed after Tab, \"42\" did not land in the next field (the focus is on " +
           focus_described(window) + ")";
  if (field_text(field) != first_text) return "typed after Tab, \"42\" went into the first field";
  press_key(window, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  if (!run_until([&] { return shows_focus_on(window, field); }, kComesWithin))
    return "Shift+Tab back: the focus is on " + focus_described(window) + ", not shown on the first field";
  type_text(window, "42");
  if (field_text(field) == first_text)
    return "typed after Shift+Tab, \"42\" did not land in the first field (the focus is on " +
           focus_described(window) + ")";
  return "";
}

}  // namespace test
