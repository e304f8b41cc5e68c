// Choosing the language of an error message.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/errors/api_exception.h"

namespace app {

// "en" for a language code starting with "en" in any case, "ru" otherwise.
std::string normalize_app_error_locale(std::string_view language);

// Reads the current UI language for error messages. The shell supplies one
// backed by the theme's language; a reader that throws gives "ru".
using AppErrorLocaleReader = std::function<std::string()>;
std::string read_app_error_locale(const AppErrorLocaleReader& reader) noexcept;

// The text for `locale`: an exact language match at once, else the English
// or Russian text, then the first item's text, then "".
std::string pick_localized_text(const std::vector<AppErrorText>& texts, std::string_view locale);

}  // namespace app
