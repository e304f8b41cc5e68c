// An X server of one test alone (Xvfb on a free display number), for tests
// that drive the real pointer: on the shared test display other tests'
// windows would take the pointer's events. While it lives it is GDK's default
// display (GTK's drag-and-drop looks windows up there).
#pragma once

#include <gdk/gdk.h>

namespace test {

class PrivateDisplay {
 public:
  PrivateDisplay();
  // Gives the default back. The server and the connection stay until the
  // process ends: GTK 3 cannot close a display cleanly, and GDK ends the
  // process when a server it is connected to goes away.
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Null when no server could be started.
  GdkDisplay* display() const { return display_; }
  GdkScreen* screen() const { return display_ ? gdk_display_get_default_screen(display_) : nullptr; }

 private:
  GdkDisplay* display_ = nullptr;
  GdkDisplay* previous_ = nullptr;
};

}  // namespace test
