// How the sign-in screens read a failure: its application code, and the
// text shown for it (a server's failure through the message resolver,
// anything else as the fallback message itself).
#pragma once

#include <exception>
#include <optional>
#include <string>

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

}  // namespace app
