// The time of day and date picker dialogs: small form dialogs in the
// window's modal layer around AppTimePicker and AppDatePicker. Enter takes
// the shown value; cancel, the close cross and Escape give none.
#pragma once

#include <optional>

#include "app/core/async/task.h"
#include "app/helpers/widgets/app_date_picker.h"
#include "app/helpers/widgets/app_time_picker.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

// Always in 24-hour form, whatever the system's setting.
Task<std::optional<TimeOfDay>> show_app_time_picker(Gtk::Widget& context, TimeOfDay initial);

// Only days within `limits` can be chosen.
Task<std::optional<CalendarDate>> show_app_date_picker(Gtk::Widget& context,
                                                       std::optional<CalendarDate> initial,
                                                       CalendarLimits limits = {},
                                                       std::optional<UiText> title = std::nullopt);

}  // namespace app
