/*
 * Registers the object graph of the data layer and supplies the coroutines through which the
 * authorized client reaches the session. Registration only stores factories. An object is built at
 * its first lookup and its factory looks up what it needs, so the chain runs from use cases
 * through repositories and clients to the token storage. Tokens and language can change later, so
 * they are fetched through callbacks instead of being passed as values. The secret store, server
 * configuration, log and clock must be registered before anything built from them is looked up.
 */
#include "app/di/setup_locator.h"

#include "app/core/async/clock.h"
#include "app/core/config/server_config.h"
#include "app/core/logs/network_log.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/api/grpc_api_client.h"
#include "app/data/refreshing/token_callbacks.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/billing_repository_impl.h"
#include "app/data/repositories/check_repository_impl.h"
#include "app/data/repositories/documents_repository_impl.h"
#include "app/data/repositories/info_repository_impl.h"
#include "app/data/repositories/issues_repository_impl.h"
#include "app/data/repositories/legal_repository_impl.h"
#include "app/data/repositories/notifications_repository_impl.h"
#include "app/data/repositories/ombrel_repository_impl.h"
#include "app/data/repositories/orgs_repository_impl.h"
#include "app/data/repositories/products_repository_impl.h"
#include "app/data/repositories/root_repository_impl.h"
#include "app/data/repositories/units_repository_impl.h"
#include "app/data/repositories/user_repository_impl.h"
#include "app/data/repositories/workspace_repository_impl.h"
#include "app/data/repositories/ws_orgs_repository_impl.h"
#include "app/data/repositories/ws_reports_repository_impl.h"
#include "app/data/repositories/ws_stocks_repository_impl.h"
#include "app/data/repositories/ws_supply_plans_repository_impl.h"
#include "app/data/repositories/ws_units_repository_impl.h"
#include "app/di/family_registrar.h"
#include "app/di/workspace_session_gateway.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/domain/usecases/check_use_cases.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/domain/usecases/ombrel_use_cases.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/domain/usecases/ws_reports_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "app/domain/usecases/ws_units_use_cases.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/secret_store.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {
namespace {

// The callbacks are coroutines of their own (never capturing lambdas); each
// finds what it needs in the locator when it runs.

Task<void> save_account_tokens(TokenPairModel model) {
  auto save = ServiceLocator::instance().get<AuthTokenManager>().save(
      TokenPair{model.access_token, model.refresh_token});
  co_await std::move(save);
}

Task<void> clear_tokens() {
  auto& locator = ServiceLocator::instance();
  auto clear = locator.get<AuthTokenManager>().clear();
  co_await std::move(clear);
  // The account manager's clear has already dropped the workspace pair; this one removes a pair
  // set while the storage was being cleared.
  locator.get<WsTokenManager>().clear();
}

// Used both as a callback of the authorized client and as an argument of the auth repository, so
// expiry reported by either ends up in AuthService.
Task<void> session_expired() {
  auto expire = AuthService::instance().handle_session_expired(false);
  co_await std::move(expire);
}

Task<void> legal_required(int code) {
  auto& locator = ServiceLocator::instance();
  // The hooks object may be unregistered and the hook itself empty; in both cases the callback
  // finishes at once without a gate.
  if (!locator.is_registered<SessionHooks>()) co_return;
  auto& hooks = locator.get<SessionHooks>();
  if (!hooks.legal_required) co_return;
  auto gate = hooks.legal_required(code);
  co_await std::move(gate);
}

Task<void> save_workspace_tokens(TokenPairModel model) {
  // The pair is held in memory only, so there is nothing to await; the function is a coroutine
  // just to return the Task the callback needs.
  ServiceLocator::instance().get<WsTokenManager>().save(TokenPair{model.access_token, model.refresh_token});
  co_return;
}

Task<TokenPairModel> reconnect_current_workspace() {
  auto& client = ServiceLocator::instance().get<ApiClient>(kAuthorizedClient);
  // The workspace id is read when the reconnect runs, so it is the one the session service holds
  // at that moment.
  auto connect = reconnect_workspace(client, WorkspaceSessionService::instance().workspace_id());
  co_return co_await std::move(connect);
}

std::string error_locale(ServiceLocator& locator) {
  if (!locator.is_registered<ThemeCustomizer>()) return "ru";
  return locator.get<ThemeCustomizer>().current_language().code;
}

}  // namespace

