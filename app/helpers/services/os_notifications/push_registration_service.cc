/*
 * Sends this installation's endpoint to the server through the notification use cases and takes it
 * back at sign-out. Binding and a language change share one path: find or create the endpoint,
 * register it with the current language, platform and version, then remember it in endpoint_.
 * Sign-out reads that field to learn what to withdraw, so an endpoint whose registration failed is
 * not stored there.
 */
#include "app/helpers/services/os_notifications/push_registration_service.h"

#include <sys/random.h>

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr const char* kLog = "PushRegistration";

}  // namespace

// getrandom may deliver fewer bytes than asked for, so the loop requests the remainder until
// `filled` reaches `count`.
std::vector<unsigned char> secure_random_bytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered anything; the same remainder is
      // requested again.
      if (errno == EINTR) continue;
      throw std::runtime_error("no secure random source");
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

PushRegistrationService& PushRegistrationService::instance() {
  return ServiceLocator::instance().get<PushRegistrationService>();
}

Task<void> PushRegistrationService::bind_session() {
  push_active_ = false;
  if (!env_.use_cases || !env_.use_cases()) co_return;
  auto bind = bind_desktop_presence();
  co_await std::move(bind);
}

// A missing signed_in callback counts as signed out, and nothing is sent.
Task<void> PushRegistrationService::refresh_language() {
  if (!env_.signed_in || !env_.signed_in()) co_return;
  if (!env_.use_cases || !env_.use_cases()) co_return;
  auto bind = bind_desktop_presence();
  co_await std::move(bind);
}

Task<void> PushRegistrationService::bind_desktop_presence() {
  const std::string platform = env_.platform ? env_.platform() : std::string();
  if (platform.empty()) co_return;
  // The exception is kept here and logged after the try block; callers of a failed bind see a
  // normal return.
  std::exception_ptr failure;
  try {
    auto make = desktop_install_endpoint();
    std::string endpoint = co_await std::move(make);
    NotificationsUseCases* uc = env_.use_cases ? env_.use_cases() : nullptr;
    if (!uc) throw std::runtime_error("notification use cases are not registered");
    const std::string language = env_.language ? env_.language() : std::string("en");
    const std::string version = env_.version ? env_.version() : std::string();
    auto call = uc->register_push_device(endpoint, language, platform, version);
    co_await std::move(call);
    endpoint_ = std::move(endpoint);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    log_diagnostic(kLog, "PushRegistrationService.bind desktop failed: " + describe_failure(failure));
}

Task<std::string> PushRegistrationService::desktop_install_endpoint() {
  if (env_.stored_install_id) {
    const std::optional<std::string> stored = env_.stored_install_id();
    // A blank stored id counts as absent and leads to a new one.
    if (stored && !text::trim(*stored).empty()) co_return text::trim(*stored);
  }
  const std::vector<unsigned char> bytes = env_.random_bytes ? env_.random_bytes() : secure_random_bytes();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (unsigned char b : bytes) {
    // High half first: byte 0xAF becomes "af", so sixteen bytes give 32 digits.
    digits.push_back(kHex[b >> 4]);
    digits.push_back(kHex[b & 0x0f]);
  }
  std::string endpoint = "desktop:" + (env_.platform ? env_.platform() : std::string()) + ":" + digits;
  if (!env_.store_install_id) throw std::runtime_error("no preferences store");
  auto store = env_.store_install_id(endpoint);
  const bool stored = co_await std::move(store);
  (void)stored;
  co_return endpoint;
}

Task<void> PushRegistrationService::clear_session() {
  push_active_ = false;
  // The field is emptied before the request is awaited, so a second call meanwhile finds nothing
  // to withdraw and a new bind is not erased afterwards.
  std::optional<std::string> endpoint = std::move(endpoint_);
  endpoint_.reset();
  if (!endpoint || endpoint->empty()) co_return;
  NotificationsUseCases* uc = env_.use_cases ? env_.use_cases() : nullptr;
  if (!uc) co_return;
  try {
    auto call = uc->unregister_push_device(*endpoint);
    co_await std::move(call);
  } catch (...) {
    // The withdrawal is best effort.
  }
}

void PushRegistrationService::drop_local() {
  push_active_ = false;
  endpoint_.reset();
}

}  // namespace app
