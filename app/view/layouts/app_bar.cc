#include "app/view/layouts/app_bar.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {

AppBar::AppBar(FrameContext& frame, FrameHost& host)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), frame_(frame), host_(host), avatar_(frame.session()) {
  add_classes(*this, {"frame-app-bar"});
  set_size_request(-1, kHeight);

  drawer_.set_relief(Gtk::RELIEF_NONE);
  add_classes(drawer_, {"frame-icon-button"});
  drawer_.add(*make_glyph(Glyph::menu, 20));
  use_hand_cursor(drawer_);
  drawer_.signal_clicked().connect([this] { host_.open_drawer(); });
  pack_start(drawer_, Gtk::PACK_SHRINK);

  theme_.set_relief(Gtk::RELIEF_NONE);
  add_classes(theme_, {"frame-icon-button"});
  theme_.add(theme_glyph_);
  use_hand_cursor(theme_);
  theme_.signal_clicked().connect([this] { frame_.actions.toggle_theme(); });

  account_.set_relief(Gtk::RELIEF_NONE);
  add_classes(account_, {"frame-icon-button", "frame-account-avatar-button"});
  account_.add(avatar_);
  use_hand_cursor(account_);
  account_list_.set_size_request(250, -1);
  add_classes(account_list_, {"frame-menu-list"});
  account_menu_.add(account_list_);
  account_menu_.set_position(Gtk::POS_BOTTOM);
  add_classes(account_menu_, {"frame-popover"});
  account_.set_popover(account_menu_);

  trailing_.set_halign(Gtk::ALIGN_END);
  pack_end(trailing_, Gtk::PACK_SHRINK);
  rebuild();
  show_all();
}

AppBar::~AppBar() {
  account_menu_.hide();
  clear_children(trailing_);
}

void AppBar::rebuild() {
  clear_children(trailing_);
  language_.reset();
  notifications_.reset();
  const bool dark = frame_.customizer.theme() == ThemeMode::dark;
  set_glyph(theme_glyph_, dark ? Glyph::theme_dark_mode : Glyph::theme_light_mode, 18);
  trailing_.pack_start(theme_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  language_ = std::make_unique<LanguagePopup>(frame_, 125);
  trailing_.pack_start(*language_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  if (frame_.slots.notifications_bell) {
    notifications_ = std::make_unique<NotificationsPopup>(frame_, 18);
    trailing_.pack_start(*notifications_, Gtk::PACK_SHRINK);
    trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  }
  trailing_.pack_start(account_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(20), Gtk::PACK_SHRINK);

  clear_children(account_list_);
  account_entries_ = build_account_entries(account_list_, frame_, 14, [this](AccountAction action) {
    account_menu_.popdown();
    account_.set_active(false);
    after_close_.post([this, action] { run_account_action(frame_, action, [this] { host_.show_about(); }); });
  });
  account_list_.show_all();
  trailing_.show_all();
}

void AppBar::close_popups() {
  if (language_) language_->close();
  if (notifications_) notifications_->close();
  account_menu_.popdown();
  account_.set_active(false);
}

}  // namespace app
