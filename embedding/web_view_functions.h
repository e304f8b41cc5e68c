// The few WebKitGTK calls the web-view windows and the OAuth window make,
// reached through the web-view module (libquenlo_webkit.so), which is loaded
// the first time a web view is opened. The views are plain GtkWidgets here;
// their signals ("notify::uri", "notify::title", "decide-policy") are
// connected by name.
#pragma once

#include <gtk/gtk.h>

#include "embedding/export.h"

namespace quenlo::embedding {

struct WebViewFunctions {
  GtkWidget* (*new_web_view)();
  void (*load_uri)(GtkWidget* web_view, const char* uri);
  // Null before the first load / without a title.
  const char* (*uri)(GtkWidget* web_view);
  const char* (*title)(GtkWidget* web_view);
  // The address a "decide-policy" decision of `type` is about: the request
  // of a navigation or of a new window; null for any other (responses).
  const char* (*decision_uri)(GObject* decision, int type);
  void (*ignore)(GObject* decision);
};

// The module's functions; null (logged) when the module cannot be loaded.
QUENLO_EMBEDDING_EXPORT const WebViewFunctions* web_view_functions();

}  // namespace quenlo::embedding

// The module's one entry.
extern "C" const quenlo::embedding::WebViewFunctions* quenlo_web_view_functions();
