/*
 * Puts a centred "page not found" column over an animated background and sends its one button to
 * the controller, which is held by the frame's registry and not by the screen.
 */
#include "app/view/error_pages/error_404_screen.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

Error404Controller& error_controller(FrameContext& frame) {
  return frame.registry.find_or_put<Error404Controller>(
      [&frame] { return std::make_unique<Error404Controller>(frame.navigation()); },
      Error404Controller::kTag);
}

// The picture may be missing: the bubbles then paint a gradient in its place, so the page needs no
// check here.
Glib::RefPtr<Gdk::Pixbuf> background(FrameContext& frame) {
  return frame.assets.image(FrameAssets::kNotFoundBackground, 0, 0);
}

}  // namespace

Error404Screen::Error404Screen(FrameContext& frame)
    : ThemeRebuildMixin(*this, frame.customizer),
      controller_(error_controller(frame)),
      bubbles_(background(frame)) {
  add_classes(*this, {"frame-404"});
  // The bubbles are the overlay's main child and fill it; the column is added later with
  // add_overlay, which draws it on top without affecting that layout.
  add(bubbles_);

  column_.set_halign(Gtk::ALIGN_CENTER);
  column_.set_valign(Gtk::ALIGN_CENTER);
  add_classes(title_, {"frame-404-title"});
  title_.set_justify(Gtk::JUSTIFY_CENTER);
  title_.set_line_wrap(true);
  add_classes(code_, {"frame-404-code"});
  code_.set_justify(Gtk::JUSTIFY_CENTER);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  column_.pack_start(code_, Gtk::PACK_SHRINK);
  column_.pack_start(*make_gap(40, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);

  back_.set_size_request(200, 44);
  back_.set_halign(Gtk::ALIGN_CENTER);
  add_classes(back_, {"frame-404-button"});
  add_classes(back_label_, {"frame-404-button-label"});
  back_.add(back_label_);
  use_hand_cursor(back_);
  back_.signal_clicked().connect([this] { controller_.go_to_dashboard_screen(); });
  column_.pack_start(back_, Gtk::PACK_SHRINK);
  add_overlay(column_);

  rebuild_for_theme();
  show_all();
}

// Runs from the constructor and again on a rebuild, so texts are set here and the widgets
// themselves are kept.
void Error404Screen::rebuild_for_theme() {
  title_.set_text(tr("page_not_found"));
  code_.set_text(tr("key_404"));
  back_label_.set_text(tr("back_to_home"));
}

}  // namespace app
