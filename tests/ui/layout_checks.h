// What a user sees of a widget in its window: whether it lies whole inside
// its toplevel and inside every container around it (a scrolled window's
// viewport, a clipped card), and whether another widget covers it.
#pragma once

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/treeview.h>
#include <gtkmm/viewport.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/widget_style_provider.h"
#include "app/view/modal_layer.h"

namespace test {

// The widget's area in `other`'s coordinates; none when they share no window.
inline std::optional<Gdk::Rectangle> area_in(Gtk::Widget& widget, Gtk::Widget& other) {
  int x = 0, y = 0;
  if (!widget.translate_coordinates(other, 0, 0, x, y)) return std::nullopt;
  return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
}

inline std::string describe(const Gdk::Rectangle& r) {
  std::ostringstream out;
  out << r.get_width() << "x" << r.get_height() << "+" << r.get_x() << "+" << r.get_y();
  return out.str();
}

// Empty when the widget is shown whole: mapped, not empty, inside each of
// its ancestors up to the toplevel and clear of each of `over`; otherwise
// what hides it.
inline std::string hidden_part(Gtk::Widget& widget, const std::vector<Gtk::Widget*>& over = {}) {
  const std::string name = G_OBJECT_TYPE_NAME(widget.gobj());
  if (!widget.get_mapped()) return name + " is not shown";
  if (widget.get_allocated_width() < 2 || widget.get_allocated_height() < 2) return name + " has no room";
  for (Gtk::Widget* outer = widget.get_parent(); outer; outer = outer->get_parent()) {
    const auto area = area_in(widget, *outer);
    if (!area) return name + " lies outside its window";
    const bool inside = area->get_x() >= 0 && area->get_y() >= 0 &&
                        area->get_x() + area->get_width() <= outer->get_allocated_width() &&
                        area->get_y() + area->get_height() <= outer->get_allocated_height();
    if (!inside) {
      return name + " (" + describe(*area) + ") is cut by " + G_OBJECT_TYPE_NAME(outer->gobj()) + " (" +
             std::to_string(outer->get_allocated_width()) + "x" +
             std::to_string(outer->get_allocated_height()) + ")";
    }
  }
  Gtk::Widget* top = widget.get_toplevel();
  const auto mine = area_in(widget, *top);
  for (Gtk::Widget* other : over) {
    if (!other || !other->get_mapped()) continue;
    const auto theirs = area_in(*other, *top);
    Gdk::Rectangle a = *mine;
    if (theirs && a.intersects(*theirs)) {
      return name + " (" + describe(*mine) + ") lies under " + G_OBJECT_TYPE_NAME(other->gobj()) + " (" +
             describe(*theirs) + ")";
    }
  }
  return {};
}

// Empty when the user can bring the widget whole into view: it is shown and
// has room, and each container around it either holds it whole or scrolls
// to it in the direction it is cut (a scrolled window with room of its own,
// itself within reach); otherwise what keeps it out of reach.
inline std::string unreachable_part(Gtk::Widget& widget) {
  const std::string name = G_OBJECT_TYPE_NAME(widget.gobj());
  if (!widget.get_mapped()) return name + " is not shown";
  if (widget.get_allocated_width() < 2 || widget.get_allocated_height() < 2) return name + " has no room";
  Gtk::Widget* inner = &widget;  // what has to lie inside the next container
  for (Gtk::Widget* outer = widget.get_parent(); outer; outer = outer->get_parent()) {
    if (dynamic_cast<Gtk::Viewport*>(outer)) continue;  // its scrolled window decides
    const auto area = area_in(*inner, *outer);
    if (!area) return name + " lies outside its window";
    const bool cut_x = area->get_x() < 0 || area->get_x() + area->get_width() > outer->get_allocated_width();
    const bool cut_y =
        area->get_y() < 0 || area->get_y() + area->get_height() > outer->get_allocated_height();
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(outer)) {
      Gtk::PolicyType h = Gtk::POLICY_AUTOMATIC, v = Gtk::POLICY_AUTOMATIC;
      scroller->get_policy(h, v);
      const auto scrolls = [](Gtk::PolicyType p) {
        return p == Gtk::POLICY_AUTOMATIC || p == Gtk::POLICY_ALWAYS;
      };
      if ((cut_x && !scrolls(h)) || (cut_y && !scrolls(v))) {
        return name + " (" + describe(*area) + ") is cut by a scrolled window that does not scroll that way";
      }
      if ((cut_y && scroller->get_allocated_height() < 24) ||
          (cut_x && scroller->get_allocated_width() < 24)) {
        return name + " lies in a scrolled window with no room (" +
               std::to_string(scroller->get_allocated_width()) + "x" +
               std::to_string(scroller->get_allocated_height()) + ")";
      }
      inner = scroller;  // from here up, what shows it is the scrolled window
      continue;
    }
    if (cut_x || cut_y) {
      return name + " (" + describe(*area) + ") is cut by " + G_OBJECT_TYPE_NAME(outer->gobj()) + " (" +
             std::to_string(outer->get_allocated_width()) + "x" +
             std::to_string(outer->get_allocated_height()) + ")";
    }
  }
  return {};
}

