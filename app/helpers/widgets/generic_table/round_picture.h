// A person's round picture as avatars show it everywhere (the profile, the
// member card, the rows of user tables): the picture covering a circle on a
// faint blue disc, else a turning arc while it is on its way, else the
// person's initials, else the person glyph.
#pragma once

#include <cairomm/context.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/widget.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"

namespace app {

struct RoundPictureLook {
  Glib::RefPtr<Gdk::Pixbuf> picture;
  std::optional<double> spin;  // the arc's start angle while loading
  std::string initials;        // none: the glyph
  // The side of the square the ring fills; none: half the radius.
  std::optional<double> ring_size;
};

// Paints in the circle of radius `r` centred at (`cx`, `cy`).
void paint_round_picture(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double cx, double cy,
                         double r, const RoundPictureLook& look);

// Up to two letters, upper-cased: the first of the first two words.
std::string name_initials(std::string_view name);

// The decoded picture, scaled down to cover a `size` square when `size` > 0;
// none for bytes that do not decode. Touches no display: safe on a worker.
Glib::RefPtr<Gdk::Pixbuf> decode_round_picture(const std::vector<std::uint8_t>& bytes, int size = 0);

// The same on a worker, the way every avatar is decoded (a server's picture
// may be a camera photo of several megabytes): the main loop only takes the
// small picture over.
Task<Glib::RefPtr<Gdk::Pixbuf>> decode_round_picture_off_loop(std::vector<std::uint8_t> bytes, int size);

}  // namespace app
