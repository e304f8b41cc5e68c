/*
 * Paints avatar discs and prepares what goes on them. A caller fills a look, and the painter draws
 * the first thing it finds there: picture, arc, initials, then glyph, over a disc tinted
 * beforehand. Initials come from walking a name as UTF-8, and pictures from decoding image bytes
 * and shrinking them. Decoding runs either directly or through a coroutine that hands the same
 * function to a worker and awaits its result.
 */
#include "app/helpers/widgets/generic_table/round_picture.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>
#include <glib.h>
#include <glibmm/ustring.h>
#include <gtkmm/icontheme.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/helpers/services/io/background_io.h"

namespace app {

void paint_round_picture(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double cx, double cy,
                         double r, const RoundPictureLook& look) {
  constexpr double kBlue[] = {0.118, 0.533, 0.898};
  // The clip, and the translate and scale of the picture branch, stay on the context until the
  // restore at the end, so no branch may return early.
  cr->save();
  cr->arc(cx, cy, r, 0, 2 * M_PI);
  cr->clip();
  cr->set_source_rgba(kBlue[0], kBlue[1], kBlue[2], 24 / 255.0);
  cr->paint();
  if (look.picture) {
    const auto& p = look.picture;
    // The larger ratio makes the picture cover the circle, with the overflow clipped. For r = 20
    // and a 100x50 picture the ratios are 0.4 and 0.8; 0.8 gives 80x40, centred, with its sides
    // cut off.
    const double scale = std::max(2 * r / p->get_width(), 2 * r / p->get_height());
    cr->translate(cx - p->get_width() * scale / 2, cy - p->get_height() * scale / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, p, 0, 0);
    cr->paint();
  } else if (look.spin) {
    cr->set_source_rgb(kBlue[0], kBlue[1], kBlue[2]);
    cr->set_line_width(2);
    // The 2-pixel stroke straddles its path, so a ring_size of 24 gives radius 11 and an outer
    // edge at 12. Without a size, r = 16 gives 6, r = 40 gives 10 and r = 10 gives 5.
    const double ring = look.ring_size ? (*look.ring_size - 2) / 2 : std::min(r / 2, std::max(r / 4, 6.0));
    cr->arc(cx, cy, ring, *look.spin, *look.spin + 1.5 * M_PI);
    cr->stroke();
  } else if (!look.initials.empty()) {
    auto layout = widget.create_pango_layout(look.initials);  // plain text, never markup
    Pango::FontDescription font = widget.get_style_context()->get_font();
    font.set_absolute_size(r * 0.8 * PANGO_SCALE);
    font.set_weight(Pango::WEIGHT_SEMIBOLD);
    layout->set_font_description(font);
    int width = 0, height = 0;
    layout->get_pixel_size(width, height);
    cr->set_source_rgb(kBlue[0], kBlue[1], kBlue[2]);
    cr->move_to(cx - width / 2.0, cy - height / 2.0);
    layout->show_in_cairo_context(cr);
  } else {
    // 0.78 of the radius, and no smaller than a 12-px icon.
    const int size = static_cast<int>(std::max(12.0, r * 0.78));
    try {
      auto glyph = Gtk::IconTheme::get_default()->load_icon("avatar-default-symbolic", size,
                                                            Gtk::ICON_LOOKUP_FORCE_SIZE);
      Gdk::Cairo::set_source_pixbuf(cr, glyph, cx - glyph->get_width() / 2.0, cy - glyph->get_height() / 2.0);
      cr->paint();
    } catch (const Glib::Error&) {
      // No glyph in the icon theme: the plain disc stays.
    }
  }
  cr->restore();
}

std::string name_initials(std::string_view name) {
  // The name is walked as UTF-8 bytes; a broken byte counts as neither a
  // letter nor a space.
  std::string letters;
  int taken = 0;
  bool word_start = true;
  const char* at = name.data();
  const char* const end = name.data() + name.size();
  while (at < end && taken < 2) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      word_start = false;
      ++at;
      continue;
    }
    const bool space = g_unichar_isspace(c);
    // Only the first character of a word can count. In "(Ann) Lee" the bracket uses up the start
    // of the first word, so the result is "L".
    if (!space && word_start && g_unichar_isalnum(c)) {
      letters.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
      ++taken;
    }
    word_start = space;
    at = g_utf8_next_char(at);
  }
  return Glib::ustring(letters).uppercase();
}

Glib::RefPtr<Gdk::Pixbuf> decode_round_picture(const std::vector<std::uint8_t>& bytes, int size) {
  if (bytes.empty()) return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    loader->write(bytes.data(), bytes.size());
    loader->close();
    auto picture = loader->get_pixbuf();
    if (!picture || size <= 0) return picture;
    const double scale = std::max(static_cast<double>(size) / picture->get_width(),
                                  static_cast<double>(size) / picture->get_height());
    // Small pictures are never enlarged here; the painter scales them. For size 64, a 200x100
    // picture gets 0.64 and becomes 128x64, while a 40x40 one gets 1.6 and is returned as it is.
    if (scale >= 1) return picture;
    return picture->scale_simple(std::max(1, static_cast<int>(std::lround(picture->get_width() * scale))),
                                 std::max(1, static_cast<int>(std::lround(picture->get_height() * scale))),
                                 Gdk::INTERP_BILINEAR);
  } catch (const Glib::Error&) {
    return {};  // broken bytes: the initials or the glyph stand in
  }
}

Task<Glib::RefPtr<Gdk::Pixbuf>> decode_round_picture_off_loop(std::vector<std::uint8_t> bytes, int size) {
  // The closure owns the bytes, so the worker does not depend on the caller's buffer.
  std::function<Glib::RefPtr<Gdk::Pixbuf>()> decode = [b = std::move(bytes), size] {
    return decode_round_picture(b, size);
  };
  auto decoding = run_blocking(std::move(decode));
  Glib::RefPtr<Gdk::Pixbuf> picture = co_await std::move(decoding);
  co_return picture;
}

}  // namespace app
