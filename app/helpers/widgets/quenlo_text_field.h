// QuenloTextField: the filled single-line input of forms. It shows a
// TextController (owned by the form's controller) in a real GtkEntry and
// writes every edit back; the input formatters rewrite each edit as it
// happens, with the caret, so a phone field keeps its mask while the user
// types, deletes or pastes. A field's error (from its validator or from the
// server) is shown under it as plain text.
//
// QuenloForm connects a MyFormValidator to the form's fields while the form
// is shown: validate_form() then puts each field's message under it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/my_form_validator.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

using FieldValidation = std::function<std::optional<std::string>(std::optional<std::string_view>)>;

enum class KeyboardType { text, email, phone, number, password, url, multiline };

struct QuenloTextFieldOptions {
  UiText hint;
  std::shared_ptr<TextController> controller;  // a new one when absent
  FieldValidation validator;
  std::function<void(const std::string& text)> on_changed;
  Gtk::Widget* suffix = nullptr;  // e.g. the show-password eye (managed or the caller's)
  bool obscure_text = false;
  bool autofocus = false;
  KeyboardType keyboard_type = KeyboardType::text;
  std::vector<std::shared_ptr<const InputFormatter>> input_formatters;
};

class QuenloTextField : public Gtk::Box {
 public:
  explicit QuenloTextField(QuenloTextFieldOptions options = {});
  ~QuenloTextField() override;

  Gtk::Entry& entry() { return entry_; }
  // The filled box around the entry (and its suffix).
  Gtk::Box& fill() { return row_; }
  const std::shared_ptr<TextController>& controller() const { return controller_; }
  std::string text() const { return controller_->text(); }

  // Runs the validator on the current text and shows its message (or hides
  // the message). Answers the message.
  std::optional<std::string> validate();
  void set_error(std::optional<std::string> message);
  std::optional<std::string> error() const { return error_; }
  const MyText& error_label() const { return error_label_; }

  void set_obscure_text(bool obscure);
  void set_validator(FieldValidation validator) { options_.validator = std::move(validator); }

 private:
  void on_insert_text(const Glib::ustring& text, int* position);
  void on_delete_text(int start, int end);
  void on_entry_changed();
  void on_controller_changed();
  // Shows `value` in the entry without treating it as an edit.
  void show_value(const TextEditValue& value);
  TextEditValue entry_value() const;

  QuenloTextFieldOptions options_;
  std::shared_ptr<TextController> controller_;
  TextController::ListenerId listener_ = 0;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Entry entry_;
  MyText error_label_;
  std::optional<std::string> error_;
  bool applying_ = false;
};

// Shows a form registry's validation under its fields while it lives.
class QuenloForm : public FormView {
 public:
  QuenloForm(MyFormValidator& form, std::vector<std::pair<std::string, QuenloTextField*>> fields);
  ~QuenloForm() override;
  QuenloForm(const QuenloForm&) = delete;
  QuenloForm& operator=(const QuenloForm&) = delete;

  void show_field_errors() override;
  void reset_fields() override;

 private:
  MyFormValidator& form_;
  std::vector<std::pair<std::string, QuenloTextField*>> fields_;
};

}  // namespace app
