/*
 * Drives GTK widgets in tests by building GDK events by hand and passing them to
 * gtk_main_do_event(), so handlers run before the call returns and no real pointer or keyboard is
 * moved. Keys go to a toplevel window, which routes them to its focused widget, while clicks go to
 * a GDK window with coordinates relative to it. The windows must therefore be realised and laid
 * out first, which show_window() waits for. Around this stand helpers that load the style sheet,
 * switch the theme, resize windows and save pictures; they run the main loop for a while so that
 * layout and drawing can catch up.
 */
#include "tests/ui/widgets/widget_test_support.h"

#include <gdk/gdk.h>
#include <gdkmm/pixbuf.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace test {

using namespace std::chrono_literals;

// Adds the style sheet to the whole screen for as long as this object lives. A sheet that cannot
// be read or parsed becomes a std::runtime_error naming it, and as this happens before the
// provider is added, nothing is left behind on the screen.
KitStyle::KitStyle() : provider_(Gtk::CssProvider::create()) {
  try {
    provider_->load_from_path((source_dir() / "assets/theme/kit.css").string());
  } catch (const Glib::Error& e) {
    throw std::runtime_error("kit.css: " + e.what());
  }
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

KitStyle::~KitStyle() {
  Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider_);
}

// Changes a setting of the whole process, which stays until it is set again; the short pump lets
// the widgets restyle.
void set_dark_mode(bool dark) {
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = dark;
  pump_for(50ms);
}

// Returns once the window is mapped at the wanted width, or after 5 s. The height is not waited
// for, and the outcome is not reported, so a test that depends on the size checks it itself.
void show_window(Gtk::Window& window, int width, int height) {
  window.set_default_size(width, height);
  window.resize(width, height);
  window.show_all();
  run_until([&] { return window.get_mapped() && window.get_allocated_width() == width; }, 5s);
  pump_for(100ms);
}

void resize_window(Gtk::Window& window, int width, int height) {
  window.resize(width, height);
  run_until([&] { return window.get_allocated_width() == width && window.get_allocated_height() == height; },
            5s);
  pump_for(100ms);
}

// Tells the window that it has the focus without asking the window manager, which may be absent in
// a test run. The event takes its own reference to the GDK window because gdk_event_free()
// releases one; the other senders here do the same.
void focus_window(Gtk::Window& window) {
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  gtk_widget_send_focus_change(GTK_WIDGET(window.gobj()), event);
  gdk_event_free(event);
}

namespace {

void send_key_event(Gtk::Window& window, GdkEventType type, unsigned keyval, unsigned modifiers) {
  GdkEvent* event = gdk_event_new(type);
  GdkWindow* gdk_window = window.get_window()->gobj();
  event->key.window = GDK_WINDOW(g_object_ref(gdk_window));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = modifiers;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  // Looks up a physical key that produces the symbol, as GTK matches shortcuts by key code and
  // group too. A symbol the current layout lacks keeps code 0 and still carries its keyval.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) && n > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  const gunichar ch = gdk_keyval_to_unicode(keyval);
  // Only a press of a printable key carries text. The bytes in buf are not terminated by
  // g_unichar_to_utf8(), so the copy is made by length: "é" gives len 2.
  if (ch && type == GDK_KEY_PRESS) {
    gchar buf[8] = {};
    const gint len = g_unichar_to_utf8(ch, buf);
    event->key.string = g_strndup(buf, len);
    event->key.length = len;
  } else {
    event->key.string = g_strdup("");
  }
  GdkSeat* seat = gdk_display_get_default_seat(display);
  gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

void key_down(Gtk::Window& window, unsigned keyval, unsigned modifiers) {
  send_key_event(window, GDK_KEY_PRESS, keyval, modifiers);
}

void key_up(Gtk::Window& window, unsigned keyval, unsigned modifiers) {
  send_key_event(window, GDK_KEY_RELEASE, keyval, modifiers);
}

void press_key(Gtk::Window& window, unsigned keyval, unsigned modifiers) {
  send_key_event(window, GDK_KEY_PRESS, keyval, modifiers);
  send_key_event(window, GDK_KEY_RELEASE, keyval, modifiers);
}

// Steps by whole UTF-8 characters and not bytes, so utf8 must be valid. Each character gets a
// press and a release.
void type_text(Gtk::Window& window, const std::string& utf8) {
  for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
    press_key(window, gdk_unicode_to_keyval(g_utf8_get_char(p)));
  }
}

namespace {

// x and y are relative to target, and the root position is worked out from its origin: with an
// origin of (100, 50), the point (10, 5) becomes (110, 55). The state describes the buttons before
// the event, so only a release has button 1 down.
void send_button(GdkWindow* target, GdkEventType type, double x, double y) {
  GdkDisplay* display = gdk_window_get_display(target);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(target));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  int ox = 0;
  int oy = 0;
  gdk_window_get_origin(target, &ox, &oy);
  event->button.x_root = ox + x;
  event->button.y_root = oy + y;
  event->button.button = 1;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  gdk_event_set_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

void click_button(Gtk::Button& button) {
  // A GTK button receives its input on an event window of its own; get_window() would give the
  // parent's window, and the events would miss the button.
  GdkWindow* target = button.get_event_window()->gobj();
  const double x = button.get_allocated_width() / 2.0;
  const double y = button.get_allocated_height() / 2.0;
  // The pointer enters first: a button only clicks while it is under it.
  GdkEvent* enter = gdk_event_new(GDK_ENTER_NOTIFY);
  enter->crossing.window = GDK_WINDOW(g_object_ref(target));
  enter->crossing.send_event = TRUE;
  enter->crossing.x = x;
  enter->crossing.y = y;
  enter->crossing.mode = GDK_CROSSING_NORMAL;
  enter->crossing.detail = GDK_NOTIFY_NONLINEAR;
  gdk_event_set_device(enter,
                       gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target))));
  gtk_main_do_event(enter);
  gdk_event_free(enter);
  send_button(target, GDK_BUTTON_PRESS, x, y);
  send_button(target, GDK_BUTTON_RELEASE, x, y);
}

