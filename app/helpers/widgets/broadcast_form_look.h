// The look shared by the administrators' broadcast-style forms: the caption
// above a field, the filled border-less field decoration, and the labelled
// check box whose whole row is the tap target.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <string>

#include "app/helpers/widgets/my_text.h"

namespace app {

// The caption above a field: medium body text at weight 600.
MyText* broadcast_form_label(const UiText& text);

// The fill of these fields: #4A6078 at alpha 36 of 255, or 18 when
// read-only or disabled; radius 8, no border line.
std::string broadcast_field_css(bool read_only);

// The look of the single-line fields of these forms: filled, no border line,
// a lighter fill when read-only.
void broadcast_form_decoration(Gtk::Widget& field, bool read_only = false);

// A 24 x 24 check box (never filled: an accent border and mark) and, when
// the label is not empty, 6 after it the label. A tap anywhere on the row
// hands the negated value to the callback; the box takes no taps itself.
class BroadcastLabeledCheckbox : public Gtk::EventBox {
 public:
  // Without `on_change` the row is inert and the box looks disabled.
  // A keyed label follows a language switch (refresh_keyed_texts).
  BroadcastLabeledCheckbox(bool value, UiText label, std::function<void(bool)> on_change = {});
  BroadcastLabeledCheckbox(bool value, const std::string& label, std::function<void(bool)> on_change = {})
      : BroadcastLabeledCheckbox(value, UiText::plain(label), std::move(on_change)) {}
  void set_value(bool value);
  void set_on_change(std::function<void(bool)> on_change);
  bool value() const { return box_.get_active(); }
  // The label as shown (empty without one).
  std::string label_text() const { return label_ ? std::string(label_->get_text()) : std::string(); }
  // The row's tap: the negated value to the callback.
  void tap();

 private:
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::CheckButton box_;
  MyText* label_ = nullptr;
  std::function<void(bool)> on_change_;
};

}  // namespace app
