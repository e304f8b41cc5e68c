/*
 * Shows a spinner or a welcome text inside a Layout, depending on whether the home controller is
 * loading. Mapping the screen queues one idle call that starts the controller; its update signal
 * and theme rebuilds both lead to refresh, which sets the visible state from scratch.
 */
#include "app/view/layouts/home_screen.h"

#include <glibmm/main.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

HomeController& home_controller(FrameContext& frame) {
  return frame.registry.find_or_put<HomeController>([&frame] {
    return std::make_unique<HomeController>(frame.customizer.notifier(), frame.actions, frame.registry);
  });
}

}  // namespace

// content_ is declared before layout_, so it outlives the layout, whose destructor still takes it
// out of its own box.
HomeScreen::HomeScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      controller_(home_controller(frame)),
      layout_(frame, content_, LayoutOptions{true, nullptr}) {
  content_.set_margin_start(24);
  content_.set_margin_end(24);
  content_.set_margin_top(24);
  content_.set_margin_bottom(24);
  spinner_.set_size_request(32, 32);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  welcome_.set_use_markup(false);
  welcome_.set_line_wrap(true);
  add_classes(welcome_, {"frame-home-welcome"});
  content_.pack_start(spinner_, Gtk::PACK_SHRINK);
  content_.pack_start(welcome_, Gtk::PACK_SHRINK);
  pack_start(layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  updated_ = controller_.signal_update().connect([this](const std::vector<std::string>&) { refresh(); });
  // After the first frame on screen, once. The landing usually replaces
  // this screen from inside the callback, so the callback is not owned here
  // and asks the token whether the screen is still there.
  signal_map().connect(
      [this] {
        if (controller_.started() || start_posted_) return;
        start_posted_ = true;
        std::weak_ptr<int> token = alive_;
        // Default idle priority ranks below GTK's resizing and redrawing, so pending drawing goes
        // first.
        Glib::signal_idle().connect_once(
            [this, token] {
              if (token.expired()) return;
              start_posted_ = false;
              // If the screen was unmapped meanwhile nothing starts, and the cleared flag lets the
              // next map post again.
              if (get_mapped()) controller_.start();
            },
            Glib::PRIORITY_DEFAULT_IDLE);
      },
      true);
  // Must follow show_all, which would otherwise leave spinner and welcome both visible.
  refresh();
}

HomeScreen::~HomeScreen() {
  // The handler captures this, and the controller is held through the registry, not by the screen.
  updated_.disconnect();
}

void HomeScreen::rebuild_for_theme() {
  refresh();
}

void HomeScreen::refresh() {
  const bool loading = controller_.is_loading();
  spinner_.set_visible(loading);
  if (loading) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  welcome_.set_visible(!loading);
  // Looked up on each refresh, so a rebuild also picks up a changed language.
  welcome_.set_text(tr("welcome"));
}

}  // namespace app
