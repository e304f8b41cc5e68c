// The signed-in user's avatar in a 28 x 28 circle on a faint accent, or the
// user glyph when there is no picture or it cannot be decoded. Follows the
// session's user info: a new avatar replaces the old one without a blank
// frame (the bytes are decoded, on a worker, before the old picture is
// dropped).
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <vector>

#include "app/controller/layout/frame_session.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"

namespace app {

class AvatarCircle : public Gtk::DrawingArea {
 public:
  static constexpr int kSize = 28;

  explicit AvatarCircle(FrameSession& session);
  ~AvatarCircle() override;

  bool shows_picture() const noexcept { return static_cast<bool>(picture_); }
  std::uint64_t shown_version() const noexcept { return version_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void refresh();
  static Task<void> decode(AvatarCircle* self, std::vector<std::uint8_t> bytes, std::uint64_t version);

  FrameSession& session_;
  std::uint64_t version_ = 0;
  bool loaded_ = false;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  sigc::connection changed_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
