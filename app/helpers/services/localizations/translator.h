// Translator: the tables behind every visible text. One flat table (key to
// text) for the current language and one variant table (key to a map from a
// code such as "en", "ru" or "csv" to a text), loaded from the translation
// files in assets/lang/ ("*_tr.json"), a later file overriding an earlier one.
//
// Screens reach it through tr() (localization_extension.h). Only keys are
// looked up. A text that cannot be a key (it holds blanks,
// "@", letters outside ASCII...) is data that slipped in and is returned
// unchanged, never turned into words.
#pragma once

#include <concepts>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/services/localizations/language.h"

namespace app {

// A parameter value in its text form.
struct TrArg {
  std::string text;

  TrArg(const char* value) : text(value ? value : "") {}
  TrArg(std::string value) : text(std::move(value)) {}
  TrArg(std::string_view value) : text(value) {}
  template <std::integral T>
  TrArg(T value) : text(std::is_same_v<T, bool> ? (value ? "true" : "false") : std::to_string(value)) {}
};

// A named parameter, written in texts as {name}.
struct TrParam {
  std::string name;
  std::string value;

  TrParam(std::string_view param_name, TrArg param_value)
      : name(param_name), value(std::move(param_value.text)) {}
};

class Translator {
 public:
  using MissingKeyListener = std::function<void(const std::string& key)>;

  // `lang_dir` is the bundle's assets/lang directory.
  explicit Translator(std::filesystem::path lang_dir);

  // The translation files in load order.
  static const std::vector<std::string>& file_names();

  // Loads the tables of `language` from the files. Missing files are
  // skipped; a malformed file is logged and skipped. With no file loaded the
  // tables stay as they were and the answer is false.
  Task<bool> change_language(Language language);
  // The same from file contents given in load order (nothing = missing).
  bool load(const Language& language, const std::vector<std::optional<std::string>>& files);

  // The text of `key` with every {name} of the parameters replaced, in order.
  // A missing key gives its words (see key_words) and is reported to the
  // missing-key listener.
  std::string translate(std::string_view key, const std::vector<TrParam>& params = {}) const;
  // The variant of `key` for `code`, else its "en" variant, else translate.
  std::string translate_variant(std::string_view key, std::string_view code) const;

  bool has_key(std::string_view key) const;
  bool loaded() const noexcept { return loaded_; }
  const Language& language() const noexcept { return language_; }

  // Recording of missing keys is for debugging only; off unless set.
  void set_missing_key_listener(MissingKeyListener listener) { on_missing_ = std::move(listener); }

  // "ws_nav_reports" -> "Ws Nav Reports"; a key with an empty piece (empty,
  // leading, trailing or doubled "_") is returned as is.
  static std::string key_words(std::string_view key);
  // Every {name} of the parameters replaced, in order.
  static std::string fill(std::string text, const std::vector<TrParam>& params);

 private:
  std::filesystem::path lang_dir_;
  Language language_ = Language::languages().front();
  bool loaded_ = false;
  std::unordered_map<std::string, std::string> flat_;
  std::unordered_map<std::string, std::map<std::string, std::string>> variants_;
  MissingKeyListener on_missing_;
};

}  // namespace app
