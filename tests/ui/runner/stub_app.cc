// A stand-in application library for the runner's tests: it only puts a root
// widget into the view, so the main window comes up without the real
// application's start-up.
#include <gtkmm/label.h>

#include "embedding/app_host.h"
#include "embedding/view.h"

extern "C" __attribute__((visibility("default"))) int quenlo_app_entry(quenlo::embedding::AppHost* host) {
  if (!host || !host->view) return 1;
  host->view->set_content(*Gtk::make_managed<Gtk::Label>("stub"));
  return 0;
}
