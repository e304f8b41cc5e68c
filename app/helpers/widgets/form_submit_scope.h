// FormSubmitScope: Enter (and the keypad's Enter), without Ctrl, Shift, Alt
// or Super, anywhere in the dialog runs the dialog's submit action.
//
// A key that a focused widget handles itself does not reach the scope: Enter
// in a multi-line field breaks the line (or submits, in a
// ShiftEnterTextField), Enter on a focused button presses that button. A
// single-line field's Enter (its "activate") submits. Shift+Enter is never
// bound. Without an action Enter does nothing.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

#include <functional>

namespace app {

class FormSubmitScope : public Gtk::EventBox {
 public:
  // `child`: the dialog (usually a FormModalTemplate), managed or the caller's.
  FormSubmitScope(Gtk::Widget& child, std::function<void()> on_submit);
  // For subclasses that hold their child as a member: set_child() follows.
  explicit FormSubmitScope(std::function<void()> on_submit);
  ~FormSubmitScope() override;

  void set_child(Gtk::Widget& child);

  void set_on_submit(std::function<void()> on_submit) { on_submit_ = std::move(on_submit); }
  // Runs the action, if any; answers whether there was one.
  bool submit();

  // Whether `event` is an Enter the scope binds.
  static bool is_submit_key(const GdkEventKey* event);

 private:
  bool on_key(GdkEventKey* event);
  void watch_toplevel();
  void focus_moved(Gtk::Widget* focus);

  std::function<void()> on_submit_;
  sigc::connection set_focus_;
  sigc::connection activate_;
  sigc::connection key_;
};

}  // namespace app
