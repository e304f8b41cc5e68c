// The buttons of dialogs: FormPrimaryButton (the filled main action),
// FormOutlinedButton (the secondary action, also square icon buttons) and
// FormTextActionButton (a text-only action such as the red delete link),
// and a form's save and cancel pair (SaveCancelButtons).
// Without an action a button is disabled; while loading it shows a 14 px
// progress ring and refuses presses.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <optional>

#include "app/helpers/widgets/my_button.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FormButtonOptions {
  std::function<void()> on_pressed;  // none: disabled
  std::optional<UiText> label;       // shown as body-medium text at weight 600
  Gtk::Widget* child = nullptr;      // instead of the label (managed or the caller's)
  bool is_loading = false;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<EdgeInsets> padding;
  double elevation = 1.5;         // primary button
  std::optional<CssColor> color;  // border, ink and ring (outlined), ring (text action)
  std::optional<CssColor> label_color;
  double border_width = 1;  // outlined button
};

class FormButtonBase : public MyButton {
 public:
  void set_loading(bool loading);
  bool is_loading() const noexcept { return options_.is_loading; }
  void set_on_pressed(std::function<void()> on_pressed);
  bool has_action() const { return static_cast<bool>(options_.on_pressed); }
  const Gtk::Spinner& spinner() const { return spinner_; }
  MyText* label() { return label_; }
  // Whether a press now runs the action.
  bool accepts_press() const { return has_action() && !options_.is_loading; }

 protected:
  enum class Kind { primary, outlined, text };
  FormButtonBase(Kind kind, FormButtonOptions options);
  void refresh();

 private:
  Kind kind_;
  FormButtonOptions options_;
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Spinner spinner_;
  MyText* label_ = nullptr;
};

class FormPrimaryButton : public FormButtonBase {
 public:
  explicit FormPrimaryButton(FormButtonOptions options) : FormButtonBase(Kind::primary, std::move(options)) {}
};

class FormOutlinedButton : public FormButtonBase {
 public:
  explicit FormOutlinedButton(FormButtonOptions options)
      : FormButtonBase(Kind::outlined, std::move(options)) {}
};

class FormTextActionButton : public FormButtonBase {
 public:
  explicit FormTextActionButton(FormButtonOptions options) : FormButtonBase(Kind::text, std::move(options)) {}
};

// The closing buttons of a form: save (or `save_label`) above cancel, 260
// wide, 12 apart, centred.
class SaveCancelButtons : public Gtk::Box {
 public:
  SaveCancelButtons(std::function<void()> on_save, std::function<void()> on_cancel,
                    std::optional<UiText> save_label = std::nullopt);
  // The given actions; while saving the save button shows its ring and
  // cancelling is off.
  void set_saving(bool saving);
  // A missing action disables its button; the save button shows its ring
  // and refuses presses while loading.
  void set_state(std::function<void()> on_save, std::function<void()> on_cancel, bool loading);
  FormPrimaryButton& save() { return save_; }
  FormOutlinedButton& cancel() { return cancel_; }

 private:
  std::function<void()> on_save_;
  std::function<void()> on_cancel_;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
};

}  // namespace app
