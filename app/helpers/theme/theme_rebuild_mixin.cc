/*
 * Turns settings changes into at most one waiting rebuild per view. A mapped view queues an idle
 * callback; an unmapped one is marked stale and queues it when mapped.
 */
#include "app/helpers/theme/theme_rebuild_mixin.h"

#include <gdk/gdk.h>

namespace app {

ThemeRebuildMixin::ThemeRebuildMixin(Gtk::Widget& view, ThemeCustomizer& customizer)
    : view_(view), customizer_(customizer) {
  listener_ = customizer_.add_listener(sigc::mem_fun(*this, &ThemeRebuildMixin::on_customizer_changed));
  mapped_ = view_.signal_map().connect(sigc::mem_fun(*this, &ThemeRebuildMixin::on_view_mapped));
}

// The slots hold a plain pointer to this object, so a queued idle call must not outlive it.
ThemeRebuildMixin::~ThemeRebuildMixin() {
  listener_.disconnect();
  mapped_.disconnect();
  idle_.disconnect();
}

void ThemeRebuildMixin::on_customizer_changed(const AppearanceState&, const AppearanceState&) {
  if (!view_.get_mapped()) {
    stale_ = true;
    return;
  }
  if (idle_pending_) return;
  idle_pending_ = true;
  // Below the redraw priority: runs once the current frame is painted.
  idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &ThemeRebuildMixin::run_rebuild),
                                      GDK_PRIORITY_REDRAW + 10);
}

void ThemeRebuildMixin::on_view_mapped() {
  // An idle call still queued from before the view was hidden will do the rebuild itself.
  if (!stale_ || idle_pending_) return;
  idle_pending_ = true;
  idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &ThemeRebuildMixin::run_rebuild),
                                      GDK_PRIORITY_REDRAW + 10);
}

bool ThemeRebuildMixin::run_rebuild() {
  // Cleared before rebuilding, so a change announced during the rebuild can queue another.
  // Returning false removes the idle source.
  idle_pending_ = false;
  if (!view_.get_mapped()) {
    stale_ = true;
    return false;
  }
  stale_ = false;
  rebuild_for_theme();
  return false;
}

}  // namespace app
