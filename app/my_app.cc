/*
 * Builds the root view and wires it to the services: the notifier, the navigator and the frame's
 * context are made in the order they need each other, the page area is filled and the first route
 * is opened. Callbacks handed to shared services point back into this object, so the destructor
 * withdraws them before it takes the parts down. A theme or language change runs configure(), and
 * a change of the containing window runs follow_window().
 */
#include "app/my_app.h"

#include <gtkmm/window.h>

#include "app/controller/layout/frame_actions.h"
#include "app/controller/layout/frame_navigation.h"
#include "app/controller/layout/session_frame_adapter.h"
#include "app/core/async/work_keeper.h"
#include "app/core/async/work_origin.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/navigation/route_guards.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/check_use_cases.h"
#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/theme/theme_style.h"
#include "app/routes.h"
#include "app/startup_hooks.h"
#include "app/view/navigator_host.h"
#include "app/view/session_expired_dialog.h"
#include "app/view/window_lifecycle.h"

namespace app {
namespace {

ServiceLocator& locator() {
  return ServiceLocator::instance();
}

// The about box's server version: the health call through "baseClient".
Task<std::string> server_version() {
  auto ask = locator().get<CheckUseCases>().health();
  const HealthStatus health = co_await std::move(ask);
  co_return health.version;
}

// An empty hook ends the task without doing anything. StartupHooks must be registered, which the
// constructor checks before it installs this function.
Task<void> refresh_push_language() {
  auto& hooks = locator().get<StartupHooks>();
  if (!hooks.refresh_push_language) co_return;
  auto refresh = hooks.refresh_push_language();
  co_await std::move(refresh);
}

FrameSlots registered_slots() {
  auto& l = locator();
  return l.is_registered<FrameSlots>() ? l.get<FrameSlots>() : FrameSlots{};
}

}  // namespace

// `assets` may be null; a fresh FrameAssets then takes its place, because the frame's context
// dereferences assets_ below.
MyApp::MyApp(std::shared_ptr<FrameAssets> assets, ThemeStyle* style)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      assets_(assets ? std::move(assets) : std::make_shared<FrameAssets>()),
      app_notifier_(locator().get<ThemeCustomizer>(), locator().get<LocalStorage>()),
      overlay_(locator().get<SnackBarQueue>()) {
  auto& l = locator();
  auto& customizer = l.get<ThemeCustomizer>();
  customizer.set_app_notifier(&app_notifier_);
  app_notifier_.set_text_direction_hook([] { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); });
  if (l.is_registered<StartupHooks>()) app_notifier_.set_push_language_refresh(refresh_push_language);
  if (style) style->follow(app_notifier_, customizer);

  // A route left while its controller runs a change keeps that controller
  // until the change ends (controller_registry.h).
  if (l.is_registered<WorkKeeper>()) registry_.keep_changes_in(&l.get<WorkKeeper>());
  navigator_ = std::make_unique<Navigator>(registry_, &l.get<NavigationService>().navigator_key());
  frame_navigation_ = std::make_unique<FrameNavigation>(*navigator_);
  session_ = std::make_unique<SessionFrameAdapter>(
      AuthService::instance(), WorkspaceSessionService::instance(), PostAuthNavigator::instance());
  actions_ = std::make_unique<FrameActions>(customizer, app_notifier_, *session_, *frame_navigation_);
  // The context draws on the registry, the actions and the assets, so these must exist first.
  frame_ = std::make_unique<FrameContext>(
      FrameContext{customizer, registry_, *actions_, l.get<SystemInfoService>(), *assets_,
                   &overlay_.modal_layer(), server_version, registered_slots()});
  host_ = std::make_unique<NavigatorHost>(*navigator_);

  viewport_.add(*host_);
  overlay_.set_page(viewport_);
  pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The dialog opens over overlay_, so the hook must not outlive this object; the destructor
  // clears it.
  AuthService::instance().set_session_expired_dialog(
      [this] { return show_session_expired_dialog(overlay_); });
  hierarchy_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow_window(); });
  changed_ = app_notifier_.signal_changed().connect([this] { configure(); });

  // The pages must be set before off_all() below opens the first route.
  configure();
  navigator_->set_on_route_changed(
      [](const std::optional<std::string>& route) { PostAuthNavigator::instance().remember_route(route); });
  // An operation works for the screen shown when it starts (work_origin.h);
  // one started while a route's screen is being built (its first load)
  // works for that route, which is shown next.
  WorkOrigin::set_source([this] {
    // With "/" shown and "/app/ws/products" being built, a load started by the new screen counts
    // for "/app/ws/products". Otherwise the shown route is used, or an empty string while there is
    // none.
    if (const auto& building = navigator_->building_route()) return *building;
    return navigator_->current_route().value_or("");
  });
  navigator_->off_all(kInitialRoute);
}

MyApp::~MyApp() {
  // The application's end: what runs goes with its controller.
  registry_.keep_changes_in(nullptr);
  WorkOrigin::set_source({});
  // No signal may start configure() or follow_window() once the teardown has begun.
  changed_.disconnect();
  hierarchy_.disconnect();
  auto& l = locator();
  if (l.is_created<AuthService>()) AuthService::instance().set_session_expired_dialog({});
  if (l.is_created<LifecycleRelay>()) {
    auto& relay = l.get<LifecycleRelay>();
    // Another source may have been attached since; that one is left alone.
    if (relay.source() == lifecycle_.get()) relay.attach(nullptr);
  }
  lifecycle_.reset();
  // The screens first (they hold the frame's context), then the frame.
  viewport_.remove();
  host_.reset();
  navigator_.reset();
  frame_.reset();
  actions_.reset();
  session_.reset();
  frame_navigation_.reset();
  // app_notifier_ is a member and dies with this object, so the customizer must drop its pointer.
  if (l.is_created<ThemeCustomizer>()) l.get<ThemeCustomizer>().set_app_notifier(nullptr);
}

void MyApp::configure() {
  ++configurations_;
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
  // The factories in the new pages refer to *frame_, so the frame must exist by now and outlive
  // them.
  navigator_->set_pages(get_page_route(*frame_));
  navigator_->set_unknown_route(kNotFoundRoute);
}

void MyApp::follow_window() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // get_toplevel() returns the topmost ancestor even when that is no real toplevel, so the cast
  // alone does not settle it.
  if (window && !window->get_is_toplevel()) window = nullptr;
  if (window == lifecycle_window_) return;
  auto& relay = locator().get<LifecycleRelay>();
  // The old source is detached before it is destroyed, so that the relay is not left pointing at
  // it.
  if (lifecycle_ && relay.source() == lifecycle_.get()) relay.attach(nullptr);
  lifecycle_.reset();
  lifecycle_window_ = window;
  if (!window) return;
  lifecycle_ = std::make_unique<WindowLifecycle>(*window);
  relay.attach(lifecycle_.get());
}

}  // namespace app
