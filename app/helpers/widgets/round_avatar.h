// A person's picture in a circle on a light blue disc: the picture when it
// has decodable bytes, a progress ring while it is being fetched, else the
// person glyph (0.78 of the radius). The profile and the workspace member
// card show it. A picture is decoded on a worker, at the size it is drawn;
// the one shown stays until the new one is ready. A view that builds its
// avatar anew (the profile at each rebuild) keeps the decoded picture in a
// KeptRoundPicture, so the new avatar shows it at once instead of the glyph.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"

namespace app {

// The picture last decoded for an avatar: its bytes and radius, and the
// decoded picture (null: the bytes do not decode).
struct KeptRoundPicture {
  std::vector<std::uint8_t> bytes;
  int radius = 0;
  Glib::RefPtr<Gdk::Pixbuf> picture;
};

class RoundAvatar : public Gtk::DrawingArea {
 public:
  explicit RoundAvatar(int radius);
  ~RoundAvatar() override;

  int radius() const noexcept { return radius_; }
  void set_radius(int radius);
  // Bytes that do not decode show the glyph.
  void set_picture(std::vector<std::uint8_t> bytes);
  // As set_picture, through `kept`: the bytes it holds at this radius show
  // its picture at once; others are decoded and then kept there.
  void set_picture(std::vector<std::uint8_t> bytes, std::shared_ptr<KeptRoundPicture> kept);
  void set_loading(bool loading);
  // The side of the square the loading ring fills (else half the radius).
  void set_ring_size(double size);

  bool shows_picture() const noexcept { return static_cast<bool>(picture_); }
  const Glib::RefPtr<Gdk::Pixbuf>& picture() const noexcept { return picture_; }
  bool loading() const noexcept { return loading_; }
  std::optional<double> ring_size() const noexcept { return ring_size_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  int radius_;
  bool loading_ = false;
  std::optional<double> ring_size_;
  double spin_ = 0;
  static Task<void> decode(RoundAvatar* self, std::vector<std::uint8_t> bytes, std::uint64_t serial,
                           std::shared_ptr<KeptRoundPicture> kept);

  sigc::connection ticker_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  std::uint64_t serial_ = 0;  // of the latest picture set
  UiScope scope_;             // last: dies first
};

}  // namespace app
