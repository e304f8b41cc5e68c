// The frame's pop-ups, all the kit's pop-up menu: the language switch (a
// flag that opens the language list) and the notifications bell; and the
// account menu's entries, which the top bar's account panel and the narrow
// frame's account pop-up both show.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/controller/layout/account_menu.h"
#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// The language switch: the current language's flag, which opens the list
// of languages (names as they are, never translated). Choosing one closes
// the list and switches the language.
class LanguagePopup : public CustomPopupMenu {
 public:
  // `menu_width`: 140 in the top bar, 125 in the narrow application bar;
  // the offsets place the list against the button.
  LanguagePopup(FrameContext& frame, int menu_width, double offset_x, double offset_y);

  // The list's entries while it is open (in the order of the languages);
  // none while it is closed.
  const std::vector<Gtk::Button*>& entries() const;

 private:
  Gtk::Widget* build_list();

  FrameContext& frame_;
  int menu_width_;
  std::vector<Gtk::Button*> entries_;
};

// The notifications bell with the inbox panel as its pop-up (both from the
// frame's slots; build it only when the bell's slot is filled). The panel is
// built each time the pop-up opens, and each opening calls the slot that
// asks for the notification permission.
class NotificationsPopup : public CustomPopupMenu {
 public:
  NotificationsPopup(FrameContext& frame, int icon_size, double offset_x, double offset_y);

 private:
  std::shared_ptr<bool> panel_guard_ = std::make_shared<bool>(true);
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
