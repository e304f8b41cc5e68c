/*
 * Builds the two picker dialogs and returns their results as tasks. Each show function gives
 * show_modal a builder that makes the content widget around a dialog handle; the content lays out
 * the picker and an action row, wraps them in a modal frame and ends the dialog through that
 * handle. OK and the submit handler given to FormSubmitScope complete it with the picker's value,
 * cancel dismisses it. The time picker has a value from the start, whereas the date picker may
 * have none, and then neither OK nor submit ends the dialog.
 */
#include "app/helpers/widgets/picker_dialogs.h"

#include <gtkmm/box.h>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_spacing.h"

namespace app {
namespace {

FormTextActionButton* text_action(UiText label, std::function<void()> on_pressed) {
  auto* b =
      Gtk::make_managed<FormTextActionButton>(FormButtonOptions{.on_pressed = std::move(on_pressed),
                                                                .label = std::move(label),
                                                                .label_color = CssColor("@kit_primary")});
  b->set_margin_start(16);
  return b;
}

Gtk::Box* action_row(Gtk::Widget* cancel, Gtk::Widget* ok) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_halign(Gtk::ALIGN_END);
  row->pack_start(*cancel, Gtk::PACK_SHRINK);
  row->pack_start(*ok, Gtk::PACK_SHRINK);
  return row;
}

// Both dialogs share this sizing, so a change here alters the two of them. An empty title is
// passed on as such, as the time picker does.
FormModalOptions picker_frame(std::optional<UiText> title) {
  FormModalOptions o;
  o.title = std::move(title);
  o.sizing = FormModalSizing{.max_width = 380, .min_width = 320, .min_height = 0};
  return o;
}

class TimePickerContent : public FormSubmitScope {
 public:
  // The submit handler captures this before picker_ is constructed; that holds because it reads
  // picker_ only when it runs, not when it is made. The handle is captured by copy, so the
  // handlers do not depend on the constructor's argument.
  TimePickerContent(DialogHandle<TimeOfDay> dialog, TimeOfDay initial)
      : FormSubmitScope([this, dialog] { dialog.complete(picker_.value()); }), picker_(initial) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* help = Gtk::make_managed<MyText>(UiText::key("select_time"),
                                           MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600});
    add_style_class(*help, "app-time-picker-help");
    body->pack_start(*help, Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(16), Gtk::PACK_SHRINK);
    body->pack_start(picker_, Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
    body->pack_start(
        *action_row(text_action(UiText::key("cancel"), [dialog] { dialog.dismiss(); }),
                    text_action(UiText::key("OK"), [this, dialog] { dialog.complete(picker_.value()); })),
        Gtk::PACK_SHRINK);
    body->show_all();
    frame_ = std::make_unique<FormModalTemplate>(*body, picker_frame(std::nullopt));
    set_child(*frame_);
  }

  AppTimePicker& picker() { return picker_; }

 private:
  AppTimePicker picker_;
  // Members are destroyed in reverse order, so the frame goes before the picker laid out inside
  // it; keep it declared after picker_.
  std::unique_ptr<FormModalTemplate> frame_;
};

class DatePickerContent : public FormSubmitScope {
 public:
  DatePickerContent(DialogHandle<CalendarDate> dialog, std::optional<CalendarDate> initial,
                    CalendarLimits limits, std::optional<UiText> title)
      : FormSubmitScope([this, dialog] { take(dialog); }),
        picker_(AppDatePickerOptions{.selected = initial, .limits = std::move(limits)}) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->pack_start(picker_, Gtk::PACK_SHRINK);
    body->pack_start(*MySpacing::height(16), Gtk::PACK_SHRINK);
    ok_ = text_action(UiText::key("OK"), [this, dialog] { take(dialog); });
    body->pack_start(*action_row(text_action(UiText::key("cancel"), [dialog] { dialog.dismiss(); }), ok_),
                     Gtk::PACK_SHRINK);
    body->show_all();
    frame_ = std::make_unique<FormModalTemplate>(*body, picker_frame(std::move(title)));
    set_child(*frame_);
  }

 private:
  // Shared by the submit handler and the OK button, so both treat a missing day alike.
  void take(const DialogHandle<CalendarDate>& dialog) {
    // Nothing chosen yet: Enter and OK wait for a day.
    if (auto day = picker_.selected()) dialog.complete(*day);
  }

  AppDatePicker picker_;
  FormTextActionButton* ok_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
};

}  // namespace

Task<std::optional<TimeOfDay>> show_app_time_picker(Gtk::Widget& context, TimeOfDay initial) {
  // The start value is captured by copy: this function returns the task at once, and a reference
  // to its parameter would not outlast it.
  return show_modal<TimeOfDay>(context, [initial](DialogHandle<TimeOfDay> dialog) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<TimePickerContent>(dialog, initial));
  });
}

Task<std::optional<CalendarDate>> show_app_date_picker(Gtk::Widget& context,
                                                       std::optional<CalendarDate> initial,
                                                       CalendarLimits limits, std::optional<UiText> title) {
  return show_modal<CalendarDate>(context, [initial, limits, title](DialogHandle<CalendarDate> dialog) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<DatePickerContent>(dialog, initial, limits, title));
  });
}

}  // namespace app
