// Linked (whole) into the tests that need a display: initialises GTK before
// the first test. The test command runs everything under Xvfb.
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>
#include <cstdlib>

extern "C" void quenlo_test_display_init(int* argc, char*** argv) {
  if (!gtk_init_check(argc, argv)) {
    std::fprintf(stderr, "no display: run the tests under xvfb-run\n");
    std::exit(1);
  }
  Gtk::Main::init_gtkmm_internals();
}
