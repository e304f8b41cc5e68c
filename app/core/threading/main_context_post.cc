#include "app/core/threading/main_context_post.h"

namespace app {

void post_to_main_context(GMainContext* context, std::function<void()> fn) {
  auto holder = std::make_unique<std::function<void()>>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        // No exception may cross into GLib; the callers' functions only store
        // state and resume coroutines, whose own errors stay in their tasks.
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
      },
      holder.release(),
      [](gpointer data) {
        std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
      });
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace app
