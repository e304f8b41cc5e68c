#include "app/helpers/widgets/round_avatar.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>
#include <glibmm/main.h>
#include <gtkmm/icontheme.h>

#include <algorithm>
#include <cmath>

namespace app {

RoundAvatar::RoundAvatar(int radius) : radius_(radius) {
  set_size_request(radius * 2, radius * 2);
  set_halign(Gtk::ALIGN_CENTER);
}

RoundAvatar::~RoundAvatar() {
  ticker_.disconnect();
}

void RoundAvatar::set_radius(int radius) {
  if (radius == radius_) return;
  radius_ = radius;
  set_size_request(radius * 2, radius * 2);
  queue_draw();
}

void RoundAvatar::set_picture(const std::vector<std::uint8_t>& bytes) {
  picture_.reset();
  if (!bytes.empty()) {
    try {
      auto loader = Gdk::PixbufLoader::create();
      loader->write(bytes.data(), bytes.size());
      loader->close();
      picture_ = loader->get_pixbuf();
    } catch (const Glib::Error&) {
      picture_.reset();  // the glyph stands in for a picture that cannot be decoded
    }
  }
  queue_draw();
}

void RoundAvatar::set_loading(bool loading) {
  loading_ = loading;
  ticker_.disconnect();
  if (loading_) {
    ticker_ = Glib::signal_timeout().connect(
        [this] {
          spin_ += 0.3;
          queue_draw();
          return true;
        },
        50);
  }
  queue_draw();
}

bool RoundAvatar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double r = radius_;
  cr->save();
  cr->arc(r, r, r, 0, 2 * M_PI);
  cr->clip();
  cr->set_source_rgba(0.118, 0.533, 0.898, 0.12);
  cr->paint();
  if (picture_) {
    const double scale = std::max(2 * r / picture_->get_width(), 2 * r / picture_->get_height());
    cr->translate(r - picture_->get_width() * scale / 2, r - picture_->get_height() * scale / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
    cr->paint();
    cr->restore();
    return true;
  }
  if (loading_) {
    cr->set_source_rgb(0.118, 0.533, 0.898);
    cr->set_line_width(2);
    cr->arc(r, r, r / 4, spin_, spin_ + 1.5 * M_PI);
    cr->stroke();
    cr->restore();
    return true;
  }
  const int size = static_cast<int>(r * 0.78 * 2);
  try {
    auto glyph = Gtk::IconTheme::get_default()->load_icon("avatar-default-symbolic", size,
                                                          Gtk::ICON_LOOKUP_FORCE_SIZE);
    Gdk::Cairo::set_source_pixbuf(cr, glyph, r - glyph->get_width() / 2.0, r - glyph->get_height() / 2.0);
    cr->paint();
  } catch (const Glib::Error&) {
    // No glyph in the icon theme: the plain circle stays.
  }
  cr->restore();
  return true;
}

}  // namespace app
