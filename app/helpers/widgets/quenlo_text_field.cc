/*
 * Keeps a GTK entry and a shared text controller in step and runs edits through the input
 * formatters before the entry applies them. User edits flow from the entry's signals to the
 * controller, then to validation and the change callback; changes made on the controller come back
 * through a listener. The applying_ flag marks the field's own writes to the entry, so its
 * handlers do not take them for user edits. The form class installs validators into the fields and
 * passes the form's show and reset requests on to them.
 */
#include "app/helpers/widgets/quenlo_text_field.h"

#include <glib-object.h>

#include "app/helpers/widgets/one_line_entry.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

Gtk::InputPurpose purpose_of(KeyboardType type) {
  switch (type) {
    case KeyboardType::email:
      return Gtk::INPUT_PURPOSE_EMAIL;
    case KeyboardType::phone:
      return Gtk::INPUT_PURPOSE_PHONE;
    case KeyboardType::number:
      return Gtk::INPUT_PURPOSE_NUMBER;
    case KeyboardType::password:
      return Gtk::INPUT_PURPOSE_PASSWORD;
    case KeyboardType::url:
      return Gtk::INPUT_PURPOSE_URL;
    default:
      return Gtk::INPUT_PURPOSE_FREE_FORM;
  }
}

// Characters of a UTF-8 text, as the entry counts its positions.
int chars(const Glib::ustring& s) {
  return static_cast<int>(s.length());
}

}  // namespace

// controller_ is initialised from options_, since the parameter has been moved from by then; this
// relies on options_ being declared before it.
QuenloTextField::QuenloTextField(QuenloTextFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      options_(std::move(options)),
      controller_(options_.controller ? options_.controller : std::make_shared<TextController>()),
      error_label_(UiText(), MyTextOptions{.type = MyTextType::bodySmall, .color = CssColor("@kit_error")}) {
  add_style_class(*this, "quenlo-text-field");
  add_style_class(row_, "quenlo-text-field-fill");
  // What a tap inside the fill hits counts as the field (see
  // DismissKeyboardOnEmptyTap).
  add_style_class(row_, "kit-field-chrome");
  entry_.set_has_frame(false);
  entry_.set_hexpand(true);
  entry_.set_placeholder_text(options_.hint.resolve());
  entry_.set_visibility(!options_.obscure_text);
  // An obscured field takes the password purpose whatever its keyboard type says.
  entry_.set_input_purpose(options_.obscure_text ? Gtk::INPUT_PURPOSE_PASSWORD
                                                 : purpose_of(options_.keyboard_type));
  entry_.set_editable(true);
  // The user's and the server's text, drawn as its own characters.
  draw_own_characters(entry_);
  add_style_class(entry_, "quenlo-text-field-entry");
  row_.pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);
  if (options_.suffix) {
    options_.suffix->set_valign(Gtk::ALIGN_CENTER);
    row_.pack_end(*options_.suffix, Gtk::PACK_SHRINK);
  }
  pack_start(row_, Gtk::PACK_SHRINK);
  pack_start(error_label_, Gtk::PACK_SHRINK);
  add_style_class(error_label_, "quenlo-text-field-error");
  show_all_children();
  // A later show_all() on a parent must not reveal the label while there is no error; set_error()
  // shows it explicitly.
  error_label_.set_no_show_all(true);
  error_label_.hide();

  show_value(controller_->value());
  // Before the formatters: they see the text without its line breaks.
  keep_one_line(entry_);
  // The false connects both handlers ahead of the entry's own, while the edit can still be
  // stopped.
  entry_.signal_insert_text().connect(sigc::mem_fun(*this, &QuenloTextField::on_insert_text), false);
  entry_.signal_delete_text().connect(sigc::mem_fun(*this, &QuenloTextField::on_delete_text), false);
  entry_.signal_changed().connect(sigc::mem_fun(*this, &QuenloTextField::on_entry_changed));
  // Caret moves without a text change emit no "changed", so they reach the controller from here.
  entry_.property_cursor_position().signal_changed().connect([this] {
    if (!applying_) controller_->set_value(entry_value());
  });
  listener_ = controller_->add_listener([this] { on_controller_changed(); });
  if (options_.autofocus) {
    entry_.signal_map().connect([this] { entry_.grab_focus(); });
  }
}

QuenloTextField::~QuenloTextField() {
  // The controller is shared and may outlive the field, while the listener holds a plain this.
  controller_->remove_listener(listener_);
}

TextEditValue QuenloTextField::entry_value() const {
  return TextEditValue{entry_.get_text(), entry_.get_position()};
}

void QuenloTextField::show_value(const TextEditValue& value) {
  // The earlier flag is restored rather than cleared, so a nested call does not end the outer
  // one's protection.
  const bool was = applying_;
  applying_ = true;
  if (entry_.get_text() != value.text) entry_.set_text(value.text);
  entry_.set_position(value.caret);
  applying_ = was;
}

