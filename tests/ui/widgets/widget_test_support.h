// Helpers of the kit's display tests: the kit's style sheet on the screen,
// key presses delivered through GTK's own event path (the toplevel window
// routes them to the focused widget and its input method, as for a real
// keyboard), light and dark mode, and pictures of windows.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <string>

namespace test {

// Installs assets/theme/kit.css for the default screen while it lives.
class KitStyle {
 public:
  KitStyle();
  ~KitStyle();
  KitStyle(const KitStyle&) = delete;
  KitStyle& operator=(const KitStyle&) = delete;

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

void set_dark_mode(bool dark);

// Shows the window at `width` x `height` and waits until it is laid out.
void show_window(Gtk::Window& window, int width, int height);
void resize_window(Gtk::Window& window, int width, int height);

// Gives the window the keyboard focus as the window manager would.
void focus_window(Gtk::Window& window);
// Presses and releases a key (GDK key value) with the modifiers.
void press_key(Gtk::Window& window, unsigned keyval, unsigned modifiers = 0);
// Only the press or only the release (a held key repeats its presses).
void key_down(Gtk::Window& window, unsigned keyval, unsigned modifiers = 0);
void key_up(Gtk::Window& window, unsigned keyval, unsigned modifiers = 0);
// Types the text character by character.
void type_text(Gtk::Window& window, const std::string& utf8);
// A primary-button click at (x, y) of the widget (its own coordinates),
// delivered to the innermost window there, as the X server would.
void click(Gtk::Widget& widget, double x, double y);
void click_center(Gtk::Widget& widget);
// A click on a button through its own input window, as the pointer gives it.
void click_button(Gtk::Button& button);
// True once a widget can take the pointer: shown, sensitive and laid out. A
// widget mapped before its first allocation is 1×1 and a click sent to it is lost.
bool clickable(const Gtk::Widget& widget);
// A press and release at the middle of a tree view's cell, through GTK's
// own event path (a table row clicked as the pointer would).
void click_tree_cell(Gtk::TreeView& view, Gtk::TreeViewColumn& column, std::size_t row);
// A double click at the middle of a widget that has a window of its own.
void double_click_center(Gtk::Widget& widget);

// Saves a picture of the window's contents as a PNG file; answers its path.
std::filesystem::path save_png(Gtk::Window& window, const std::string& name);

}  // namespace test