// A widget not yet laid out has an allocation of 1 x 1, so only a larger one shows that it has its
// place.
bool clickable(const Gtk::Widget& widget) {
  return widget.get_mapped() && widget.is_sensitive() && widget.get_allocated_width() > 1 &&
         widget.get_allocated_height() > 1;
}

// Follows the order in which GDK reports a double click: a full click, a second press, the double
// press, then one release. The point is measured in the widget itself, so the widget must have a
// GDK window of its own.
void double_click_center(Gtk::Widget& widget) {
  GdkWindow* target = widget.get_window()->gobj();
  const double x = widget.get_allocated_width() / 2.0;
  const double y = widget.get_allocated_height() / 2.0;
  send_button(target, GDK_BUTTON_PRESS, x, y);
  send_button(target, GDK_BUTTON_RELEASE, x, y);
  send_button(target, GDK_BUTTON_PRESS, x, y);
  send_button(target, GDK_2BUTTON_PRESS, x, y);
  send_button(target, GDK_BUTTON_RELEASE, x, y);
}

namespace {

// The innermost visible window at (x, y) of `window`, with the point in its
// coordinates; children are looked at topmost first.
GdkWindow* window_at(GdkWindow* window, double& x, double& y) {
  for (GList* l = gdk_window_peek_children(window); l; l = l->next) {
    auto* child = GDK_WINDOW(l->data);
    if (!gdk_window_is_visible(child)) continue;
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    gdk_window_get_geometry(child, &cx, &cy, &cw, &ch);
    // The right and bottom edges are outside the child. A point (50, 30) over a child at (40, 20)
    // becomes (10, 10) in it, and the search goes on among that child's own children.
    if (x >= cx && y >= cy && x < cx + cw && y < cy + ch) {
      x -= cx;
      y -= cy;
      return window_at(child, x, y);
    }
  }
  return window;
}

}  // namespace

// Goes through the toplevel and picks the innermost window at the point, so it also works for
// widgets without a window, and whatever lies on top there gets the click, as with a real pointer.
void click(Gtk::Widget& widget, double x, double y) {
  Gtk::Widget* top = widget.get_toplevel();
  int tx = 0;
  int ty = 0;
  widget.translate_coordinates(*top, static_cast<int>(x), static_cast<int>(y), tx, ty);
  double wx = tx;
  double wy = ty;
  GdkWindow* target = window_at(top->get_window()->gobj(), wx, wy);
  send_button(target, GDK_BUTTON_PRESS, wx, wy);
  send_button(target, GDK_BUTTON_RELEASE, wx, wy);
}

void click_center(Gtk::Widget& widget) {
  click(widget, widget.get_allocated_width() / 2.0, widget.get_allocated_height() / 2.0);
}

// The cell's area is given in the coordinates of the bin window, which holds the rows below the
// headers, so the events must go to that window. The row is a top-level index, 2 becoming the path
// "2", and nothing is scrolled.
void click_tree_cell(Gtk::TreeView& view, Gtk::TreeViewColumn& column, std::size_t row) {
  Gdk::Rectangle area;
  view.get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), column, area);
  GdkWindow* bin = view.get_bin_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(bin));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = area.get_x() + area.get_width() / 2.0;
    event->button.y = area.get_y() + area.get_height() / 2.0;
    event->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// Waits for the window to exist and be drawn, then copies its pixels to a PNG, replacing an
// earlier picture of that name. It throws when no picture can be taken, and gtkmm's own error
// comes through when the file cannot be written.
std::filesystem::path save_png(Gtk::Window& window, const std::string& name) {
  run_until([&] { return static_cast<bool>(window.get_window()); }, 2s);
  pump_for(150ms);
  Glib::RefPtr<Gdk::Window> w = window.get_window();
  auto pixbuf = Gdk::Pixbuf::create(w, 0, 0, w->get_width(), w->get_height());
  if (!pixbuf) throw std::runtime_error("no picture of the window");
  const std::filesystem::path path = std::filesystem::path(QUENLO_WIDGETS_PNG_DIR) / (name + ".png");
  pixbuf->save(path.string(), "png");
  return path;
}

}  // namespace test
