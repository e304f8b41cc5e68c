/*
 * Runs the application and turns an engine failure into exit status 1.
 */
#include "runner/my_application.h"
#include "runner/xdg_data_dirs.h"

int main(int argc, char** argv) {
  quenlo::runner::prepend_bundle_share_dir();
  auto app = quenlo::runner::MyApplication::create();
  const int status = app->run(argc, argv);
  return app->failed() ? 1 : status;
}
