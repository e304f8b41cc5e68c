/*
 * Draws the session user's picture as a circle, or a themed user icon over a faint disc when there
 * is none. A change signal leads to refresh(), which compares versions and starts a decode; the
 * decoded picture is then stored and a redraw queued. version_ ties these steps together: it is
 * set before the decode starts and checked after it, so a late result cannot replace a newer one.
 */
#include "app/view/layouts/avatar_circle.h"

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <cmath>
#include <string>

#include "app/helpers/theme/admin_theme.h"
#include "app/helpers/theme/icons.h"
#include "app/helpers/widgets/generic_table/round_picture.h"

namespace app {

AvatarCircle::AvatarCircle(FrameSession& session) : session_(session) {
  set_size_request(kSize, kSize);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class("frame-avatar");
  changed_ = session_.signal_user_info_changed().connect([this] {
    refresh();
    queue_draw();
  });
  refresh();
}

AvatarCircle::~AvatarCircle() {
  changed_.disconnect();
}

void AvatarCircle::refresh() {
  const std::uint64_t version = session_.user_info_version();
  // loaded_ is needed for the first call: version_ starts at 0, which may also be the session's
  // version.
  if (loaded_ && version == version_) return;
  loaded_ = true;
  version_ = version;
  std::vector<std::uint8_t> bytes = session_.avatar();
  if (bytes.empty()) {
    picture_.reset();
    return;
  }
  scope_.spawn(decode(this, std::move(bytes), version));
}

Task<void> AvatarCircle::decode(AvatarCircle* self, std::vector<std::uint8_t> bytes, std::uint64_t version) {
  // Four times the circle, so it stays sharp on scaled displays.
  auto decoding = decode_round_picture_off_loop(std::move(bytes), kSize * 4);
  // Example: version 4 is still decoding when 5 arrives. version_ is then 5, so the result for 4
  // is dropped, whichever finishes first.
  Glib::RefPtr<Gdk::Pixbuf> picture = co_await std::move(decoding);
  if (version != self->version_) co_return;  // a newer avatar came meanwhile
  self->picture_ = std::move(picture);
  self->queue_draw();
}

bool AvatarCircle::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double d = std::min(w, h);
  const double x = (w - d) / 2;
  const double y = (h - d) / 2;
  cr->arc(x + d / 2, y + d / 2, d / 2, 0, 2 * M_PI);
  cr->clip();
  const ThemeColor accent = kPrimaryColor.with_alpha(24);
  cr->set_source_rgba(accent.red / 255.0, accent.green / 255.0, accent.blue / 255.0, accent.alpha / 255.0);
  cr->paint();
  if (picture_) {
    // The larger ratio makes the picture cover the circle: at d = 28, a 112 x 56 picture gets
    // max(0.25, 0.5) = 0.5, becomes 56 x 28 and starts 14 px left of the circle, where the clip
    // cuts it off.
    const double scale = std::max(d / picture_->get_width(), d / picture_->get_height());
    cr->save();
    cr->translate(x + (d - picture_->get_width() * scale) / 2, y + (d - picture_->get_height() * scale) / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
    cr->paint();
    cr->restore();
    return true;
  }
  Gdk::RGBA fg;
  if (!get_style_context()->lookup_color("content_on_background", fg)) {
    fg = get_style_context()->get_color(get_state_flags());
  }
  auto theme = Gtk::IconTheme::get_default();
  auto info = theme->lookup_icon(std::string(icon_name(Glyph::user)), 16, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) return true;
  try {
    bool symbolic = false;
    auto icon = info.load_symbolic(fg, Gdk::RGBA(), Gdk::RGBA(), Gdk::RGBA(), symbolic);
    if (!icon) return true;
    Gdk::Cairo::set_source_pixbuf(cr, icon, x + (d - icon->get_width()) / 2,
                                  y + (d - icon->get_height()) / 2);
    cr->paint();
  } catch (const Glib::Error&) {
    // No glyph: the circle alone.
  }
  return true;
}

}  // namespace app
