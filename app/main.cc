// The application library's entry, called by the runner's embedding once
// its view is realized: the web-view window check, then the start-up
// sequence (app_startup.h) on the main loop.
#include "app/app_startup.h"
#include "embedding/app_host.h"
#include "embedding/view.h"

extern "C" __attribute__((visibility("default"))) int quenlo_app_entry(quenlo::embedding::AppHost* host) {
  if (!host || !host->view || !host->project) return 1;
  app::StartupHost start;
  start.arguments = host->project->entry_point_arguments();
  start.view = host->view;
  start.plugins = host->plugins;
  start.messenger = host->messenger;
  quenlo::embedding::View* view = host->view;
  start.set_content = [view](Gtk::Widget& content) { view->set_content(content); };
  // The bundle's data directory holds assets/.
  start.environment.data_dir = host->project->assets_path().parent_path();
  app::Application::start(std::move(start));
  return 0;
}
