// Small building blocks of the frame's views: glyph images, labels with the
// frame's style classes, images with rounded corners, the hand cursor, and
// emptying containers of the children they own.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <initializer_list>
#include <string>

#include "app/helpers/theme/icons.h"

namespace app {

// A managed image of the glyph at `size` pixels; its colour follows the CSS
// colour of where it sits (symbolic icons).
Gtk::Image* make_glyph(Glyph glyph, int size);
void set_glyph(Gtk::Image& image, Glyph glyph, int size);

// A managed plain-text label (never markup) with style classes.
Gtk::Label* make_label(const std::string& text, std::initializer_list<const char*> classes = {});

void add_classes(Gtk::Widget& widget, std::initializer_list<const char*> classes);

// A fixed gap of `size` pixels along a box's direction.
Gtk::Widget* make_gap(int size, Gtk::Orientation orientation = Gtk::ORIENTATION_HORIZONTAL);

// Removes every child; managed children are destroyed with it.
void clear_children(Gtk::Container& container);

// The pointer shows a hand over the widget (buttons included).
void use_hand_cursor(Gtk::Widget& widget);

// A picture scaled to cover its box, with rounded corners. Without a
// picture it draws `fallback_text` on a muted rounded tile.
class RoundedImage : public Gtk::DrawingArea {
 public:
  RoundedImage(Glib::RefPtr<Gdk::Pixbuf> pixbuf, int width, int height, double radius,
               std::string fallback_text = {});
  bool has_picture() const noexcept { return static_cast<bool>(pixbuf_); }
  const Glib::RefPtr<Gdk::Pixbuf>& picture() const noexcept { return pixbuf_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Glib::RefPtr<Gdk::Pixbuf> pixbuf_;
  double radius_;
  std::string fallback_text_;
};

// The list of a pop-up menu: it asks for `width`, but can be narrower. The
// kit's pop-up limits a menu to the room between its left edge and the
// window's right edge, and the entries' labels then end with an ellipsis
// instead of running out of the window.
class MenuList : public Gtk::Box {
 public:
  explicit MenuList(int width);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  int width_;
};

// Adds a rounded-rectangle path to the context.
void rounded_rectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                       double r);

}  // namespace app