// What the user works with inside `root`: buttons, fields, lists, combos
// and switches, each shown.
inline std::vector<Gtk::Widget*> controls_of(Gtk::Widget& root) {
  std::vector<Gtk::Widget*> out;
  const auto visit = [&out](auto& self, Gtk::Widget& w) -> void {
    if (!w.get_mapped()) return;
    const bool list = dynamic_cast<Gtk::TreeView*>(&w) != nullptr;
    if (list || dynamic_cast<Gtk::Button*>(&w) || dynamic_cast<Gtk::Entry*>(&w) ||
        dynamic_cast<Gtk::ComboBox*>(&w) || dynamic_cast<Gtk::Switch*>(&w)) {
      out.push_back(&w);
      if (!list) return;  // a button's own parts go with it
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  visit(visit, root);
  return out;
}

// What keeps each of `root`'s controls from the user: out of reach, or, for
// one outside every scrolled part of `root`, lying under one of `over`.
inline std::vector<std::string> controls_out_of_reach(Gtk::Widget& root,
                                                      const std::vector<Gtk::Widget*>& over = {}) {
  std::vector<std::string> faults;
  for (Gtk::Widget* w : controls_of(root)) {
    if (std::find(over.begin(), over.end(), w) != over.end()) continue;
    std::string fault = unreachable_part(*w);
    bool scrolls = false;
    for (Gtk::Widget* p = w->get_parent(); p && p != &root && !scrolls; p = p->get_parent())
      scrolls = dynamic_cast<Gtk::ScrolledWindow*>(p) != nullptr;
    if (fault.empty() && !scrolls) fault = hidden_part(*w, over);
    if (!fault.empty()) faults.push_back(fault);
  }
  return faults;
}

// The captions of `root`'s buttons that do not lie whole on their button: a
// caption wider than the button it is drawn on is cut where the button's
// background ends (white on white past the edge of a coloured button), and
// one flush with that edge loses its last glyph to the first rounding.
inline std::vector<std::string> cut_captions(Gtk::Widget& root) {
  constexpr int kCaptionInset = 8;
  std::vector<std::string> faults;
  const auto labels = [](auto& self, Gtk::Widget& w, std::vector<Gtk::Label*>& out) -> void {
    if (!w.get_mapped()) return;
    if (auto* label = dynamic_cast<Gtk::Label*>(&w)) {
      if (!label->get_text().empty()) out.push_back(label);
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child, out);
  };
  for (Gtk::Widget* control : controls_of(root)) {
    auto* button = dynamic_cast<Gtk::Button*>(control);
    if (!button) continue;
    // A filled or outlined button shows where it ends: its caption keeps
    // clear of that edge, or a glyph drawn a pixel wider than measured is cut.
    const auto style = button->get_style_context();
    const bool framed = style->has_class("form-primary-button") || style->has_class("form-outlined-button");
    std::vector<Gtk::Label*> captions;
    labels(labels, *button, captions);
    for (Gtk::Label* caption : captions) {
      const auto area = area_in(*caption, *button);
      if (!area) continue;
      int minimum = 0, natural = 0;
      caption->get_preferred_width(minimum, natural);
      const bool outside =
          area->get_x() < 0 || area->get_x() + area->get_width() > button->get_allocated_width();
      if (outside || area->get_width() < minimum) {
        faults.push_back("the caption \"" + std::string(caption->get_text()) + "\" (" + describe(*area) +
                         ", at least " + std::to_string(minimum) + " wide) is cut by its button (" +
                         std::to_string(button->get_allocated_width()) + " wide)");
        continue;
      }
      // The text as laid out in the caption's room, by its alignment.
      Pango::Rectangle ink, logical;
      caption->get_layout()->get_pixel_extents(ink, logical);
      const int text = std::min(logical.get_width(), area->get_width());
      const int left = area->get_x() + static_cast<int>((area->get_width() - text) * caption->get_xalign());
      if (framed && (left < kCaptionInset || left + text > button->get_allocated_width() - kCaptionInset)) {
        faults.push_back("the caption \"" + std::string(caption->get_text()) + "\" (" + describe(*area) +
                         ") touches the edge of its button (" +
                         std::to_string(button->get_allocated_width()) + " wide)");
      }
    }
  }
  return faults;
}

// The card's controls and texts in reading order; a form button stands for
// its own label.
inline void reading_order(Gtk::Widget& w, std::vector<Gtk::Widget*>& out) {
  if (!w.get_mapped()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&w)) {
    if (!label->get_text().empty()) out.push_back(&w);
    return;
  }
  if (dynamic_cast<Gtk::Button*>(&w) || dynamic_cast<Gtk::Entry*>(&w) || dynamic_cast<Gtk::ComboBox*>(&w) ||
      dynamic_cast<Gtk::Switch*>(&w) || dynamic_cast<Gtk::TreeView*>(&w)) {
    out.push_back(&w);
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&w))
    for (Gtk::Widget* child : container->get_children()) reading_order(*child, out);
}