// The two token readers use the given locator, while the coroutines above use
// ServiceLocator::instance(). Reads and writes meet in the same managers only when the given
// locator is the process-wide one.
RefreshingApiClient::Callbacks authorized_client_callbacks(ServiceLocator& locator) {
  RefreshingApiClient::Callbacks c;
  // model() sees the held pair only. Until a load or save has run, the client gets no account
  // tokens, even if the storage has some.
  c.read_tokens = [&locator] { return locator.get<AuthTokenManager>().model(); };
  c.save_tokens = [](TokenPairModel model) { return save_account_tokens(std::move(model)); };
  c.clear_tokens = [] { return clear_tokens(); };
  c.on_session_expired = [] { return session_expired(); };
  c.on_legal_required = [](int code) { return legal_required(code); };
  c.read_ws_tokens = [&locator] { return locator.get<WsTokenManager>().cached_model(); };
  c.save_ws_tokens = [](TokenPairModel model) { return save_workspace_tokens(std::move(model)); };
  c.reconnect_ws = [] { return reconnect_current_workspace(); };
  return c;
}

void setup_locator() {
  setup_locator(ServiceLocator::instance());
}

void setup_locator(ServiceLocator& l) {
  // AuthUseCases marks a finished setup: use-case objects are registered last, by finish().
  // Without this return a second call would replace factories, and register_lazy throws
  // LocatorError for a singleton that is already built.
  if (l.is_registered<AuthUseCases>()) return;

  // 1-3: the account pair in the secret store, the workspace pair in memory.
  l.register_lazy<TokenStorage>(
      [&l] { return std::shared_ptr<TokenStorage>(create_token_storage(l.get<SecretStore>())); });
  // The manager keeps a reference to the storage. Looking the storage up inside the factory makes
  // it the older singleton, so on reset it is destroyed after the manager.
  l.register_lazy<AuthTokenManager>(
      [&l] { return std::make_shared<AuthTokenManager>(l.get<TokenStorage>()); });
  l.register_lazy<WsTokenManager>(
      [&l] { return std::make_shared<WsTokenManager>(l.get<AuthTokenManager>()); });

  // 4-5: the two clients.
  l.register_lazy<ApiClient>(
      [&l] {
        return std::make_shared<GrpcApiClient>(
            l.get<ServerConfig>(), l.get<NetworkDebugLogStore>(), [&l] { return error_locale(l); },
            l.get<Clock>());
      },
      kBaseClient);
  // Both clients are registered under the type ApiClient, so only the name keeps them apart; the
  // wrong name would silently give the other client.
  l.register_lazy<ApiClient>(
      [&l] {
        ApiClient& base = l.get<ApiClient>(kBaseClient);
        NetworkDebugLogStore& log = l.get<NetworkDebugLogStore>();
        // Making the callbacks looks nothing up, so building this client does not build the token
        // managers.
        return std::make_shared<RefreshingApiClient>(base, log, authorized_client_callbacks(l),
                                                     l.get<Clock>());
      },
      kAuthorizedClient);

  // 6-26: one repository per family; their use cases (27-46) follow in the
  // same order. A family that joins adds its one line at its place:
  //   families.over_account<OrgsRepository, OrgsRepositoryImpl, OrgsUseCases>();
  FamilyRegistrar families(l);
  families.custom<AuthRepository, AuthUseCases>([&l] {
    ApiClient& base = l.get<ApiClient>(kBaseClient);
    AuthTokenManager& tokens = l.get<AuthTokenManager>();
    return std::make_shared<AuthRepositoryImpl>(base, tokens, l.get<NetworkDebugLogStore>(), session_expired,
                                                l.get<Clock>());
  });
  // The user and root repositories share this one cache, which is built with whichever of them is
  // looked up first.
  l.register_lazy<AvatarCache>([] { return std::make_shared<AvatarCache>(); });
  families.over_account_with_avatars<UserRepository, UserRepositoryImpl, UserUseCases>();
  families.over_account_with_avatars<RootRepository, RootRepositoryImpl, RootUseCases>();
  families.over_base<InfoRepository, InfoRepositoryImpl, InfoUseCases>();
  families.over_base<CheckRepository, CheckRepositoryImpl, CheckUseCases>();
  families.over_account<OrgsRepository, OrgsRepositoryImpl, OrgsUseCases>();
  families.over_account<UnitsRepository, UnitsRepositoryImpl, UnitsUseCases>();
  families.over_workspace<ProductsRepository, ProductsRepositoryImpl, ProductsUseCases>();
  families.over_account<BillingRepository, BillingRepositoryImpl, BillingUseCases>();
  // The workspace family: the authorized client twice (the second ends a
  // previous workspace session), both token managers, and the workspace
  // session's gateway over its use cases.
  families.custom<WorkspaceRepository, WorkspaceUseCases>([&l] {
    ApiClient& client = l.get<ApiClient>(kAuthorizedClient);
    // The same object as client, since a key has only one singleton.
    ApiClient& revoke = l.get<ApiClient>(kAuthorizedClient);
    AuthTokenManager& tokens = l.get<AuthTokenManager>();
    return std::make_shared<WorkspaceRepositoryImpl>(client, revoke, tokens, l.get<WsTokenManager>());
  });
  // WorkspaceUseCases is not registered yet at this point; finish() does that. It works because
  // the factory runs only at the first lookup, which therefore has to come after setup.
  l.register_lazy<WorkspaceSessionGateway>([&l] {
    return std::make_shared<WorkspaceUseCasesGateway>(l.get<WorkspaceUseCases>(), l.get<WsTokenManager>());
  });
  // The Ws prefix does not decide the token manager: the orgs, stocks, supply plans and reports
  // families get the account manager, and only the units family below gets WsTokenManager.
  families.over_account<WsOrgsRepository, WsOrgsRepositoryImpl, WsOrgsUseCases>();
  families.over_account<WsStocksRepository, WsStocksRepositoryImpl, WsStocksUseCases>();
  families.over_account<WsSupplyPlansRepository, WsSupplyPlansRepositoryImpl, WsSupplyPlansUseCases>();
  families.over_workspace<WsUnitsRepository, WsUnitsRepositoryImpl, WsUnitsUseCases>();
  families.over_account<WsReportsRepository, WsReportsRepositoryImpl, WsReportsUseCases>();
  // Conversion tool and documents.
  families.over_account<OmbrelRepository, OmbrelRepositoryImpl, OmbrelUseCases>();
  families.over_account<DocumentsRepository, DocumentsRepositoryImpl, DocumentsUseCases>();
  // Notifications (custom: the inbox calls carry the interface language)
  // and issues.
  families.custom<NotificationsRepository, NotificationsUseCases>([&l] {
    ApiClient& client = l.get<ApiClient>(kAuthorizedClient);
    // The language goes in as a function, so it can be asked for again after the user changes it.
    return std::make_shared<NotificationsRepositoryImpl>(
        client, l.get<AuthTokenManager>(),
        NotificationClientContext::configured([&l] { return error_locale(l); }));
  });
  families.over_account<IssuesRepository, IssuesRepositoryImpl, IssuesUseCases>();
  // Legal, last of all families.
  families.over_account<LegalRepository, LegalRepositoryImpl, LegalUseCases>();
  // Registers the use-case factories collected so far; a family named after this call would have a
  // repository but no use cases. The registrar may then go out of scope, because the factories
  // refer to the locator and not to it.
  families.finish();
}

}  // namespace app
