/*
 * Checks a service locator that builds a registered object at its first lookup and hands out the
 * same one afterwards. The factories capture the locator by reference and look up their own
 * dependencies while they run, so one lookup can set off a chain of builds. A string key lets two
 * services of the same type stand side by side. A missing registration, a service that needs
 * itself and a second registration must each end in LocatorError.
 */
#include "app/di/service_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Client {
  virtual ~Client() = default;
  virtual std::string kind() const = 0;
};
struct Base : Client {
  std::string kind() const override { return "base"; }
};
struct Refreshing : Client {
  explicit Refreshing(std::shared_ptr<Client> inner) : inner(std::move(inner)) {}
  std::string kind() const override { return "refreshing over " + inner->kind(); }
  std::shared_ptr<Client> inner;
};
struct Repository {
  explicit Repository(Client& c) : client(c) {}
  Client& client;
};

TEST(ServiceLocator, BuildsLazilyOnceAndInDependencyOrder) {
  app::ServiceLocator locator;
  std::vector<std::string> built;
  locator.register_lazy<Client>(
      [&] {
        built.push_back("base");
        return std::make_shared<Base>();
      },
      "baseClient");
  locator.register_lazy<Client>(
      [&] {
        built.push_back("authorized");
        return std::make_shared<Refreshing>(locator.shared<Client>("baseClient"));
      },
      "authorizedClient");
  locator.register_lazy<Repository>([&] {
    built.push_back("repository");
    // Repository holds a plain reference, so the locator must outlive it; the wrapper above shares
    // ownership through shared() instead.
    return std::make_shared<Repository>(locator.get<Client>("authorizedClient"));
  });
  EXPECT_TRUE(built.empty());
  EXPECT_FALSE(locator.is_created<Repository>());

  Repository& repo = locator.get<Repository>();
  // Each factory records its name before it asks for its dependency, so the list runs from the
  // outermost service inwards.
  EXPECT_EQ(built, (std::vector<std::string>{"repository", "authorized", "base"}));
  EXPECT_EQ(repo.client.kind(), "refreshing over base");
  EXPECT_EQ(&locator.get<Repository>(), &repo);
  EXPECT_NE(&locator.get<Client>("baseClient"), &locator.get<Client>("authorizedClient"));
  EXPECT_EQ(built.size(), 3u);
}

TEST(ServiceLocator, ErrorsAreClear) {
  app::ServiceLocator locator;
  EXPECT_THROW(locator.get<Base>(), app::LocatorError);
  locator.register_lazy<Base>([&] {
    locator.get<Base>();  // needs itself
    return std::make_shared<Base>();
  });
  EXPECT_THROW(locator.get<Base>(), app::LocatorError);

  int attempts = 0;
  locator.register_lazy<Client>([&]() -> std::shared_ptr<Client> {
    // A failed build must store nothing: the second lookup runs the factory again with attempts at
    // 2.
    if (++attempts == 1) throw std::runtime_error("first build fails");
    return std::make_shared<Base>();
  });
  EXPECT_THROW(locator.get<Client>(), std::runtime_error);
  EXPECT_EQ(locator.get<Client>().kind(), "base");  // the next lookup tries again
  EXPECT_THROW(locator.register_lazy<Client>([] { return std::make_shared<Base>(); }), app::LocatorError);
}

}  // namespace
