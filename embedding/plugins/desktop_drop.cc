/*
 * Turns GTK's drag signals on one widget into entered, moved, exited and dropped events with local
 * file paths. Motion sets inside_, a leave only queues an idle exit, and the next accepted motion
 * or drop takes that exit back. A drop asks the source for its URI list, and the event goes out
 * once the data handler has parsed the reply. The handlers and the idle hold a raw pointer to the
 * object, so the destructor must detach them.
 */
#include "embedding/plugins/desktop_drop.h"

#include <gio/gio.h>
#include <gtkmm/widget.h>

#include <exception>
#include <memory>

#include "embedding/view.h"

namespace quenlo::embedding {
namespace {

constexpr const char* kUriListTarget = "text/uri-list";

struct GFileUnref {
  void operator()(GFile* f) const { g_object_unref(f); }
};

// Carriage returns count as blanks because the caller splits at "\n" alone while URI lists end
// lines with "\r\n". The result views the same buffer as `s`.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> local_paths_from_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::string uri(line);
    // Only real addresses: GIO would take a bare word for a relative URI.
    if (!g_uri_is_valid(uri.c_str(), G_URI_FLAGS_NONE, nullptr)) continue;
    std::unique_ptr<GFile, GFileUnref> file(g_file_new_for_uri(uri.c_str()));
    // Null means GIO knows no local path for the address, so it is left out.
    if (char* path = g_file_get_path(file.get())) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  return paths;
}

GtkDesktopDrop::GtkDesktopDrop(Gtk::Widget& target) : target_(GTK_WIDGET(target.gobj())) {
  // Lets the destructor see that the widget went first.
  g_object_add_weak_pointer(G_OBJECT(target_), reinterpret_cast<gpointer*>(&target_));
  GtkTargetEntry entry{const_cast<char*>(kUriListTarget), 0, 0};
  // No default handling: GTK would otherwise answer motions and fetch the
  // data itself, and we could not tell a drop from a drag that leaves.
  gtk_drag_dest_set(target_, static_cast<GtkDestDefaults>(0), &entry, 1, GDK_ACTION_COPY);
  handlers_ = {
      g_signal_connect(target_, "drag-motion", G_CALLBACK(on_drag_motion), this),
      g_signal_connect(target_, "drag-leave", G_CALLBACK(on_drag_leave), this),
      g_signal_connect(target_, "drag-drop", G_CALLBACK(on_drag_drop), this),
      g_signal_connect(target_, "drag-data-received", G_CALLBACK(on_drag_data_received), this),
  };
}

GtkDesktopDrop::~GtkDesktopDrop() {
  cancel_pending_exit();
  // A finalized widget has already dropped its handlers and drag setup.
  if (!target_) return;
  for (gulong id : handlers_) g_signal_handler_disconnect(target_, id);
  gtk_drag_dest_unset(target_);
  // Otherwise GObject would later write null into this freed object.
  g_object_remove_weak_pointer(G_OBJECT(target_), reinterpret_cast<gpointer*>(&target_));
}

bool GtkDesktopDrop::offers_files(GdkDragContext* context) const {
  if (!(gdk_drag_context_get_actions(context) & GDK_ACTION_COPY)) return false;
  return gtk_drag_dest_find_target(target_, context, nullptr) != GDK_NONE;
}

void GtkDesktopDrop::cancel_pending_exit() {
  if (exit_idle_ != 0) {
    g_source_remove(exit_idle_);
    exit_idle_ = 0;
  }
}

// Listener exceptions stop here, since the callers are C callbacks of GTK and GLib that must not
// be unwound.
void GtkDesktopDrop::emit(DropEvent event) {
  try {
    drop_event_.emit(event);
  } catch (const std::exception& e) {
    g_warning("a drop listener failed: %s", e.what());
  } catch (...) {
    g_warning("a drop listener failed");
  }
}

gboolean GtkDesktopDrop::on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                        gpointer self_ptr) {
  auto* self = static_cast<GtkDesktopDrop*>(self_ptr);
  if (!self->offers_files(context)) return FALSE;
  // If the drag returns before the idle ran, inside_ is still true, so listeners see a move and no
  // exit and entry pair.
  self->cancel_pending_exit();
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  self->last_x_ = x;
  self->last_y_ = y;
  const bool entering = !self->inside_;
  self->inside_ = true;
  self->emit(
      DropEvent{entering ? DropEvent::Kind::kEntered : DropEvent::Kind::kMoved, double(x), double(y), {}});
  return TRUE;
}

void GtkDesktopDrop::on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self_ptr) {
  auto* self = static_cast<GtkDesktopDrop*>(self_ptr);
  // GTK sends "drag-leave" right before "drag-drop" too; only a leave that no
  // drop follows within the same turn is a real exit.
  if (self->inside_ && self->exit_idle_ == 0) self->exit_idle_ = g_idle_add(emit_exit_idle, self);
}

gboolean GtkDesktopDrop::emit_exit_idle(gpointer self_ptr) {
  auto* self = static_cast<GtkDesktopDrop*>(self_ptr);
  // Cleared before emitting: this source ends on return, and a stale id must not reach
  // g_source_remove.
  self->exit_idle_ = 0;
  if (self->inside_) {
    self->inside_ = false;
    self->emit(DropEvent{DropEvent::Kind::kExited, self->last_x_, self->last_y_, {}});
  }
  return G_SOURCE_REMOVE;
}

gboolean GtkDesktopDrop::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                      gpointer self_ptr) {
  auto* self = static_cast<GtkDesktopDrop*>(self_ptr);
  if (!self->offers_files(context)) return FALSE;
  self->cancel_pending_exit();
  self->inside_ = false;
  // Set before the request, so the data handler accepts the reply however soon it comes.
  self->awaiting_data_ = true;
  self->last_x_ = x;
  self->last_y_ = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriListTarget), time);
  return TRUE;
}

void GtkDesktopDrop::on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint,
                                           GtkSelectionData* data, guint, guint time, gpointer self_ptr) {
  auto* self = static_cast<GtkDesktopDrop*>(self_ptr);
  if (!self->awaiting_data_) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return;
  }
  self->awaiting_data_ = false;
  std::vector<std::string> paths;
  const gint length = data ? gtk_selection_data_get_length(data) : -1;
  if (length > 0) {
    const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
    paths = local_paths_from_uri_list(std::string_view(bytes, static_cast<std::size_t>(length)));
  }
  // A negative length means the transfer failed, while 0 is a successful but empty list. Nothing
  // is deleted at the source, as the action is a copy.
  gtk_drag_finish(context, length >= 0, FALSE, time);
  // Sent after a failed transfer too, with no paths, so that the drag still ends for listeners.
  // The position is the one saved at the drop.
  self->emit(DropEvent{DropEvent::Kind::kDropped, self->last_x_, self->last_y_, std::move(paths)});
}

void register_desktop_drop(PluginRegistrar& registrar) {
  registrar.add_plugin(std::make_shared<GtkDesktopDrop>(registrar.view()));
}

}  // namespace quenlo::embedding