// The form buttons that end a dialog's card, in order (a list's own buttons,
// in a scrolled part of their own, are not the dialog's).
inline std::vector<app::FormButtonBase*> closing_buttons(Gtk::Widget& card) {
  std::vector<Gtk::Widget*> order;
  reading_order(card, order);
  std::vector<app::FormButtonBase*> out;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* button = dynamic_cast<app::FormButtonBase*>(*it);
    if (!button) break;
    int scrollers = 0;
    for (Gtk::Widget* p = button->get_parent(); p && p != &card; p = p->get_parent())
      if (dynamic_cast<Gtk::ScrolledWindow*>(p)) ++scrollers;
    if (scrollers > 1) break;
    out.insert(out.begin(), button);
  }
  return out;
}

// The shown titles of a dialog's card.
inline std::vector<Gtk::Label*> dialog_titles(Gtk::Widget& card) {
  std::vector<Gtk::Label*> out;
  const auto visit = [&out](auto& self, Gtk::Widget& w) -> void {
    if (auto* label = dynamic_cast<Gtk::Label*>(&w)) {
      if (label->get_mapped() && label->get_style_context()->has_class("kit-dialog-title"))
        out.push_back(label);
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  visit(visit, card);
  return out;
}

// What is wrong with a dialog's title: a title keeps to its lines (one; two
// in the dialogs that allow two) and ends in an ellipsis when it is longer,
// so it is never cut without one nor wrapped over more lines.
inline std::vector<std::string> title_faults(Gtk::Label& title) {
  std::vector<std::string> faults;
  const std::string text = title.get_text();
  const int allowed = title.get_lines() > 0 ? title.get_lines() : 1;
  const int lines = title.get_layout()->get_line_count();
  if (title.get_ellipsize() != Pango::ELLIPSIZE_END)
    faults.push_back("the title \"" + text + "\" does not end in an ellipsis when it is long");
  if (lines > allowed)
    faults.push_back("the title \"" + text + "\" takes " + std::to_string(lines) + " lines, at most " +
                     std::to_string(allowed));
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  title.get_layout()->get_pixel_extents(ink, logical);
  if (logical.get_height() > title.get_allocated_height() + 1 ||
      logical.get_width() > title.get_allocated_width() + 1)
    faults.push_back("the title \"" + text + "\" is cut by its box: " + std::to_string(logical.get_width()) +
                     "x" + std::to_string(logical.get_height()) + " in " +
                     std::to_string(title.get_allocated_width()) + "x" +
                     std::to_string(title.get_allocated_height()));
  return faults;
}

// What keeps a card's closing buttons from view without scrolling, when the
// card lies whole in its window (a smaller window leaves them a scroll
// away, which the reach check looks at); and its titles off their lines or
// cut without an ellipsis.
inline std::vector<std::string> dialog_view_faults(Gtk::Widget& card) {
  std::vector<std::string> faults;
  for (Gtk::Label* title : dialog_titles(card))
    for (std::string& fault : title_faults(*title)) faults.push_back(std::move(fault));
  if (!hidden_part(card).empty()) return faults;
  for (app::FormButtonBase* button : closing_buttons(card)) {
    const std::string fault = hidden_part(*button);
    if (fault.empty()) continue;
    const std::string label = button->label() ? std::string(button->label()->get_text()) : "";
    faults.push_back("the closing button \"" + label + "\" is out of view: " + fault);
  }
  return faults;
}

// Where a label's text starts as drawn, in `root`'s coordinates: its left
// edge and its first line's baseline.
struct TextStart {
  int x = 0;
  int baseline = 0;
};
inline std::optional<TextStart> text_start(Gtk::Label& label, Gtk::Widget& root) {
  const auto area = area_in(label, root);
  if (!area) return std::nullopt;
  int x = 0, y = 0;
  label.get_layout_offsets(x, y);  // in the window the label draws in
  const Gtk::Allocation own = label.get_allocation();
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  label.get_layout()->get_pixel_extents(ink, logical);
  return TextStart{
      area->get_x() + x - own.get_x() + logical.get_x(),
      area->get_y() + y - own.get_y() + label.get_layout()->get_iter().get_baseline() / PANGO_SCALE};
}

// Rows of a caption and its value (the label beside it) that stand out of
// line: a value off its caption's first line, or a value not starting in the
// column of the first row's value. `captions` are the captions' texts.
inline std::vector<std::string> texts_out_of_line(Gtk::Widget& root,
                                                  const std::vector<std::string>& captions) {
  std::vector<std::string> faults;
  const auto find = [](auto& self, Gtk::Widget& w, const std::string& text) -> Gtk::Label* {
    if (auto* label = dynamic_cast<Gtk::Label*>(&w))
      if (label->get_mapped() && std::string(label->get_text()) == text) return label;
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children())
        if (Gtk::Label* found = self(self, *child, text)) return found;
    return nullptr;
  };
  std::optional<std::pair<std::string, int>> column;  // the first value's caption and start
  for (const std::string& caption : captions) {
    Gtk::Label* label = find(find, root, caption);
    if (!label) {
      faults.push_back("no caption \"" + caption + "\"");
      continue;
    }
    Gtk::Label* value = nullptr;
    if (auto* row = dynamic_cast<Gtk::Container*>(label->get_parent())) {
      const std::vector<Gtk::Widget*> children = row->get_children();
      const auto at = std::find(children.begin(), children.end(), label);
      if (at != children.end() && at + 1 != children.end()) value = dynamic_cast<Gtk::Label*>(*(at + 1));
    }
    if (!value || !value->get_mapped()) {
      faults.push_back("no value beside \"" + caption + "\"");
      continue;
    }
    const auto said = text_start(*label, root);
    const auto shown = text_start(*value, root);
    if (!said || !shown) {
      faults.push_back("\"" + caption + "\" is not in the window");
      continue;
    }
    const int below = shown->baseline - said->baseline;
    if (std::abs(below) > 1)
      faults.push_back("the value of \"" + caption + "\" stands " + std::to_string(std::abs(below)) + " px " +
                       (below > 0 ? "below" : "above") + " its caption's first line");
    if (!column) {
      column.emplace(caption, shown->x);
    } else if (std::abs(shown->x - column->second) > 1) {
      faults.push_back("the value of \"" + caption + "\" starts " +
                       std::to_string(std::abs(shown->x - column->second)) + " px off the column of \"" +
                       column->first + "\"'s");
    }
  }
  return faults;
}

// The text fields inside `root` that would paint a block over their own text
// once it is longer than the field: GTK draws a 20-pixel node at each end an
// entry's text is scrolled past ("undershoot"), styled by the screen's sheets
// and the entry's own; whatever that node paints lies over the first or last
// letters shown. Each such node is drawn here the way GTK styles it, and any
// pixel it covers is a fault.
inline std::vector<std::string> blocks_over_long_text(Gtk::Widget& root) {
  constexpr int kEndWidth = 20;
  std::vector<std::string> faults;
  const auto painted = [](Gtk::Entry& entry, const char* side, int height) {
    GtkWidgetPath* path = gtk_widget_path_copy(gtk_widget_get_path(GTK_WIDGET(entry.gobj())));
    const int end = gtk_widget_path_append_type(path, G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path, end, "undershoot");
    gtk_widget_path_iter_add_class(path, end, side);
    GtkStyleContext* style = gtk_style_context_new();
    gtk_style_context_set_screen(style, entry.get_screen()->gobj());
    gtk_style_context_set_path(style, path);
    gtk_widget_path_unref(path);
    if (auto own = app::widget_style_provider(entry))
      gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(own->gobj()), app::kWidgetStylePriority);
    gtk_style_context_set_state(style, gtk_widget_get_state_flags(GTK_WIDGET(entry.gobj())));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEndWidth, height);
    cairo_t* cr = cairo_create(surface);
    gtk_render_background(style, cr, 0, 0, kEndWidth, height);
    gtk_render_frame(style, cr, 0, 0, kEndWidth, height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    int covered = 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kEndWidth; ++x)
        if (data[y * stride + x * 4 + 3] != 0) ++covered;  // alpha of native-endian ARGB32
    cairo_surface_destroy(surface);
    g_object_unref(style);
    return covered;
  };
  const auto visit = [&](auto& self, Gtk::Widget& w) -> void {
    if (!w.get_mapped()) return;
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) {
      const int height = std::max(entry->get_allocated_height(), 1);
      for (const char* side : {"left", "right"}) {
        if (const int covered = painted(*entry, side, height); covered > 0) {
          std::ostringstream out;
          out << "a long text in " << G_OBJECT_TYPE_NAME(entry->gobj()) << " \"" << entry->get_text()
              << "\" gets a block over its " << side << " end (" << covered << " pixels of " << kEndWidth
              << "x" << height << ")";
          faults.push_back(out.str());
        }
      }
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  visit(visit, root);
  return faults;
}

