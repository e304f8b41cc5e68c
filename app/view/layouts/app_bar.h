// AppBar: the narrow frame's application bar. Its leading button opens the
// drawer with the left bar; its actions are the theme switch, the language
// pop-up, the notifications bell (when its slot is filled) and the account
// pop-up behind the avatar.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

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
  NotificationsPopup* notifications_popup() noexcept { return notifications_.get(); }
  CustomPopupMenu& account_popup() noexcept { return *account_; }
  // The account menu's entries while it is open; none while it is closed.
  const std::vector<Gtk::Button*>& account_entries() const;

 private:
  Gtk::Widget* build_account_menu();

  FrameContext& frame_;
  FrameHost& host_;
  Gtk::Button drawer_;
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button theme_;
  Gtk::Image theme_glyph_;
  std::unique_ptr<LanguagePopup> language_;
  std::unique_ptr<NotificationsPopup> notifications_;
  AvatarCircle avatar_;
  std::unique_ptr<CustomPopupMenu> account_;
  std::vector<Gtk::Button*> account_entries_;
  IdleOnce after_close_;
};

}  // namespace app
