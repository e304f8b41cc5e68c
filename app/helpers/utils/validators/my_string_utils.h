#pragma once

#include <string>
#include <string_view>

namespace app {

// E-mail syntax checks shared by the sign-in forms and the requisite dialogs.
class MyStringUtils {
 public:
  // Trimmed and lower-cased.
  static std::string normalize_email(std::string_view text);

  // Syntax only: nothing is looked up. Labels may be Unicode (Cyrillic domains
  // pass) and lengths count code points.
  static bool is_email(std::string_view text);

  // A valid address whose domain is one of the Russian zones.
  static bool is_russian_domain_email(std::string_view text);
};

}  // namespace app