// Watches a modal layer for the life of a test: every dialog opened on it,
// once settled (a few frames after it shows, watched for half a second, as a
// dialog may fill in when its call answers), has each control in view or a
// scroll away, its closing buttons in view, its titles on their lines
// (ending in an ellipsis when long) and its buttons' captions whole. A fault
// that stands for 30 looks is a failure of the test, reported at its end.
// Each resize of the window starts the watch of the shown dialog over: a
// dialog may change its layout at another width.
//
// The watch looks once a frame, after the idle work queued before that
// frame has run: a dialog re-lays itself in an idle after a resize (a column
// beside the form goes above it), and a look each frame from the frame clock
// itself would keep the clock busy and that idle waiting on a loaded
// machine, so a layout on its way would pass for one that stays.
class DialogReachWatch {
 public:
  DialogReachWatch() = default;
  DialogReachWatch(const DialogReachWatch&) = delete;
  DialogReachWatch& operator=(const DialogReachWatch&) = delete;
  ~DialogReachWatch() { opened_.disconnect(); }

  void watch(app::ModalLayer& layer) {
    opened_.disconnect();
    opened_ = layer.signal_changed().connect([this, &layer] {
      if (layer.empty()) return;
      if (Gtk::Box* card = layer.card(layer.top())) watch_card(*card);
    });
  }
  void report() const {
    for (const std::string& fault : *faults_) ADD_FAILURE() << fault;
  }

