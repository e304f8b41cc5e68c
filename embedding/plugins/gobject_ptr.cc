/*
 * Bridges GIO's C completion callback to a heap-held C++ function and logs what it throws.
 */
#include "embedding/plugins/gobject_ptr.h"

#include <exception>

namespace quenlo::embedding {

void gio_ready(GObject* source, GAsyncResult* result, gpointer finish) {
  // Owning it here frees the function after its one call, even on a throw.
  std::unique_ptr<GioFinish> owned(static_cast<GioFinish*>(finish));
  // No exception may cross GIO's C callback.
  try {
    (*owned)(source, result);
  } catch (const std::exception& e) {
    g_warning("a plug-in's file or launch callback failed: %s", e.what());
  } catch (...) {
    g_warning("a plug-in's file or launch callback failed");
  }
}

}  // namespace quenlo::embedding
