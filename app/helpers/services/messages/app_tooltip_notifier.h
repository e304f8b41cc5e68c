// AppTooltipNotifier: the pop-up notices. Screens never show a raw error;
// they hand it (with a fallback message key) or an event key here. Every
// notice is titled by its status, written to the diagnostic and support
// logs and queued on the one snack-bar queue of the window.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message.h"
#include "app/helpers/services/messages/app_message_resolver.h"

namespace app {

class AppTooltipNotifier {
 public:
  static constexpr std::chrono::milliseconds kDisplayTime{3000};

  AppTooltipNotifier(const AppMessageResolver& resolver, const Translator& translator, SnackBarQueue& queue,
                     SupportLogSink support_log = {});

  void set_support_log(SupportLogSink sink) { support_log_ = std::move(sink); }

  // None of these throws.
  void show_resolved(const ResolvedAppMessage& message);
  void show_error_text(std::string text);
  void show_event(const std::string& key);
  // `more`, when given, follows the failure's text in the same notice.
  void show_error_from_exception(const std::exception_ptr& error,
                                 std::string_view fallback_key = kUnknownErrorKey,
                                 std::string_view more = {});

  // The title key of a status: "msg_error", "msg_info", "msg_warning".
  static std::string_view title_key(AppMessageStatus status);

 private:
  const AppMessageResolver& resolver_;
  const Translator& translator_;
  SnackBarQueue& queue_;
  SupportLogSink support_log_;
};

}  // namespace app