// Builds the text as it would be after the insertion and lets the formatters judge it. Inserting
// "9" at position 2 of "1234" proposes "12934" with the caret at 3. If they agree, the handler
// returns and the entry does the insertion itself.
void QuenloTextField::on_insert_text(const Glib::ustring& text, int* position) {
  if (applying_ || options_.input_formatters.empty()) return;
  const TextEditValue old_value = entry_value();
  Glib::ustring edited = entry_.get_text();
  const int at = std::clamp(*position, 0, chars(edited));
  edited.insert(at, text);
  TextEditValue new_value{edited, at + chars(text)};
  const TextEditValue formatted = apply_formatters(options_.input_formatters, old_value, new_value);
  if (formatted == new_value) return;
  // The formatters rewrote the edit: show their value instead of the plain
  // insertion. The entry moves the caret to *position after this handler.
  g_signal_stop_emission_by_name(entry_.gobj(), "insert-text");
  show_value(formatted);
  *position = std::clamp(formatted.caret, 0, chars(entry_.get_text()));
  controller_->set_value(TextEditValue{formatted.text, *position});
  // show_value() kept the "changed" handler quiet, so validation and the callback are run by hand,
  // after the controller has the new text.
  on_entry_changed();
}

void QuenloTextField::on_delete_text(int start, int end) {
  if (applying_ || options_.input_formatters.empty()) return;
  const TextEditValue old_value = entry_value();
  Glib::ustring edited = entry_.get_text();
  const int n = chars(edited);
  // GTK passes a negative end for "up to the end of the text". With "12345", start 2 and end -1,
  // end becomes 5 and "12" is left, caret at 2.
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, end);
  edited.erase(start, end - start);
  TextEditValue new_value{edited, start};
  const TextEditValue formatted = apply_formatters(options_.input_formatters, old_value, new_value);
  if (formatted == new_value) return;
  g_signal_stop_emission_by_name(entry_.gobj(), "delete-text");
  show_value(formatted);
  controller_->set_value(formatted);
  on_entry_changed();
}

void QuenloTextField::on_entry_changed() {
  if (applying_) return;
  const std::string now = entry_.get_text();
  if (controller_->text() != now) controller_->set_value(entry_value());
  // A shown message follows the text: it goes once the text passes.
  if (error_) validate();
  // Calling a copy keeps the callable alive even if the callback leads to the field's destruction.
  if (auto changed = options_.on_changed) changed(now);
}

void QuenloTextField::on_controller_changed() {
  if (applying_) return;
  const TextEditValue& value = controller_->value();
  // After an edit made in the entry both sides already match. Writing the caret back anyway would
  // drop the user's selection.
  if (entry_.get_text() != value.text || entry_.get_position() != value.caret) show_value(value);
}

std::optional<std::string> QuenloTextField::validate() {
  std::optional<std::string> message;
  // Without a validator the message stays empty, so the call also clears an error set from outside
  // through set_error().
  if (options_.validator) message = options_.validator(std::optional<std::string_view>(controller_->text()));
  set_error(message);
  return message;
}

void QuenloTextField::set_error(std::optional<std::string> message) {
  // An empty message counts as no error, otherwise the field would be marked invalid with nothing
  // to read under it. validate() still returns the empty string to its caller.
  if (message && message->empty()) message.reset();
  error_ = std::move(message);
  set_style_class(row_, "quenlo-text-field-invalid", error_.has_value());
  if (error_) {
    error_label_.set_value(UiText::plain(*error_));
    error_label_.show();
  } else {
    error_label_.hide();
  }
}

// Changes the visibility but leaves the input purpose the constructor chose.
void QuenloTextField::set_obscure_text(bool obscure) {
  options_.obscure_text = obscure;
  entry_.set_visibility(!obscure);
}

// Holds plain references: the form must outlive this object, and the fields must live as long as
// the form can call back. Null fields are skipped. A validator given in a field's own options is
// replaced here.
QuenloForm::QuenloForm(MyFormValidator& form, std::vector<std::pair<std::string, QuenloTextField*>> fields)
    : form_(form), fields_(std::move(fields)) {
  for (auto& [name, field] : fields_) {
    if (field) field->set_validator(form_.get_validation(name));
  }
  form_.attach_view(this);
}

QuenloForm::~QuenloForm() {
  form_.detach_view(this);
}

void QuenloForm::show_field_errors() {
  for (auto& [name, field] : fields_) {
    if (field) field->validate();
  }
}

void QuenloForm::reset_fields() {
  for (auto& [name, field] : fields_) {
    if (field) field->set_error(std::nullopt);
  }
}

}  // namespace app
