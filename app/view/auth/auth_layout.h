// AuthLayout: the frame of the screens shown before sign-in. A picture
// covering the window under a dark veil, a translucent card in the middle
// holding the screen's content (which scrolls inside the card), the theme
// switch and the language menu in the top right corner, and the legal
// footer (the frame's legal-footer slot) pinned to the bottom edge.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/view/layouts/frame_context.h"

namespace app {

class LanguagePopup;

class AuthLayout : public Gtk::Box, private ThemeRebuildMixin {
 public:
  static constexpr int kCardMaxWidth = 520;

  // `child` is the screen's content column (owned by the screen).
  AuthLayout(FrameContext& frame, Gtk::Widget& child);
  ~AuthLayout() override;

  Gtk::Button& theme_button() noexcept { return theme_; }
  LanguagePopup* language_menu() noexcept { return language_.get(); }
  Gtk::ScrolledWindow& card() noexcept { return card_; }
  // Around the whole layout but the footer: a click on empty space ends
  // editing.
  PortraitImeScope& ime_scope() noexcept { return ime_; }
  Gtk::Widget* legal_footer() noexcept { return legal_footer_.get(); }
  // Whether the narrow form (the narrowest width class) is in use.
  bool narrow() const noexcept { return narrow_; }

 private:
  class Background;

  void rebuild_for_theme() override;
  void on_metrics(Gtk::Allocation& allocation);
  void apply_form();

  FrameContext& frame_;
  PortraitImeScope ime_;
  Gtk::Overlay overlay_;
  std::unique_ptr<Background> background_;
  Gtk::ScrolledWindow card_;
  Gtk::Box inner_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Button theme_;
  Gtk::Image theme_glyph_;
  std::unique_ptr<LanguagePopup> language_;
  std::unique_ptr<Gtk::Widget> legal_footer_;
  int last_width_ = -1;
  int card_width_ = -1;
  bool narrow_ = false;
  sigc::connection resize_idle_;
};

}  // namespace app
