/*
 * Loads the translation files into lookup tables and turns keys into texts. change_language()
 * reads the files through run_blocking() and hands their contents to load(), which fills flat_
 * with one text per key for the chosen language and variants_ with the texts of every code.
 * translate() reads flat_ and fills placeholders; translate_variant() reads variants_ first. Both
 * tables are replaced together, and only after a load that succeeded in full.
 */
#include "app/helpers/services/localizations/translator.h"

#include <glib.h>

#include <functional>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/io/diagnostics.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// A member's value as text; null gives nothing.
std::optional<std::string> value_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Objects are searched by language code, then "en"; arrays are read by the language's index. For
// Russian, {"ru": null, "en": "Save"} gives "Save". When no text is found the key itself becomes
// the text, and as the table then has an entry, translate() does not report it as missing.
std::string flat_text(const std::string& key, const Json& value, const Language& language) {
  if (value.is_object()) {
    for (const char* code : {language.code.c_str(), "en"}) {
      auto it = value.find(code);
      if (it != value.end()) {
        if (auto text = value_text(*it)) return *text;
      }
    }
    return key;
  }
  if (value.is_array()) {
    const auto index = static_cast<std::size_t>(language.index);
    if (index < value.size()) {
      if (auto text = value_text(value[index])) return *text;
    }
    return key;
  }
  return key;
}

void replace_all(std::string& text, const std::string& pattern, const std::string& replacement) {
  // find() matches an empty pattern at every position, so the loop would not end.
  if (pattern.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::string::npos) {
    text.replace(pos, pattern.size(), replacement);
    // Skips the inserted text: a value that contains its own placeholder, such as "{n}" for {n},
    // would otherwise be replaced forever.
    pos += replacement.size();
  }
}

}  // namespace

Translator::Translator(std::filesystem::path lang_dir) : lang_dir_(std::move(lang_dir)) {}

const std::vector<std::string>& Translator::file_names() {
  static const std::vector<std::string> names = {
      "01_csv_tr.json",   "1_button_tr.json", "1_general_tr.json",     "1_auth_tr.json",
      "1_admin_tr.json",  "1_units_tr.json",  "1_products_tr.json",    "1_profile_tr.json",
      "1_report_tr.json", "tools_tr.json",    "1_ws_features_tr.json", "1_support_tr.json"};
  return names;
}

Task<bool> Translator::change_language(Language language) {
  std::vector<std::filesystem::path> paths;
  for (const auto& name : file_names()) paths.push_back(lang_dir_ / name);
  using Files = std::vector<std::optional<std::string>>;
  // The job owns a copy of the paths and touches no member of the translator while it reads.
  std::function<Files()> job = [paths] {
    Files out;
    for (const auto& path : paths) {
      try {
        out.push_back(read_file(path));
      } catch (const std::exception&) {
        out.push_back(std::nullopt);  // unreadable counts as missing
      }
    }
    return out;
  };
  Files files = co_await run_blocking<Files>(std::move(job));
  co_return load(language, files);
}

// Builds both tables in locals, so an early return leaves the previous language working. Missing
// files are skipped as long as one is present. When two files define the same key, the text from
// the later one in the list wins.
bool Translator::load(const Language& language, const std::vector<std::optional<std::string>>& files) {
  std::unordered_map<std::string, std::string> flat;
  std::unordered_map<std::string, std::map<std::string, std::string>> variants;
  int used = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) continue;
    const std::string name = i < file_names().size() ? file_names()[i] : std::to_string(i);
    // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
    // next test catches it as well as a wrong root type.
    Json doc = Json::parse(*files[i], nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
      // A malformed file fails the whole load: the tables stay as they were.
      log_problem("Translator", "translation file " + name + " is not a JSON object");
      return false;
    }
    ++used;
    for (const auto& [key, value] : doc.items()) {
      flat[key] = flat_text(key, value, language);
      if (value.is_object()) {
        std::map<std::string, std::string> by_code;
        // Null becomes an empty string here, which translate_variant() treats as absent.
        for (const auto& [code, text] : value.items()) by_code[code] = value_text(text).value_or("");
        variants[key] = std::move(by_code);
      }
    }
  }
  if (used == 0) {
    log_problem("Translator", "No translation files found by pattern *_tr.json in assets/lang/.");
    return false;
  }
  flat_ = std::move(flat);
  variants_ = std::move(variants);
  language_ = language;
  loaded_ = true;
  return true;
}

// Also true for a key whose entry had no usable text and stands for itself.
bool Translator::has_key(std::string_view key) const {
  return flat_.count(std::string(key)) > 0;
}

std::string Translator::key_words(std::string_view key) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = key.find('_', start);
    const std::string_view piece = key.substr(start, end == std::string_view::npos ? end : end - start);
    // An empty piece, from an empty key or a leading, trailing or doubled underscore, returns the
    // key unchanged: "a__b" stays "a__b".
    if (piece.empty()) return std::string(key);
    if (!out.empty()) out.push_back(' ');
    out.push_back(g_ascii_toupper(piece.front()));
    out.append(piece.substr(1));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string Translator::translate(std::string_view key, const std::vector<TrParam>& params) const {
  std::string text;
  auto it = flat_.find(std::string(key));
  if (it != flat_.end()) {
    text = it->second;
  } else {
    text = key_words(key);
    // Called on each failed lookup, so dropping repeats is up to the callback.
    if (on_missing_) on_missing_(std::string(key));
  }
  return fill(std::move(text), params);
}

std::string Translator::fill(std::string text, const std::vector<TrParam>& params) {
  for (const auto& param : params) replace_all(text, "{" + param.name + "}", param.value);
  return text;
}

// Gives the text in a language other than the loaded one, with its placeholders left unfilled.
// Keys whose value was not an object have no variants and get the loaded language's text.
std::string Translator::translate_variant(std::string_view key, std::string_view code) const {
  auto it = variants_.find(std::string(key));
  if (it != variants_.end()) {
    for (std::string_view wanted : {code, std::string_view("en")}) {
      auto text = it->second.find(std::string(wanted));
      if (text != it->second.end() && !text->second.empty()) return text->second;
    }
  }
  return translate(key);
}

}  // namespace app
