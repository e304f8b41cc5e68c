/*
 * Fills the bar over the work area: the menu toggle and the workspace's name at the start, the
 * theme, language, notification and account controls at the end. Long-lived buttons are wired once
 * in the constructor, while rebuild() refreshes their glyphs and texts and makes the popups anew.
 * Session signals lead to the narrower rebuild_workspace() and rebuild_account(), so a changed
 * name leaves the popups alone. Clicks go out to the frame's actions or, for the account panel, to
 * the host.
 */
#include "app/view/layouts/top_bar.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {

TopBar::TopBar(FrameContext& frame, FrameHost& host) : frame_(frame), host_(host), avatar_(frame.session()) {
  add_classes(*this, {"frame-top-bar"});
  set_size_request(-1, kHeight);
  // Keeps the bar at its own height along the top when its parent offers more room.
  set_valign(Gtk::ALIGN_START);

  toggle_.set_relief(Gtk::RELIEF_NONE);
  add_classes(toggle_, {"frame-icon-button"});
  toggle_.add(toggle_glyph_);
  use_hand_cursor(toggle_);
  toggle_.signal_clicked().connect([this] { frame_.actions.toggle_left_bar(); });

  add_classes(workspace_name_, {"frame-workspace-name"});
  workspace_name_.set_ellipsize(Pango::ELLIPSIZE_END);
  workspace_name_.set_use_markup(false);

  theme_.set_relief(Gtk::RELIEF_NONE);
  add_classes(theme_, {"frame-icon-button"});
  theme_.add(theme_glyph_);
  use_hand_cursor(theme_);
  theme_.signal_clicked().connect([this] { frame_.actions.toggle_theme(); });

  account_.set_relief(Gtk::RELIEF_NONE);
  add_classes(account_, {"frame-account-button"});
  use_hand_cursor(account_);
  account_row_.pack_start(avatar_, Gtk::PACK_SHRINK);
  account_row_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  add_classes(account_name_, {"frame-account-name"});
  account_name_.set_ellipsize(Pango::ELLIPSIZE_END);
  // Together with the ellipsis this caps the label's natural width at about 24 characters, so a
  // long name cannot crowd the other controls.
  account_name_.set_max_width_chars(24);
  account_name_.set_use_markup(false);
  account_row_.pack_start(account_name_, Gtk::PACK_SHRINK);
  account_.add(account_row_);
  account_.signal_clicked().connect([this] { host_.open_account_panel(account_); });

  row_.pack_start(toggle_, Gtk::PACK_SHRINK);
  row_.pack_start(workspace_, Gtk::PACK_SHRINK);
  trailing_.set_halign(Gtk::ALIGN_END);
  row_.pack_end(trailing_, Gtk::PACK_SHRINK);
  add(row_);

  workspace_changed_ = frame_.session().signal_workspace_changed().connect(
      [this] { workspace_later_.post([this] { rebuild_workspace(); }); });
  user_changed_ = frame_.session().signal_user_info_changed().connect(
      [this] { account_later_.post([this] { rebuild_account(); }); });
  rebuild();
  show_all();
}

// The handlers capture this, so they are disconnected before anything else goes.
TopBar::~TopBar() {
  workspace_changed_.disconnect();
  user_changed_.disconnect();
  // Takes the member buttons and the popups out of the box while all of them still exist.
  clear_children(trailing_);
}

void TopBar::rebuild() {
  set_glyph(toggle_glyph_, frame_.customizer.left_bar_condensed() ? Glyph::forward : Glyph::menu, 20);
  toggle_.set_tooltip_text(tr("left_bar_toggle"));
  rebuild_workspace();

  clear_children(trailing_);
  // The popups are destroyed only after the box has let go of them. The theme and account buttons
  // are members and are packed again below.
  language_.reset();
  notifications_.reset();
  const bool dark = frame_.customizer.theme() == ThemeMode::dark;
  set_glyph(theme_glyph_, dark ? Glyph::theme_dark_mode : Glyph::theme_light_mode, 20);
  // The glyph shows the present mode and the tooltip names the one a tap leads to: in dark, the
  // dark glyph with the text for switching to light.
  theme_.set_tooltip_text(tr(dark ? TrKey("theme_switch_to_light") : TrKey("theme_switch_to_dark")));
  trailing_.pack_start(theme_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(24), Gtk::PACK_SHRINK);
  language_ = std::make_unique<LanguagePopup>(frame_, 140, -36, 20);
  trailing_.pack_start(*language_, Gtk::PACK_SHRINK);
  trailing_.pack_start(*make_gap(24), Gtk::PACK_SHRINK);
  // The bell is optional. Its trailing gap belongs to it, so without a bell the language and
  // account controls stand 24 apart, not 48.
  if (frame_.slots.notifications_bell) {
    notifications_ = std::make_unique<NotificationsPopup>(frame_, 20, -160, 21);
    trailing_.pack_start(*notifications_, Gtk::PACK_SHRINK);
    trailing_.pack_start(*make_gap(24), Gtk::PACK_SHRINK);
  }
  trailing_.pack_start(account_, Gtk::PACK_SHRINK);
  // The placeholder name is translated, so a change of language must refresh the account too.
  rebuild_account();
  trailing_.show_all();
}

void TopBar::rebuild_workspace() {
  clear_children(workspace_);
  const std::string name = frame_.session().workspace_connected() ? frame_.session().workspace_name() : "";
  // Without a workspace, or with an unnamed one, the label stays out of the box and no glyph or
  // gap is left behind.
  if (name.empty()) {
    workspace_name_.set_text("");
    return;
  }
  workspace_.pack_start(*make_gap(16), Gtk::PACK_SHRINK);
  auto* glyph = make_glyph(Glyph::workspace, 20);
  add_classes(*glyph, {"frame-workspace-glyph"});
  workspace_.pack_start(*glyph, Gtk::PACK_SHRINK);
  workspace_.pack_start(*make_gap(8), Gtk::PACK_SHRINK);
  // The name comes from the server: plain text.
  workspace_name_.set_text(name);
  workspace_.pack_start(workspace_name_, Gtk::PACK_SHRINK);
  workspace_.show_all();
}

void TopBar::rebuild_account() {
  const std::string name = frame_.session().display_name();
  account_name_.set_text(name.empty() ? tr("account_placeholder_name") : name);
}

std::string TopBar::workspace_text() const {
  // A parent means the name is on show, since rebuild_workspace() packs the label only for a name
  // that is not empty.
  return workspace_name_.get_parent() ? std::string(workspace_name_.get_text()) : std::string();
}

void TopBar::close_popups() {
  if (language_) language_->close();
  // Null when the frame has no bell.
  if (notifications_) notifications_->close();
}

}  // namespace app
