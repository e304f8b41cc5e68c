/*
 * Keeps a text view and a shared controller in step, and turns a plain Enter into a submit. Edits
 * go from the buffer to the controller and then to on_changed; changes made on the controller go
 * to the buffer without calling on_changed. The flag applying_ marks a write in either direction,
 * so its echo is ignored.
 */
#include "app/helpers/widgets/shift_enter_text_field.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

constexpr int kLineHeight = 20;
// The view's top and bottom margins, 8 each. One line thus asks for 36 and six lines for 136.
constexpr int kVerticalPadding = 16;

bool is_enter(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

}  // namespace

ShiftEnterTextField::ShiftEnterTextField(ShiftEnterTextFieldOptions options)
    : options_(std::move(options)),
      controller_(options_.controller ? options_.controller : std::make_shared<TextController>()) {
  add_style_class(*this, "shift-enter-text-field");
  add_style_class(*this, "kit-field-chrome");
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  // Odd limits are put right here: at least one line, and a maximum no lower than the minimum, so
  // 3 and 2 become 3 and 3.
  const int min_lines = std::max(1, options_.min_lines);
  const int max_lines = std::max(min_lines, options_.max_lines);
  set_min_content_height(min_lines * kLineHeight + kVerticalPadding);
  if (!options_.expands) {
    set_propagate_natural_height(true);
    set_max_content_height(max_lines * kLineHeight + kVerticalPadding);
  } else {
    set_vexpand(true);
  }
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view_.set_accepts_tab(false);
  view_.set_left_margin(12);
  view_.set_right_margin(12);
  view_.set_top_margin(8);
  view_.set_bottom_margin(8);
  view_.set_input_hints(Gtk::INPUT_HINT_SPELLCHECK);
  draw_own_characters(view_);
  add(view_);
  view_.show();

  // Filled before the change signal is connected, so the initial text is not reported as an edit.
  view_.get_buffer()->set_text(controller_->text());
  view_.get_buffer()->signal_changed().connect(sigc::mem_fun(*this, &ShiftEnterTextField::on_buffer_changed));
  listener_ = controller_->add_listener([this] { on_controller_changed(); });
  // Connected before the view's own handler (the `false`), which would otherwise insert the line
  // break first.
  key_press_ =
      view_.signal_key_press_event().connect(sigc::mem_fun(*this, &ShiftEnterTextField::on_key_press), false);
  key_release_ = view_.signal_key_release_event().connect(
      sigc::mem_fun(*this, &ShiftEnterTextField::on_key_release), false);
  // Connected after the view's own drawing (the `true`), so the hint lies on top of it.
  if (!options_.hint.empty())
    draw_ = view_.signal_draw().connect(sigc::mem_fun(*this, &ShiftEnterTextField::draw_hint), true);
  set_enabled(options_.enabled);
}

ShiftEnterTextField::~ShiftEnterTextField() {
  key_press_.disconnect();
  key_release_.disconnect();
  draw_.disconnect();
  // The controller is shared and may outlive the field, and its listener holds a bare `this`.
  controller_->remove_listener(listener_);
}

void ShiftEnterTextField::set_enabled(bool enabled) {
  options_.enabled = enabled;
  view_.set_sensitive(enabled);
}

bool ShiftEnterTextField::on_key_press(GdkEventKey* event) {
  // Returning false leaves the key to the text view. Only Shift is tested, so Ctrl+Enter submits
  // as well.
  if (options_.enter_breaks_line || !is_enter(event->keyval) || (event->state & GDK_SHIFT_MASK)) return false;
  // A held Enter submits once; its repeats are swallowed so they do not
  // fill the (often just cleared) field with line breaks.
  const bool repeat = enter_down_;
  enter_down_ = true;
  if (!repeat) {
    // Run from a copy, so the handler may call set_on_submit() while it is running.
    if (auto submit = options_.on_submit) submit();
  }
  return true;
}

bool ShiftEnterTextField::on_key_release(GdkEventKey* event) {
  if (is_enter(event->keyval)) enter_down_ = false;
  return false;
}

void ShiftEnterTextField::on_buffer_changed() {
  if (applying_) return;
  const std::string text = view_.get_buffer()->get_text(true);
  // Counted in characters, not bytes: after "aé" the caret is 2, though the text has 3 bytes.
  const int caret = view_.get_buffer()->get_insert()->get_iter().get_offset();
  applying_ = true;
  controller_->set_value(TextEditValue{text, caret});
  // Cleared before on_changed runs, so a handler that sets the controller's text still reaches the
  // buffer.
  applying_ = false;
  if (auto changed = options_.on_changed) changed(text);
}

bool ShiftEnterTextField::hint_shown() const {
  return !options_.hint.empty() && view_.get_buffer()->size() == 0;
}

// Over what the view drew: the hint in the text's colour, muted, wrapped to
// the text's width, where the first character would stand.
bool ShiftEnterTextField::draw_hint(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!hint_shown()) return false;
  Gdk::Rectangle first;
  view_.get_iter_location(view_.get_buffer()->begin(), first);
  int x = 0;
  int y = 0;
  // Converts from buffer to widget coordinates, so the hint follows the margins and the scroll
  // position.
  view_.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, first.get_x(), first.get_y(), x, y);
  auto layout = view_.create_pango_layout(options_.hint.resolve());
  // In a view 300 wide whose text starts at 12, the right margin of 12 leaves 276 for the hint.
  const int width = view_.get_allocated_width() - x - view_.get_right_margin();
  if (width > 0) {
    layout->set_width(width * Pango::SCALE);
    layout->set_wrap(Pango::WRAP_WORD_CHAR);
  }
  const Gdk::RGBA color = view_.get_style_context()->get_color(view_.get_style_context()->get_state());
  cr->save();
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha() * 0.5);
  cr->move_to(x, y);
  layout->show_in_cairo_context(cr);
  cr->restore();
  return false;
}

void ShiftEnterTextField::on_controller_changed() {
  if (applying_) return;
  auto buffer = view_.get_buffer();
  const TextEditValue& value = controller_->value();
  // Equal text leaves the buffer alone, and with it the user's cursor.
  if (buffer->get_text(true) == value.text) return;
  // Replacing the text can signal an emptied buffer before the new text is in. Without the flag
  // that would be written back to the controller, from which `value` is still being read.
  applying_ = true;
  buffer->set_text(value.text);
  buffer->place_cursor(buffer->get_iter_at_offset(value.caret));
  applying_ = false;
}

}  // namespace app
