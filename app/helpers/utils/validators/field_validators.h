#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Turns a translation key into the text of the current language. The default
// hands the key back, so the validators work before the tables are loaded and
// in tests.
using Translate = std::function<std::string(std::string_view key)>;

// Common shape of the form field validators: an error text, or none when the
// text is acceptable. An absent text always passes; emptiness is the form's
// own required check.
class FieldValidator {
 public:
  virtual ~FieldValidator() = default;
  virtual std::optional<std::string> validate(std::optional<std::string_view> text) const = 0;
};

class MyEmailValidator : public FieldValidator {
 public:
  explicit MyEmailValidator(Translate translate = {});
  std::optional<std::string> validate(std::optional<std::string_view> text) const override;

 private:
  Translate translate_;
};

class MyRussianEmailValidator : public FieldValidator {
 public:
  explicit MyRussianEmailValidator(Translate translate = {});
  std::optional<std::string> validate(std::optional<std::string_view> text) const override;

 private:
  Translate translate_;
};

// Lengths count code points. The first failing rule wins: exact, min, max.
class MyLengthValidator : public FieldValidator {
 public:
  struct Options {
    bool short_messages = false;
    std::optional<int> min;
    std::optional<int> max;
    std::optional<int> exact;
  };

  explicit MyLengthValidator(Options options) : options_(options) {}
  std::optional<std::string> validate(std::optional<std::string_view> text) const override;

 private:
  Options options_;
};

class MyNameValidator : public FieldValidator {
 public:
  MyNameValidator(int min = 2, int max = 50) : min_(min), max_(max) {}
  std::optional<std::string> validate(std::optional<std::string_view> text) const override;

 private:
  int min_;
  int max_;
};

}  // namespace app