 private:
  using Faults = std::shared_ptr<std::vector<std::string>>;
  // One shown dialog: what its handlers hold, as a card may go after the
  // watch (with the window, at the end of a test). Its frame and idle
  // handlers and the window's resize handler are there while it is shown
  // and go as it is taken down.
  struct Card {
    Gtk::Box* card = nullptr;
    Faults out;
    int looks = 0;
    int faulty_from = -1;  // the look since which the faults have stood
    bool done = false;
    std::vector<std::string> faults;
    guint tick = 0;
    sigc::connection look;
    sigc::connection resized;
    int width = 0, height = 0;  // the window's size watched at
  };
  // A fault counts once it has stood for 30 looks: a dialog being laid
  // out, filled in or taken down passes through a frame or two that would
  // fail.
  static constexpr int kStanding = 30;

  static void record(Card& seen) {
    seen.done = true;
    const std::string size = std::to_string(seen.width) + "x" + std::to_string(seen.height);
    for (const std::string& fault : seen.faults) seen.out->push_back("a dialog at " + size + ": " + fault);
  }
  // The next look, after the next frame and the idle work queued before it.
  static void next_frame(const std::shared_ptr<Card>& seen) {
    if (seen->tick != 0 || seen->look.connected()) return;
    seen->tick = seen->card->add_tick_callback([seen](const Glib::RefPtr<Gdk::FrameClock>&) {
      seen->tick = 0;
      seen->look = Glib::signal_idle().connect(
          [seen] {
            seen->look = {};  // done with: the look may ask for the next
            look(seen);
            return false;
          },
          Glib::PRIORITY_DEFAULT_IDLE);
      return false;
    });
  }
  static void look(const std::shared_ptr<Card>& seen) {
    if (seen->done) return;
    Gtk::Box& card = *seen->card;
    if (++seen->looks >= 3) {
      seen->faults = controls_out_of_reach(card);
      for (std::string& fault : dialog_view_faults(card)) seen->faults.push_back(std::move(fault));
      for (std::string& fault : cut_captions(card)) seen->faults.push_back(std::move(fault));
      for (std::string& fault : blocks_over_long_text(card)) seen->faults.push_back(std::move(fault));
      if (seen->faults.empty()) {
        seen->faulty_from = -1;
        seen->done = seen->looks >= kStanding;  // watched for half a second: it may fill in late
      } else {
        if (seen->faulty_from < 0) seen->faulty_from = seen->looks;
        if (seen->looks - seen->faulty_from >= kStanding) record(*seen);
      }
    }
    if (!seen->done) next_frame(seen);
  }
  // From the start, at the window's size now.
  static void start_over(const std::shared_ptr<Card>& seen, int width, int height) {
    seen->width = width;
    seen->height = height;
    seen->looks = 0;
    seen->faulty_from = -1;
    seen->faults.clear();
    seen->done = false;
    next_frame(seen);
  }

