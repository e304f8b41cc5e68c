/*
 * Shows a picture decoded from bytes off the UI loop, painted in a circle. Setting a picture takes
 * a new serial, then either shows a kept decoding at once or spawns decode() in scope_. When a
 * decoding resumes, it may fill the keeper, but it reaches the screen only if its serial is still
 * the latest.
 */
#include "app/helpers/widgets/round_avatar.h"

#include <glibmm/main.h>

#include "app/helpers/widgets/generic_table/round_picture.h"

namespace app {

RoundAvatar::RoundAvatar(int radius) : radius_(radius) {
  set_size_request(radius * 2, radius * 2);
  set_halign(Gtk::ALIGN_CENTER);
}

RoundAvatar::~RoundAvatar() {
  // The timer's lambda holds a bare `this`, and a connection does not disconnect itself when
  // destroyed.
  ticker_.disconnect();
}

void RoundAvatar::set_radius(int radius) {
  if (radius == radius_) return;
  radius_ = radius;
  set_size_request(radius * 2, radius * 2);
  queue_draw();
}

void RoundAvatar::set_picture(std::vector<std::uint8_t> bytes) {
  scope_.spawn(decode(this, std::move(bytes), ++serial_, nullptr));
}

void RoundAvatar::set_picture(std::vector<std::uint8_t> bytes, std::shared_ptr<KeptRoundPicture> kept) {
  // The radius counts too, as it sets the decoded size. A kept null picture also matches, so
  // undecodable bytes are not tried again.
  if (kept && kept->radius == radius_ && kept->bytes == bytes) {
    ++serial_;  // no decoding still running shows its picture over this one
    picture_ = kept->picture;
    queue_draw();
    return;
  }
  scope_.spawn(decode(this, std::move(bytes), ++serial_, std::move(kept)));
}

Task<void> RoundAvatar::decode(RoundAvatar* self, std::vector<std::uint8_t> bytes, std::uint64_t serial,
                               std::shared_ptr<KeptRoundPicture> kept) {
  // Read before the wait: set_radius() may change it meanwhile, and the keeper must record the
  // radius used.
  const int radius = self->radius_;
  std::vector<std::uint8_t> source;
  if (kept) source = bytes;
  // Twice the drawn size: sharp on a doubled scale too.
  auto decoding = decode_round_picture_off_loop(std::move(bytes), radius * 2 * 2);
  Glib::RefPtr<Gdk::Pixbuf> picture = co_await std::move(decoding);
  // Stored even when overtaken: the entry names its own bytes and radius, which the lookup
  // compares.
  if (kept) *kept = KeptRoundPicture{std::move(source), radius, picture};
  if (serial != self->serial_) co_return;  // a newer picture was set meanwhile
  self->picture_ = std::move(picture);     // bytes that do not decode show the glyph
  self->queue_draw();
}

void RoundAvatar::set_loading(bool loading) {
  loading_ = loading;
  // Dropped first, so a second set_loading(true) does not leave two timers adding to spin_.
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

void RoundAvatar::set_ring_size(double size) {
  ring_size_ = size;
  queue_draw();
}

bool RoundAvatar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  RoundPictureLook look{.picture = picture_};
  if (loading_) look.spin = spin_;
  look.ring_size = ring_size_;
  paint_round_picture(cr, *this, radius_, radius_, radius_, look);
  return true;
}

}  // namespace app
