// LeftBar: the main menu. The logo and the product's name on top (a tap
// leads where the brand action says), then the menu the account's roles
// allow, or the workspace menu with its exit entry while a workspace is
// entered. Full (250) or condensed to an icon strip (60), the width
// animated between the two; the narrow frame shows it full in its drawer.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>

#include <string>
#include <vector>

#include "app/controller/layout/left_menu.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/idle_once.h"

namespace app {

class LeftBar : public Gtk::EventBox {
 public:
  static constexpr int kFullWidth = 250;
  static constexpr int kCondensedWidth = 60;
  static constexpr int kAnimationMs = 400;

  LeftBar(FrameContext& frame, bool condensed);
  ~LeftBar() override;

  // Rebuilds everything: header and menu, with the roles evaluated anew.
  void rebuild();
  // Rebuilds the menu list only (entering or leaving a workspace).
  void rebuild_menu();
  // Changes the width (animated when shown) and rebuilds.
  void set_condensed(bool condensed);
  bool condensed() const noexcept { return condensed_; }

  const LeftMenu& menu() const noexcept { return menu_; }
  const MenuRoles& roles() const noexcept { return roles_; }
  // One button per entry of menu().entries(), then the exit entry if any.
  const std::vector<Gtk::Button*>& entry_buttons() const noexcept { return buttons_; }
  Gtk::Button* exit_button() const noexcept { return exit_; }
  Gtk::Button& brand_button() noexcept { return brand_; }
  // The width the bar is heading for.
  int target_width() const noexcept { return condensed_ ? kCondensedWidth : kFullWidth; }

 private:
  void build_header();
  void build_menu();
  Gtk::Button* build_entry(const MenuEntry& entry);
  Gtk::Button* build_exit();
  void mark_current();
  // Keeps the menu's scroll in the frame context and takes it up again
  // once the list is long enough to hold it.
  void follow_menu_scroll();
  void restore_menu_scroll();
  void animate_width(int from, int to);
  bool on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock);

  FrameContext& frame_;
  bool condensed_;
  MenuRoles roles_;
  LeftMenu menu_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button brand_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Button*> buttons_;
  std::vector<std::string> routes_;
  Gtk::Button* exit_ = nullptr;
  int width_ = 0;
  int anim_from_ = 0;
  int anim_to_ = 0;
  gint64 anim_start_ = 0;
  guint tick_ = 0;
  IdleOnce menu_later_;
  sigc::connection workspace_changed_;
  sigc::connection route_changed_;
  sigc::connection scroll_moved_;
  sigc::connection scroll_range_;
  bool restoring_ = true;  // until the list has taken the kept offset
};

}  // namespace app
