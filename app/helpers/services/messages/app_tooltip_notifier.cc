/*
 * Turns resolved messages into snack bars and queues them. Errors and events first go through the
 * resolver and then meet in show_resolved, which logs the notice, translates its title and picks
 * its style. Plain error text enters show_resolved directly, without a key.
 */
#include "app/helpers/services/messages/app_tooltip_notifier.h"

#include "app/helpers/services/io/diagnostics.h"

namespace app {

// Resolver, translator and queue are held by reference and must outlive the notifier.
AppTooltipNotifier::AppTooltipNotifier(const AppMessageResolver& resolver, const Translator& translator,
                                       SnackBarQueue& queue, SupportLogSink support_log)
    : resolver_(resolver), translator_(translator), queue_(queue), support_log_(std::move(support_log)) {}

std::string_view AppTooltipNotifier::title_key(AppMessageStatus status) {
  switch (status) {
    case AppMessageStatus::error:
      return "msg_error";
    case AppMessageStatus::warn:
      return "msg_warning";
    case AppMessageStatus::info:
      break;
  }
  return "msg_info";
}

// The logs are written before the bar is built, so a notice that then fails to queue has still
// left its trace. A std::exception on the way is logged and goes no further.
void AppTooltipNotifier::show_resolved(const ResolvedAppMessage& message) {
  try {
    const std::string status(app_message_status_upper(message.status));
    const std::string key = message.key.value_or("no_key");
    log_diagnostic("AppTooltip", "SNACKBAR [" + status + "] key=" + key + "  text=\"" + message.text + "\"");
    if (support_log_) {
      try {
        support_log_("snackbar", "[" + status + "] " + key + ": " + message.text,
                     "UI popup. Server body is in the preceding RES.");
      } catch (...) {
        // Best effort: the notice is still shown.
      }
    }
    SnackBar bar;
    // Only the title is translated here; the message text arrives ready to show.
    bar.title = translator_.translate(title_key(message.status));
    bar.message = message.text;
    bar.duration = kDisplayTime;
    switch (message.status) {
      case AppMessageStatus::error:
        bar.style = SnackBarStyle::error;
        break;
      case AppMessageStatus::info:
        bar.style = SnackBarStyle::info;
        break;
      case AppMessageStatus::warn:
        bar.style = SnackBarStyle::warn;
        break;
    }
    queue_.show(std::move(bar));
  } catch (const std::exception& e) {
    log_problem("AppTooltip", std::string("cannot show a notice: ") + e.what());
  }
}

void AppTooltipNotifier::show_error_text(std::string text) {
  show_resolved(ResolvedAppMessage{AppMessageStatus::error, std::move(text), std::nullopt});
}

void AppTooltipNotifier::show_event(const std::string& key) {
  // Unknown events and those not meant for view end here without a notice or a log entry.
  if (auto message = resolver_.resolve_event(key)) show_resolved(*message);
}

// The added text is appended after resolving, so the resolver's log has the failure's text alone
// while the snack-bar log has both.
void AppTooltipNotifier::show_error_from_exception(const std::exception_ptr& error,
                                                   std::string_view fallback_key, std::string_view more) {
  try {
    ResolvedAppMessage message = resolver_.resolve_error(error, fallback_key);
    if (!more.empty()) {
      message.text += '\n';
      message.text += more;
    }
    show_resolved(message);
  } catch (const std::exception& e) {
    log_problem("AppTooltip", std::string("cannot resolve an error: ") + e.what());
  }
}

}  // namespace app
