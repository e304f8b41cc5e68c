// The runner's OAuth window, reached over the window channel "quenlo/window"
// ("openOAuth"): it shows the provider's page and answers with the full
// address the provider redirected to, or with nothing when the user closed
// the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "embedding/binary_messenger.h"
#include "embedding/method_channel.h"

namespace app {

// Three outcomes: an address (the provider redirected), no address and
// available (the user closed the window), unavailable (no window could be
// shown).
struct DesktopOAuthBrowserResult {
  std::optional<std::string> callback_uri;
  bool unavailable = false;
};

// The application's end of the window channel. Without the runner's
// messenger (tests, a host without one) every call answers "not
// implemented".
class DesktopWindowChannel {
 public:
  static constexpr const char* kChannel = "quenlo/window";

  explicit DesktopWindowChannel(quenlo::embedding::BinaryMessenger::Endpoint* endpoint);
  ~DesktopWindowChannel();
  DesktopWindowChannel(const DesktopWindowChannel&) = delete;
  DesktopWindowChannel& operator=(const DesktopWindowChannel&) = delete;

  // The runner's answer, delivered on a later main-loop turn.
  Task<quenlo::embedding::MethodResult> invoke(std::string method,
                                               quenlo::embedding::EncodableValue arguments);

  // Receives the runner's events (replacing any earlier receiver; an empty
  // one removes it). Every event is answered with no value.
  using EventHandler = std::function<void(const quenlo::embedding::MethodCall& call)>;
  void set_event_handler(EventHandler handler);
  bool available() const noexcept { return channel_ != nullptr; }

 private:
  std::unique_ptr<quenlo::embedding::MethodChannel> channel_;
};

// Sends "openOAuth" with {"url", "redirectUri", "title"}. A blank page
// address, no channel, no handler on the other side or any refusal (such as
// "oauth_busy") is unavailable; an answer that does not parse as an address
// counts as a failure too.
Task<DesktopOAuthBrowserResult> open_desktop_oauth_browser(DesktopWindowChannel* channel, std::string url,
                                                           std::string redirect_uri, std::string title);

}  // namespace app
