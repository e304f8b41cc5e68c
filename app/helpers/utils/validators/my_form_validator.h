#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/helpers/utils/validators/field_validators.h"
#include "app/helpers/utils/validators/text_controller.h"

namespace app {

// What the form's view does for the registry while the form is shown.
class FormView {
 public:
  virtual ~FormView() = default;
  // Shows each field's current validation result under the field.
  virtual void show_field_errors() = 0;
  virtual void reset_fields() = 0;
};

// A server's message for a field: a text, or a list whose first element is
// shown.
using FieldError = std::variant<std::string, std::vector<std::string>>;

// The fields of one form, their validators and the errors the server gave
// them. Owned by the form's controller; the view attaches itself while the
// form is shown and uses get_validation() as each field's validator.
class MyFormValidator {
 public:
  using Validation = std::function<std::optional<std::string>(std::optional<std::string_view>)>;
  using ErrorNotice = std::function<void(const std::string& text)>;

  // `show_error` puts up the error notice of a failed validate_form().
  explicit MyFormValidator(ErrorNotice show_error = {});

  // Without a label, the field name with each word capitalised ("email" is
  // "Email"). Registering a name again replaces that field in place.
  void add_field(std::string name, std::shared_ptr<TextController> controller,
                 std::vector<std::shared_ptr<const FieldValidator>> validators,
                 std::optional<std::string> label = std::nullopt);

  std::shared_ptr<TextController> get_controller(std::string_view name) const;
  // Empty when the name is not registered. The function refers to this
  // registry, so it must not outlive it.
  Validation get_validation(std::string_view name) const;
  // The field's message for `value`, none when it passes or is not registered.
  std::optional<std::string> validate_field(std::string_view name,
                                            std::optional<std::string_view> value) const;

  // Entries replace those of the same name and keep their first position.
  void add_errors(const std::vector<std::pair<std::string, FieldError>>& errors);
  void clear_errors();
  const std::vector<std::pair<std::string, FieldError>>& errors() const { return errors_; }

  // Every field's current text, in registration order.
  std::vector<std::pair<std::string, std::string>> get_data() const;

  // False when no view is attached. When the form is not valid the first
  // error text, if any, goes to the error notice.
  bool validate_form(bool consume_error = true);
  bool consume_error() const { return consume_error_; }

  void reset_form();
  // Empties every field (caret at 0), resets the form and drops the errors.
  void clear_form_data();

  // The view attaches while the form is shown and detaches before it goes.
  void attach_view(FormView* view) { view_ = view; }
  void detach_view(const FormView* view) {
    if (view_ == view) view_ = nullptr;
  }

  // The text validate_form() puts up: the first non-empty server error, else
  // the first field's message.
  std::optional<std::string> first_error_text() const;

  static std::string capitalize_words(std::string_view name);

 private:
  struct Field {
    std::string name;
    std::shared_ptr<TextController> controller;
    std::vector<std::shared_ptr<const FieldValidator>> validators;
    std::string label;
  };

  const Field* find(std::string_view name) const;
  const FieldError* find_error(std::string_view name) const;
  std::optional<std::string> run(const Field& field, std::optional<std::string_view> value) const;

  ErrorNotice show_error_;
  std::vector<Field> fields_;
  std::vector<std::pair<std::string, FieldError>> errors_;
  bool consume_error_ = true;
  FormView* view_ = nullptr;
};

}  // namespace app
