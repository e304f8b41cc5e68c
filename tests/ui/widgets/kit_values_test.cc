// The kit's display-free arithmetic: width classes, shadows, text weights,
// pop-up menu placement, calendar limits and times of day.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/helpers/widgets/app_time_picker.h"
#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/helpers/widgets/date_picker_model.h"
#include "app/helpers/widgets/my_container.h"
#include "app/helpers/widgets/my_responsive.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

// Checks the kit's plain calculations by comparing returned values, without a window or a main
// loop. Larger sets of cases are tables run through one loop, where a label or the input is often
// printed to tell which row failed. The tests share no state and can run in any order. Most rows
// sit on a boundary, so a changed limit or rounding shows up as a single failing row.
TEST(MyScreenMediaTest, WidthClasses) {
  struct Case {
    double width;
    MyScreenMediaType type;
  };
  // Pairs on either side of a limit show that the limit belongs to the wider class: 575.9 is xs
  // and 576 is sm. NaN compares false with any limit and must come out as the widest class.
  for (const Case& c :
       std::vector<Case>{{575.9, MyScreenMediaType::xs},
                         {576, MyScreenMediaType::sm},
                         {768.9, MyScreenMediaType::sm},
                         {769, MyScreenMediaType::md},
                         {1199, MyScreenMediaType::md},
                         {1200, MyScreenMediaType::lg},
                         {1800, MyScreenMediaType::xxl},
                         {5000, MyScreenMediaType::xxl},
                         {std::numeric_limits<double>::quiet_NaN(), MyScreenMediaType::xxl}}) {
    EXPECT_EQ(MyScreenMedia::type_from_width(c.width), c.type) << c.width;
  }
  // Narrow ends where sm does, so 768 is narrow and 769 is not.
  EXPECT_TRUE(MyScreenMedia::is_narrow(MyScreenMedia::type_from_width(768)));
  EXPECT_FALSE(MyScreenMedia::is_narrow(MyScreenMedia::type_from_width(769)));
}

TEST(MyTextStyleTest, WeightsAreDrawnOneStepLighterFrom400) {
  // 100 and 300 stay as they are, while 400 becomes 300 and 900 becomes 800. Numbers that are not
  // one of the hundreds, such as 450 and 0, have no drawn weight.
  const std::vector<std::pair<int, std::optional<int>>> cases{
      {100, 100}, {300, 300}, {400, 300},          {500, 400},
      {600, 500}, {900, 800}, {450, std::nullopt}, {0, std::nullopt}};
  for (const auto& [number, drawn] : cases) EXPECT_EQ(MyTextStyle::drawn_weight(number), drawn) << number;
  // The class is named after the drawn weight, so 600 gives w500; a number without one falls back
  // to the default class.
  EXPECT_EQ(MyTextStyle::weight_class(600), "my-text-w500");
  EXPECT_EQ(MyTextStyle::weight_class(450), "my-text-wdefault");
  EXPECT_EQ(MyTextStyle::size(MyTextType::bodyMedium), 14);
  EXPECT_EQ(MyTextStyle::default_weight(MyTextType::labelSmall), 600);
  EXPECT_DOUBLE_EQ(MyTextStyle::letter_spacing(MyTextType::displayLarge), -0.25);
  EXPECT_EQ(MyTextStyle::css_class(MyTextType::titleLarge), "my-text-title-large");
}

TEST(MyShadowTest, FollowsElevationAndPosition) {
  const MyShadow s = MyShadow::make(0.5, MyShadowPosition::bottom);
  // At elevation 0.5 the shadow moves 0.5 down, its blur is twice that, 1, and its spread an
  // eighth, 0.0625.
  EXPECT_EQ(s.offset, (Offset{0, 0.5}));
  EXPECT_DOUBLE_EQ(s.blur_radius, 1);
  EXPECT_DOUBLE_EQ(s.spread_radius, 0.0625);
  EXPECT_EQ(
      s.to_string(),
      "MyShadow(alpha: 25, elevation: 0.5, spreadRadius: 0.0625, blurRadius: 1.0, offset: Offset(0.0, 0.5), "
      "position: MyShadowPosition.bottom, color: null, darkShadow: false)");
  // The CSS text has at most three decimals: the spread 0.0625 is written 0.062, and alpha 25
  // becomes 25 / 255 = 0.098.
  EXPECT_EQ(s.css(), "0px 0.5px 1px 0.062px alpha(@kit_shadow, 0.098)");
  // All at elevation 2. The two side positions still drop the shadow by 0.5, while center does not
  // move it at all.
  const std::vector<std::pair<MyShadowPosition, Offset>> offsets{
      {MyShadowPosition::topLeft, {-2, -2}},   {MyShadowPosition::top, {0, -2}},
      {MyShadowPosition::topRight, {2, -2}},   {MyShadowPosition::centerLeft, {-2, 0.5}},
      {MyShadowPosition::center, {0, 0}},      {MyShadowPosition::centerRight, {2, 0.5}},
      {MyShadowPosition::bottomLeft, {-2, 2}}, {MyShadowPosition::bottom, {0, 2}},
      {MyShadowPosition::bottomRight, {2, 2}}};
  for (const auto& [position, offset] : offsets) EXPECT_EQ(MyShadow::offset_for(position, 2), offset);
}

