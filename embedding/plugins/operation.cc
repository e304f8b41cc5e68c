/*
 * Queues a callable on GLib's default main context as a one-shot idle source and frees it
 * afterwards.
 */
#include "embedding/plugins/operation.h"

#include <glib.h>

#include <exception>

namespace quenlo::embedding {
namespace {

using Work = std::function<void()>;

gboolean run_work(gpointer data) {
  // GLib's C frames call this function, so an exception must not leave it; it ends as a warning.
  try {
    (*static_cast<Work*>(data))();
  } catch (const std::exception& e) {
    g_warning("a plug-in callback failed: %s", e.what());
  } catch (...) {
    g_warning("a plug-in callback failed");
  }
  return G_SOURCE_REMOVE;
}

void free_work(gpointer data) {
  std::unique_ptr<Work> owned(static_cast<Work*>(data));
}

}  // namespace

void post_to_main_loop(std::function<void()> work) {
  auto owned = std::make_unique<Work>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_work, owned.release(), free_work);
}

}  // namespace quenlo::embedding
