/*
 * Registers what the application shell provides: clock, logs, settings, secrets, texts, messages,
 * navigation and session services. Parts supplied in the environment take the place of the
 * defaults, which lets a caller swap the clock, log sink, secret store or URL launcher. Apart from
 * the chosen clock, nothing is built here; the factories run at the first lookup. The data layer
 * is not registered directly but through a callback given to AuthService.
 */
#include "app/di/shell_services.h"

#include "app/core/config/server_config.h"
#include "app/core/logs/support_log.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/core/tokens/libsecret_secret_store.h"
#include "app/di/api_error_facts.h"
#include "app/di/setup_locator.h"
#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/session/session_check_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

// Messages shown to the user go to the support log as user-interface
// entries.
SupportLogSink support_log_of(ServiceLocator& l) {
  return [&l](std::string_view kind, std::string_view headline, std::string_view detail) {
    // The log call takes the detail before the headline, the reverse of the sink's own order.
    l.get<NetworkDebugLogStore>().log_ui_message(kind, detail, headline);
  };
}

// Stands in when no URL launcher is supplied: it opens nothing and reports false.
Task<bool> open_nothing(std::string, UrlLaunchMode) {
  co_return false;
}

// Returns a function rather than a code, so each call gives the language current at that time.
LanguageCodeSource language_of(ServiceLocator& l) {
  return [&l] { return l.get<ThemeCustomizer>().current_language().code; };
}

}  // namespace

void register_shell_services(ServiceLocator& l, ShellEnvironment env) {
  // Factories that need this path capture a copy, because this local and env are gone by the time
  // they run.
  const std::filesystem::path assets = env.data_dir / "assets";

  Clock* clock = env.clock ? env.clock : &Clock::system();
  // The empty deleter leaves ownership where it is: a clock passed in env must outlive every
  // service that uses it, and the locator never deletes it.
  l.register_instance<Clock>(std::shared_ptr<Clock>(clock, [](Clock*) {}));

  // Logs and server access.
  if (env.log_sink) {
    l.register_instance<NetworkLogSink>(env.log_sink);
  } else {
    l.register_lazy<NetworkLogSink>([] { return std::make_shared<SupportLogWriter>(); });
  }
  l.register_lazy<NetworkDebugLogStore>(
      [&l] { return std::make_shared<NetworkDebugLogStore>(l.get<NetworkLogSink>(), l.get<Clock>()); });
  // The configuration is read at the first lookup, not during registration.
  l.register_lazy<ServerConfig>([] { return std::make_shared<ServerConfig>(read_server_config()); });

  // Settings and secrets.
  if (env.secrets) {
    l.register_instance<SecretStore>(env.secrets);
  } else {
    l.register_lazy<SecretStore>([] { return std::make_shared<LibsecretSecretStore>(); });
  }
  l.register_lazy<LocalStorage>([&l, file = env.preferences_file] {
    SecretStore& secrets = l.get<SecretStore>();
    // An empty path selects the constructor without a file argument, leaving the location to
    // LocalStorage.
    return file.empty() ? std::make_shared<LocalStorage>(secrets)
                        : std::make_shared<LocalStorage>(secrets, file);
  });

  // Languages, texts and messages.
  l.register_lazy<Translator>([assets] {
    auto translator = std::make_shared<Translator>(assets / "lang");
    return translator;
  });
  l.register_lazy<CurrentTranslator>(
      [&l] { return std::make_shared<CurrentTranslator>(l.get<Translator>()); });
  l.register_lazy<AppMessageCatalog>([assets] { return std::make_shared<AppMessageCatalog>(assets); });
  l.register_lazy<ThemeCustomizer>(
      [&l] { return std::make_shared<ThemeCustomizer>(l.get<Translator>(), l.get<AppMessageCatalog>()); });
  l.register_lazy<AppMessageResolver>([&l] {
    auto resolver = std::make_shared<AppMessageResolver>(l.get<AppMessageCatalog>(), support_log_of(l));
    // Added before the resolver is handed out, so its first user can already have API and gRPC
    // failures recognized.
    resolver->add_classifier(api_error_facts);
    return resolver;
  });
  l.register_lazy<SnackBarQueue>([&l] { return std::make_shared<SnackBarQueue>(l.get<Clock>()); });
  l.register_lazy<AppTooltipNotifier>([&l] {
    // Separate statements fix the order in which these are built, which argument evaluation would
    // leave open. All three are older than the notifier and so are destroyed after it.
    const AppMessageResolver& resolver = l.get<AppMessageResolver>();
    const Translator& translator = l.get<Translator>();
    return std::make_shared<AppTooltipNotifier>(resolver, translator, l.get<SnackBarQueue>(),
                                                support_log_of(l));
  });

  // Role tables and their labels.
  l.register_lazy<SystemInfoService>([] { return std::make_shared<SystemInfoService>(); });
  l.register_lazy<WsAclInfoService>([] { return std::make_shared<WsAclInfoService>(); });
  l.register_lazy<AclPermissionLocalizer>([&l, assets] {
    return std::make_shared<AclPermissionLocalizer>(assets / "perm" / "acl_perm.json",
                                                    l.get<SystemInfoService>(), language_of(l));
  });
  l.register_lazy<WsPermissionLocalizer>([&l, assets] {
    return std::make_shared<WsPermissionLocalizer>(assets / "perm" / "ws_perm.json",
                                                   l.get<WsAclInfoService>(), language_of(l));
  });

  // Navigation, URL opening and the life cycle.
  l.register_lazy<NavigationService>([] { return std::make_shared<NavigationService>(); });
  // The service receives a pointer to the navigator key inside NavigationService. The lookup in
  // this factory builds that service first, so the key stays valid for as long as UrlService
  // exists.
  l.register_lazy<UrlService>([&l, launcher = env.url_launcher] {
    UrlLauncher open = launcher ? launcher : UrlLauncher(open_nothing);
    return std::make_shared<UrlService>(UrlService::default_web_base(), std::move(open),
                                        &l.get<NavigationService>().navigator_key());
  });
  l.register_lazy<LifecycleRelay>([] { return std::make_shared<LifecycleRelay>(); });

  // The session.
  l.register_lazy<SessionHooks>([] { return std::make_shared<SessionHooks>(); });
  // The data layer gets registered when AuthService runs this callback. Running it again is
  // harmless, since setup_locator returns early once its registrations are there.
  l.register_lazy<AuthService>([&l] { return std::make_shared<AuthService>([&l] { setup_locator(l); }); });
  l.register_lazy<WorkspaceSessionService>([] { return std::make_shared<WorkspaceSessionService>(); });
  // The relay is passed by pointer and, being looked up here, is built before the check service
  // and destroyed after it.
  l.register_lazy<SessionCheckService>(
      [&l] { return std::make_shared<SessionCheckService>(l.get<Clock>(), &l.get<LifecycleRelay>()); });
  l.register_lazy<PostAuthNavigator>([] { return std::make_shared<PostAuthNavigator>(); });
  l.register_lazy<LegalBundleCache>([] { return std::make_shared<LegalBundleCache>(); });
}

}  // namespace app
