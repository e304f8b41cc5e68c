/*
 * Hands an address to GIO's default handler for its scheme and reports the outcome through a
 * cancellable Operation. The GIO callback shares the pending result with the caller's handle, so
 * either may finish first.
 */
#include "embedding/plugins/url_launcher.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include "embedding/plugins/gobject_ptr.h"
#include "embedding/view.h"

namespace quenlo::embedding {

// The anchor is kept by reference and read at each launch for its display, so it must outlive the
// launcher.
GioUrlLauncher::GioUrlLauncher(Gtk::Widget& anchor) : anchor_(anchor) {}

Operation GioUrlLauncher::launch(const std::string& url, std::function<void(bool launched)> done) {
  auto op = make_pending<bool>(std::move(done));
  auto pending = op.pending;
  std::unique_ptr<char, decltype(&g_free)> scheme(g_uri_parse_scheme(url.c_str()), g_free);
  if (!scheme || !g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    // A bare file name has no scheme and ends here. The answer is still posted, so the callback
    // does not run inside launch.
    complete_later(pending, false);
    return std::move(op.handle);
  }
  GdkDisplay* display = gtk_widget_get_display(const_cast<GtkWidget*>(anchor_.gobj()));
  GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display) : nullptr);
  if (context) gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
  auto cancellable = share_gobject(g_cancellable_new());
  // Cancelling the handle drops the callback before this runs, so GIO's late "cancelled" result
  // finds nothing to call.
  pending->set_abort([cancellable] { g_cancellable_cancel(cancellable.get()); });
  g_app_info_launch_default_for_uri_async(
      url.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, cancellable.get(), gio_ready,
      gio_finish_data([pending, scheme = std::string(scheme.get())](GObject*, GAsyncResult* result) {
        GError* raw = nullptr;
        const bool ok = g_app_info_launch_default_for_uri_finish(result, &raw);
        GErrorPtr error(raw);
        // Only the scheme: addresses may carry tokens.
        if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
          g_message("no handler opened a \"%s\" address: %s", scheme.c_str(), error->message);
        pending->complete(ok);
      }));
  return std::move(op.handle);
}

void register_url_launcher(PluginRegistrar& registrar) {
  registrar.add_plugin(std::make_shared<GioUrlLauncher>(registrar.view()));
}

}  // namespace quenlo::embedding
