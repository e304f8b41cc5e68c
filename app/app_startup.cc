#include "app/app_startup.h"

#include <gdkmm/display.h>
#include <gio/gio.h>
#include <glibmm/main.h>

#include "app/controller/apps/support/issues/issue_inbox_link.h"
#include "app/core/async/sleep.h"
#include "app/core/async/ui_thread.h"
#include "app/core/async/work_keeper.h"
#include "app/data/api/api_client.h"
#include "app/di/family_registrar.h"
#include "app/di/service_locator.h"
#include "app/di/setup_locator.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/missing_key_recorder.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/frame_assets.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/theme/theme_style.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/my_app.h"
#include "app/plugin_bridges.h"
#include "app/startup_hooks.h"
#include "app/view/apps/support/issues/issues_wiring.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/legal/legal_wiring.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "app/view/notifications/notifications_wiring.h"
#include "app/view/profile/profile_wiring.h"

namespace app {
namespace {

constexpr const char* kLog = "Startup";

// Every step is logged with the moment it ended on the monotonic clock (the
// clock the start-up benchmark reads, so it can place the steps between the
// program's exec and its first window) and the time it took.
Application::Trace with_step_times(Application::Trace inner) {
  auto previous = std::make_shared<std::int64_t>(g_get_monotonic_time());
  log_diagnostic(kLog, "step entry ended at " + std::to_string(*previous) + " us");
  return [inner = std::move(inner), previous](std::string_view step, bool ok) {
    const std::int64_t now = g_get_monotonic_time();
    log_diagnostic(kLog, "step " + std::string(step) + " ended at " + std::to_string(now) + " us, " +
                             std::to_string((now - *previous) / 1000) + " ms");
    *previous = now;
    if (inner) inner(step, ok);
  };
}

// The application of the process: one at a time, from start() until
// shut_down() (the end of the GApplication, or of a test). Should the
// process end without either, the slot still ends it in order.
// The end of one application, in the one order that holds whatever was made
// when: first the controllers kept for their work (a dialog's, or a route's
// left during a change), each closed with its calls cancelled while every
// service it may reach still stands, the keeper keeping nothing from then
// on; then the root view; then every service, newest first. Dialog contents
// let go on the way (first by the root view, then by the services' own
// scopes) go at once, each with the calls its controllers await, before a
// later turn of the loop could deliver a reply to them.
void end_application(std::unique_ptr<Application> application) {
  auto& locator = ServiceLocator::instance();
  if (locator.is_created<WorkKeeper>()) locator.get<WorkKeeper>().end();
  application.reset();
  delete_pending_widgets();
  ServiceLocator::instance().reset();
  delete_pending_widgets();
}

struct ApplicationSlot {
  std::unique_ptr<Application> application;
  ~ApplicationSlot() {
    if (application) end_application(std::move(application));
  }
};

std::unique_ptr<Application>& current_application() {
  ServiceLocator::instance();  // built first, so it is destroyed after the slot
  static ApplicationSlot slot;
  return slot.application;
}

ServiceLocator& services() {
  return ServiceLocator::instance();
}

// What the shell registers besides the services: the hooks of the start-up
// and the frame's slots, both filled in by later subsystems.
void register_shell_views(ServiceLocator& l, quenlo::embedding::BinaryMessenger::Endpoint* messenger,
                          const std::filesystem::path& data_dir) {
  l.register_lazy<StartupHooks>([] {
    auto hooks = std::make_shared<StartupHooks>();
    install_notification_startup_hooks(*hooks);
    return hooks;
  });
  l.register_lazy<DesktopWindowChannel>(
      [messenger] { return std::make_shared<DesktopWindowChannel>(messenger); });
  l.register_lazy<FrameSlots>([] {
    auto slots = std::make_shared<FrameSlots>();
    install_legal_frame_slots(*slots);
    install_profile_frame_slots(*slots);
    install_issue_frame_slots(*slots);
    install_notification_frame_slots(*slots);
    return slots;
  });
  register_legal_services(l);
  register_profile_services(l);
  // The notifications' services; the support issues' work scope. Both join
  // the session next to the legal gate.
  register_notification_services(l, data_dir);
  l.register_lazy<IssuesWorkScope>([] { return std::make_shared<IssuesWorkScope>(); });
  // The dialogs' own controllers whose work still runs after they closed,
  // and the routes' ones whose changes still run after their route left.
  l.register_lazy<WorkKeeper>([] { return std::make_shared<WorkKeeper>(); });
  l.register_lazy<IssueCardOpener>([] { return std::make_shared<IssueCardOpener>(issue_card_opener()); });
  l.register_lazy<BroadcastUserPicker>([] {
    return std::make_shared<BroadcastUserPicker>(
        BroadcastUserPicker{.pick = [](Gtk::Widget& context, std::vector<BroadcastPickedUser> initial) {
          return show_broadcast_user_picker_dialog(context, std::move(initial));
        }});
  });
  // The issues follow the inbox: the create-issue dialog awaits its refresh,
  // the administrators' badge counts again when its revision moves.
  l.register_lazy<IssueInboxLink>([] {
    auto link = std::make_shared<IssueInboxLink>();
    link->refresh = [] { return ServiceLocator::instance().get<NotificationsInboxService>().refresh(); };
    link->watch_revision = [](std::function<void()> changed) {
      auto& inbox = ServiceLocator::instance().get<NotificationsInboxService>();
      return inbox.revision().signal_changed().connect(std::move(changed));
    };
    return link;
  });
  l.register_lazy<SessionHooks>([] {
    auto hooks = std::make_shared<SessionHooks>();
    install_legal_session_hooks(*hooks);
    install_issue_session_hooks(*hooks);
    install_notification_session_hooks(*hooks);
    return hooks;
  });
}

void on_application_shutdown(GApplication*, gpointer) {
  Application::shut_down();
}

Task<void> check_toolkit() {
  if (!Gdk::Display::get_default()) throw std::runtime_error("no display");
  co_return;
}

Task<void> register_data_layer() {
  setup_locator();
  co_return;
}

}  // namespace

bool Application::start(StartupHost host, Trace trace) {
  UiThread::adopt_current();
  // 1. A secondary web-view window starts nothing of its own.
  if (consume_desktop_webview_title_bar(host.arguments, host.plugins)) return false;
  shut_down();
  auto& slot = current_application();
  slot = std::make_unique<Application>(std::move(host), std::move(trace));
  if (GApplication* gapp = g_application_get_default()) {
    g_signal_connect(gapp, "shutdown", G_CALLBACK(on_application_shutdown), nullptr);
  }
  slot->scope_.spawn(slot->run());
  return true;
}

void Application::shut_down() {
  auto& slot = current_application();
  if (!slot) return;
  end_application(std::move(slot));
}

Application* Application::current() {
  return current_application().get();
}

Application::Application(StartupHost host, Trace trace)
    : host_(std::move(host)), trace_(with_step_times(std::move(trace))) {
  if (host_.view) {
    view_handler_ =
        g_signal_connect(host_.view->gobj(), "destroy", G_CALLBACK(&Application::on_view_destroy), this);
  }
  if (!host_.environment.url_launcher) {
    host_.environment.url_launcher =
        plugin_url_launcher([this] { return host_.view ? host_.plugins : nullptr; });
  }
}

Application::~Application() {
  first_draw_.disconnect();
  first_frame_idle_.disconnect();
  scope_.cancel_all();
  remove_root();
  if (host_.view && view_handler_ != 0) g_signal_handler_disconnect(host_.view->gobj(), view_handler_);
  style_.reset();
  UiScope::set_default_error_handler({});
}

void Application::on_view_destroy(void*, void* self) {
  static_cast<Application*>(self)->view_destroyed();
}

void Application::view_destroyed() {
  // Before the view takes its children down: the root view goes while every
  // service it uses is still there.
  g_signal_handler_disconnect(host_.view->gobj(), view_handler_);
  view_handler_ = 0;
  remove_root();
  host_.view = nullptr;
  host_.plugins = nullptr;  // the view was the registry
}

void Application::remove_root() {
  if (!root_) return;
  if (host_.view && root_->get_parent() == host_.view) host_.view->remove(*root_);
  root_.reset();
}

Task<void> Application::step(std::string_view name, Task<void> work, bool may_fail) {
  std::exception_ptr failure;
  try {
    co_await std::move(work);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string line = std::string(name) + " failed, going on without it: " + describe_failure(failure);
    // Without the network the legal pre-load fails on every start; that is
    // no problem to warn about.
    if (may_fail) {
      log_diagnostic(kLog, line);
    } else {
      log_problem(kLog, line);
    }
  }
  if (trace_) trace_(name, !failure);
}

Task<void> Application::run() {
  auto& l = services();
  // The registrations themselves only store factories; they cannot fail.
  register_shell_services(l, host_.environment);
  register_shell_views(l, host_.messenger, host_.environment.data_dir);
  l.register_lazy<PlatformFiles>([this] {
    auto& s = services();
    AppLifecycle* lifecycle = s.is_registered<LifecycleRelay>() ? &s.get<LifecycleRelay>() : nullptr;
    return std::make_shared<PlatformFiles>(
        plugin_platform_files([this] { return host_.view ? host_.plugins : nullptr; }, lifecycle));
  });
  l.register_lazy<PdfViewFactory>([this] {
    return std::make_shared<PdfViewFactory>(
        plugin_pdf_views([this] { return host_.view ? host_.plugins : nullptr; }));
  });
  l.register_lazy<LegalFileSaver>(
      [] { return std::make_shared<LegalFileSaver>(platform_file_saver(services().get<PlatformFiles>())); });
  l.register_lazy<ImagePicker>(
      [] { return std::make_shared<ImagePicker>(platform_image_picker(services().get<PlatformFiles>())); });
  l.register_lazy<UnitsFileAccess>([this] {
    return std::make_shared<UnitsFileAccess>(
        plugin_units_file_access([this] { return host_.view ? host_.plugins : nullptr; }));
  });
  l.register_lazy<IssueFilePicker>([] {
    return std::make_shared<IssueFilePicker>(platform_issue_file_picker(services().get<PlatformFiles>()));
  });

  // 2. The toolkit is set up by the runner before it loads this library.
  {
    auto s = step("toolkit", check_toolkit());
    co_await std::move(s);
  }
  // 3. Push messaging (inert on this platform).
  {
    auto s = step("push", init_push_messaging());
    co_await std::move(s);
  }
  // 4. Local storage, then what it holds for the start: the signed-in flag
  // and the theme.
  {
    auto s = step("storage", open_storage());
    co_await std::move(s);
  }
  // 5. The data layer's registrations. From here on the frame's images are
  // read, and the sign-in picture decoded, on a thread of their own beside
  // the steps up to the style step, which takes them.
  assets_load_ = std::make_unique<FrameAssetsLoad>(host_.environment.data_dir);
  {
    auto s = step("locator", register_data_layer());
    co_await std::move(s);
  }
  // 6-7. The language, then its texts and messages.
  {
    auto s = step("language", choose_language());
    co_await std::move(s);
  }
  {
    auto s = step("texts", load_texts());
    co_await std::move(s);
  }
  // 8. The saved session (the bootstrap catches its own failures).
  {
    auto s = step("session", restore_session());
    co_await std::move(s);
  }
  // 9. The current legal documents; any failure leaves the cache as it was.
  {
    auto s = step("legal", preload_legal(), true);
    co_await std::move(s);
  }
  // 10. Styles and the frame's images.
  {
    auto s = step("style", load_style());
    co_await std::move(s);
  }
  // 11-12. Desktop notifications and the push listeners.
  {
    auto s = step("os_notifications", init_os_notifications());
    co_await std::move(s);
  }
  listen_push();
  if (trace_) trace_("push_listeners", true);
  // 13. The interface.
  start_interface();
}

Task<void> Application::init_push_messaging() {
  auto& hooks = services().get<StartupHooks>();
  if (!hooks.init_push_messaging) co_return;
  auto init = hooks.init_push_messaging();
  co_await std::move(init);
}

Task<void> Application::open_storage() {
  auto& l = services();
  auto& storage = l.get<LocalStorage>();
  auto init = storage.init();
  co_await std::move(init);
  const StoredShellState state = storage.init_data();
  l.get<AuthService>().set_stored_logged_in(state.logged_in);
  l.get<ThemeCustomizer>().from_json(storage.preferences().get_string(prefs_keys::kThemeCustomizer));
  l.register_lazy<MissingKeyRecorder>(
      [&l] { return std::make_shared<MissingKeyRecorder>(l.get<LocalStorage>()); });
  l.get<Translator>().set_missing_key_listener(
      [&l](const std::string& key) { l.get<MissingKeyRecorder>().record(key); });
}

Task<void> Application::choose_language() {
  auto& l = services();
  auto choose = init_language(l.get<LocalStorage>());
  language_ = co_await std::move(choose);
  l.get<ThemeCustomizer>().set_current_language(language_);
}

Task<void> Application::load_texts() {
  auto& l = services();
  l.get<CurrentTranslator>();  // tr() reads this translator from now on
  auto load = l.get<ThemeCustomizer>().change_language(language_);
  co_await std::move(load);
}

Task<void> Application::restore_session() {
  auto restore = services().get<AuthService>().bootstrap();
  co_await std::move(restore);
}

Task<void> Application::preload_legal() {
  auto& l = services();
  auto read = l.get<ApiClient>(kBaseClient).get_current_legal_documents();
  LegalCurrentSet current = co_await std::move(read);
  l.get<LegalBundleCache>().set_current(std::move(current));
}

Task<void> Application::load_style() {
  auto read = ThemeSheets::read(host_.environment.data_dir / "assets" / "theme");
  const ThemeSheets sheets = co_await std::move(read);
  style_ = std::make_unique<ThemeStyle>(sheets);
  style_->apply(services().get<ThemeCustomizer>().theme());
  auto images = assets_load_->take();
  assets_ = co_await std::move(images);
  assets_load_.reset();
}

Task<void> Application::init_os_notifications() {
  auto& hooks = services().get<StartupHooks>();
  if (!hooks.init_os_notifications) co_return;
  auto init = hooks.init_os_notifications();
  co_await std::move(init);
}

void Application::listen_push() {
  auto& hooks = services().get<StartupHooks>();
  try {
    if (hooks.listen_push_opens) hooks.listen_push_opens();
    if (hooks.listen_push_foreground) hooks.listen_push_foreground();
  } catch (const std::exception& e) {
    log_problem(kLog, std::string("push listeners failed: ") + e.what());
  }
}

void Application::start_interface() {
  // Failures of root tasks without a handler of their own reach the user
  // as a notice from now on.
  UiScope::set_default_error_handler([](std::exception_ptr error) {
    auto& locator = ServiceLocator::instance();
    if (locator.is_registered<AppTooltipNotifier>()) {
      locator.get<AppTooltipNotifier>().show_error_from_exception(error);
    }
  });
  if (!host_.view || !host_.set_content) {
    log_problem(kLog, "no view to show the interface in");
    return;
  }
  root_ = std::make_unique<MyApp>(assets_, style_.get());
  host_.set_content(*root_);
  if (trace_) trace_("interface", true);
  // 14. After the first frame: push messaging once more, not awaited.
  first_draw_ = root_->signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        first_draw_.disconnect();
        first_frame_idle_ = Glib::signal_idle().connect([this] {
          after_first_frame();
          return false;
        });
        return false;
      },
      false);
}

void Application::after_first_frame() {
  scope_.spawn(init_push_messaging());
  if (trace_) trace_("first_frame", true);
}

}  // namespace app
