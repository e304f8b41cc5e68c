// TopBar: the 60-high bar over the wide frame's work area. From the left:
// the toggle that condenses the left bar and the entered workspace's name;
// on the right the theme switch, the language pop-up, the notifications
// bell (when its slot is filled) and the account button, which opens the
// account panel.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/view/layouts/avatar_circle.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/idle_once.h"

namespace app {

// What the frame does for its bars.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual void open_account_panel(Gtk::Widget& anchor) = 0;
  virtual void show_about() = 0;
  virtual void open_drawer() = 0;
};

class TopBar : public Gtk::EventBox {
 public:
  static constexpr int kHeight = 60;

  TopBar(FrameContext& frame, FrameHost& host);
  ~TopBar() override;

  void rebuild();
  // The language and notifications pop-ups (a resize closes them).
  void close_popups();

  Gtk::Button& condense_toggle() noexcept { return toggle_; }
  Gtk::Image& condense_glyph() noexcept { return toggle_glyph_; }
  Gtk::Button& theme_switch() noexcept { return theme_; }
  Gtk::Image& theme_glyph() noexcept { return theme_glyph_; }
  LanguagePopup* language_popup() noexcept { return language_.get(); }
  NotificationsPopup* notifications_popup() noexcept { return notifications_.get(); }
  Gtk::Button& account_button() noexcept { return account_; }
  // Empty when no workspace name is shown.
  std::string workspace_text() const;
  std::string account_name_text() const { return account_name_.get_text(); }

 private:
  void rebuild_workspace();
  void rebuild_account();

  FrameContext& frame_;
  FrameHost& host_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button toggle_;
  Gtk::Image toggle_glyph_;
  Gtk::Box workspace_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label workspace_name_;
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button theme_;
  Gtk::Image theme_glyph_;
  std::unique_ptr<LanguagePopup> language_;
  std::unique_ptr<NotificationsPopup> notifications_;
  Gtk::Button account_;
  Gtk::Box account_row_{Gtk::ORIENTATION_HORIZONTAL};
  AvatarCircle avatar_;
  Gtk::Label account_name_;
  IdleOnce workspace_later_;
  IdleOnce account_later_;
  sigc::connection workspace_changed_;
  sigc::connection user_changed_;
};

}  // namespace app
