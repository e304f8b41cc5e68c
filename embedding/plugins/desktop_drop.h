// File drag-and-drop onto the application window. The application listens to
// one signal and decides by the pointer position which of its drop zones a
// drag is over.
#pragma once

#include <gtk/gtk.h>
#include <sigc++/signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "embedding/export.h"
#include "embedding/plugin_registry.h"

namespace Gtk {
class Widget;
}

namespace quenlo::embedding {

struct DropEvent {
  enum class Kind { kEntered, kMoved, kExited, kDropped };
  Kind kind = Kind::kEntered;
  // Pointer position in the view's coordinates.
  double x = 0;
  double y = 0;
  // kDropped only: the dropped local files in the order the source gave them
  // (may be empty when nothing dropped was a local file).
  std::vector<std::string> paths;
};

class QUENLO_EMBEDDING_EXPORT DesktopDrop : public Plugin {
 public:
  static constexpr const char* kName = "desktop_drop";

  // Each drag of files over the window gives one kEntered, kMoved while it
  // moves, and then either kExited (it left, or was cancelled) or kDropped (a
  // drop ends the drag; no kExited follows it).
  sigc::signal<void(const DropEvent&)>& signal_drop_event() { return drop_event_; }

 protected:
  sigc::signal<void(const DropEvent&)> drop_event_;
};

// The local paths of the file addresses in a text/uri-list, in order. Comment
// lines, blank lines and addresses that are not local files are skipped.
QUENLO_EMBEDDING_EXPORT std::vector<std::string> local_paths_from_uri_list(std::string_view text);

// The GTK drag destination: accepts "text/uri-list" drags on `target`.
class QUENLO_EMBEDDING_EXPORT GtkDesktopDrop final : public DesktopDrop {
 public:
  explicit GtkDesktopDrop(Gtk::Widget& target);
  ~GtkDesktopDrop() override;
  GtkDesktopDrop(const GtkDesktopDrop&) = delete;
  GtkDesktopDrop& operator=(const GtkDesktopDrop&) = delete;

 private:
  static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                 gpointer self);
  static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean emit_exit_idle(gpointer self);

  bool offers_files(GdkDragContext* context) const;
  void cancel_pending_exit();
  void emit(DropEvent event);

  GtkWidget* target_;  // weak: cleared when the widget is finalized
  std::vector<gulong> handlers_;
  bool inside_ = false;
  bool awaiting_data_ = false;
  double last_x_ = 0;
  double last_y_ = 0;
  guint exit_idle_ = 0;
};

QUENLO_EMBEDDING_EXPORT void register_desktop_drop(PluginRegistrar& registrar);

}  // namespace quenlo::embedding
