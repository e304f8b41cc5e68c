// A 24-hour time of day picker (GTK has none): hours and minutes as large
// two-digit fields that wrap around (23 -> 00, 59 -> 00), whatever the
// system's 12- or 24-hour setting.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include <compare>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct TimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59

  friend auto operator<=>(const TimeOfDay&, const TimeOfDay&) = default;
  // Out-of-range values are wrapped into the day (25:70 is 02:10).
  static TimeOfDay normalized(int hour, int minute);
  // "09:05".
  std::string text() const;
  // "9:05", "09:05" or "9:5"; none for anything else.
  static std::optional<TimeOfDay> parse(std::string_view text);
};

class AppTimePicker : public Gtk::Box {
 public:
  explicit AppTimePicker(TimeOfDay initial = {}, std::function<void(TimeOfDay)> on_changed = {});

  // Takes in digits typed but not yet confirmed first.
  TimeOfDay value();
  void set_value(TimeOfDay time);

  Gtk::SpinButton& hour_field() { return hour_; }
  Gtk::SpinButton& minute_field() { return minute_; }

 private:
  void setup(Gtk::SpinButton& field, int max);

  Gtk::SpinButton hour_;
  Gtk::Label colon_{":"};
  Gtk::SpinButton minute_;
  std::function<void(TimeOfDay)> on_changed_;
  bool applying_ = false;
};

}  // namespace app
