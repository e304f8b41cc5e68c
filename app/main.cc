// The application library's entry. For now it only puts its root widget into
// the view so the first frame is drawn; the start-up sequence builds on it.
#include <gtkmm/label.h>

#include "embedding/app_host.h"
#include "embedding/view.h"

extern "C" __attribute__((visibility("default"))) int quenlo_app_entry(quenlo::embedding::AppHost* host) {
  if (!host || !host->view) return 1;
  auto* root = Gtk::make_managed<Gtk::Label>("Квенло");
  host->view->set_content(*root);
  return 0;
}
