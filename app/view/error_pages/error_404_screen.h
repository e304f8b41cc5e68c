// Error404Screen ("/error/404"): a bare page without the frame, where the
// role guards send a refused user and where the workspace administration
// routes without a screen of their own lead. One way back: home.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "app/controller/layout/error_404_controller.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/view/error_pages/floating_bubbles.h"
#include "app/view/layouts/frame_context.h"

namespace app {

class Error404Screen : public Gtk::Overlay, private ThemeRebuildMixin {
 public:
  explicit Error404Screen(FrameContext& frame);

  Error404Controller& controller() noexcept { return controller_; }
  Gtk::Button& back_button() noexcept { return back_; }
  FloatingBubbles& bubbles() noexcept { return bubbles_; }
  std::string title_text() const { return title_.get_text(); }

 private:
  void rebuild_for_theme() override;

  Error404Controller& controller_;
  FloatingBubbles bubbles_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_;
  Gtk::Label code_;
  Gtk::Button back_;
  Gtk::Label back_label_;
};

}  // namespace app
