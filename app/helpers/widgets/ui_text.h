// UiText: a text handed to a kit widget, either a translation key (looked up
// when shown) or plain text (shown exactly as given). Text from the server or
// the user is always plain: it never goes through the lookup and is never
// read as Pango markup.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

class UiText {
 public:
  UiText() = default;

  static UiText key(std::string_view key, std::vector<TrParam> params = {}) {
    return UiText(std::string(key), true, std::move(params));
  }
  static UiText plain(std::string text) { return UiText(std::move(text), false, {}); }

  // The text to show now (a key is looked up in the current language).
  std::string resolve() const { return is_key_ ? tr_lookup(value_, params_) : value_; }

  bool is_key() const noexcept { return is_key_; }
  bool empty() const noexcept { return value_.empty(); }
  const std::string& value() const noexcept { return value_; }

 private:
  UiText(std::string value, bool is_key, std::vector<TrParam> params)
      : value_(std::move(value)), is_key_(is_key), params_(std::move(params)) {}

  std::string value_;
  bool is_key_ = false;
  std::vector<TrParam> params_;
};

}  // namespace app
