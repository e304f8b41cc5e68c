// The shared fields of the broadcast forms: the caption, the audience select
// field, the Markdown body field that opens the Markdown editor, and the
// labelled check box. The owning dialog holds every value and passes it in.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

// The caption above a field: medium body text at weight 600.
MyText* broadcast_form_label(const UiText& text);

// The look of the single-line fields of these forms: filled, no border line,
// a lighter fill when read-only.
void broadcast_form_decoration(Gtk::Widget& field, bool read_only = false);

// "—" for the empty audience, else the audience's label.
std::string broadcast_target_option_label(const std::string& target);

class BroadcastLabeledCheckbox : public Gtk::EventBox {
 public:
  // Without `on_change` the row is inert and the box looks disabled.
  BroadcastLabeledCheckbox(bool value, const std::string& label, std::function<void(bool)> on_change = {});
  void set_value(bool value);
  void set_on_change(std::function<void(bool)> on_change);
  bool value() const { return box_.get_active(); }
  // The row's tap: the negated value to the callback.
  void tap();

 private:
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::CheckButton box_;
  std::function<void(bool)> on_change_;
};

class BroadcastSelectField : public Gtk::Box {
 public:
  BroadcastSelectField(const UiText& caption, std::string value, std::vector<std::string> options,
                       std::function<std::string(const std::string&)> option_label,
                       std::function<void(const std::string&)> on_change, bool enabled = true);
  void set_value(const std::string& value);
  Gtk::ComboBoxText& combo() { return combo_; }

 private:
  Gtk::ComboBoxText combo_;
  std::function<void(const std::string&)> on_change_;
  bool quiet_ = false;
};

class BroadcastMarkdownField : public Gtk::Box {
 public:
  BroadcastMarkdownField(UiText caption, std::shared_ptr<TextController> holder, bool read_only = false);
  ~BroadcastMarkdownField() override;
  const std::shared_ptr<TextController>& holder() const { return holder_; }
  const MyText& preview() const { return *preview_; }
  // The box's tap: the Markdown editor on the holder's text.
  void open();

 private:
  void refresh();
  Task<void> run_editor();

  UiText caption_;
  std::shared_ptr<TextController> holder_;
  bool read_only_;
  TextController::ListenerId listener_{};
  Gtk::EventBox box_;
  MyText* preview_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace app
