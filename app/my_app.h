// MyApp: the root view. It holds the window's layers (the page area with the
// navigator's current screen inside the viewport fallback, the modal layer
// and the notices), the navigator with the route table, and the frame's
// context that every screen is built in. Every change announced by its
// AppNotifier (theme or language) rebuilds the application configuration:
// the route table, the text direction and the theme's styles; the screens of
// the history stay, so the current route is never lost.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/frame_assets.h"
#include "app/view/app_overlay.h"
#include "app/view/layouts/frame_context.h"
#include "app/viewport_fallback.h"

namespace app {

class FrameActions;
class FrameNavigation;
class NavigatorHost;
class SessionFrameAdapter;
class ThemeStyle;
class WindowLifecycle;

class MyApp : public Gtk::Box {
 public:
  static constexpr const char* kInitialRoute = "/";

  // `style` (may be null) follows the theme; `assets` are the frame's images.
  MyApp(std::shared_ptr<FrameAssets> assets, ThemeStyle* style);
  ~MyApp() override;
  MyApp(const MyApp&) = delete;
  MyApp& operator=(const MyApp&) = delete;

  Navigator& navigator() { return *navigator_; }
  AppNotifier& app_notifier() { return app_notifier_; }
  FrameContext& frame() { return *frame_; }
  AppOverlay& overlay() { return overlay_; }
  ViewportFallback& viewport() { return viewport_; }
  // How often the configuration has been built.
  int configurations() const noexcept { return configurations_; }

 private:
  void configure();
  void follow_window();

  std::shared_ptr<FrameAssets> assets_;
  AppNotifier app_notifier_;
  ControllerRegistry registry_;
  AppOverlay overlay_;
  ViewportFallback viewport_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<FrameNavigation> frame_navigation_;
  std::unique_ptr<SessionFrameAdapter> session_;
  std::unique_ptr<FrameActions> actions_;
  std::unique_ptr<FrameContext> frame_;
  std::unique_ptr<NavigatorHost> host_;
  std::unique_ptr<WindowLifecycle> lifecycle_;
  Gtk::Window* lifecycle_window_ = nullptr;
  sigc::connection changed_;
  sigc::connection hierarchy_;
  int configurations_ = 0;
};

}  // namespace app
