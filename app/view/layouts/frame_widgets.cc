/*
 * Helpers that build and adjust the frame's small widgets, plus two widget classes with their own
 * drawing or sizing. The make functions return managed widgets, so the container they are packed
 * into takes over their lifetime. RoundedImage runs its draw through rounded_rectangle, which only
 * adds a path; the caller decides whether to clip, fill or stroke it. MenuList changes nothing but
 * the natural width it reports to GTK.
 */
#include "app/view/layouts/frame_widgets.h"

#include <gdkmm/general.h>
#include <gtkmm/container.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/widgets/plain_glyphs.h"

namespace app {

Gtk::Image* make_glyph(Glyph glyph, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  set_glyph(*image, glyph, size);
  return image;
}

void set_glyph(Gtk::Image& image, Glyph glyph, int size) {
  // The pixel size set below overrides the button icon size named here. Calling this again on a
  // shown image swaps its glyph in place.
  image.set_from_icon_name(std::string(icon_name(glyph)), Gtk::ICON_SIZE_BUTTON);
  image.set_pixel_size(size);
  image.set_size_request(size, size);
}

Gtk::Label* make_label(const std::string& text, std::initializer_list<const char*> classes) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_use_markup(false);
  label->set_text(text);
  draw_own_characters(*label);
  add_classes(*label, classes);
  return label;
}

void add_classes(Gtk::Widget& widget, std::initializer_list<const char*> classes) {
  auto context = widget.get_style_context();
  for (const char* name : classes) context->add_class(name);
}

Gtk::Widget* make_gap(int size, Gtk::Orientation orientation) {
  auto* gap = Gtk::make_managed<Gtk::Box>();
  if (orientation == Gtk::ORIENTATION_HORIZONTAL) {
    gap->set_size_request(size, -1);
  } else {
    gap->set_size_request(-1, size);
  }
  // Shown here so that the gap takes up room even when its parent is not shown with show_all.
  gap->show();
  return gap;
}

void clear_children(Gtk::Container& container) {
  // get_children returns a separate list, so removing children does not disturb the loop.
  for (Gtk::Widget* child : container.get_children()) {
    container.remove(*child);
    // A managed child is destroyed by losing its parent; anything else is
    // owned elsewhere and stays.
  }
}

// A cursor belongs to a GDK window, which exists only while the widget is realized. It is
// therefore set at once if possible and again after each realize, since realizing anew creates new
// windows.
void use_hand_cursor(Gtk::Widget& widget) {
  auto apply = [&widget] {
    auto window = widget.get_window();
    if (!window) return;
    auto cursor = Gdk::Cursor::create(widget.get_display(), "pointer");
    // Buttons take input through an input-only window of their own; that is
    // the one whose pointer shows.
    for (GList* it = gdk_window_peek_children(window->gobj()); it; it = it->next) {
      auto* child = static_cast<GdkWindow*>(it->data);
      gpointer owner = nullptr;
      gdk_window_get_user_data(child, &owner);
      // The parent's window can also hold input windows of sibling widgets; the owner check leaves
      // their cursors alone.
      if (owner == widget.gobj()) gdk_window_set_cursor(child, cursor->gobj());
    }
    // A widget without its own window returns its parent's here, and setting the cursor on that
    // would show the hand over the parent too.
    if (widget.get_has_window()) window->set_cursor(cursor);
  };
  if (widget.get_realized()) apply();
  widget.signal_realize().connect(apply, /*after=*/true);
}

void rounded_rectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                       double r) {
  // The radius is held between 0 and half the shorter side: a 40 by 20 box asked for 30 gets 10,
  // so opposite corners never overlap.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  // Without a new sub-path, cairo would draw a line from the current point to the first arc.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

RoundedImage::RoundedImage(Glib::RefPtr<Gdk::Pixbuf> pixbuf, int width, int height, double radius,
                           std::string fallback_text)
    : pixbuf_(std::move(pixbuf)), radius_(radius), fallback_text_(std::move(fallback_text)) {
  set_size_request(width, height);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

bool RoundedImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  rounded_rectangle(cr, 0, 0, w, h, radius_);
  cr->clip();
  if (pixbuf_) {
    // The larger ratio covers the box and the clip cuts the excess. An 80 by 40 picture in a 40 by
    // 40 box gets scale 1, and dx is -20, cropping both sides equally.
    const double scale = std::max(w / pixbuf_->get_width(), h / pixbuf_->get_height());
    const double dx = (w - pixbuf_->get_width() * scale) / 2;
    const double dy = (h - pixbuf_->get_height() * scale) / 2;
    cr->save();
    cr->translate(dx, dy);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, pixbuf_, 0, 0);
    cr->paint();
    cr->restore();
    return true;
  }
  Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.15);
  cr->paint();
  if (!fallback_text_.empty()) {
    auto layout = create_pango_layout(fallback_text_);
    Pango::FontDescription font("Inter Bold");
    // Pango units, hence the factor: a 40 pixel tile gets 18 pixel text, a 10 pixel one the
    // minimum of 6.
    font.set_absolute_size(std::max(6.0, h * 0.45) * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0;
    int th = 0;
    layout->get_pixel_size(tw, th);
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.9);
    cr->move_to((w - tw) / 2, (h - th) / 2);
    layout->show_in_cairo_context(cr);
  }
  return true;
}

MenuList::MenuList(int width) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), width_(width) {
  add_classes(*this, {"frame-menu-list"});
}

void MenuList::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  // Natural must not fall below minimum: with a width of 140, a minimum of 60 gives 140, and one
  // of 180 gives 180.
  natural = std::max(minimum, width_);
}

}  // namespace app
