// The guards the route table is built from. Each reads the session through
// functions at the moment of navigation, so role bits that the server's role
// table changes later apply to routes built earlier.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/navigation/route.h"
#include "app/utils/acl/acl.h"

namespace app {

inline constexpr const char* kLoginRoute = "/auth/login";
inline constexpr const char* kNotFoundRoute = "/error/404";
inline constexpr const char* kWorkspaceListRoute = "/app/workspace/list";

using SignedInSource = std::function<bool()>;
// The signed-in account's role bits; nothing when unknown (then every role
// test fails).
using AccountAclSource = std::function<std::optional<Acl>()>;
using BitsSource = std::function<std::vector<int>()>;
using FlagSource = std::function<bool()>;

// Signed in, else the sign-in screen.
class AuthGuard final : public RouteGuard {
 public:
  explicit AuthGuard(SignedInSource signed_in) : signed_in_(std::move(signed_in)) {}
  std::optional<std::string> redirect(const std::string& route) const override;

 private:
  SignedInSource signed_in_;
};

// Signed in and holding all of `all_of` and any of `any_of` (an empty list
// asks nothing), else the not-found page; signed out: the sign-in screen.
class AclGuard final : public RouteGuard {
 public:
  AclGuard(SignedInSource signed_in, AccountAclSource account_acl, BitsSource all_of, BitsSource any_of)
      : signed_in_(std::move(signed_in)),
        account_acl_(std::move(account_acl)),
        all_of_(std::move(all_of)),
        any_of_(std::move(any_of)) {}
  std::optional<std::string> redirect(const std::string& route) const override;

 private:
  SignedInSource signed_in_;
  AccountAclSource account_acl_;
  BitsSource all_of_;
  BitsSource any_of_;
};

// Signed in with a connected workspace session, else the workspace list;
// signed out: the sign-in screen.
class WorkspaceSessionGuard final : public RouteGuard {
 public:
  WorkspaceSessionGuard(SignedInSource signed_in, FlagSource connected)
      : signed_in_(std::move(signed_in)), connected_(std::move(connected)) {}
  std::optional<std::string> redirect(const std::string& route) const override;

 private:
  SignedInSource signed_in_;
  FlagSource connected_;
};

}  // namespace app
