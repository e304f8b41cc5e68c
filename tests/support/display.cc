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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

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

// After a critical, names the scroll bars given less than their least
// length: GTK's own message does not say which one it was.
void name_short_scrollbars(GtkWidget* widget) {
  if (GTK_IS_SCROLLBAR(widget) && gtk_widget_get_visible(widget) && gtk_widget_get_mapped(widget)) {
    int min = 0;
    int natural = 0;
    const bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(widget)) == GTK_ORIENTATION_VERTICAL;
    if (vertical) {
      gtk_widget_get_preferred_height(widget, &min, &natural);
    } else {
      gtk_widget_get_preferred_width(widget, &min, &natural);
    }
    const int given =
        vertical ? gtk_widget_get_allocated_height(widget) : gtk_widget_get_allocated_width(widget);
    if (given < min) {
      GtkWidgetPath* path = gtk_widget_get_path(widget);
      char* text = gtk_widget_path_to_string(path);
      std::fprintf(stderr, "  a scroll bar given %d of its least %d: %s\n", given, min, text);
      g_free(text);
      if (GtkWidget* up = gtk_widget_get_parent(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(up),
            [](GtkWidget* part, gpointer) {
              GtkAllocation a;
              gtk_widget_get_allocation(part, &a);
              std::fprintf(stderr, "    beside %s %d,%d %dx%d visible %d\n", G_OBJECT_TYPE_NAME(part), a.x,
                           a.y, a.width, a.height, gtk_widget_get_visible(part));
            },
            nullptr);
      }
      for (GtkWidget* up = gtk_widget_get_parent(widget); up; up = gtk_widget_get_parent(up)) {
        int least_width = 0;
        int least_height = 0;
        gtk_widget_get_preferred_width(up, &least_width, nullptr);
        gtk_widget_get_preferred_height_for_width(up, gtk_widget_get_allocated_width(up), &least_height,
                                                  nullptr);
        std::fprintf(stderr, "    in %s %p %dx%d, least %dx%d\n", G_OBJECT_TYPE_NAME(up),
                     static_cast<void*>(up), gtk_widget_get_allocated_width(up),
                     gtk_widget_get_allocated_height(up), least_width, least_height);
      }
    }
  }
  // Internal children too: a scrolled window's bars are not among its children.
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { name_short_scrollbars(child); }, nullptr);
  }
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
    if (critical && std::strstr(message, "gadget")) {
#if defined(__SANITIZE_ADDRESS__)
      __sanitizer_print_stack_trace();
#endif
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next) name_short_scrollbars(GTK_WIDGET(w->data));
      g_list_free(windows);
    }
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
