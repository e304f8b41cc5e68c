#include "app/core/threading/main_context_post.h"

#include "app/core/threading/hand_off.h"

namespace app {

void post_to_main_context(GMainContext* context, std::function<void()> fn) {
  auto holder = std::make_unique<std::function<void()>>(std::move(fn));
  // GLib wakes the context's thread only when it is waiting; a posting while
  // it runs leaves no order ThreadSanitizer can see.
  HandOff::pass(holder.get());
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        HandOff::pass(data);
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
        HandOff::pass(data);  // or dropped undelivered, on whichever thread destroys the source
        std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
      });
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace app
