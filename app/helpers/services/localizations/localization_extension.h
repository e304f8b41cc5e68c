// The localization extension of texts: every visible text is a key turned
// into the current language's text by tr():
//
//   label.set_text(tr("msg_error"));
//   label.set_text(tr("issue_files_count", {{"count", files.size()}}));
//
// Only literal keys, or keys declared with TrKey, are accepted: names,
// e-mails and cell values are set as they are and never looked up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/services/localizations/translator.h"

namespace app {

// The process's translator for tr(): installed by the start-up for as long as
// this object lives. Without one, tr() gives the keys' words.
class CurrentTranslator {
 public:
  explicit CurrentTranslator(const Translator& translator);
  ~CurrentTranslator();
  CurrentTranslator(const CurrentTranslator&) = delete;
  CurrentTranslator& operator=(const CurrentTranslator&) = delete;

  static const Translator* get() noexcept;

 private:
  const Translator* previous_;
};

// A translation key held in a variable. Literal keys need no wrapper; any
// other text must be declared a key on purpose, so names, e-mails and cell
// values never go through the lookup by accident.
struct TrKey {
  explicit TrKey(std::string_view k) : key(k) {}
  std::string_view key;
};

std::string tr_lookup(std::string_view key, const std::vector<TrParam>& params);

// The localization extension of texts: tr("msg_error"),
// tr("issue_files_count", {{"count", 3}}).
template <std::size_t N>
std::string tr(const char (&key)[N], std::initializer_list<TrParam> params = {}) {
  return tr_lookup(std::string_view(key, N - 1), std::vector<TrParam>(params));
}
inline std::string tr(TrKey key, std::initializer_list<TrParam> params = {}) {
  return tr_lookup(key.key, std::vector<TrParam>(params));
}
inline std::string tr(TrKey key, const std::vector<TrParam>& params) {
  return tr_lookup(key.key, params);
}

}  // namespace app
