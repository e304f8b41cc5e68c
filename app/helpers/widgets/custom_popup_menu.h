// A button that opens a menu below itself. The menu and a tinted backdrop
// are put on the window's top-most Gtk::Overlay (the application's root), so
// the menu may extend past the button's own container; a click on the
// backdrop closes it. Without an overlay above the button the menu opens in
// a popover instead. Escape closes the menu, as does a click beside it.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/helpers/widgets/kit_geometry.h"
#include "app/helpers/widgets/tracked.h"

namespace app {

class PopupMenuFrame;

enum class CustomPopupMenuPlacement { bottom };

// Where the menu goes and how large it may be (window coordinates; the
// sizes include the menu's frame).
struct PopupMenuPlacement {
  double left = 0;
  double top = 0;
  double max_width = 0;
  double max_height = 0;
  friend bool operator==(const PopupMenuPlacement&, const PopupMenuPlacement&) = default;
};

// The anchor's top and the least height that shows one of the menu's
// entries (its frame included).
struct PopupMenuAbove {
  double button_top = 0;
  double least_height = 0;
};

// `button_left`/`button_bottom` in window coordinates; `menu` the size the
// menu would like. The menu opens below its button (at least 8 below the
// window's top), no wider than the window allows (shifted left when the
// anchor is too near the right edge) and no taller than the room left below
// it down to 8 above the window's bottom; the rest scrolls. Given `above`,
// a room below that cannot show one entry has the menu end above its
// button instead.
PopupMenuPlacement popup_menu_placement(double button_left, double button_bottom, Size menu, Size window,
                                        double offset_x, double offset_y, double safe_top = 0,
                                        double safe_bottom = 0,
                                        std::optional<PopupMenuAbove> above = std::nullopt);

// A select field's menu: as wide as the field, `gap` below it when the
// whole menu fits there (8 above the window's bottom), else `gap` above it,
// and 8 from the window's top when neither fits (what does not fit then
// scrolls); shifted left to end 8 before the right edge, never left of 8.
// `field_left`/`field_top` in window coordinates.
PopupMenuPlacement select_menu_placement(double field_left, double field_top, Size field, Size window,
                                         double menu_height, double gap);

// The outermost Gtk::Overlay around `widget` (the application's root), where
// what floats over the whole window goes; null when there is none.
Gtk::Overlay* topmost_overlay(Gtk::Widget& widget);

struct CustomPopupMenuOptions {
  // Called with true when the menu opens and false when the button closes it.
  std::function<void(bool open)> on_change;
  // Builds the menu content (a managed widget) each time the menu opens.
  std::function<Gtk::Widget*()> menu_builder;
  CustomPopupMenuPlacement placement = CustomPopupMenuPlacement::bottom;
  double offset_x = 0;
  double offset_y = 0;
  // Called once with a function that closes the menu, for menu items.
  std::function<void(std::function<void()> close)> on_ready;
  // Given, the menu is placed as a select field's (select_menu_placement,
  // `offset_y` the gap) for a menu of this height.
  std::function<double()> select_menu_height;
  // Any scroll of the scrolled window around the button closes the menu.
  bool close_on_scroll = false;
};

class CustomPopupMenu : public Gtk::EventBox {
 public:
  CustomPopupMenu(Gtk::Widget& child, CustomPopupMenuOptions options);
  ~CustomPopupMenu() override;

  // A click on the button: closes an open menu, else opens it.
  void toggle();
  // Opening does nothing when the menu is open or the button is not shown.
  void open();
  void close();
  bool is_open() const noexcept { return open_; }

  // The menu's frame while open (for tests).
  Gtk::Widget* menu_frame() const;
  const PopupMenuPlacement& placement() const { return placement_; }
  // Whether it is placed as a select field's menu (whole below, else above).
  bool select_placement() const { return static_cast<bool>(options_.select_menu_height); }

 private:
  void close_without_notice();
  void measure_chrome(Gtk::Widget& content);
  void place_frame(Gtk::Widget& content);

  CustomPopupMenuOptions options_;
  Glib::RefPtr<Gtk::GestureMultiPress> press_;
  bool open_ = false;
  PopupMenuPlacement placement_;
  Tracked<Gtk::Overlay> overlay_;
  std::unique_ptr<Gtk::EventBox> backdrop_;
  std::unique_ptr<PopupMenuFrame> frame_;
  std::unique_ptr<Gtk::Popover> popover_;
  std::optional<Size> chrome_;  // the frame's border and padding around the content
  sigc::connection escape_;
  sigc::connection content_allocated_;
  sigc::connection replace_;
  sigc::connection scrolled_[2];
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
