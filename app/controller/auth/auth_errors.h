// What the sign-in screens' controllers share: how they read a failure (its
// application code, and the text shown for it: a server's failure through
// the message resolver, anything else as the fallback message itself), the
// notice queue, texts and form values.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// The code of an ApiException, or of the one a raw gRPC failure converts
// to; nothing for any other failure.
std::optional<int> auth_failure_code(const std::exception_ptr& failure);
// The resolver's text of a server failure with `fallback_key`; the
// catalogue text of `fallback_key` for any other failure.
std::string auth_failure_text(const std::exception_ptr& failure, const std::string& fallback_key);
// The catalogue text of a message key in the current language.
std::string auth_message_text(const std::string& key);
// The interface language code in lower case.
std::string interface_language();

class AppTooltipNotifier;
// The process's notice queue.
AppTooltipNotifier& auth_notifier();
// The translation of `key` in the interface language.
std::string auth_tr(std::string_view key);
// The value of the field `name` in a form's (field, value) list; "" when absent.
std::string form_value(const std::vector<std::pair<std::string, std::string>>& data, const std::string& name);

}  // namespace app
