// The interface languages: English (position 0) and Russian (position 1).
// The position selects the element of list-valued translation entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"

namespace app {

class LocalStorage;

struct Language {
  std::string code;           // the locale's language code: "en", "ru"
  std::string language_name;  // "English", "Russian"
  int index = 0;
  bool is_rtl = false;

  std::string to_string() const;
  friend bool operator==(const Language&, const Language&) = default;

  static const std::vector<Language>& languages();
  static std::vector<std::string> codes();
  // The supported language of a locale's language code ("ru_RU.UTF-8",
  // "ru-RU", "ru"), or nothing.
  static std::optional<Language> find_from_locale(std::string_view locale);
  // The language with the code, or the first one.
  static Language from_code(std::string_view code);
};

// The language code of a locale name: "ru_RU.UTF-8" -> "ru", "C" -> "c".
std::string locale_language_code(std::string_view locale);

// The language to use: a supported stored code as is; else the first
// supported system locale; else the main locale's language when supported;
// else English. `store` tells whether the choice must be stored.
struct LanguageChoice {
  Language language;
  bool store = false;
};
LanguageChoice choose_language(const std::optional<std::string>& stored_code,
                               const std::vector<std::string>& system_locales, std::string_view main_locale);

// The user's preferred locales, most wanted first (from GLib's view of
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG).
std::vector<std::string> system_locales();

// Chooses the language as above from the preferences and the system, and
// stores it when it was not the stored choice. Never fails.
Task<Language> init_language(LocalStorage& storage);

}  // namespace app
