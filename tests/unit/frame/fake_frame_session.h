// A session for the frame's tests: fields set by the test, signals emitted
// by it, and the three session operations recorded (each may also run a
// hook, such as a navigation, as the real services do).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/layout/frame_session.h"

namespace test {

class FakeFrameSession final : public app::FrameSession {
 public:
  bool signed_in_ = true;
  std::optional<app::Acl> acl_;
  std::string name_;
  std::vector<std::uint8_t> avatar_;
  std::uint64_t version_ = 1;
  bool workspace_ = false;
  std::string workspace_name_;
  int logouts = 0;
  int leaves = 0;
  int landings = 0;
  std::function<void()> on_logout;
  std::function<void()> on_leave;
  std::function<void()> on_landing;

  bool signed_in() const override { return signed_in_; }
  std::optional<app::Acl> account_acl() const override { return acl_; }
  std::string display_name() const override { return name_; }
  std::vector<std::uint8_t> avatar() const override { return avatar_; }
  std::uint64_t user_info_version() const override { return version_; }
  sigc::signal<void()>& signal_user_info_changed() override { return user_changed_; }
  bool workspace_connected() const override { return workspace_; }
  std::string workspace_name() const override { return workspace_name_; }
  sigc::signal<void()>& signal_workspace_changed() override { return workspace_changed_; }

  app::Task<void> logout() override {
    ++logouts;
    signed_in_ = false;
    if (on_logout) on_logout();
    co_return;
  }
  app::Task<void> leave_workspace() override {
    ++leaves;
    set_workspace(false, "");
    if (on_leave) on_leave();
    co_return;
  }
  app::Task<void> open_landing() override {
    ++landings;
    if (on_landing) on_landing();
    co_return;
  }

  void set_roles(std::optional<std::int64_t> acl) {
    acl_ = acl ? std::optional<app::Acl>(app::Acl::from_int64(*acl)) : std::nullopt;
  }
  void set_workspace(bool connected, std::string name) {
    workspace_ = connected;
    workspace_name_ = std::move(name);
    workspace_changed_.emit();
  }
  void set_user(std::string name, std::vector<std::uint8_t> avatar) {
    name_ = std::move(name);
    avatar_ = std::move(avatar);
    ++version_;
    user_changed_.emit();
  }

 private:
  sigc::signal<void()> user_changed_;
  sigc::signal<void()> workspace_changed_;
};

// Role values of the default role bits: root 1, admin 2, user 3.
inline constexpr std::int64_t kRootBit = 1 << 1;
inline constexpr std::int64_t kAdminBit = 1 << 2;
inline constexpr std::int64_t kUserBit = 1 << 3;

}  // namespace test
