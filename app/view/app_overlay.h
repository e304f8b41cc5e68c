// The root widget every screen relies on: a Gtk::Overlay with, from bottom
// to top, the page area (where the frame and screens go), the in-window
// modal layer (scrim and dialog cards) and the notice layer (pop-up notices
// and snack bars of the one queue). It also installs the shell's style sheet
// for these layers on the screen while it lives.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/overlay.h>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/view/modal_layer.h"
#include "app/view/snack_bar_view.h"

namespace app {

class AppOverlay : public Gtk::Overlay {
 public:
  explicit AppOverlay(SnackBarQueue& notices);
  ~AppOverlay() override;

  // Replaces the page area's content (the caller keeps ownership).
  void set_page(Gtk::Widget& page);
  Gtk::Widget* page() const noexcept { return page_; }

  ModalLayer& modal_layer() { return modal_; }
  SnackBarView& notice_layer() { return notices_; }

  // The style sheet of the notices, the scrim and the dialog card.
  static const char* style_sheet();

 private:
  // The notice takes the width it likes up to the window's, and the height
  // its lines need at that width, at the bottom centre.
  static gboolean place_notice(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* rect, gpointer self);

  Gtk::Box page_area_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* page_ = nullptr;
  ModalLayer modal_;
  SnackBarView notices_;
  Glib::RefPtr<Gtk::CssProvider> css_;
  Glib::RefPtr<Gdk::Screen> screen_;
};

}  // namespace app
