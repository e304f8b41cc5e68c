/*
 * Holds a time of day and edits it with two wrapping spin buttons. User edits reach on_changed_
 * through the value-changed signal, while reads and writes made by the code raise applying_ to
 * keep that signal quiet.
 */
#include "app/helpers/widgets/app_time_picker.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "app/helpers/widgets/kit_css.h"

namespace app {

// Works in minutes of the day: 25:70 is 1570, less 1440 leaves 130, so 02:10. A negative remainder
// gets a day added: 0:-5 becomes 1435, so 23:55.
TimeOfDay TimeOfDay::normalized(int hour, int minute) {
  long long total = static_cast<long long>(hour) * 60 + minute;
  total %= 24 * 60;
  if (total < 0) total += 24 * 60;
  return TimeOfDay{static_cast<int>(total / 60), static_cast<int>(total % 60)};
}

std::string TimeOfDay::text() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

// Rejects out-of-range values instead of wrapping them, so "24:00" gives none. A second colon ends
// up in the minute part and fails the digit test.
std::optional<TimeOfDay> TimeOfDay::parse(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto num = [](std::string_view s) -> std::optional<int> {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  auto h = num(text.substr(0, colon));
  auto m = num(text.substr(colon + 1));
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  return TimeOfDay{*h, *m};
}

AppTimePicker::AppTimePicker(TimeOfDay initial, std::function<void(TimeOfDay)> on_changed)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), on_changed_(std::move(on_changed)) {
  add_style_class(*this, "app-time-picker");
  set_halign(Gtk::ALIGN_CENTER);
  setup(hour_, 23);
  setup(minute_, 59);
  add_style_class(colon_, "app-time-picker-digits");
  pack_start(hour_, Gtk::PACK_SHRINK);
  pack_start(colon_, Gtk::PACK_SHRINK);
  pack_start(minute_, Gtk::PACK_SHRINK);
  show_all_children();
  // Last, because the fields can hold the time only once setup has given them their ranges.
  set_value(initial);
}

void AppTimePicker::setup(Gtk::SpinButton& field, int max) {
  add_style_class(field, "app-time-picker-digits");
  field.set_range(0, max);
  field.set_increments(1, max == 23 ? 6 : 10);
  field.set_digits(0);
  field.set_numeric(true);
  field.set_wrap(true);
  field.set_width_chars(2);
  field.set_max_length(2);
  field.set_alignment(0.5);
  gtk_orientable_set_orientation(GTK_ORIENTABLE(field.gobj()), GTK_ORIENTATION_VERTICAL);
  field.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  // Always two digits: 24-hour times read "09:05".
  field.signal_output().connect(
      [&field] {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(field.get_value()));
        field.set_text(buf);
        // True tells GTK the text is done, so its own formatting does not replace it.
        return true;
      },
      false);
  field.signal_value_changed().connect([this] {
    if (!applying_ && on_changed_) on_changed_(value());
  });
}

// update() may emit value-changed, which would call back into here; applying_ prevents that, so
// digits taken in this way are not reported to on_changed_.
TimeOfDay AppTimePicker::value() {
  applying_ = true;
  hour_.update();
  minute_.update();
  applying_ = false;
  return TimeOfDay{hour_.get_value_as_int(), minute_.get_value_as_int()};
}

void AppTimePicker::set_value(TimeOfDay time) {
  time = TimeOfDay::normalized(time.hour, time.minute);
  applying_ = true;
  hour_.set_value(time.hour);
  minute_.set_value(time.minute);
  applying_ = false;
}

}  // namespace app
