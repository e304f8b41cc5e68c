// A multi-line field in which Enter submits and Shift+Enter breaks the line.
// It shows a TextController (owned by the caller) and writes edits back.
// Its hint is drawn in the empty text view, where the text would begin, and
// goes as soon as there is text.
#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <string>

#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

struct ShiftEnterTextFieldOptions {
  std::shared_ptr<TextController> controller;  // required; a new one when absent
  std::function<void()> on_submit;
  bool enabled = true;
  int min_lines = 1;
  int max_lines = 6;
  bool expands = false;  // fills the height it is given
  // Enter breaks the line like any multi-line field (the form's Enter does
  // not reach the field's submit then).
  bool enter_breaks_line = false;
  std::function<void(const std::string& text)> on_changed;
  // Shown in the field while it is empty (none: nothing).
  UiText hint;
};

class ShiftEnterTextField : public Gtk::ScrolledWindow {
 public:
  explicit ShiftEnterTextField(ShiftEnterTextFieldOptions options);
  ~ShiftEnterTextField() override;

  Gtk::TextView& text_view() { return view_; }
  const std::shared_ptr<TextController>& controller() const { return controller_; }
  void set_on_submit(std::function<void()> on_submit) { options_.on_submit = std::move(on_submit); }
  void set_enabled(bool enabled);
  // The hint as it reads now, and whether the empty field shows it.
  std::string hint_text() const { return options_.hint.resolve(); }
  bool hint_shown() const;

 private:
  bool on_key_press(GdkEventKey* event);
  bool on_key_release(GdkEventKey* event);
  void on_buffer_changed();
  void on_controller_changed();
  bool draw_hint(const Cairo::RefPtr<Cairo::Context>& cr);

  ShiftEnterTextFieldOptions options_;
  std::shared_ptr<TextController> controller_;
  TextController::ListenerId listener_ = 0;
  Gtk::TextView view_;
  bool applying_ = false;
  bool enter_down_ = false;
  sigc::connection key_press_;
  sigc::connection key_release_;
  sigc::connection draw_;
};

}  // namespace app
