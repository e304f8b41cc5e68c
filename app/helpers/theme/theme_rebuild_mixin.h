// ThemeRebuildMixin: for views that show translated texts or mode-dependent
// pictures. On every settings notification (theme, language, left bar) the
// view rebuilds itself after the current frame has been drawn, if it is
// still on screen then; a view that is off screen at the time (a screen
// further down the navigation history) rebuilds when it is shown again, so
// it never comes back in the old language. Colours need no rebuild: they
// follow the style sheets.
//
//   class NotificationsListScreen : public Gtk::Box, private ThemeRebuildMixin {
//     void rebuild_for_theme() override { ...re-set texts... }
//   };
#pragma once

#include <glibmm/main.h>
#include <gtkmm/widget.h>

#include "app/helpers/theme/theme_customizer.h"

namespace app {

class ThemeRebuildMixin {
 public:
  ThemeRebuildMixin(const ThemeRebuildMixin&) = delete;
  ThemeRebuildMixin& operator=(const ThemeRebuildMixin&) = delete;

  // Whether a rebuild waits for the end of the frame or for the view to be
  // shown again.
  bool rebuild_pending() const noexcept { return idle_pending_ || stale_; }

 protected:
  ThemeRebuildMixin(Gtk::Widget& view, ThemeCustomizer& customizer);
  virtual ~ThemeRebuildMixin();

  virtual void rebuild_for_theme() = 0;
  ThemeCustomizer& customizer() noexcept { return customizer_; }

 private:
  void on_customizer_changed(const AppearanceState& before, const AppearanceState& now);
  void on_view_mapped();
  bool run_rebuild();

  Gtk::Widget& view_;
  ThemeCustomizer& customizer_;
  bool stale_ = false;
  bool idle_pending_ = false;
  sigc::connection listener_;
  sigc::connection mapped_;
  sigc::connection idle_;
};

}  // namespace app
