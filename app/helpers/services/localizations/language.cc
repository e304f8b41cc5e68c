/*
 * Holds the table of supported languages and picks the one to start with. init_language() feeds
 * the stored code and GLib's locale list to choose_language(), which reduces locale names to bare
 * codes and looks them up in the table, then stores a choice that was not already stored.
 */
#include "app/helpers/services/localizations/language.h"

#include <glib.h>

#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/storage/local_storage.h"

namespace app {

const std::vector<Language>& Language::languages() {
  // The first entry is the fallback of from_code(), choose_language() and init_language(), so
  // reordering the list changes the default.
  static const std::vector<Language> list = {{"en", "English", 0, false}, {"ru", "Russian", 1, false}};
  return list;
}

std::vector<std::string> Language::codes() {
  std::vector<std::string> out;
  for (const auto& language : languages()) out.push_back(language.code);
  return out;
}

std::string Language::to_string() const {
  return "Language{locale: " + code + ", isRTL: " + (is_rtl ? "true" : "false") +
         ", languageName: " + language_name + "}";
}

// Cuts at the first separator and lowercases ASCII only, whatever the process locale: "RU-ru"
// gives "ru", "de_DE@euro" gives "de".
std::string locale_language_code(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code.push_back(g_ascii_tolower(c));
  }
  return code;
}

std::optional<Language> Language::find_from_locale(std::string_view locale) {
  const std::string code = locale_language_code(locale);
  for (const auto& language : languages()) {
    if (language.code == code) return language;
  }
  return std::nullopt;
}

Language Language::from_code(std::string_view code) {
  for (const auto& language : languages()) {
    if (language.code == code) return language;
  }
  return languages().front();
}

LanguageChoice choose_language(const std::optional<std::string>& stored_code,
                               const std::vector<std::string>& system_locales, std::string_view main_locale) {
  // The stored code must match exactly. With "fr" stored and the system locales "de_DE" and
  // "ru_RU", the search falls through to Russian with store = true, which replaces "fr".
  if (stored_code && !stored_code->empty()) {
    for (const auto& language : Language::languages()) {
      if (language.code == *stored_code) return {language, false};
    }
  }
  for (const auto& locale : system_locales) {
    if (auto found = Language::find_from_locale(locale)) return {*found, true};
  }
  if (auto found = Language::find_from_locale(main_locale)) return {*found, true};
  return {Language::languages().front(), true};
}

std::vector<std::string> system_locales() {
  std::vector<std::string> out;
  // GLib's array ends with a null pointer and belongs to GLib, so the names are copied and nothing
  // is freed.
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) out.emplace_back(*name);
  return out;
}

Task<Language> init_language(LocalStorage& storage) {
  // Set before the try block, so that an exception leaves English as a usable choice.
  LanguageChoice choice{Language::languages().front(), true};
  try {
    const auto locales = system_locales();
    choice = choose_language(storage.get_language(), locales, locales.empty() ? "" : locales.front());
  } catch (const std::exception& e) {
    log_problem("Language", std::string("cannot choose the language, using English: ") + e.what());
  }
  if (choice.store) {
    // The store has begun writing its file (a failed write is logged there);
    // what comes next needs the choice, not the file on disk, so a first
    // start does not wait for the synced write.
    Task<bool> stored = storage.set_language(choice.language.code);
    (void)stored;
  }
  co_return choice.language;
}

}  // namespace app
