// The floating button menu's run: its value over time, each action's eased
// share of it and where an action is drawn for its value.
#include "app/helpers/widgets/floating_menu_motion.h"

#include <gtest/gtest.h>

namespace {

TEST(FloatingMenuMotion, TheRunTakes250MsEitherWay) {
  struct Case {
    double from, to, ms, value;
  };
  for (const Case& c :
       {Case{0, 1, 0, 0}, Case{0, 1, 125, 0.5}, Case{0, 1, 250, 1}, Case{0, 1, 900, 1}, Case{1, 0, 125, 0.5},
        Case{1, 0, 400, 0}, Case{0.4, 1, 50, 0.6}, Case{0.4, 0, 50, 0.2}}) {
    EXPECT_DOUBLE_EQ(app::floating_menu_value(c.from, c.to, c.ms), c.value)
        << c.from << " towards " << c.to << " after " << c.ms << " ms";
  }
}

// The standard ease-out curve (0, 0, 0.58, 1), each action on its interval:
// 0-0.6 for the action by the main button, 0.1-0.8 and 0.2-1.0 above it.
TEST(FloatingMenuMotion, EachActionComesInOnItsOwnShareOfTheRun) {
  struct Case {
    double run, begin, end, value;
  };
  for (const Case& c :
       {Case{0, 0, 0.6, 0}, Case{0.3, 0, 0.6, 0.6846431874}, Case{0.6, 0, 0.6, 1}, Case{0.9, 0, 0.6, 1},
        Case{0.1, 0.2, 1.0, 0}, Case{0.4, 0.2, 1.0, 0.3781381308}, Case{0.6, 0.2, 1.0, 0.6846431874},
        Case{0.8, 0.2, 1.0, 0.9065353493}, Case{1, 0.2, 1.0, 1}, Case{0.45, 0.1, 0.8, 0.6846431874}}) {
    EXPECT_NEAR(app::floating_action_value(c.run, c.begin, c.end), c.value, 1e-6)
        << "at " << c.run << " of the run, on " << c.begin << "-" << c.end;
  }
}

TEST(FloatingMenuMotion, AnActionFadesGrowsAndSlidesWithItsValue) {
  struct Case {
    double v;
    int position;
    app::FloatingActionLook look;
  };
  for (const Case& c : {Case{0, 1, {0, 0, 40}}, Case{0, 3, {0, 0, 120}}, Case{0.5, 2, {0.5, 0.5, 40}},
                        Case{1, 2, {1, 1, 0}}}) {
    const app::FloatingActionLook look = app::floating_action_look(c.v, c.position);
    EXPECT_DOUBLE_EQ(look.opacity, c.look.opacity) << c.v;
    EXPECT_DOUBLE_EQ(look.scale, c.look.scale) << c.v;
    EXPECT_DOUBLE_EQ(look.down, c.look.down) << c.v << " at position " << c.position;
  }
}

}  // namespace
