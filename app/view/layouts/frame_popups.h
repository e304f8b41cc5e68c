// The frame's pop-ups: the language switch (a flag that opens the language
// list) and the account menu's entries, which the top bar's account panel
// and the narrow frame's account pop-up both show.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <functional>
#include <vector>

#include "app/controller/layout/account_menu.h"
#include "app/view/layouts/frame_context.h"

namespace app {

class LanguagePopup : public Gtk::MenuButton {
 public:
  // `menu_width`: 140 in the top bar, 125 in the narrow application bar.
  LanguagePopup(FrameContext& frame, int menu_width);
  ~LanguagePopup() override;

  void close();
  bool is_open() const;
  const std::vector<Gtk::Button*>& entries() const noexcept { return entries_; }

 private:
  FrameContext& frame_;
  Gtk::Popover popover_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Button*> entries_;
};

// The notifications bell with the inbox panel as its pop-up (both from the
// frame's slots; build it only when the bell's slot is filled). Each opening
// calls the slot that asks for the notification permission.
class NotificationsPopup : public Gtk::MenuButton {
 public:
  NotificationsPopup(FrameContext& frame, int icon_size);
  ~NotificationsPopup() override;

  void close();
  bool is_open() const { return popover_.get_visible(); }

 private:
  FrameContext& frame_;
  Gtk::Popover popover_;
  std::unique_ptr<Gtk::Widget> bell_;
  std::unique_ptr<Gtk::Widget> panel_;
};

// Builds the account menu's entries into `box` (a line before signing out);
// `chosen` runs with the entry's action. Entries whose dialog has no slot
// yet cannot be chosen.
std::vector<Gtk::Button*> build_account_entries(Gtk::Box& box, FrameContext& frame, int glyph_size,
                                                std::function<void(AccountAction)> chosen);

// What an account entry does, once its menu has closed.
void run_account_action(FrameContext& frame, AccountAction action, std::function<void()> show_about);

// A flag of the language, `height` high, with corners of radius 4.
Gtk::Widget* make_flag(FrameContext& frame, const std::string& code, int width, int height);

}  // namespace app
