/*
 * Turns the runner's callback-style channel replies into awaitable results and uses them to run
 * the OAuth window. open_desktop_oauth_browser calls DesktopWindowChannel::invoke, which awaits a
 * ChannelCall, then sorts the reply into an address, a closed window or unavailable. ChannelCall
 * and its reply callback share one State, which covers replies that come at once, late or twice.
 * State has no lock, so replies must arrive on the thread that runs the awaiting coroutine.
 */
#include "app/helpers/oauth/desktop_oauth_browser.h"

#include <glib.h>

#include <coroutine>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

namespace emb = quenlo::embedding;

// Awaits one call on the channel. The reply may come after the awaiting
// frame is gone; it then finds the state marked and does nothing.
class ChannelCall {
 public:
  ChannelCall(emb::MethodChannel* channel, std::string method, emb::EncodableValue arguments)
      : channel_(channel), method_(std::move(method)), arguments_(std::move(arguments)) {}
  ~ChannelCall() {
    // Runs when the awaiting frame is destroyed; without the mark a late reply would resume a dead
    // coroutine handle.
    if (state_) state_->gone = true;
  }
  ChannelCall(const ChannelCall&) = delete;
  ChannelCall& operator=(const ChannelCall&) = delete;

  // With no channel the coroutine never suspends, and await_resume finds no result and answers
  // "not implemented".
  bool await_ready() const noexcept { return channel_ == nullptr; }
  bool await_suspend(std::coroutine_handle<> waiter) {
    state_->waiter = waiter;
    // The callback holds its own reference, so State outlives this object if the reply comes
    // later.
    std::shared_ptr<State> state = state_;
    channel_->invoke_method(method_, arguments_, [state](emb::MethodResult result) {
      // Only the first reply counts; a second one must not resume the coroutine again.
      if (state->gone || state->result) return;
      state->result = std::move(result);
      // A reply given inside invoke_method finds `suspended` still false and only stores its
      // result. Resuming there could destroy this object while await_suspend is still running;
      // returning false below continues the coroutine instead.
      if (state->suspended) state->waiter.resume();
    });
    if (state_->result) return false;  // answered inside the call
    state_->suspended = true;
    return true;
  }
  emb::MethodResult await_resume() {
    if (!state_->result) return emb::MethodResult::not_implemented();
    // Moves the result out, so one ChannelCall serves a single co_await.
    return std::move(*state_->result);
  }

 private:
  struct State {
    std::coroutine_handle<> waiter;
    std::optional<emb::MethodResult> result;
    bool suspended = false;
    bool gone = false;
  };
  emb::MethodChannel* channel_;
  std::string method_;
  emb::EncodableValue arguments_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

bool parses_as_address(const std::string& text) {
  GError* error = nullptr;
  // g_uri_parse accepts absolute URIs only, so a bare path or a text without a scheme fails. The
  // returned reference is owned here and released below.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
  if (error) g_error_free(error);
  if (!uri) return false;
  g_uri_unref(uri);
  return true;
}

DesktopOAuthBrowserResult unavailable(const std::string& why) {
  // The reason goes to the debug log only; the caller sees just the flag.
  g_debug("openNativeOAuthBrowser failed: %s\n", why.c_str());
  return DesktopOAuthBrowserResult{std::nullopt, true};
}

}  // namespace

DesktopWindowChannel::DesktopWindowChannel(emb::BinaryMessenger::Endpoint* endpoint) {
  if (endpoint) channel_ = std::make_unique<emb::MethodChannel>(*endpoint, kChannel);
}

DesktopWindowChannel::~DesktopWindowChannel() = default;

Task<emb::MethodResult> DesktopWindowChannel::invoke(std::string method, emb::EncodableValue arguments) {
  // Lives in this coroutine's frame across the wait, so destroying the task also marks the call as
  // gone.
  ChannelCall call(channel_.get(), std::move(method), std::move(arguments));
  emb::MethodResult result = co_await call;
  co_return result;
}

void DesktopWindowChannel::set_event_handler(EventHandler handler) {
  if (!channel_) return;
  // An empty std::function throws when called, so it clears the channel's handler instead of being
  // wrapped below.
  if (!handler) {
    channel_->set_method_call_handler({});
    return;
  }
  channel_->set_method_call_handler(
      [handler = std::move(handler)](const emb::MethodCall& call,
                                     std::unique_ptr<emb::MethodResponder> responder) {
        // Answered before the handler runs, so the runner's reply does not depend on how long the
        // handler takes or whether it throws.
        responder->success();
        handler(call);
      });
}

Task<DesktopOAuthBrowserResult> open_desktop_oauth_browser(DesktopWindowChannel* channel, std::string url,
                                                           std::string redirect_uri, std::string title) {
  const std::string page = text::trim(url);
  if (page.empty() || !channel) co_return DesktopOAuthBrowserResult{std::nullopt, true};
  emb::EncodableMap arguments{
      {emb::EncodableValue(std::string("url")), emb::EncodableValue(page)},
      {emb::EncodableValue(std::string("redirectUri")), emb::EncodableValue(redirect_uri)},
      {emb::EncodableValue(std::string("title")), emb::EncodableValue(title)}};
  auto call = channel->invoke("openOAuth", emb::EncodableValue(std::move(arguments)));
  emb::MethodResult answer = co_await std::move(call);
  if (answer.kind == emb::MethodResult::Kind::kNotImplemented)
    co_return DesktopOAuthBrowserResult{std::nullopt, true};
  if (answer.kind == emb::MethodResult::Kind::kError) {
    co_return unavailable(answer.error.code + ": " + answer.error.message.value_or(""));
  }
  const std::string* text = answer.value.get_if<std::string>();
  // A missing, non-string or empty value means the window was closed: the default result has no
  // address and `unavailable` false.
  if (!text || text->empty()) co_return DesktopOAuthBrowserResult{};
  if (!parses_as_address(*text)) co_return unavailable("the runner's answer is no address");
  co_return DesktopOAuthBrowserResult{*text, false};
}

}  // namespace app