  void watch_card(Gtk::Box& card) {
    auto seen = std::make_shared<Card>();
    seen->card = &card;
    seen->out = faults_;
    const auto follow_window = [seen] {
      auto* window = dynamic_cast<Gtk::Window*>(seen->card->get_toplevel());
      if (!window || seen->resized.connected()) return;
      seen->width = window->get_allocated_width();
      seen->height = window->get_allocated_height();
      seen->resized = window->signal_size_allocate().connect([seen](Gtk::Allocation& size) {
        if (size.get_width() == seen->width && size.get_height() == seen->height) return;
        start_over(seen, size.get_width(), size.get_height());
      });
    };
    if (card.get_mapped()) {
      follow_window();
      next_frame(seen);
    }
    card.signal_map().connect([seen, follow_window] {
      if (seen->done) return;
      follow_window();
      next_frame(seen);
    });
    card.signal_unmap().connect([seen] {
      seen->done = true;
      seen->look.disconnect();
      seen->resized.disconnect();
      if (seen->tick != 0) seen->card->remove_tick_callback(seen->tick);
      seen->tick = 0;
    });
  }

  sigc::connection opened_;
  Faults faults_ = std::make_shared<std::vector<std::string>>();
};

// One notch of the mouse wheel down over a scrolled window's content, through
// GTK's own event path.
inline void scroll_down(Gtk::ScrolledWindow& scroller) {
  auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller.get_child());
  GdkWindow* bin = viewport ? viewport->get_bin_window()->gobj() : scroller.get_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(bin));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 10;
  event->scroll.y = 10;
  event->scroll.direction = GDK_SCROLL_DOWN;
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace test
