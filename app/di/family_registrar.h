// One line per service family in setup_locator: the family's repository is
// registered at once (lazily built from the clients and token holders its
// kind needs), its use-case object when finish() runs, so the locator holds
// every repository first and then every use-case object, both in the order
// the families were named.
//
//   families.over_account<WsStocksRepository, WsStocksRepositoryImpl, WsStocksUseCases>();
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/avatar/avatar_cache.h"

namespace app {

inline constexpr const char* kBaseClient = "baseClient";
inline constexpr const char* kAuthorizedClient = "authorizedClient";

class FamilyRegistrar {
 public:
  explicit FamilyRegistrar(ServiceLocator& locator) : locator_(locator) {}

  // A repository built by `factory`.
  template <typename Repository, typename UseCases>
  void custom(ServiceLocator::Factory<Repository> factory) {
    locator_.register_lazy<Repository>(std::move(factory));
    use_cases_.push_back([](ServiceLocator& l) {
      l.register_lazy<UseCases>([&l] { return std::make_shared<UseCases>(l.get<Repository>()); });
    });
  }

  // Impl(baseClient): the families that need no session.
  template <typename Repository, typename Impl, typename UseCases>
  void over_base() {
    ServiceLocator& l = locator_;
    custom<Repository, UseCases>([&l] { return std::make_shared<Impl>(l.get<ApiClient>(kBaseClient)); });
  }

  // Impl(authorizedClient, AuthTokenManager).
  template <typename Repository, typename Impl, typename UseCases>
  void over_account() {
    ServiceLocator& l = locator_;
    custom<Repository, UseCases>([&l] {
      ApiClient& client = l.get<ApiClient>(kAuthorizedClient);
      return std::make_shared<Impl>(client, l.get<AuthTokenManager>());
    });
  }

  // Impl(authorizedClient, AuthTokenManager, AvatarCache).
  template <typename Repository, typename Impl, typename UseCases>
  void over_account_with_avatars() {
    ServiceLocator& l = locator_;
    custom<Repository, UseCases>([&l] {
      ApiClient& client = l.get<ApiClient>(kAuthorizedClient);
      AuthTokenManager& tokens = l.get<AuthTokenManager>();
      return std::make_shared<Impl>(client, tokens, l.get<AvatarCache>());
    });
  }

  // Impl(authorizedClient, WsTokenManager): the workspace-token families.
  template <typename Repository, typename Impl, typename UseCases>
  void over_workspace() {
    ServiceLocator& l = locator_;
    custom<Repository, UseCases>([&l] {
      ApiClient& client = l.get<ApiClient>(kAuthorizedClient);
      return std::make_shared<Impl>(client, l.get<WsTokenManager>());
    });
  }

  // Every use-case object, in the order its family was named.
  void finish() {
    for (auto& add : use_cases_) add(locator_);
    use_cases_.clear();
  }

 private:
  ServiceLocator& locator_;
  std::vector<std::function<void(ServiceLocator&)>> use_cases_;
};

}  // namespace app
