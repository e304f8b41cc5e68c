/*
 * Drives the application frame in a real window and checks what a user would see: the menus each
 * role gets, the wide and narrow forms, pop-ups and drawers, theme and language switches, the
 * landing and error screens, and the shipped style sheets. The tests share the fixture's services:
 * they prepare the fake session or the frame's slots, open a route, act on the widgets and then
 * read the widgets back. Settings change at once but the bars are rebuilt later, so a test waits
 * with rebuilt(), run_until() or wait_painted() between an action and the reading of glyphs,
 * labels or sizes. Pointers into a bar are fetched again after a rebuild, and current_layout()
 * after a change of route. Two tests put frame widgets into a window of their own instead of the
 * fixture's.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>

#include <optional>
#include <string>
#include <vector>

#include "app/controller/layout/left_menu.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/view/auth/auth_layout.h"
#include "app/view/error_pages/error_404_screen.h"
#include "app/view/layouts/about_box.h"
#include "app/view/layouts/avatar_circle.h"
#include "app/view/layouts/frame_widgets.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/modal_layer.h"
#include "app/view/widget_route_content.h"
#include "tests/support/main_loop.h"
#include "tests/ui/frame/frame_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using namespace std::chrono_literals;
using app::ThemeMode;
using test::kAdminBit;
using test::kRootBit;
using test::kUserBit;

class FrameView : public test::FrameFixture {
 protected:
  // The left and bottom edges of a pop-up's button in the window's root
  // overlay, where the kit's pop-ups are placed.
  std::pair<double, double> window_place(Gtk::Widget& button) {
    // translate_coordinates gives the button's top left corner, so its height is added to reach
    // the bottom edge: a button at 700,10 that is 36 high gives {700, 46}. The result is in
    // doubles, so it can be compared directly with the placement's numbers.
    int x = 0;
    int y = 0;
    EXPECT_TRUE(button.translate_coordinates(*overlay, 0, 0, x, y));
    return {x, y + button.get_allocated_height()};
  }
};

// Labels come in the order of the bar's buttons, which lets tests compare the start of the list or
// pick an entry by its index.
std::vector<std::string> entry_labels(app::LeftBar& bar) {
  std::vector<std::string> out;
  for (auto* button : bar.entry_buttons()) out.push_back(test::label_text_of(*button));
  return out;
}

// Gives the first match in tree order, or nullptr when no descendant has the type. Callers assert
// on the result or test it before using it.
template <typename T>
T* find_in(Gtk::Widget& root) {
  for (Gtk::Widget* widget : test::descendants(root)) {
    if (auto* found = dynamic_cast<T*>(widget)) return found;
  }
  return nullptr;
}

// The name belongs to the image, so it is copied into the returned string. An image that holds no
// icon name gives an empty string instead of a null pointer.
std::string icon_of(Gtk::Image& image) {
  const gchar* name = nullptr;
  gtk_image_get_icon_name(image.gobj(), &name, nullptr);
  return name ? name : "";
}

// The rows stand on both sides of the limit: 768 is the widest narrow window and 769 the narrowest
// wide one.
TEST(LayoutForm, NarrowBelow769) {
  const std::pair<int, app::LayoutForm> rows[] = {
      {300, app::LayoutForm::narrow}, {575, app::LayoutForm::narrow}, {768, app::LayoutForm::narrow},
      {769, app::LayoutForm::wide},   {1200, app::LayoutForm::wide},  {1920, app::LayoutForm::wide},
  };
  for (const auto& [width, form] : rows) EXPECT_EQ(app::layout_form_for_width(width), form) << width;
}

TEST_F(FrameView, LeftBarShowsTheEntriesTheRolesAllow) {
  struct Row {
    const char* who;
    // Passed on to the session as an optional value. The row without a role carries 0, so it tests
    // a known but empty role set and not an absent one.
    std::optional<std::int64_t> acl;
    bool workspace;
    // Only the start of the menu; the count below covers the rest of it.
    std::vector<std::string> first_entries;
    std::size_t count;  // the exit entry included
  };
  const Row rows[] = {
      {"user", kUserBit, false, {"My workspaces", "JSON to Excel"}, 2},
      {"admin", kAdminBit, false, {"JSON to Excel", "Users", "Organisations"}, 10},
      {"root", kRootBit, false, {"JSON to Excel", "Users"}, 14},
      {"root and user", kRootBit | kUserBit, false, {"My workspaces", "JSON to Excel", "Users"}, 15},
      {"no role", 0, false, {}, 0},
      {"user in a workspace", kUserBit, true, {"Warehouses", "Supply plans", "Reports", "Stock journal"}, 9},
      {"root in a workspace", kRootBit | kAdminBit, true, {"Warehouses"}, 9},
  };
  // Roles and workspace are set before open(), which replaces the history, so each row reads a
  // frame built for its own session state.
  for (const auto& row : rows) {
    session.set_roles(row.acl);
    session.workspace_ = row.workspace;
    open(row.workspace ? "/app/ws/journal" : "/app/workspace/list");
    app::Layout* layout = current_layout();
    ASSERT_NE(layout, nullptr) << row.who;
    auto labels = entry_labels(layout->left_bar());
    EXPECT_EQ(labels.size(), row.count) << row.who;
    // Cut to the length of the expected start after the full count has been checked: 10 labels
    // against 3 expected ones leave 3. Taking the smaller size matters when the menu is too short,
    // as resize() would otherwise pad it with empty strings.
    labels.resize(std::min(labels.size(), row.first_entries.size()));
    EXPECT_EQ(labels, row.first_entries) << row.who;
    EXPECT_EQ(layout->left_bar().exit_button() != nullptr, row.workspace) << row.who;
    if (row.workspace) {
      EXPECT_EQ(test::label_text_of(*layout->left_bar().exit_button()), "Leave workspace");
    }
  }

  // Inside a workspace on the journal: only the journal's entry is current.
  app::LeftBar& bar = current_layout()->left_bar();
  // The last row left the journal open inside a workspace, so the bar read here has its nine
  // entries.
  std::vector<std::string> current;
  for (auto* button : bar.entry_buttons()) {
    if (button->get_style_context()->has_class("current")) current.push_back(test::label_text_of(*button));
  }
  EXPECT_EQ(current, std::vector<std::string>{"Stock journal"});

  // The shipped logo heads the bar, not its fallback.
  auto* logo = find_in<app::RoundedImage>(bar);
  ASSERT_NE(logo, nullptr);
  ASSERT_TRUE(logo->has_picture());
  // Comparing the two pointers asks for the very same picture object, so this also shows that the
  // assets hand out one shared picture for a given size.
  EXPECT_EQ(logo->picture(), assets->image(app::FrameAssets::kLogo, 26, 26));
  EXPECT_EQ(logo->picture()->get_width(), 26);
}

TEST_F(FrameView, EnteringAWorkspaceSwapsTheMenuAndTheNameWithoutANewFrame) {
  session.set_roles(kUserBit);
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  EXPECT_EQ(layout->top_bar().workspace_text(), "");
  // The markup in the name is deliberate test data: a label that parsed it would lose the tags,
  // and the comparison below would fail.
  session.set_workspace(true, "North quarter <b>");
  // The menu follows the session from the main loop, not inside set_workspace(), so the test has
  // to poll for it.
  ASSERT_TRUE(test::run_until([&] { return layout->left_bar().menu().workspace; }));
  // The same address means that the open frame took the new menu in place, with no second screen
  // built for it.
  EXPECT_EQ(current_layout(), layout);
  EXPECT_TRUE(layout->left_bar().menu().workspace);
  EXPECT_EQ(layout->top_bar().workspace_text(), "North quarter <b>") << "server text, plain";
  layout->left_bar().exit_button()->clicked();
  // Both conditions are needed: the first shows that the click reached the session, the second
  // that the frame has followed the session's change.
  ASSERT_TRUE(test::run_until([&] { return session.leaves == 1 && !layout->left_bar().menu().workspace; }));
  EXPECT_FALSE(layout->left_bar().menu().workspace);
  EXPECT_EQ(layout->top_bar().workspace_text(), "");
}

TEST_F(FrameView, CondensedBarIsAnIconStripAndNewScreensKeepIt) {
  session.set_roles(kUserBit | kAdminBit);
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  EXPECT_EQ(icon_of(layout->top_bar().condense_glyph()), "open-menu-symbolic");
  layout->top_bar().condense_toggle().clicked();
  // The setting changes within the click itself. What follows it in the view comes later and is
  // waited for below.
  EXPECT_TRUE(customizer.left_bar_condensed());
  // The bars are rebuilt once the frame has been drawn, and the width then
  // animates on the frame clock.
  ASSERT_TRUE(rebuilt(*layout));
  // The target width is set as soon as the bar is rebuilt, while the allocated width is still on
  // its way there. That is why the allocation is polled separately further down.
  EXPECT_EQ(layout->left_bar().target_width(), app::LeftBar::kCondensedWidth);
  EXPECT_TRUE(test::texts_in(layout->left_bar()).empty()) << "no headings, no labels";
  EXPECT_EQ(icon_of(layout->top_bar().condense_glyph()), "go-next-symbolic");
  EXPECT_TRUE(test::run_until([&] {
    return layout->left_bar().get_allocated_width() == app::LeftBar::kCondensedWidth;
  })) << "ends at "
      << layout->left_bar().get_allocated_width();

  push("/app/ws/journal");
  // push() has put a second screen on top, so this is a different Layout from the one above, built
  // while the condensed setting was already on.
  app::Layout* next = current_layout();
  EXPECT_TRUE(next->left_bar().condensed());
  EXPECT_EQ(next->left_bar().get_allocated_width(), app::LeftBar::kCondensedWidth)
      << "no animation on a new screen";
  EXPECT_EQ(icon_of(next->top_bar().condense_glyph()), "go-next-symbolic");
  // Toggling back from the second screen covers the other direction, where the bar grows from the
  // strip to its full width.
  next->top_bar().condense_toggle().clicked();
  ASSERT_TRUE(rebuilt(*next));
  EXPECT_FALSE(next->left_bar().condensed());
  EXPECT_TRUE(test::run_until([&] {
    return next->left_bar().get_allocated_width() == app::LeftBar::kFullWidth;
  })) << "ends at "
      << next->left_bar().get_allocated_width();
}

TEST_F(FrameView, WideAndNarrowFormsSwitchAtTheBreakpoint) {
  open("/app/ws/journal");
  app::Layout* layout = current_layout();
  // The two widths are one pixel apart, so the pair of checks fails if the breakpoint moves either
  // way.
  resize(769, 700);
  EXPECT_EQ(layout->form(), app::LayoutForm::wide);
  EXPECT_TRUE(layout->left_bar().get_visible());
  EXPECT_TRUE(layout->top_bar().get_visible());
  EXPECT_FALSE(layout->app_bar().get_visible());

  resize(768, 700);
  EXPECT_EQ(layout->form(), app::LayoutForm::narrow);
  EXPECT_FALSE(layout->left_bar().get_visible());
  EXPECT_FALSE(layout->top_bar().get_visible());
  EXPECT_TRUE(layout->app_bar().get_visible());

  // The account pop-up opens under the avatar, 90 to its left and 4 lower,
  // shifted further left as far as the window's edge asks; a resize closes
  // it; an entry runs once it has closed.
  app::CustomPopupMenu& account = layout->app_bar().account_popup();
  account.open();
  ASSERT_TRUE(account.is_open());
  const auto [avatar_x, avatar_bottom] = window_place(account);
  const double menu_width = account.placement().max_width;
  EXPECT_GE(menu_width, 250);
  // The right-hand limit keeps 8 free at the window's edge. In an overlay 768 wide with a menu of
  // 250 the limit is 768 - 8 - 250 = 510, so an avatar at 700, which asks for 610, gets 510, while
  // one at 500 keeps its 410.
  EXPECT_EQ(account.placement().left,
            std::min(avatar_x - 90, overlay->get_allocated_width() - 8 - menu_width));
  EXPECT_EQ(account.placement().top, avatar_bottom + 4);
  EXPECT_EQ(layout->app_bar().account_entries().size(), 6u);
  // The placement is known as soon as the pop-up is open, but the menu's own allocation exists
  // only after a layout pass, so a painted frame comes before the measuring.
  wait_painted();
  int menu_x = 0;
  int menu_y = 0;
  ASSERT_TRUE(account.menu_frame()->translate_coordinates(*overlay, 0, 0, menu_x, menu_y));
  EXPECT_EQ(account.menu_frame()->get_allocated_width(), menu_width) << "its whole width";
  EXPECT_LE(menu_x + account.menu_frame()->get_allocated_width(), overlay->get_allocated_width());
  // 760 is still below the breakpoint, so the form stays narrow and the closing can only come from
  // the resize, not from a switch of bars.
  resize(760, 700);
  EXPECT_FALSE(account.is_open()) << "closed by the resize";
  account.open();
  // The size is asserted again before indexing, because the pop-up has been opened anew and the
  // next line takes entry 3.
  ASSERT_EQ(layout->app_bar().account_entries().size(), 6u);
  layout->app_bar().account_entries()[3]->clicked();
  // The pop-up is already closed when clicked() returns, while the new route arrives later through
  // the main loop.
  EXPECT_FALSE(account.is_open());
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/issues/mine"; }));
  // Returns to the journal screen, so that the layout pointer taken at the start is the frame on
  // display again for the steps below.
  ASSERT_TRUE(navigator->back());
  wait_shown();

  // Condensing while the form is narrow serves two checks: the drawer must ignore the flag, and
  // the left bar must have taken it once the window is wide again.
  customizer.toggle_left_bar_condensed();
  layout->app_bar().drawer_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return layout->drawer_open() && layout->drawer_bar() != nullptr; }));
  ASSERT_NE(layout->drawer_bar(), nullptr);
  EXPECT_FALSE(layout->drawer_bar()->condensed()) << "the drawer always shows the full bar";
  EXPECT_FALSE(layout->drawer_bar()->entry_buttons().empty());

  // Crossing the breakpoint with the drawer open: the wide form has to close it, since it has the
  // left bar in its place.
  resize(1100, 700);
  EXPECT_EQ(layout->form(), app::LayoutForm::wide);
  EXPECT_FALSE(layout->drawer_open());
  EXPECT_TRUE(layout->left_bar().condensed()) << "the condensed flag comes from the settings";

  // The language list opens 20 below the flag and 36 to its left; a resize
  // closes it. The bar is rebuilt for the condensed flag first: its pop-ups
  // are new then.
  ASSERT_TRUE(rebuilt(*layout));
  // Taken only after the rebuild; a pointer fetched earlier would belong to the bar that has been
  // replaced.
  app::LanguagePopup* menu = layout->top_bar().language_popup();
  menu->open();
  ASSERT_TRUE(menu->is_open());
  EXPECT_EQ(menu->entries().size(), 2u);
  const auto [flag_x, flag_bottom] = window_place(*menu);
  EXPECT_EQ(menu->placement().left, flag_x - 36);
  EXPECT_EQ(menu->placement().top, flag_bottom + 20);
  resize(1200, 700);
  EXPECT_FALSE(menu->is_open()) << "closed by the resize";
  // The entries exist only while the list is open, which is why tests open it before they index
  // into them.
  EXPECT_TRUE(menu->entries().empty());
}

TEST_F(FrameView, ThemeSwitchReachesEveryOpenViewAndSurvivesARestart) {
  open("/app/workspace/list");
  push("/app/ws/journal");
  ASSERT_EQ(layouts().size(), 2u);
  // layouts() lists the bottom of the history first, so index 0 is the workspace list, now covered
  // by the journal.
  app::Layout* below = layouts()[0];
  app::Layout* top = layouts()[1];
  EXPECT_EQ(test::background_of(top->left_bar()), "#FFFFFF");
  // The glyph shows the mode that a click leads to: a night sign while the theme is light, a clear
  // sky once it is dark.
  EXPECT_EQ(icon_of(top->top_bar().theme_glyph()), "weather-clear-night-symbolic");

  top->top_bar().theme_switch().clicked();
  EXPECT_EQ(customizer.theme(), ThemeMode::dark);
  // Colours follow the style sheets at once, on and off screen.
  for (app::Layout* layout : {below, top}) {
    EXPECT_EQ(test::background_of(layout->left_bar()), "#282C32");
    EXPECT_EQ(test::background_of(*layout), "#343A40");
  }
  // The toolkit's own setting has to follow as well, so that widgets the style sheets do not reach
  // also turn dark.
  EXPECT_TRUE(Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value());
  // The glyphs once the frame has been drawn.
  ASSERT_TRUE(rebuilt(*top));
  EXPECT_EQ(icon_of(top->top_bar().theme_glyph()), "weather-clear-symbolic");
  EXPECT_TRUE(below->rebuild_pending()) << "off screen: waits until shown";

  // The screen below catches up when shown again.
  ASSERT_TRUE(navigator->back());
  // The rebuild that was pending while the screen was covered can run now; until it has, the old
  // glyph would still be there.
  ASSERT_TRUE(rebuilt(*below));
  EXPECT_EQ(icon_of(below->top_bar().theme_glyph()), "weather-clear-symbolic");

  // Stored without waiting; a new process reads it back.
  ASSERT_TRUE(test::run_until([&] {
    // The file is written in the background and a storage reads it in init(), so each attempt
    // starts a new storage on the same file. Polling one already initialised object would keep
    // showing what it read first.
    app::LocalStorage restarted(secrets, prefs_file);
    test::run_task(restarted.init());
    return restarted.init_data().theme == ThemeMode::dark;
  }));
  app::LocalStorage restarted(secrets, prefs_file);
  test::run_task(restarted.init());
  // A customizer with default settings stands in for the one of the next start, so the dark theme
  // it reports can only have come from the stored text.
  app::ThemeCustomizer next_start(translator, catalog);
  next_start.from_json(restarted.preferences().get_string(app::prefs_keys::kThemeCustomizer));
  EXPECT_EQ(next_start.theme(), ThemeMode::dark);
  // The exact text matters: only the setting that was changed is stored, and the others stay out
  // of the file.
  EXPECT_EQ(restarted.preferences().get_string(app::prefs_keys::kThemeCustomizer), R"({"theme":"dark"})");
}

TEST_F(FrameView, LanguageSwitchRetranslatesAndKeepsRouteScrollAndWidths) {
  session.set_roles(kUserBit);
  open("/app/workspace/list");
  // Kept for the end of the test, where this covered screen has to show the new language once it
  // is on top again.
  app::Layout* list = current_layout();
  push("/app/ws/journal");
  app::Layout* layout = current_layout();
  Gtk::TreeView* table = journal.table;
  // A width set by hand marks this table: a table built again during the switch would come up
  // without it.
  table->get_column(2)->set_fixed_width(333);
  auto rows = journal.scroller->get_vadjustment();
  // A width and a scroll range exist once the table has been laid out.
  ASSERT_TRUE(test::run_until([&] {
    // An adjustment limits its value to upper minus page size, so scrolling to 1500 works only
    // once that difference is larger. Setting the value before the rows have been laid out would
    // leave it short of the mark.
    return table->get_column(2)->get_width() == 333 && rows->get_upper() - rows->get_page_size() > 1500;
  }));
  rows->set_value(1500);
  ASSERT_DOUBLE_EQ(rows->get_value(), 1500);
  // A copy, not a reference, so the comparison after the switch sets the old history against the
  // current one.
  const auto history = navigator->history();
  EXPECT_EQ(entry_labels(layout->left_bar())[0], "My workspaces");

  layout->top_bar().language_popup()->open();
  ASSERT_EQ(layout->top_bar().language_popup()->entries().size(), 2u);
  // The second entry is Russian, as the language code checked below shows.
  layout->top_bar().language_popup()->entries()[1]->clicked();
  EXPECT_FALSE(layout->top_bar().language_popup()->is_open());
  // The list closes at once, but the switch itself goes on in the main loop. The frame's rebuild
  // is awaited after it, as the labels are read from the rebuilt bars.
  ASSERT_TRUE(test::run_until([&] { return !actions->language_switch_running(); }));
  ASSERT_TRUE(rebuilt(*layout));

  EXPECT_EQ(translator.language().code, "ru");
  EXPECT_EQ(storage->get_language(), "ru");
  EXPECT_EQ(navigator->history(), history);
  EXPECT_EQ(current_layout(), layout) << "the screen was not built again";
  // The page and its table survive the switch as the same objects, which is how the column width
  // and the scroll position can last.
  EXPECT_EQ(journal.table, table);
  EXPECT_EQ(table->get_column(2)->get_width(), 333);
  EXPECT_DOUBLE_EQ(rows->get_value(), 1500);
  EXPECT_EQ(entry_labels(layout->left_bar()), (std::vector<std::string>{"Мои пространства", "JSON в Excel"}));
  EXPECT_EQ(layout->top_bar().language_popup()->get_tooltip_text(), "Russian")
      << "names are never translated";

  ASSERT_TRUE(navigator->back());
  ASSERT_TRUE(rebuilt(*list));
  EXPECT_EQ(entry_labels(list->left_bar())[0], "Мои пространства");
}

TEST_F(FrameView, ScrollableFrameKeepsItsPlaceAcrossSwitches) {
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  ASSERT_NE(layout->scroller(), nullptr);
  auto position = layout->scroller()->get_vadjustment();
  position->set_value(400);
  // Gives the scrolling time to take effect, so the next check shows a position that holds and not
  // merely the number just written.
  settle();
  ASSERT_DOUBLE_EQ(position->get_value(), 400);
  // Three changes that each rebuild the bars follow one another, and the place must survive their
  // combined effect.
  customizer.set_theme(ThemeMode::dark);
  switch_language("ru");
  customizer.toggle_left_bar_condensed();
  // The bars are rebuilt after the frame and the bar then narrows on the
  // frame clock: the content has been laid out anew once it has arrived.
  ASSERT_TRUE(rebuilt(*layout));
  EXPECT_TRUE(layout->left_bar().condensed());
  EXPECT_TRUE(test::run_until([&] {
    return layout->left_bar().get_allocated_width() == app::LeftBar::kCondensedWidth;
  })) << "ends at "
      << layout->left_bar().get_allocated_width();
  wait_painted();
  // The adjustment is fetched again from the frame, so the check concerns what the frame scrolls
  // by now, even if it were no longer the object held in position.
  EXPECT_DOUBLE_EQ(layout->scroller()->get_vadjustment()->get_value(), 400);
}

TEST_F(FrameView, AClickOnEmptySpaceEndsEditing) {
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  // The test puts a field of its own into the page, which works only because this page's content
  // is a box; the assertion below stops the test if that changes.
  auto* column = dynamic_cast<Gtk::Box*>(&layout->content());
  ASSERT_NE(column, nullptr);
  auto* field = Gtk::make_managed<Gtk::Entry>();
  column->pack_start(*field, Gtk::PACK_SHRINK);
  // Moved to the front so that the field lies at the top of the page, where it can be clicked
  // without scrolling.
  column->reorder_child(*field, 0);
  field->show();
  wait_painted();
  // has_focus() is true only when the window itself has the input focus too, so the window is
  // focused before the field.
  test::focus_window(window);
  field->grab_focus();
  // A click into the field keeps it; one on the page beside it ends it.
  test::click_center(*field);
  EXPECT_TRUE(field->has_focus());
  test::click(*column, column->get_allocated_width() - 4, 2);
  EXPECT_TRUE(test::run_until([&] { return !field->has_focus(); }));
}

TEST_F(FrameView, AccountPanelSitsUnderItsButtonAndRunsItsEntries) {
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  EXPECT_EQ(layout->top_bar().account_name_text(), "Anna Petrova");
  layout->top_bar().account_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return layout->account_panel() != nullptr; }));
  wait_painted();
  int x = 0;
  int y = 0;
  Gtk::Button& button = layout->top_bar().account_button();
  // Measured against the layout and not the window's overlay, because account_panel_origin() is
  // compared with the panel's place in the layout. The sums below are the button's right and
  // bottom edges.
  ASSERT_TRUE(button.translate_coordinates(*layout, 0, 0, x, y));
  const auto expected = app::account_panel_origin(
      x + button.get_allocated_width(), y + button.get_allocated_height(), layout->get_allocated_width());
  EXPECT_EQ(layout->account_panel_origin_now(), expected);
  int panel_x = 0;
  int panel_y = 0;
  // The origin above is what the frame computed. This one is where the panel really lies after
  // allocation, so a wrong container offset would show here.
  ASSERT_TRUE(layout->account_panel()->translate_coordinates(*layout, 0, 0, panel_x, panel_y));
  EXPECT_EQ(panel_x, expected.left);
  EXPECT_EQ(panel_y, expected.top);
  EXPECT_EQ(layout->account_panel()->get_allocated_width(), app::kAccountPanelWidth);

  std::vector<bool> sensitive;
  for (auto* entry : layout->account_panel_entries()) sensitive.push_back(entry->get_sensitive());
  // The first three entries belong to slots that nobody has filled in this test; the last three
  // work without one.
  EXPECT_EQ(sensitive, (std::vector<bool>{false, false, false, true, true, true}))
      << "empty slots cannot be chosen";
  screenshot("account_panel_light_en");

  // A filled slot runs after the panel has gone.
  int profiles = 0;
  // Filled while the frame is already open. The panel has to be opened again to take it into
  // account, and then entry 0 can be clicked.
  frame->slots.show_profile = [&] { ++profiles; };
  layout->top_bar().account_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return layout->account_panel() != nullptr; }));
  layout->account_panel_entries()[0]->clicked();
  ASSERT_TRUE(test::run_until([&] { return profiles == 1; }));
  // Checked as soon as the slot has run, so it also holds the order: the panel is gone by then.
  EXPECT_EQ(layout->account_panel(), nullptr);

  layout->top_bar().account_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return layout->account_panel() != nullptr; }));
  // The last entry signs the user out, which shows both in the route and in the session's counter.
  layout->account_panel_entries()[5]->clicked();
  ASSERT_TRUE(test::run_until([&] { return route() == "/auth/login"; }));
  EXPECT_EQ(session.logouts, 1);
}

TEST_F(FrameView, TheSignInPictureGoesToTheDisplayOnceAndIsDrawnFromThere) {
  // A separate window with a known size. It is declared before the widgets it will hold, so they
  // are destroyed first, and the remove() at the end takes the layout out before that.
  Gtk::Window own;
  own.set_default_size(1280, 720);
  Gtk::Label form("form");
  app::AuthLayout auth(*frame, form);
  int draws = 0;
  // Connected to run after the widget's own drawing, and returning false lets the signal go on, so
  // the counter does not disturb the picture.
  auth.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        ++draws;
        return false;
      },
      true);
  own.add(auth);
  auth.show_all();
  own.show();
  ASSERT_TRUE(test::run_until([&] { return draws > 0; }));
  // Asked for only after the first draw, when the window surely has its display window to create
  // the surface for.
  const app::FrameAssets::Background first = assets->background(own.get_window());
  ASSERT_TRUE(first.surface);
  EXPECT_EQ(first.width, 1280);
  // 800 and not the window's 720: the surface keeps its own height, and is not cut to the window.
  EXPECT_EQ(first.height, 800);
  auth.queue_draw();
  // queue_draw() only asks for a draw, which happens in the main loop, so the count read here does
  // not include it yet.
  const int before = draws;
  ASSERT_TRUE(test::run_until([&] { return draws > before; }));
  // Equal addresses mean one shared surface. The copy in first holds a reference, so that address
  // cannot have been freed and taken by a new surface in between.
  EXPECT_EQ(assets->background(own.get_window()).surface->cobj(), first.surface->cobj());

  // The picture shows around the card: the top left corner is not the bare
  // black under it.
  auto corner = Gdk::Pixbuf::create(own.get_window(), 0, 0, 40, 40);
  ASSERT_TRUE(corner);
  long brightness = 0;
  for (int y = 0; y < 40; ++y) {
    // Rows may be padded, so each one starts at a multiple of the row stride and not of width
    // times channels.
    const guint8* row = corner->get_pixels() + y * corner->get_rowstride();
    for (int x = 0; x < 40 * corner->get_n_channels(); ++x) brightness += row[x];
  }
  // The limit is 40 * 40 * 3 * 20 = 96,000, a mean of 20 out of 255 for each colour value. Pure
  // black would add up to nothing.
  EXPECT_GT(brightness, 40L * 40 * 3 * 20);

  // A picture that does not decode gives nothing, and is not tried again.
  app::FrameAssets broken;
  broken.set(app::FrameAssets::kNotFoundBackground, "not a picture");
  EXPECT_FALSE(broken.background(own.get_window()).surface);
  EXPECT_FALSE(broken.has(app::FrameAssets::kNotFoundBackground));
  own.remove();
}

TEST_F(FrameView, AboutBoxShowsBothVersionsOrUnavailable) {
  open("/app/workspace/list");
  auto& modal = overlay->modal_layer();
  // The box and the form dialog around it, on the top card of the layer.
  auto about_box = [&] { return modal.empty() ? nullptr : find_in<app::AboutBox>(*modal.card(modal.top())); };
  // Like about_box, this looks the dialog up on every call, because each opening has a new card.
  // It gives nullptr while the layer is empty, so it can be polled.
  auto dialog = [&] {
    return modal.empty() ? nullptr : find_in<app::FormModalTemplate>(*modal.card(modal.top()));
  };
  for (bool fails : {false, true}) {
    // Set before the box is opened, since the box asks for the server's version while it loads.
    health_fails = fails;
    app::Layout* layout = current_layout();
    layout->top_bar().account_button().clicked();
    ASSERT_TRUE(test::run_until([&] { return layout->account_panel() != nullptr; }));
    layout->account_panel_entries()[4]->clicked();
    // The box has to be there before it can be asked whether it is still loading, hence the order
    // of the two conditions.
    ASSERT_TRUE(test::run_until([&] { return about_box() && !about_box()->loading(); }));
    EXPECT_EQ(about_box()->server_version_text(), fails ? "unavailable" : "2.4.1");
    ASSERT_NE(dialog(), nullptr);
    // 460 wide within its limits of 520, at least 480 high.
    EXPECT_EQ(dialog()->layout().width, 460);
    EXPECT_EQ(dialog()->layout().min_height, 480);
    if (!fails) screenshot("about_box_light_en");
    dialog()->close_button().clicked();
    // The layer must be empty before the next pass, or the lookups would find the box that is just
    // closing, with the previous answer in it.
    ASSERT_TRUE(test::run_until([&] { return modal.empty(); }));
  }
  // Escape (or a click beside the card) closes it too.
  current_layout()->show_about();
  ASSERT_TRUE(test::run_until([&] { return about_box() != nullptr; }));
  // Sends the layer's own request for its top card, so the check does not depend on key events or
  // the input focus.
  modal.signal_dismiss_requested().emit(modal.top());
  EXPECT_TRUE(test::run_until([&] { return modal.empty(); }));
}

TEST_F(FrameView, SettingsDrawerSetsTheModeAndClosesOnTheChange) {
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  int notices = 0;
  // The counter is a local that hides the fixture's snack bar queue of the same name. The listener
  // refers to it, so it is disconnected below before the counter goes out of scope.
  auto counting = customizer.add_listener([&](const auto&, const auto&) { ++notices; });
  // Tapping the switch that is on sets its mode again.
  layout->open_right_bar();
  ASSERT_NE(layout->right_bar(), nullptr);
  EXPECT_TRUE(layout->right_bar()->light_switch().value());
  EXPECT_FALSE(layout->right_bar()->dark_switch().value());
  screenshot("settings_drawer_light_en");
  // The theme stays light here, yet the listeners are told once. The drawer relies on that notice
  // to close even when nothing has changed.
  layout->right_bar()->light_switch().toggle();
  EXPECT_EQ(customizer.theme(), ThemeMode::light);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(layout->right_bar_open()) << "every change closes the drawer";

  layout->open_right_bar();
  layout->right_bar()->dark_switch().toggle();
  EXPECT_EQ(customizer.theme(), ThemeMode::dark);
  EXPECT_EQ(notices, 2);
  EXPECT_FALSE(layout->right_bar_open());
  // Closed and released are two steps: the flag drops at once, while the drawer's widget goes away
  // later in the main loop.
  EXPECT_TRUE(test::run_until([&] { return layout->right_bar() == nullptr; })) << "released when closed";
  counting.disconnect();

  // A screen opened from the menu replaces the whole history, and with it
  // the route whose frame first registered the frame's controller: the
  // drawer still closes, on a language change too.
  layout->left_bar().entry_buttons()[1]->clicked();
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/tools/ombrel-converter"; }));
  wait_shown();
  app::Layout* next = current_layout();
  next->open_right_bar();
  ASSERT_TRUE(next->right_bar_open());
  switch_language("ru");
  EXPECT_FALSE(next->right_bar_open());
  next->open_right_bar();
  // The theme has been dark since the second switch was tapped, so this is a real change.
  customizer.set_theme(ThemeMode::light);
  EXPECT_FALSE(next->right_bar_open());
}

TEST_F(FrameView, NotFoundLeadsHomeAndHomeLandsOnce) {
  open("/error/404");
  auto* page = dynamic_cast<app::Error404Screen*>(
      &dynamic_cast<app::WidgetRouteContent*>(navigator->current_content())->widget());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->bubbles().bubble_count(), 100u);
  // Every bubble is the size factor 0.01 of the page.
  const double side = std::max(3.0, 0.01 * page->bubbles().get_allocated_width());
  for (std::size_t i = 0; i < page->bubbles().bubble_count(); ++i)
    EXPECT_EQ(page->bubbles().bubble_side(i), side) << i;
  EXPECT_TRUE(page->bubbles().animating());
  EXPECT_TRUE(page->bubbles().shows_picture()) << "the shipped picture under the veil";
  EXPECT_EQ(page->title_text(), "Page not found");
  screenshot("not_found_en");
  // The squares rest while the window is iconified (as the window manager
  // reports it) and move again when it comes back.
  for (const bool iconified : {true, false}) {
    GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
    // Freeing the event also releases its window, so the event needs a reference of its own;
    // without it the window would lose one that belongs to someone else.
    event->window_state.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    // The mask names the bit that has changed and the new state holds its value, so an empty state
    // together with this mask means that the window has come back.
    event->window_state.changed_mask = GDK_WINDOW_STATE_ICONIFIED;
    event->window_state.new_window_state = iconified ? GDK_WINDOW_STATE_ICONIFIED : GdkWindowState{};
    // Delivers the event directly, without waiting for the main loop, so the animation's state can
    // be read right after it.
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_EQ(page->bubbles().animating(), !iconified) << "iconified " << iconified;
  }

  page->back_button().clicked();
  // Waits for the landing as well as the route, because the route can change before the home
  // screen has done its landing.
  ASSERT_TRUE(test::run_until([&] { return route() == "/" && session.landings == 1; }));
  auto* home = dynamic_cast<app::HomeScreen*>(
      &dynamic_cast<app::WidgetRouteContent*>(navigator->current_content())->widget());
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(test::run_until([&] { return home->shows_welcome(); }));
  EXPECT_EQ(home->welcome_text(), "Welcome to Quenlo");
  customizer.set_theme(ThemeMode::dark);
  // The home screen and its frame rebuild after the frame; one more frame
  // follows the rebuild, in which a second landing would have started.
  ASSERT_TRUE(rebuilt(home->layout()));
  EXPECT_EQ(icon_of(home->layout().top_bar().theme_glyph()), "weather-clear-symbolic");
  wait_painted();
  EXPECT_EQ(session.landings, 1) << "a theme change does not land again";
  EXPECT_TRUE(home->shows_welcome());
}

TEST_F(FrameView, HomeThatLandsElsewhereGoesQuietly) {
  // The landing replaces the whole history, which takes the home screen away while it is still the
  // one that landed. The count below shows that this does not start a second landing.
  session.on_landing = [&] { navigator->off_all("/app/workspace/list"); };
  open("/");
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }));
  EXPECT_EQ(session.landings, 1);
}

TEST_F(FrameView, SlotsOfOtherSubsystemsTakeTheirPlaces) {
  int opened = 0;
  std::function<void()> close_panel;
  // The slots are filled before open(), so the frame it builds already finds them.
  frame->slots.notifications_bell = [](int) { return std::make_unique<Gtk::Label>("bell"); };
  frame->slots.notifications_panel = [&](std::function<void()> close) {
    // Moved out to the test, so that it can be called later, even when the panel and its pop-up no
    // longer exist.
    close_panel = std::move(close);
    return std::make_unique<Gtk::Label>("inbox");
  };
  frame->slots.notifications_opened = [&] { ++opened; };
  int over_icon = 0;
  frame->slots.issue_badge = [&](Gtk::Widget* icon) -> std::unique_ptr<Gtk::Widget> {
    auto badge = std::make_unique<Gtk::Box>();
    // The condensed menu hands its icon over to be wrapped together with the mark. The full menu
    // passes nullptr, and then the badge is the mark alone.
    if (icon) {
      ++over_icon;
      badge->pack_start(*icon);
    }
    badge->pack_start(*Gtk::make_managed<Gtk::Label>("7"));
    return badge;
  };
  frame->slots.cookie_banner = [] { return std::make_unique<Gtk::Label>("cookies"); };
  frame->slots.legal_footer = [] { return std::make_unique<Gtk::Label>("footer"); };
  session.set_roles(kAdminBit);
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  // The order counts here: the cookie banner lies above the footer.
  EXPECT_EQ(test::texts_in(layout->bottom_area()), (std::vector<std::string>{"cookies", "footer"}));
  app::NotificationsPopup* bell = layout->top_bar().notifications_popup();
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(test::texts_in(*bell), std::vector<std::string>{"bell"});
  // Each opening asks for the permission; the panel's own close closes the
  // pop-up, also once the pop-up has gone.
  bell->open();
  ASSERT_TRUE(bell->is_open());
  EXPECT_EQ(test::texts_in(*bell->menu_frame()), std::vector<std::string>{"inbox"});
  const auto [bell_x, bell_bottom] = window_place(*bell);
  EXPECT_EQ(bell->placement().left, bell_x - 160);
  EXPECT_EQ(bell->placement().top, bell_bottom + 21);
  close_panel();
  EXPECT_FALSE(bell->is_open());
  bell->open();
  // The panel was opened twice, and the slot ran once for each opening.
  EXPECT_EQ(opened, 2);
  // The rebuild replaces the pop-up while it is open. From here on the bell pointer is not used,
  // and close_panel refers to a pop-up that has gone.
  customizer.set_theme(ThemeMode::dark);
  ASSERT_TRUE(rebuilt(*layout));
  EXPECT_NO_THROW(close_panel());
  bool badge = false;
  for (auto* button : layout->left_bar().entry_buttons()) {
    const auto texts = test::texts_in(*button);
    // An entry's texts start with its title, so front() picks the entry and back() is its mark:
    // {"Support requests", "7"} passes, and a title alone does not.
    if (!texts.empty() && texts.front() == "Support requests") badge = texts.back() == "7";
  }
  EXPECT_TRUE(badge);
  EXPECT_EQ(over_icon, 0);  // the full menu: the mark after the title
  // The condensed menu hands the entry's icon to the badge.
  customizer.toggle_left_bar_condensed();
  // over_icon was checked to be 0 just before the toggle, so a positive count can only come from
  // the condensed menu's build.
  ASSERT_TRUE(test::run_until([&] { return current_layout()->left_bar().condensed() && over_icon > 0; }));
}

TEST_F(FrameView, AvatarFollowsTheUserAndFallsBackToTheGlyph) {
  open("/app/workspace/list");
  app::AvatarCircle* avatar = nullptr;
  for (auto* child : test::descendants(current_layout()->top_bar().account_button())) {
    if (auto* circle = dynamic_cast<app::AvatarCircle*>(child)) avatar = circle;
  }
  ASSERT_NE(avatar, nullptr);
  // The session starts without a picture, so the picture seen further down must come from
  // set_user().
  EXPECT_FALSE(avatar->shows_picture());
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 16);
  // The fill colour is packed as red, green, blue and alpha: 1E, 88, E5 and FF. The picture has no
  // alpha channel, so the last byte has no effect.
  pixbuf->fill(0x1E88E5FF);
  gchar* buffer = nullptr;
  gsize size = 0;
  pixbuf->save_to_buffer(buffer, size, "png");
  // The buffer was allocated by the library and must be released with g_free(), so the bytes are
  // copied into a vector first.
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  session.set_user("Boris", png);
  // The avatar pointer was taken before the change and is still used here: the circle takes the
  // new picture in place.
  ASSERT_TRUE(test::run_until(
      [&] { return avatar->shows_picture() && current_layout()->top_bar().account_name_text() == "Boris"; }));
  session.set_user("", {0x42, 0x42, 0x42});
  // Undecodable bytes show the user glyph; no name shows the placeholder.
  ASSERT_TRUE(test::run_until(
      [&] { return !avatar->shows_picture() && current_layout()->top_bar().account_name_text() == "User"; }));
}

TEST_F(FrameView, BrokenStyleSheetsNeverStopTheFrame) {
  // Two sheets are missing and the one that is there does not parse, so neither mode can count as
  // loaded.
  app::ThemeSheets sheets{std::nullopt, std::string("garbage { color: ;"), std::nullopt};
  app::ThemeStyle broken(sheets);
  EXPECT_FALSE(broken.light_loaded());
  EXPECT_FALSE(broken.dark_loaded());
  EXPECT_NO_THROW(broken.apply(ThemeMode::dark));
  EXPECT_NO_THROW(broken.apply(ThemeMode::light));
  open("/app/workspace/list");
  EXPECT_NE(current_layout(), nullptr);
  // The fixture's own style is a separate object, and its sheets still count as loaded after the
  // broken one has been applied.
  EXPECT_TRUE(style->light_loaded());
  EXPECT_TRUE(style->dark_loaded());

  // The shipped sheets parse without a single complaint, deprecations
  // included (those do not fail the load).
  for (const char* name : {"kit.css", "light.css", "dark.css"}) {
    auto provider = Gtk::CssProvider::create();
    std::vector<std::string> complaints;
    // Connected before the load, because the complaints are raised while the sheet is being
    // parsed.
    provider->signal_parsing_error().connect(
        [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
          // Sections count lines from 0, and editors count from 1.
          complaints.push_back(fmt::format("line {}: {}", section->get_start_line() + 1, error.what().raw()));
        });
    // The load throws on a parse error that the handler has already recorded, so the exception is
    // dropped and the list of complaints decides.
    try {
      provider->load_from_path((test::source_dir() / "assets" / "theme" / name).string());
    } catch (const Glib::Error&) {
    }
    EXPECT_TRUE(complaints.empty()) << name << ": " << fmt::format("{}", fmt::join(complaints, "; "));
  }
}

// One node of a style path: its element name, classes and state.
struct StyleNode {
  const char* name;
  std::vector<const char*> classes = {};
  GtkStateFlags state = GTK_STATE_FLAG_NORMAL;
};

// A colour property of the last node of a path of the toolkit's own
// widgets (their inner nodes have no widget of their own), as #RRGGBB or
// rgba(...); an unknown colour name gives the property's initial value.
std::string node_colour(const std::vector<StyleNode>& nodes, const char* property) {
  GtkWidgetPath* path = gtk_widget_path_new();
  for (const StyleNode& node : nodes) {
    // The nodes are matched by the element name set on the next line, so no widget type is needed.
    const gint at = gtk_widget_path_append_type(path, G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path, at, node.name);
    for (const char* name : node.classes) gtk_widget_path_iter_add_class(path, at, name);
    // Every node has its own state, because a rule may depend on a parent's: the current tab's
    // label takes its colour from the checked tab around it.
    gtk_widget_path_iter_set_state(path, at, node.state);
  }
  GtkStyleContext* context = gtk_style_context_new();
  // The application's style sheets are attached to the screen, and through it the context finds
  // them without any widget.
  gtk_style_context_set_screen(context, gdk_screen_get_default());
  gtk_style_context_set_path(context, path);
  // The context is put into the same state that is asked for below, the state of the last node, so
  // the path must not be empty.
  gtk_style_context_set_state(context, nodes.back().state);
  GdkRGBA* color = nullptr;
  // The colour comes back as a newly allocated copy, which is freed below once its parts have been
  // read.
  gtk_style_context_get(context, nodes.back().state, property, &color, nullptr);
  app::ThemeColor out;
  if (color) {
    // Adding 0.5 rounds to the nearest byte. A red of 30/255 that comes back as 29.9999 would
    // otherwise be cut to 29 and print as 1D instead of 1E.
    out = {static_cast<std::uint8_t>(color->red * 255 + 0.5),
           static_cast<std::uint8_t>(color->green * 255 + 0.5),
           static_cast<std::uint8_t>(color->blue * 255 + 0.5),
           static_cast<std::uint8_t>(color->alpha * 255 + 0.5)};
    gdk_rgba_free(color);
  }
  g_object_unref(context);
  gtk_widget_path_unref(path);
  return out.css();
}

TEST_F(FrameView, ToolkitWidgetsTakeTheThemeColoursOfEachMode) {
  constexpr auto checked = GTK_STATE_FLAG_CHECKED;
  struct Row {
    const char* what;
    std::vector<StyleNode> path;
    const char* property;
    const char* light;
    const char* dark;
  };
  // Both modes are listed even where they agree. The track's opacities are bytes divided by 255:
  // 140 gives 0.549 and 100 gives 0.392.
  const Row rows[] = {
      {"page", {{"window", {"background"}}}, "background-color", "#F5F5F5", "#262729"},
      {"selected text", {{"entry"}, {"selection"}}, "background-color", "#EEEEEE", "#47484B"},
      {"selected row", {{"list"}, {"row", {}, GTK_STATE_FLAG_SELECTED}}, "color", "#1A1C1E", "#D7D7D7"},
      {"tab", {{"notebook"}, {"header"}, {"tabs"}, {"tab"}, {"label"}}, "color", "#495057", "#495057"},
      {"current tab",
       {{"notebook"}, {"header"}, {"tabs"}, {"tab", {}, checked}, {"label"}},
       "color",
       "#1E88E5",
       "#1E88E5"},
      {"slider track",
       {{"scale"}, {"trough"}},
       "background-color",
       "rgba(30,136,229,0.549)",
       "rgba(30,136,229,0.392)"},
      {"slider active track",
       {{"scale"}, {"trough"}, {"highlight"}},
       "background-color",
       "#1E88E5",
       "#1E88E5"},
      {"slider thumb", {{"scale"}, {"trough"}, {"slider"}}, "background-color", "#1E88E5", "#1E88E5"},
      {"slider value", {{"scale"}, {"value"}}, "color", "#EEEEEE", "#FFFFFF"},
      {"check box", {{"checkbutton"}, {"check", {}, checked}}, "background-color", "#1E88E5", "#BBC7DB"},
      {"check mark", {{"checkbutton"}, {"check", {}, checked}}, "color", "#FFFFFF", "#253140"},
      {"switch on", {{"switch", {}, checked}, {"slider"}}, "background-color", "#1E88E5", "#BBC7DB"},
      {"switch off", {{"switch"}, {"slider"}}, "background-color", "#FFFFFF", "#BDBDBD"},
      {"floating button",
       {{"box", {"frame-floating-area"}}, {"button"}},
       "background-color",
       "#1E88E5",
       "#1E88E5"},
      {"floating button label",
       {{"button", {"app-floating-button"}}, {"label"}},
       "color",
       "#EEEEEE",
       "#FFFFFF"},
  };
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    customizer.set_theme(mode);
    for (const Row& row : rows) {
      // No wait is needed after the change of theme: the sheets are switched at once, and
      // node_colour() makes a new context for every query.
      EXPECT_EQ(node_colour(row.path, row.property), mode == ThemeMode::dark ? row.dark : row.light)
          << row.what << " in " << app::theme_mode_name(mode);
    }
  }
}

TEST_F(FrameView, FloatingButtonSitsAtTheLowerRightOfTheWorkArea) {
  frame->slots.legal_footer = [] { return std::make_unique<Gtk::Label>("footer"); };
  // The button is declared before the layout that only gets a pointer to it, so it outlives the
  // layout.
  Gtk::Button fab("+");
  Gtk::Window other;
  other.set_default_size(1000, 700);
  app::Layout layout(*frame, std::make_unique<Gtk::Label>("page"), app::LayoutOptions{true, &fab});
  other.add(layout);
  other.show_all();
  ASSERT_TRUE(test::run_until([&] {
    // Before its first layout pass a widget reports a size of 1, so the full width and a footer
    // higher than 1 mean that the final sizes are in place.
    return fab.get_mapped() && layout.get_allocated_width() == 1000 &&
           layout.bottom_area().get_allocated_height() > 1;
  }));
  EXPECT_TRUE(fab.get_parent()->get_style_context()->has_class("frame-floating-area"));
  EXPECT_GE(fab.get_allocated_height(), 56) << "the floating button's size from the style";
  int x = 0;
  int y = 0;
  ASSERT_TRUE(fab.translate_coordinates(layout, 0, 0, x, y));
  // 16 in from the right edge and from the bottom of the work area, which
  // ends above the footer.
  EXPECT_EQ(x + fab.get_allocated_width(), layout.get_allocated_width() - 16);
  EXPECT_EQ(y + fab.get_allocated_height(),
            layout.get_allocated_height() - layout.bottom_area().get_allocated_height() - 16);
  EXPECT_GT(x, layout.left_bar().get_allocated_width());
}

TEST_F(FrameView, ScreenshotsOfTheFrame) {
  session.set_roles(kUserBit);
  session.set_workspace(true, "Северный квартал");
  struct Form {
    const char* name;
    int width;
    int height;
  };
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // The first pass finds the light theme already set, so nothing is changed for it.
    if (customizer.theme() != mode) customizer.set_theme(mode);
    for (const char* code : {"en", "ru"}) {
      switch_language(code);
      for (const Form& form : {Form{"wide", 1280, 760}, Form{"narrow", 700, 900}}) {
        // Resized before the route is opened, so each picture shows a frame built in that form.
        resize(form.width, form.height);
        open("/app/ws/journal");
        const std::string name = fmt::format("frame_{}_{}_{}", app::theme_mode_name(mode), code, form.name);
        auto picture = screenshot(name);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(FRAME_SCREENSHOT_DIR) / (name + ".png")));
        if (std::string(form.name) == "wide") {
          // The point lies inside the left bar, whose background differs between the modes. The
          // narrow form hides that bar, so only the wide pictures are checked.
          EXPECT_EQ(test::pixel_of(picture, 3, 500), mode == ThemeMode::dark ? "#282C32" : "#FFFFFF") << name;
        }
      }
    }
  }
  // The dark frame's pop-ups and drawers, in Russian (the longer texts).
  resize(1280, 760);
  // The loops ended with the dark theme and Russian, and the pictures below rely on that.
  open("/app/ws/journal");
  current_layout()->top_bar().language_popup()->open();
  screenshot("language_menu_dark_ru");
  current_layout()->top_bar().language_popup()->close();
  current_layout()->top_bar().account_button().clicked();
  screenshot("account_panel_dark_ru");
  current_layout()->close_account_panel();
  current_layout()->open_right_bar();
  screenshot("settings_drawer_dark_ru");
  current_layout()->close_right_bar();
  customizer.toggle_left_bar_condensed();
  screenshot("frame_dark_ru_wide_condensed");
  // Toggled back so that the following pictures have the full bar setting again.
  customizer.toggle_left_bar_condensed();
  resize(700, 900);
  current_layout()->app_bar().account_popup().open();
  screenshot("account_menu_dark_ru_narrow");
  current_layout()->app_bar().account_popup().close();
  current_layout()->app_bar().drawer_button().clicked();
  screenshot("frame_dark_ru_narrow_drawer");
  current_layout()->close_drawer();

  // The administrators' menu outside a workspace.
  session.set_roles(kRootBit | kAdminBit | kUserBit);
  session.set_workspace(false, "");
  customizer.set_theme(ThemeMode::light);
  switch_language("en");
  resize(1280, 900);
  open("/app/workspace/list");
  screenshot("frame_admin_menu_light_en");
}

}  // namespace
