#include "app/helpers/widgets/round_avatar.h"

#include <glibmm/main.h>

#include "app/helpers/widgets/generic_table/round_picture.h"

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
  picture_ = decode_round_picture(bytes);  // bytes that do not decode show the glyph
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
  paint_round_picture(cr, *this, radius_, radius_, radius_,
                      RoundPictureLook{picture_, loading_ ? std::optional<double>(spin_) : std::nullopt, {}});
  return true;
}

}  // namespace app
