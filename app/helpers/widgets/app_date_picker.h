// A month calendar with first and last selectable dates (GTK's calendar has
// no limits): days outside them cannot be chosen, and the month arrows stop
// at the months that still hold a selectable day.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <optional>

#include "app/helpers/widgets/date_picker_model.h"

namespace app {

struct AppDatePickerOptions {
  std::optional<CalendarDate> selected;  // none: nothing chosen yet
  CalendarLimits limits;
  // The month shown first; default the selected day's, else today's
  // (brought within the limits).
  std::optional<CalendarDate> shown_month;
  std::function<void(CalendarDate)> on_selected;
};

class AppDatePicker : public Gtk::Box {
 public:
  explicit AppDatePicker(AppDatePickerOptions options = {});

  std::optional<CalendarDate> selected() const { return options_.selected; }
  // Chooses a day; a day outside the limits is refused (false).
  bool select(const CalendarDate& date);
  void set_limits(CalendarLimits limits);

  int shown_year() const { return year_; }
  int shown_month() const { return month_; }
  bool can_show_previous() const;
  bool can_show_next() const;
  void show_previous();
  void show_next();
  void show_month(int year, int month);

  // The day button of the shown grid for `date`, or null.
  Gtk::Button* day_button(const CalendarDate& date) const;
  Gtk::Button& previous_button() { return prev_; }
  Gtk::Button& next_button() { return next_; }

 private:
  void refresh();

  AppDatePickerOptions options_;
  int year_ = 1970;
  int month_ = 1;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button prev_;
  Gtk::Button next_;
  Gtk::Label title_;
  Gtk::Grid grid_;
  std::array<Gtk::Button*, 42> days_{};
  std::array<CalendarCell, 42> cells_{};
};

}  // namespace app
