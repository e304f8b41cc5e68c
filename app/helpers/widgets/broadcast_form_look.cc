/*
 * Supplies the styling helpers of the broadcast forms and a check box row controlled by its owner.
 * A tap only reports the wanted value through on_change_; the mark moves when the owner answers
 * with set_value.
 */
#include "app/helpers/widgets/broadcast_form_look.h"

#include "app/helpers/widgets/kit_css.h"

namespace app {

MyText* broadcast_form_label(const UiText& text) {
  auto* label = Gtk::make_managed<MyText>(text, MyTextOptions{.font_weight = 600});
  label->set_xalign(0);
  return label;
}

// The rgb numbers are #4A6078 in decimal, and 0.14 and 0.07 of 255 round to 36 and 18. Image,
// border and shadow are cleared so that the theme draws nothing over the fill.
std::string broadcast_field_css(bool read_only) {
  return std::string("background-color: rgba(74, 96, 120, ") + (read_only ? "0.07" : "0.14") +
         "); background-image: none; border: none; box-shadow: none; border-radius: 8px;";
}

void broadcast_form_decoration(Gtk::Widget& field, bool read_only) {
  set_widget_css(field, broadcast_field_css(read_only));
}

BroadcastLabeledCheckbox::BroadcastLabeledCheckbox(bool value, UiText label,
                                                   std::function<void(bool)> on_change) {
  box_.set_active(value);
  // The row takes the taps, not the box.
  box_.set_can_focus(false);
  // Connected ahead of the button's default handler (false); returning true stops the press there,
  // so the box cannot toggle itself.
  box_.signal_button_press_event().connect([this](GdkEventButton*) { return true; }, false);
  // Never filled: a clear box with an accent border and mark, 24 x 24 with
  // its margin.
  set_widget_style_sheet(box_,
                         "checkbutton { padding: 0; }"
                         "checkbutton check { min-width: 18px; min-height: 18px; margin: 3px; "
                         "background-image: none; background-color: transparent; box-shadow: none; "
                         "border: 1.5px solid #1E88E5; border-radius: 2px; color: #1E88E5; }");
  row_.pack_start(box_, Gtk::PACK_SHRINK);
  if (!label.empty()) {
    label_ = Gtk::make_managed<MyText>(std::move(label),
                                       MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 500});
    label_->set_xalign(0);
    row_.pack_start(*label_, Gtk::PACK_SHRINK);
  }
  set_widget_css(*this, "border-radius: 6px;");
  add(row_);
  signal_button_release_event().connect([this](GdkEventButton*) {
    tap();
    return true;
  });
  // Goes through the setter so that the box's sensitivity matches the callback from the start.
  set_on_change(std::move(on_change));
  show_all();
}

void BroadcastLabeledCheckbox::set_value(bool value) {
  box_.set_active(value);
}

void BroadcastLabeledCheckbox::set_on_change(std::function<void(bool)> on_change) {
  on_change_ = std::move(on_change);
  box_.set_sensitive(static_cast<bool>(on_change_));
}

// With the box checked this calls on_change_(false) and leaves it checked until set_value(false).
void BroadcastLabeledCheckbox::tap() {
  if (on_change_) on_change_(!box_.get_active());
}

}  // namespace app
