/*
 * Stacks three layers in one Gtk::Overlay: the box with the current page, the modal layer, and the
 * notice layer on top. A change in the modal layer switches the page box's sensitivity, and GTK
 * asks place_notice for the notice's rectangle whenever it lays the overlay out. The page widget
 * belongs to the caller, so it is only put in and taken out here. The style sheet stays attached
 * to the default screen from construction to destruction.
 */
#include "app/view/app_overlay.h"

#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "app/view/container_util.h"

namespace app {

const char* AppOverlay::style_sheet() {
  return R"css(
.quenlo-notice {
  margin: 12px;
  padding: 16px;
  border-radius: 15px;
}
.quenlo-notice-error { background-color: rgba(211, 47, 47, 0.92); }
.quenlo-notice-info { background-color: rgba(56, 142, 60, 0.92); }
.quenlo-notice-warn { background-color: rgba(255, 143, 0, 0.95); }
.quenlo-notice-plain { background-color: rgba(50, 50, 50, 0.92); }
.quenlo-notice-title {
  color: #FFFFFF;
  font-size: 16px;
  font-weight: 800;
}
.quenlo-notice-message {
  color: #FFFFFF;
  font-size: 14px;
  font-weight: 300;
}
.quenlo-scrim { background-color: rgba(0, 0, 0, 0.45); }
.quenlo-dialog-card {
  background-color: @theme_bg_color;
  border-radius: 4px;
  box-shadow: 0 8px 24px rgba(0, 0, 0, 0.35);
}
)css";
}

AppOverlay::AppOverlay(SnackBarQueue& notices) : notices_(notices) {
  page_area_.set_hexpand(true);
  page_area_.set_vexpand(true);
  add(page_area_);
  page_area_.show();

  // GTK draws later overlays above earlier ones, so this order keeps a notice visible over an open
  // dialog.
  add_overlay(modal_);
  add_overlay(notices_);
  // While a dialog is open nothing beneath takes input or focus.
  modal_.signal_changed().connect([this] { page_area_.set_sensitive(modal_.empty()); });
  // The notice takes only its own space; the page keeps every other click.
  set_overlay_pass_through(notices_, false);
  // Through the C signal: the wrapped one hands the handler a copy of the
  // rectangle, so the place chosen would not reach the overlay.
  g_signal_connect(gobj(), "get-child-position", G_CALLBACK(&AppOverlay::place_notice), this);

  css_ = Gtk::CssProvider::create();
  try {
    css_->load_from_data(style_sheet());
  } catch (const Glib::Error& e) {
    g_warning("shell style sheet: %s", e.what().c_str());
  }
  screen_ = Gdk::Screen::get_default();
  if (screen_) {
    Gtk::StyleContext::add_provider_for_screen(screen_, css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

AppOverlay::~AppOverlay() {
  if (screen_) Gtk::StyleContext::remove_provider_for_screen(screen_, css_);
  // page_ starts null and its owner may have taken the page out, so membership is checked before
  // the pointer is used.
  if (has_child(page_area_, page_)) page_area_.remove(*page_);
}

gboolean AppOverlay::place_notice(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* rect, gpointer data) {
  auto* self = static_cast<AppOverlay*>(data);
  // FALSE leaves the modal layer to GTK's default placement.
  if (widget != GTK_WIDGET(self->notices_.gobj())) return FALSE;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  int min_width = 0;
  int natural_width = 0;
  self->notices_.get_preferred_width(min_width, natural_width);
  // The minimum wins over the window: with minimum 320 and natural 500, a 400 px window gives 400,
  // but a 300 px window gives 320.
  rect->width = std::max(min_width, std::min(natural_width, width));
  int min_height = 0;
  int natural_height = 0;
  self->notices_.get_preferred_height_for_width(rect->width, min_height, natural_height);
  rect->height = std::min(natural_height, height);
  // In an 800 by 600 window a 300 by 80 notice lands at x = 250, y = 520.
  rect->x = (width - rect->width) / 2;
  rect->y = height - rect->height;
  return TRUE;
}

void AppOverlay::set_page(Gtk::Widget& page) {
  if (page_ == &page) return;
  if (has_child(page_area_, page_)) page_area_.remove(*page_);
  page_ = &page;
  page.set_hexpand(true);
  page.set_vexpand(true);
  page_area_.pack_start(page, Gtk::PACK_EXPAND_WIDGET);
  page.show();
}

}  // namespace app
