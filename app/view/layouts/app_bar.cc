/*
 * Lays out the narrow frame's bar and routes its clicks: the drawer and the about box go to the
 * host, the theme switch to the frame's actions, account entries to run_account_action(). The
 * buttons and the account pop-up are made once in the constructor, while rebuild() refills the
 * trailing box and recreates the language and notifications pop-ups.
 */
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

  // Below the avatar, 90 to the left and 4 lower.
  account_ = std::make_unique<CustomPopupMenu>(
      avatar_, CustomPopupMenuOptions{
                   .menu_builder = [this] { return build_account_menu(); }, .offset_x = -90, .offset_y = 4});
  add_classes(*account_, {"frame-icon-button", "frame-account-avatar-button"});

  trailing_.set_halign(Gtk::ALIGN_END);
  pack_end(trailing_, Gtk::PACK_SHRINK);
  rebuild();
  show_all();
}

AppBar::~AppBar() {
  // theme_ and account_ are members that are destroyed before trailing_, so they are taken out of
  // the box first.
  clear_children(trailing_);
}

const std::vector<Gtk::Button*>& AppBar::account_entries() const {
  // The entries go with the menu when it closes.
  static const std::vector<Gtk::Button*> none;
  // account_entries_ keeps its old pointers after the menu closes, so the open state decides
  // whether they may be handed out.
  return account_->is_open() ? account_entries_ : none;
}

Gtk::Widget* AppBar::build_account_menu() {
  auto* list = Gtk::make_managed<MenuList>(250);
  account_entries_ = build_account_entries(*list, frame_, 14, [this](AccountAction action) {
    account_->close();
    // Posted rather than run here, because this handler belongs to a button of the menu that is
    // being closed.
    after_close_.post([this, action] { run_account_action(frame_, action, [this] { host_.show_about(); }); });
  });
  list->show_all();
  return list;
}

void AppBar::rebuild() {
  // The box is emptied before the pop-ups in it are destroyed. The language pop-up is made anew
  // because it reads its flag and tooltip once, when constructed.
  clear_children(trailing_);
  language_.reset();
  notifications_.reset();
  const bool dark = frame_.customizer.theme() == ThemeMode::dark;
  set_glyph(theme_glyph_, dark ? Glyph::theme_dark_mode : Glyph::theme_light_mode, 18);
  trailing_.pack_start(theme_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  language_ = std::make_unique<LanguagePopup>(frame_, 125, -36, 0);
  trailing_.pack_start(*language_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  // An empty slot leaves notifications_ null, which close_popups() has to allow for; account_ is
  // set in the constructor and kept, so it needs no test there.
  if (frame_.slots.notifications_bell) {
    notifications_ = std::make_unique<NotificationsPopup>(frame_, 18, -210, 0);
    trailing_.pack_start(*notifications_, Gtk::PACK_SHRINK);
    trailing_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  }
  trailing_.pack_start(*account_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(20), Gtk::PACK_SHRINK);
  trailing_.show_all();
}

void AppBar::close_popups() {
  if (language_) language_->close();
  if (notifications_) notifications_->close();
  account_->close();
}

}  // namespace app