// The final check adds insets of 20 at the top and 10 at the bottom: the menu starts at 20 + 8 =
// 28 and has 600 - 28 - 10 - 8 = 554 of height.
TEST(PopupMenuPlacementTest, StaysInsideTheWindow) {
  struct Case {
    Offset anchor;  // the button's left and bottom edges
    Size menu;
    Size window;
    Offset offset;
    // Left, top, width and the greatest height, beyond which the menu scrolls.
    PopupMenuPlacement expected;
    const char* what;
  };
  // In the second row the left edge would be 700 - 160 = 540, but a menu 360 wide must end by 800
  // - 8 = 792, so it moves to 432. Its top is 40 + 21 = 61, which leaves 600 - 61 - 8 = 531 of
  // height. In the third row the width itself shrinks to 300 - 2 × 8 = 284.
  const Case cases[] = {
      {{100, 40}, {200, 100}, {800, 600}, {4, 6}, {104, 46, 200, 546}, "below its button, shifted"},
      {{700, 40}, {360, 100}, {800, 600}, {-160, 21}, {432, 61, 360, 531}, "shifted left from the edge"},
      {{250, 56}, {360, 100}, {300, 500}, {-210, 0}, {8, 56, 284, 436}, "narrower window: 8 from both edges"},
      {{10, 450}, {100, 200}, {800, 500}, {0, 0}, {10, 450, 100, 42}, "near the bottom: below, scrolling"},
      {{10, 40}, {100, 900}, {800, 500}, {0, 0}, {10, 40, 100, 452}, "taller than the window: it scrolls"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(popup_menu_placement(c.anchor.x, c.anchor.y, c.menu, c.window, c.offset.x, c.offset.y),
              c.expected)
        << c.what;
  }
  // Never above the top inset + 8, never left of 8.
  EXPECT_EQ(popup_menu_placement(-50, -30, {100, 100}, {800, 600}, 0, 0, 20, 10),
            (PopupMenuPlacement{8, 28, 100, 554}));
}

// The menu opens below its button whatever the room above; only a room
// below too small for one entry has it end above its button.
TEST(PopupMenuPlacementTest, OpensAboveOnlyWhereBelowCannotShowAnEntry) {
  // An anchor from 410 to 450 in a window 500 high, a menu 200 high 4 away:
  // 38 left below it.
  EXPECT_EQ(popup_menu_placement(10, 450, {100, 200}, {800, 500}, 0, 4, 0, 0, app::PopupMenuAbove{410, 30}),
            (PopupMenuPlacement{10, 454, 100, 38}))
      << "an entry 30 high fits below: the rest scrolls";
  // 48 does not fit into the 38 left below. The menu then ends 4 above the anchor's top, at 406,
  // and with its height of 200 starts at 206.
  EXPECT_EQ(popup_menu_placement(10, 450, {100, 200}, {800, 500}, 0, 4, 0, 0, app::PopupMenuAbove{410, 48}),
            (PopupMenuPlacement{10, 206, 100, 200}))
      << "an entry 48 high does not: above its button";
  // More room above than below never moves it there by itself.
  EXPECT_EQ(popup_menu_placement(10, 250, {100, 400}, {800, 500}, 0, 4, 0, 0, app::PopupMenuAbove{210, 40}),
            (PopupMenuPlacement{10, 254, 100, 238}));
}

// A select field's menu: its width, 4 below when it fits whole, else 4
// above, else 8 from the top; kept 8 from the side edges.
TEST(PopupMenuPlacementTest, ASelectMenuOpensBelowWholeOrAbove) {
  struct Case {
    Offset field;  // the field's left and top edges
    Size size;
    double menu;
    PopupMenuPlacement expected;
    const char* what;
  };
  // Below starts at 100 + 40 + 4 = 144. In the second row 444 + 100 passes the limit of 492, so
  // the menu goes above, at 400 - 4 - 100 = 296. The tallest is cut to 500 - 2 × 8 = 484, and the
  // right edge gives 800 - 200 - 8 = 592.
  const Case cases[] = {
      {{100, 100}, {200, 40}, 100, {100, 144, 200, 100}, "fits below"},
      {{100, 400}, {200, 40}, 100, {100, 296, 200, 100}, "does not fit below: above"},
      {{100, 100}, {200, 40}, 400, {100, 8, 200, 400}, "fits neither way: top 8"},
      {{100, 100}, {200, 40}, 600, {100, 8, 200, 484}, "taller than the window: it scrolls"},
      {{700, 100}, {200, 40}, 100, {592, 144, 200, 100}, "near the right edge: shifted left"},
      {{2, 100}, {200, 40}, 100, {8, 144, 200, 100}, "past the left edge: 8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(select_menu_placement(c.field.x, c.field.y, c.size, {800, 500}, c.menu, 4), c.expected)
        << c.what;
}

TEST(CalendarTest, CivilDatesAndWeekdays) {
  EXPECT_EQ((CalendarDate{1970, 1, 1}).to_days(), 0);
  // Weekdays count from Monday as 0.
  EXPECT_EQ((CalendarDate{2024, 2, 29}).weekday(), 3);  // a Thursday
  EXPECT_EQ((CalendarDate{2024, 1, 1}).weekday(), 0);   // a Monday
  // A date before 1970 has a negative day count and must survive the way there and back.
  EXPECT_EQ(CalendarDate::from_days((CalendarDate{1600, 3, 1}).to_days()), (CalendarDate{1600, 3, 1}));
  // February has no 31st, so the day is cut to the month's last, the 29th in a leap year.
  EXPECT_EQ((CalendarDate{2024, 1, 31}).add_months(1), (CalendarDate{2024, 2, 29}));
  // Thirteen months back from January 2024 passes two year ends.
  EXPECT_EQ((CalendarDate{2024, 1, 15}).add_months(-13), (CalendarDate{2022, 12, 15}));
  EXPECT_EQ(CalendarDate::parse_iso("2023-02-29"), std::nullopt);
  EXPECT_EQ(CalendarDate::parse_iso("2024-02-29"), (CalendarDate{2024, 2, 29}));
  // The ISO form needs two digits for the month, and a day that does not exist, as in 2023-02-29,
  // is refused too.
  EXPECT_EQ(CalendarDate::parse_iso("2024-2-29"), std::nullopt);
}

TEST(CalendarTest, LimitsAndMonthGrid) {
  const CalendarLimits limits{CalendarDate{2024, 3, 10}, CalendarDate{2024, 4, 5}};
  EXPECT_EQ(limits.clamp({2024, 1, 1}), (CalendarDate{2024, 3, 10}));
  EXPECT_EQ(limits.clamp({2024, 5, 1}), (CalendarDate{2024, 4, 5}));
  EXPECT_EQ(limits.clamp({2024, 3, 20}), (CalendarDate{2024, 3, 20}));
  // A month is allowed when part of it lies within the limits: March counts although its first
  // nine days do not.
  EXPECT_FALSE(limits.allows_month(2024, 2));
  EXPECT_TRUE(limits.allows_month(2024, 3));
  EXPECT_TRUE(limits.allows_month(2024, 4));
  EXPECT_FALSE(limits.allows_month(2024, 5));

  const auto grid = calendar_month_grid(2024, 3, limits);
  // March 2024 begins on a Friday: the grid starts on Monday 26 February.
  EXPECT_EQ(grid[0].date, (CalendarDate{2024, 2, 26}));
  EXPECT_FALSE(grid[0].in_month);
  // Cells 0 to 3 are 26 to 29 February, so cell 4 is 1 March.
  EXPECT_TRUE(grid[4].in_month);
  int selectable = 0;
  for (const auto& cell : grid) {
    if (cell.selectable) {
      ++selectable;
      EXPECT_TRUE(limits.allows(cell.date));
    }
  }
  // 10..31 March and 1..7 April are shown; 1..5 April may be chosen.
  EXPECT_EQ(selectable, 22 + 5);

  // With the first day after the last, no day is allowed, and clamping still returns a date, here
  // the first limit.
  const CalendarLimits crossed{CalendarDate{2024, 5, 1}, CalendarDate{2024, 4, 1}};
  EXPECT_FALSE(crossed.allows({2024, 4, 15}));
  EXPECT_FALSE(crossed.allows_month(2024, 4));
  EXPECT_EQ(crossed.clamp({2024, 6, 1}), (CalendarDate{2024, 5, 1}));
}

TEST(TimeOfDayTest, WrapsAndReads24HourTimes) {
  // 70 minutes carry one hour: 25 + 1 = 26, which wraps to 2:10. In the next check a minute below
  // zero borrows from the hour and ends on the previous day.
  EXPECT_EQ(TimeOfDay::normalized(25, 70), (TimeOfDay{2, 10}));
  EXPECT_EQ(TimeOfDay::normalized(0, -1), (TimeOfDay{23, 59}));
  EXPECT_EQ((TimeOfDay{9, 5}).text(), "09:05");
  EXPECT_EQ(TimeOfDay::parse("21:30"), (TimeOfDay{21, 30}));
  EXPECT_EQ(TimeOfDay::parse("24:00"), std::nullopt);
  // Reading accepts single digits although text() writes two; an hour of 24 is refused rather than
  // wrapped.
  EXPECT_EQ(TimeOfDay::parse("9:5"), (TimeOfDay{9, 5}));
  EXPECT_EQ(TimeOfDay::parse("9pm"), std::nullopt);
}

}  // namespace
}  // namespace app
