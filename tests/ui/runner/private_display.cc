/*
 * Starts an Xvfb server, reads the display number it chose from a pipe, and makes the new
 * connection GDK's default display until the destructor puts the previous one back. An early
 * return leaves the display null and the default unchanged.
 */
#include "tests/ui/runner/private_display.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

namespace test {

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  // The server writes the display number it took to fd 3, and ends with this process.
  g_subprocess_launcher_take_fd(launcher, fds[1], 3);
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  GSubprocess* server = g_subprocess_launcher_spawn(launcher, nullptr, "Xvfb", "-displayfd", "3", "-screen",
                                                    "0", "1024x768x24", "-nolisten", "tcp", nullptr);
  // The launcher owns the pipe's write end. Dropping it closes this process's copy, so the read
  // below meets end of file, instead of blocking for good, if the server exits without writing a
  // number.
  g_object_unref(launcher);
  std::string number;
  if (server) {
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    g_object_unref(server);  // reaped by GLib when it ends
  }
  close(fds[0]);
  if (number.empty()) return;
  display_ = gdk_display_open((":" + number).c_str());
  if (!display_) return;
  previous_ = gdk_display_get_default();
  gdk_display_manager_set_default_display(gdk_display_manager_get(), display_);
}

PrivateDisplay::~PrivateDisplay() {
  if (previous_) gdk_display_manager_set_default_display(gdk_display_manager_get(), previous_);
}

}  // namespace test
