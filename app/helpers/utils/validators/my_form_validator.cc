/*
 * Keeps a form's fields and server errors, and decides what message each field shows and whether
 * the form passes. All checks of a field go through run(), which puts a stored server error first,
 * then the required check, then the field's validators in order. validate_form() applies it to the
 * fields, has the attached view show the results and sends one text to the error notice. Fields
 * and errors are held in separate vectors searched by name, so an error can exist for a name that
 * is no field.
 */
#include "app/helpers/utils/validators/my_form_validator.h"

#include <algorithm>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

namespace {

std::string error_text(const FieldError& error) {
  if (const auto* text = std::get_if<std::string>(&error)) return *text;
  const auto& list = std::get<std::vector<std::string>>(error);
  // An empty list shows as its text form, as the server's reply printed it.
  return list.empty() ? std::string("[]") : list.front();
}

}  // namespace

MyFormValidator::MyFormValidator(ErrorNotice show_error) : show_error_(std::move(show_error)) {}

std::string MyFormValidator::capitalize_words(std::string_view name) {
  const icu::UnicodeString source = text::to_unicode(name);
  icu::UnicodeString result;
  int32_t start = 0;
  // The end position counts as a last separator, so the final word is handled in the loop too. For
  // "last name" the words start at 0 and 5, then start becomes 10, past the length of 9, and the
  // loop ends. Repeated spaces are kept because an empty word adds nothing but its space.
  while (start <= source.length()) {
    int32_t space = source.indexOf(u' ', start);
    if (space < 0) space = source.length();
    if (space > start) {
      // Moves by one code point, so a first letter stored as a surrogate pair is upper-cased
      // whole.
      const int32_t rest = source.moveIndex32(start, 1);
      result += text::to_upper(icu::UnicodeString(source, start, rest - start));
      result += text::to_lower(icu::UnicodeString(source, rest, space - rest));
    }
    if (space < source.length()) result += u' ';
    start = space + 1;
  }
  return text::to_utf8(result);
}

void MyFormValidator::add_field(std::string name, std::shared_ptr<TextController> controller,
                                std::vector<std::shared_ptr<const FieldValidator>> validators,
                                std::optional<std::string> label) {
  // The name is copied, not moved, because capitalize_words() and the search below still read it.
  Field field{name, std::move(controller), std::move(validators),
              label ? std::move(*label) : capitalize_words(name)};
  const auto it =
      std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == name; });
  if (it != fields_.end()) {
    *it = std::move(field);
  } else {
    fields_.push_back(std::move(field));
  }
}

const MyFormValidator::Field* MyFormValidator::find(std::string_view name) const {
  const auto it =
      std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == name; });
  return it == fields_.end() ? nullptr : &*it;
}

const FieldError* MyFormValidator::find_error(std::string_view name) const {
  const auto it =
      std::find_if(errors_.begin(), errors_.end(), [&](const auto& e) { return e.first == name; });
  return it == errors_.end() ? nullptr : &it->second;
}

std::shared_ptr<TextController> MyFormValidator::get_controller(std::string_view name) const {
  const Field* field = find(name);
  return field ? field->controller : nullptr;
}

std::optional<std::string> MyFormValidator::run(const Field& field,
                                                std::optional<std::string_view> value) const {
  // A server error for the field wins until the errors are cleared.
  if (const FieldError* error = find_error(field.name)) return error_text(*error);
  // Null and empty values both skip the validators and end in the required message, so every
  // registered field is mandatory here, and a validator's own leniency towards empty text has no
  // effect.
  if (value && !value->empty()) {
    for (const auto& validator : field.validators) {
      if (!validator) continue;
      if (auto message = validator->validate(value)) return message;
    }
    return std::nullopt;
  }
  return field.label + " is required";
}

std::optional<std::string> MyFormValidator::validate_field(std::string_view name,
                                                           std::optional<std::string_view> value) const {
  const Field* field = find(name);
  return field ? run(*field, value) : std::nullopt;
}

MyFormValidator::Validation MyFormValidator::get_validation(std::string_view name) const {
  if (!find(name)) return {};
  // The lambda owns a copy of the name, since the caller's view may be gone by the time it runs.
  // The field is looked up again on each call, so a field registered later under the same name is
  // the one checked.
  return [this, name = std::string(name)](std::optional<std::string_view> value) {
    return validate_field(name, value);
  };
}

void MyFormValidator::add_errors(const std::vector<std::pair<std::string, FieldError>>& errors) {
  for (const auto& entry : errors) {
    const std::string& name = entry.first;
    const FieldError& error = entry.second;
    const auto it =
        std::find_if(errors_.begin(), errors_.end(), [&](const auto& e) { return e.first == name; });
    if (it != errors_.end()) {
      it->second = error;
    } else {
      errors_.emplace_back(name, error);
    }
  }
}

void MyFormValidator::clear_errors() {
  errors_.clear();
}

std::vector<std::pair<std::string, std::string>> MyFormValidator::get_data() const {
  std::vector<std::pair<std::string, std::string>> data;
  data.reserve(fields_.size());
  for (const Field& field : fields_) {
    // A field without a controller still gets an entry, with empty text.
    data.emplace_back(field.name, field.controller ? field.controller->text() : std::string());
  }
  return data;
}

std::optional<std::string> MyFormValidator::first_error_text() const {
  for (const auto& [name, error] : errors_) {
    std::string text = error_text(error);
    // An empty server text is passed over here, yet run() still returns it as a message, so it
    // fails its field without giving the notice anything to show.
    if (!text.empty()) return text;
  }
  // Reached only when no server error has text. Fields are then checked in registration order, and
  // the first non-empty message is taken.
  for (const auto& [name, text] : get_data()) {
    const Field* field = find(name);
    auto message = field ? run(*field, text) : std::nullopt;
    if (message && !message->empty()) return message;
  }
  return std::nullopt;
}

bool MyFormValidator::validate_form(bool consume_error) {
  // Stored before the view is called, so consume_error() already answers the new value during
  // show_field_errors().
  consume_error_ = consume_error;
  bool valid = false;
  if (view_) {
    // Entries of `errors` for names that are no field never fail the form.
    valid = std::none_of(fields_.begin(), fields_.end(), [this](const Field& field) {
      return run(field,
                 field.controller ? std::optional<std::string_view>(field.controller->text()) : std::nullopt)
          .has_value();
    });
    // Called whether or not the form passed, so that messages of fields that are now valid can go
    // away. none_of stops at the first failing field, so the view has to work out each field's
    // result itself.
    view_->show_field_errors();
  }
  // Also reached without a view, where valid is still false: the notice can then appear even
  // though no field was checked above.
  if (!valid && show_error_) {
    if (auto text = first_error_text()) show_error_(*text);
  }
  return valid;
}

void MyFormValidator::reset_form() {
  if (view_) view_->reset_fields();
}

void MyFormValidator::clear_form_data() {
  for (const Field& field : fields_) {
    if (field.controller) field.controller->set_value({});
  }
  // Without a view this does nothing, but the texts and server errors are still cleared.
  reset_form();
  clear_errors();
}

}  // namespace app
