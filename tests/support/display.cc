// Linked (whole) into the tests that need a display: initialises GTK before
// the first test. The test command runs everything under Xvfb.
//
// A critical from any library, or a warning from the toolkit (GTK, GDK,
// GLib, GObject, Pango, the pixbuf loaders) or from the kit's styles (a
// widget's style sheet the toolkit refused), fails the test that is running:
// such a message means the program misused the toolkit, even when the
// screen still looks right. The program's own warnings (no domain) report
// failures the tests provoke on purpose and are only printed.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool toolkit_domain(const char* domain) {
  if (!domain) return false;
  for (const char* prefix :
       {"Gtk", "Gdk", "GLib", "Pango", "GdkPixbuf", "glibmm", "gtkmm", "atkmm", "pangomm",
        // The kit's warning of a widget style sheet the toolkit refused
        // (app/helpers/widgets/kit_css.cc).
        "QuenloStyle"}) {
    if (std::strncmp(domain, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

GLogWriterOutput fail_on_toolkit_complaints(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                                            gpointer) {
  const char* domain = nullptr;
  const char* message = "";
  for (gsize i = 0; i < n_fields; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
  }
  const bool critical = (level & G_LOG_LEVEL_CRITICAL) != 0;
  const bool toolkit_warning = (level & G_LOG_LEVEL_WARNING) != 0 && toolkit_domain(domain);
  if (critical || toolkit_warning) {
    ADD_FAILURE() << (domain ? domain : "program") << (critical ? "-CRITICAL: " : "-WARNING: ") << message;
  }
  return g_log_writer_default(level, fields, n_fields, nullptr);
}

}  // namespace

extern "C" void quenlo_test_display_init(int* argc, char*** argv) {
  g_log_set_writer_func(&fail_on_toolkit_complaints, nullptr, nullptr);
  if (!gtk_init_check(argc, argv)) {
    std::fprintf(stderr, "no display: run the tests under xvfb-run\n");
    std::exit(1);
  }
  Gtk::Main::init_gtkmm_internals();
}
