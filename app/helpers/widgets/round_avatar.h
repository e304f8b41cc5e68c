// A person's picture in a circle on a light blue disc: the picture when it
// has decodable bytes, a progress ring while it is being fetched, else the
// person glyph (0.78 of the radius). The profile and the workspace member
// card show it.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <vector>

namespace app {

class RoundAvatar : public Gtk::DrawingArea {
 public:
  explicit RoundAvatar(int radius);
  ~RoundAvatar() override;

  int radius() const noexcept { return radius_; }
  void set_radius(int radius);
  // Bytes that do not decode show the glyph.
  void set_picture(const std::vector<std::uint8_t>& bytes);
  void set_loading(bool loading);

  bool shows_picture() const noexcept { return static_cast<bool>(picture_); }
  bool loading() const noexcept { return loading_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  int radius_;
  bool loading_ = false;
  double spin_ = 0;
  sigc::connection ticker_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
};

}  // namespace app
