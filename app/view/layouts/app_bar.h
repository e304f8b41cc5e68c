// AppBar: the narrow frame's application bar. Its leading button opens the
// drawer with the left bar; its actions are the theme switch, the language
// pop-up, the notifications bell (when its slot is filled) and the account
// pop-up behind the avatar.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <memory>
#include <vector>

#include "app/view/layouts/avatar_circle.h"
#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/top_bar.h"

namespace app {

class AppBar : public Gtk::Box {
 public:
  static constexpr int kHeight = 56;

  AppBar(FrameContext& frame, FrameHost& host);
  ~AppBar() override;

  void rebuild();
  // The language and account pop-ups (a resize closes them), and the
  // notifications one.
  void close_popups();

  Gtk::Button& drawer_button() noexcept { return drawer_; }
  Gtk::Button& theme_switch() noexcept { return theme_; }
  Gtk::Image& theme_glyph() noexcept { return theme_glyph_; }
  LanguagePopup* language_popup() noexcept { return language_.get(); }
  Gtk::MenuButton& account_button() noexcept { return account_; }
  bool account_menu_open() const { return account_menu_.get_visible(); }
  const std::vector<Gtk::Button*>& account_entries() const noexcept { return account_entries_; }

 private:
  FrameContext& frame_;
  FrameHost& host_;
  Gtk::Button drawer_;
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button theme_;
  Gtk::Image theme_glyph_;
  std::unique_ptr<LanguagePopup> language_;
  std::unique_ptr<NotificationsPopup> notifications_;
  Gtk::MenuButton account_;
  AvatarCircle avatar_;
  Gtk::Popover account_menu_;
  Gtk::Box account_list_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Button*> account_entries_;
  IdleOnce after_close_;
};

}  // namespace app
