// PushRegistrationService: tells the server, once per sign-in and after
// every language switch, that this desktop installation receives the user's
// notifications, and tries to withdraw that when the session ends. The
// installation's endpoint is made once and kept in the preferences.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace app {

class NotificationsUseCases;

struct PushRegistrationEnvironment {
  // Null while the use cases are not registered.
  std::function<NotificationsUseCases*()> use_cases;
  std::function<bool()> signed_in;
  // "ru" or "en".
  std::function<std::string()> language;
  std::function<std::string()> platform;
  std::function<std::string()> version;
  // The stored installation id (trimmed, none when absent) and its saving,
  // which fails when the store is not open.
  std::function<std::optional<std::string>()> stored_install_id;
  std::function<Task<bool>(std::string id)> store_install_id;
  // Sixteen bytes of a secure random source.
  std::function<std::vector<unsigned char>()> random_bytes;
};

class PushRegistrationService {
 public:
  explicit PushRegistrationService(PushRegistrationEnvironment env) : env_(std::move(env)) {}

  static PushRegistrationService& instance();

  Task<void> bind_session();
  Task<void> refresh_language();
  Task<void> clear_session();
  // Forgets the registration here without telling the server.
  void drop_local();

  bool push_active() const noexcept { return push_active_; }
  const std::optional<std::string>& endpoint() const noexcept { return endpoint_; }

 private:
  Task<void> bind_desktop_presence();
  Task<std::string> desktop_install_endpoint();

  PushRegistrationEnvironment env_;
  std::optional<std::string> endpoint_;
  bool push_active_ = false;
};

// Sixteen bytes from the kernel's random source.
std::vector<unsigned char> secure_random_bytes(std::size_t count = 16);

}  // namespace app
