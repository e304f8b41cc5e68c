/*
 * Draws a month as a fixed grid of 42 day buttons that is built once and relabelled for each month
 * shown. The shown month, the limits and the selected day are the state; the methods change these
 * and then call refresh(), which derives the cells, labels, marks and arrow states from them. A
 * click looks up its day in the cells of the latest refresh.
 */
#include "app/helpers/widgets/app_date_picker.h"

#include <glib.h>

#include "app/helpers/widgets/kit_css.h"

namespace app {
namespace {

// Names of months and weekdays in the user's locale.
std::string format_date(int year, int month, int day, const char* format) {
  // Noon keeps clear of local clock changes around midnight, when a time may not exist. A date
  // GLib cannot represent gives null and so an empty string.
  GDateTime* dt = g_date_time_new_local(year, month, day, 12, 0, 0);
  if (!dt) return {};
  gchar* text = g_date_time_format(dt, format);
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(dt);
  return out;
}

}  // namespace

AppDatePicker::AppDatePicker(AppDatePickerOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), options_(std::move(options)) {
  add_style_class(*this, "app-date-picker");
  // Dropped before the start month is worked out, so a day outside the limits does not decide
  // which month opens.
  if (options_.selected && !options_.limits.allows(*options_.selected)) options_.selected.reset();
  const CalendarDate start =
      options_.limits.clamp(options_.shown_month.value_or(options_.selected.value_or(CalendarDate::today())));
  year_ = start.year;
  month_ = start.month;

  prev_.set_image_from_icon_name("go-previous-symbolic");
  next_.set_image_from_icon_name("go-next-symbolic");
  for (Gtk::Button* b : {&prev_, &next_}) {
    b->set_relief(Gtk::RELIEF_NONE);
    add_style_class(*b, "app-date-picker-arrow");
  }
  add_style_class(title_, "app-date-picker-title");
  title_.set_hexpand(true);
  header_.pack_start(prev_, Gtk::PACK_SHRINK);
  header_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  header_.pack_start(next_, Gtk::PACK_SHRINK);
  prev_.signal_clicked().connect([this] { show_previous(); });
  next_.signal_clicked().connect([this] { show_next(); });
  pack_start(header_, Gtk::PACK_SHRINK);

  grid_.set_row_homogeneous(true);
  grid_.set_column_homogeneous(true);
  grid_.set_row_spacing(2);
  grid_.set_column_spacing(2);
  // 2024-01-01 was a Monday: its week gives the weekday names in order.
  for (int c = 0; c < 7; ++c) {
    auto* name = Gtk::make_managed<Gtk::Label>(format_date(2024, 1, 1 + c, "%a"));
    add_style_class(*name, "app-date-picker-weekday");
    grid_.attach(*name, c, 0);
  }
  // Six weeks of seven days, below the weekday names in row 0. Button 10, for example, sits in
  // column 3, row 2.
  for (int i = 0; i < 42; ++i) {
    auto* b = Gtk::make_managed<Gtk::Button>();
    b->set_relief(Gtk::RELIEF_NONE);
    add_style_class(*b, "app-date-picker-day");
    b->signal_clicked().connect([this, i] { select(cells_[i].date); });
    days_[i] = b;
    grid_.attach(*b, i % 7, 1 + i / 7);
  }
  pack_start(grid_, Gtk::PACK_SHRINK);
  show_all_children();
  refresh();
}

bool AppDatePicker::select(const CalendarDate& date) {
  if (!date.valid() || !options_.limits.allows(date)) return false;
  options_.selected = date;
  if (date.year != year_ || date.month != month_) {
    year_ = date.year;
    month_ = date.month;
  }
  refresh();
  if (auto selected = options_.on_selected) selected(date);
  return true;
}

// A selection the new limits exclude is cleared without calling on_selected. The shown month
// changes only if it is no longer allowed: with February shown and a first day of 5 March, the
// clamp leads to March.
void AppDatePicker::set_limits(CalendarLimits limits) {
  options_.limits = std::move(limits);
  if (options_.selected && !options_.limits.allows(*options_.selected)) options_.selected.reset();
  if (!options_.limits.allows_month(year_, month_)) {
    const CalendarDate d = options_.limits.clamp(CalendarDate{year_, month_, 1});
    year_ = d.year;
    month_ = d.month;
  }
  refresh();
}

// Counts from day 1, which each month has, so the step does not depend on month lengths; January
// leads to December of the year before.
bool AppDatePicker::can_show_previous() const {
  const CalendarDate p = CalendarDate{year_, month_, 1}.add_months(-1);
  return options_.limits.allows_month(p.year, p.month);
}

bool AppDatePicker::can_show_next() const {
  const CalendarDate n = CalendarDate{year_, month_, 1}.add_months(1);
  return options_.limits.allows_month(n.year, n.month);
}

void AppDatePicker::show_previous() {
  if (!can_show_previous()) return;
  const CalendarDate p = CalendarDate{year_, month_, 1}.add_months(-1);
  show_month(p.year, p.month);
}

void AppDatePicker::show_next() {
  if (!can_show_next()) return;
  const CalendarDate n = CalendarDate{year_, month_, 1}.add_months(1);
  show_month(n.year, n.month);
}

// A month outside 1 to 12 is ignored. The limits do not hold the month back here; they only decide
// which of its days can be pressed.
void AppDatePicker::show_month(int year, int month) {
  if (month < 1 || month > 12) return;
  year_ = year;
  month_ = month;
  refresh();
}

// Searches the cells on display, so days of the neighbouring months that fill the grid are found
// too.
Gtk::Button* AppDatePicker::day_button(const CalendarDate& date) const {
  for (int i = 0; i < 42; ++i) {
    if (cells_[i].date == date) return days_[i];
  }
  return nullptr;
}

// Has to run after each change of month, limits or selection, and needs the day buttons in place,
// which is why the constructor calls it last. The style classes are set or cleared for each
// button, as the same button stands for another day after a month change.
void AppDatePicker::refresh() {
  title_.set_text(format_date(year_, month_, 1, "%B %Y"));
  cells_ = calendar_month_grid(year_, month_, options_.limits);
  const CalendarDate today = CalendarDate::today();
  for (int i = 0; i < 42; ++i) {
    const CalendarCell& cell = cells_[i];
    Gtk::Button& b = *days_[i];
    b.set_label(std::to_string(cell.date.day));
    b.set_sensitive(cell.selectable);
    set_style_class(b, "app-date-picker-other-month", !cell.in_month);
    set_style_class(b, "app-date-picker-today", cell.date == today);
    set_style_class(b, "app-date-picker-selected", options_.selected && cell.date == *options_.selected);
  }
  prev_.set_sensitive(can_show_previous());
  next_.set_sensitive(can_show_next());
}

}  // namespace app
