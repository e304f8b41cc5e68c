// The kit's widgets under a display: typed text, width classes, the phone
// field typed into through the real GtkEntry, the pickers' limits, the role
// selector, the switch, the pop-up menu and the rows built as a list
// scrolls.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/widgets/acl_roles_selector_box.h"
#include "app/helpers/widgets/app_date_picker.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/app_time_picker.h"
#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/helpers/widgets/custom_switch.h"
#include "app/helpers/widgets/generic_table/round_picture.h"
#include "app/helpers/widgets/markdown/markdown_text_input.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_button.h"
#include "app/helpers/widgets/my_container.h"
#include "app/helpers/widgets/my_responsive.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/on_demand_rows.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/round_avatar.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "tests/support/camera_photo.h"
#include "tests/support/main_loop.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Runs the kit's widgets inside a real GTK window and checks what a user would see. A typical test
// builds widgets as locals, puts them into the shared window, shows it, then drives them with
// simulated keys and clicks or direct calls. Results that need the main loop are awaited with
// run_until before they are checked. Callbacks append to local vectors, so a test can check how
// many notices came and in what order. The locals go before the fixture's window does.
class KitWidgetsTest : public testing::Test {
 protected:
  // Declared before the window, so it is set up first and destroyed last: the window never exists
  // without it.
  test::KitStyle style_;
  Gtk::Window window_;
};

int drawn_weight(Gtk::Widget& w) {
  // Pango's weight enum has the CSS numbers as its values, so the cast gives 400 for normal and
  // 500 for medium.
  return static_cast<int>(w.get_style_context()->get_font().get_weight());
}

// The style's font size in logical pixels (GTK keeps it in points at 96 dpi).
double font_px(Gtk::Widget& w) {
  // Pango stores the size in 1/1024 of a point. A 14 px font is 10.5 pt, kept as 10752: 10752 /
  // 1024 = 10.5, times 96 / 72 = 14. The cast to double keeps the first division from dropping the
  // half point.
  return w.get_style_context()->get_font().get_size() / double(PANGO_SCALE) * 96.0 / 72.0;
}

// A long list builds the rows of its first screens only; scrolling to its
// end builds the rest, in order.
TEST_F(KitWidgetsTest, OnDemandRowsAreBuiltAsTheListScrolls) {
  Gtk::ScrolledWindow scroller;
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // With a 200 px view and rows at least 20 px high, ten rows are enough to fill the first screen;
  // the wait below relies on that number.
  scroller.set_size_request(200, 200);
  Gtk::Box rows(Gtk::ORIENTATION_VERTICAL);
  scroller.add(rows);
  window_.add(scroller);
  OnDemandRows list(scroller, rows);
  std::vector<std::size_t> asked;
  list.reset(1000, [&asked](std::size_t index) -> Gtk::Widget* {
    // Records the order in which rows are requested, which the row count alone would not show.
    asked.push_back(index);
    auto* row = Gtk::make_managed<Gtk::Label>("row " + std::to_string(index));
    row->set_size_request(-1, 20);
    return row;
  });
  window_.show_all();
  // Waits for the list to come to rest, not just for ten rows: while work is pending the upper
  // bound checked next could still be overtaken.
  EXPECT_TRUE(test::run_until([&] { return scroller.get_mapped() && !list.pending() && list.built() >= 10u; },
                              test::kComesWithin))
      << "the first screen is not filled: " << list.built() << " rows";
  // The bound is counted in batches, so it follows kBatch if that changes; it must stay well under
  // 1000 for the check to mean anything.
  EXPECT_LE(list.built(), 4 * OnDemandRows::kBatch) << "rows far below the view were built";
  // Dragged to the end again each time the list grows, as a user would.
  auto adjustment = scroller.get_vadjustment();
  // Each new batch raises the adjustment's upper value, so the end reached a moment ago is no
  // longer the end. Setting the value once would build only the rows near that first position.
  EXPECT_TRUE(test::run_until(
      [&] {
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
        return list.built() == 1000u;
      },
      test::kComesWithin))
      << "the end of the list was never built: " << list.built() << " rows";
  // The size is asserted first; together with the index check it shows that no row was skipped,
  // repeated or built out of turn.
  ASSERT_EQ(asked.size(), 1000u);
  for (std::size_t i = 0; i < asked.size(); ++i) ASSERT_EQ(asked[i], i);
  EXPECT_EQ(rows.get_children().size(), 1000u);

  // A new list starts over.
  list.reset(3, [](std::size_t) -> Gtk::Widget* { return Gtk::make_managed<Gtk::Label>("x"); });
  // Checked without turning the main loop: a list this short is expected to be complete when reset
  // returns. The child count shows that the thousand old rows have left the box too.
  EXPECT_EQ(list.built(), 3u);
  EXPECT_EQ(rows.get_children().size(), 3u);
  // Takes the scroller out of the window while the rows and the list object that refer to it still
  // exist.
  window_.remove();
}

// The multi-line fields draw what is typed or set in them as its own
// characters: the "x" between digits keeps the font's features that would
// put a multiplication sign for it switched off, also after the text is
// replaced.
TEST_F(KitWidgetsTest, MultiLineFieldsDrawTheirTextAsItsOwnCharacters) {
  app::ShiftEnterTextField field{app::ShiftEnterTextFieldOptions{}};
  // Given a null buffer; the test then works on whatever buffer the view itself reports.
  app::MarkdownTextInput markdown{Glib::RefPtr<Gtk::TextBuffer>()};
  const struct {
    const char* what;
    Gtk::TextView& view;
  } views[] = {{"the multi-line field", field.text_view()}, {"the markdown input", markdown.text_view()}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    auto buffer = v.view.get_buffer();
    for (const char* text : {"Cable VVG 3x2.5", "Брус 250x120x65"}) {
      // The text arrives in two ways, replaced as a whole and then added to at the end, because
      // the features have to cover both.
      buffer->set_text(text);
      buffer->insert(buffer->end(), " 4x4");
      // Kept as a ustring so that find counts characters, as the text iterator does. In the
      // Cyrillic sample the first x is character 8 but byte 12; a byte offset would point at the
      // wrong place.
      const Glib::ustring shown = buffer->get_text();
      for (Glib::ustring::size_type at = shown.find('x'); at != Glib::ustring::npos;
           at = shown.find('x', at + 1)) {
        GtkTextIter iter;
        gtk_text_buffer_get_iter_at_offset(buffer->gobj(), &iter, static_cast<gint>(at));
        // Returns a new set of attributes holding the view's defaults, which the next call
        // overlays with the tags at the iterator. The caller owns it and has to unref it.
        GtkTextAttributes* attrs = gtk_text_view_get_default_attributes(v.view.gobj());
        gtk_text_iter_get_attributes(&iter, attrs);
        // The pointer is null when nothing sets features, and a std::string must not be built from
        // null. The copy is made before the unref, which may free the original.
        const std::string features = attrs->font_features ? attrs->font_features : "";
        gtk_text_attributes_unref(attrs);
        EXPECT_NE(features.find("\"calt\" 0"), std::string::npos) << "the x at " << at << " of " << shown;
      }
    }
  }
}

TEST_F(KitWidgetsTest, MyTextWeightsKeysAndPlainText) {
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  // The title asks for weight 600 and is expected to be drawn at 500, so the requested number is
  // not simply passed through to the font.
  MyText title(UiText::key("page_title_words"),
               MyTextOptions{.type = MyTextType::titleMedium, .font_weight = 600});
  MyText body(UiText::plain("<b>admin</b>"), MyTextOptions{.type = MyTextType::bodyMedium});
  MyText small(UiText::plain("x"), MyTextOptions{.type = MyTextType::bodySmall, .font_size = 10});
  box.pack_start(title);
  box.pack_start(body);
  box.pack_start(small);
  window_.add(box);
  test::show_window(window_, 300, 200);

  EXPECT_EQ(drawn_weight(title), 500);
  EXPECT_EQ(drawn_weight(body), 400);
  // Only the start of the family name is compared, so a longer name beginning with Inter passes as
  // well.
  EXPECT_EQ(title.get_style_context()->get_font().get_family().substr(0, 5), "Inter");
  // A missing key shows its words; data is shown as given, never as markup.
  EXPECT_EQ(title.get_text(), "Page Title Words");
  EXPECT_EQ(body.get_text(), "<b>admin</b>");
  // Checked apart from the text: with markup on, the label would parse the tags and show only the
  // word between them.
  EXPECT_FALSE(body.get_use_markup());
  EXPECT_NEAR(font_px(small), 10, 0.01);
  EXPECT_NEAR(font_px(body), 14, 0.01);
}

TEST_F(KitWidgetsTest, ResponsiveBuildsOnlyWhenTheClassChanges) {
  std::vector<MyScreenMediaType> built;
  MyResponsive responsive([&](MyScreenMediaType type, int, int) -> Gtk::Widget* {
    // One entry per call of the builder, so the vector's size is the number of builds and its last
    // entry the current class.
    built.push_back(type);
    return Gtk::make_managed<Gtk::Label>(std::string(MyScreenMedia::name(type)));
  });
  window_.add(responsive);
  test::show_window(window_, 800, 300);
  ASSERT_TRUE(test::run_until([&] { return built.size() == 1; }));
  EXPECT_EQ(built.back(), MyScreenMediaType::md);

  // 800 and 1100 px fall into the same class, so the content must survive this resize; 1250 px is
  // past the next limit and brings the second build.
  test::resize_window(window_, 1100, 300);
  EXPECT_EQ(built.size(), 1u);
  test::resize_window(window_, 1250, 300);
  ASSERT_TRUE(test::run_until([&] { return built.size() == 2; }));
  EXPECT_EQ(built.back(), MyScreenMediaType::lg);
}

TEST_F(KitWidgetsTest, PhoneFieldKeepsTheMaskWhileTyping) {
  // Shared between the test and the field, so the text can be read and replaced from outside while
  // the entry shows it.
  auto controller = std::make_shared<TextController>();
  std::vector<std::string> changes;
  QuenloTextField field(
      QuenloTextFieldOptions{.hint = UiText::key("phone"),
                             .controller = controller,
                             .on_changed = [&](const std::string& t) { changes.push_back(t); },
                             .keyboard_type = KeyboardType::phone,
                             .input_formatters = {std::make_shared<PhoneInputFormatter>()}});
  window_.add(field);
  test::show_window(window_, 400, 120);
  test::focus_window(window_);
  field.entry().grab_focus();
  Gtk::Entry& entry = field.entry();

  // The mask supplies the leading 8 and the bracket: one typed digit gives four characters, and
  // the caret has to follow to 4, not stay at 1.
  test::type_text(window_, "9");
  EXPECT_EQ(entry.get_text(), "8 (9");
  EXPECT_EQ(entry.get_position(), 4);
  // Nine more digits complete the number: eleven digits with the added 8, seventeen characters
  // with the mask.
  test::type_text(window_, "161234567");
  EXPECT_EQ(entry.get_text(), "8 (916) 123-45-67");
  EXPECT_EQ(entry.get_position(), 17);
  EXPECT_EQ(controller->text(), "8 (916) 123-45-67");
  EXPECT_TRUE(PhoneUtils::is_valid(controller->text()));
  EXPECT_EQ(changes.back(), "8 (916) 123-45-67");
  // A twelfth digit is not taken.
  test::type_text(window_, "8");
  EXPECT_EQ(entry.get_text(), "8 (916) 123-45-67");

  // Every edit leaves the caret at the end: a backspace after a dash keeps
  // the digits, the next one removes the last digit.
  entry.set_position(15);  // after "8 (916) 123-45-"
  // The key removes only the dash. The eleven digits are unchanged, so formatting them again gives
  // the same text, with the caret moved from 15 to 17.
  test::press_key(window_, GDK_KEY_BackSpace);
  EXPECT_EQ(entry.get_text(), "8 (916) 123-45-67");
  EXPECT_EQ(entry.get_position(), 17);
  test::press_key(window_, GDK_KEY_BackSpace);
  EXPECT_EQ(entry.get_text(), "8 (916) 123-45-6");
  EXPECT_EQ(entry.get_position(), 16);
  // A digit typed in the middle goes in there; the caret goes to the end.
  entry.set_position(5);  // after "8 (91"
  // The digits 8 916 123 45 6 become 8 910 612 34 56: the 0 goes in after 91 and each later digit
  // moves one place on, refilling the mask.
  test::type_text(window_, "0");
  EXPECT_EQ(entry.get_text(), "8 (910) 612-34-56");
  EXPECT_EQ(entry.get_position(), 17);
  // The controller carries the caret as well as the text, and the two sides must agree on it.
  EXPECT_EQ(controller->value().caret, 17);

  // Letters never get in; a controller set from outside shows at once.
  test::type_text(window_, "a");
  EXPECT_EQ(entry.get_text(), "8 (910) 612-34-56");
  // The entry is read straight after this call with no main loop turn between, so the controller
  // has to update it synchronously.
  controller->set_text("");
  EXPECT_EQ(entry.get_text(), "");
  // A leading 7 becomes 8.
  test::type_text(window_, "79");
  EXPECT_EQ(entry.get_text(), "8 (9");
}

// A text with line breaks pasted through the clipboard into the one-line
// field joins up: the breaks are dropped, whichever kind they are, and the
// caret stands after the pasted text.
TEST_F(KitWidgetsTest, OneLineFieldDropsPastedLineBreaks) {
  struct Paste {
    const char* pasted;
    const char* kept;
  };
  // The breaks vanish without leaving a space, so the words on either side touch. The cases cover
  // a lone line feed, the pair, and a lone carriage return at both ends.
  const Paste pastes[] = {{"Totals\nare wrong", "Totalsare wrong"},
                          {"Totals\r\nare\r\nwrong\r\n", "Totalsarewrong"},
                          {"\rTotals\r", "Totals"}};
  auto controller = std::make_shared<TextController>();
  QuenloTextField field(QuenloTextFieldOptions{.hint = UiText::key("issue_summary_hint"), .controller = controller});
  window_.add(field);
  test::show_window(window_, 400, 120);
  test::focus_window(window_);
  field.entry().grab_focus();
  auto clipboard = Gtk::Clipboard::get();
  for (const Paste& p : pastes) {
    // Printed with escapes, so a failing case shows which breaks it had instead of breaking the
    // message's own lines.
    SCOPED_TRACE(testing::PrintToString(std::string(p.pasted)));
    // The brackets mark both sides of the caret, so a paste that lands elsewhere or replaces the
    // whole text shows up in the result.
    controller->set_text("[]");
    field.entry().set_position(1);
    clipboard->set_text(p.pasted);
    // The key is sent only once the clipboard reports text; otherwise the paste could find nothing
    // to insert.
    ASSERT_TRUE(test::run_until([&] { return clipboard->wait_is_text_available(); }));
    test::press_key(window_, GDK_KEY_v, GDK_CONTROL_MASK);
    // GTK delivers pasted text through a callback, so the result is awaited. Every case keeps some
    // characters, which is why a change from the bare brackets is a usable signal.
    ASSERT_TRUE(test::run_until([&] { return field.text() != "[]"; }));
    // The caret stands after the pasted text.
    test::type_text(window_, "|");
    // For the last case the field goes from [] to [Totals] and, with the typed bar, to [Totals|].
    // A caret left before the paste or after the bracket would put the bar elsewhere.
    EXPECT_EQ(field.text(), std::string("[") + p.kept + "|]");
    EXPECT_EQ(field.entry().get_text(), field.text());
  }
}

TEST_F(KitWidgetsTest, FieldShowsErrorsFromTheFormRegistry) {
  std::vector<std::string> notices;
  MyFormValidator form([&](const std::string& text) { notices.push_back(text); });
  auto email = std::make_shared<TextController>();
  // The form reads the same controller that the field below edits, so validation sees what is
  // typed without asking the widget.
  form.add_field("email", email, {std::make_shared<MyEmailValidator>()});
  QuenloTextField field(QuenloTextFieldOptions{.controller = email, .keyboard_type = KeyboardType::email});
  window_.add(field);
  test::show_window(window_, 400, 120);

  EXPECT_FALSE(form.validate_form());  // no form shown yet
  {
    // Links the registry's name to the widget that shows its errors. The link lasts for this
    // block, and after it validation is expected to fail as it did before.
    QuenloForm shown(form, {{"email", &field}});
    EXPECT_FALSE(form.validate_form());
    EXPECT_EQ(field.error(), "Email is required");
    EXPECT_TRUE(field.error_label().get_visible());
    EXPECT_EQ(field.error_label().get_text(), "Email is required");

    // Typing a valid address clears the shown message.
    field.entry().set_text("me@example.ru");
    EXPECT_EQ(field.error(), std::nullopt);
    EXPECT_FALSE(field.error_label().get_visible());

    // The address is valid by now, so it is the added errors that make the form fail. Of the two
    // messages only the first is shown, with its tags as plain characters.
    form.add_errors({{"email", std::vector<std::string>{"<i>taken</i>", "second"}}});
    EXPECT_FALSE(form.validate_form(false));
    EXPECT_EQ(field.error_label().get_text(), "<i>taken</i>");
    // Asserted first because back() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "<i>taken</i>");
    // Empties the text through the shared controller and drops the error with it; an emptied field
    // must not at once complain that it is required.
    form.clear_form_data();
    EXPECT_EQ(field.entry().get_text(), "");
    EXPECT_EQ(field.error(), std::nullopt);
  }
  EXPECT_FALSE(form.validate_form());
}

TEST_F(KitWidgetsTest, DatePickerKeepsToItsLimits) {
  std::vector<CalendarDate> picked;
  // The limits run over two months, from 10 March to 5 April, so there is exactly one step forward
  // and none back.
  AppDatePicker picker(AppDatePickerOptions{.selected = CalendarDate{2024, 3, 20},
                                            .limits = {CalendarDate{2024, 3, 10}, CalendarDate{2024, 4, 5}},
                                            .on_selected = [&](CalendarDate d) { picked.push_back(d); }});
  window_.add(picker);
  test::show_window(window_, 360, 360);

  EXPECT_EQ(picker.shown_month(), 3);
  EXPECT_FALSE(picker.previous_button().is_sensitive());
  EXPECT_TRUE(picker.next_button().is_sensitive());
  // The 9th has a button although it is outside the limits: such days are shown but insensitive.
  // The null check guards the dereference on the next line.
  ASSERT_NE(picker.day_button({2024, 3, 9}), nullptr);
  EXPECT_FALSE(picker.day_button({2024, 3, 9})->is_sensitive());
  EXPECT_TRUE(picker.day_button({2024, 3, 10})->is_sensitive());

  picker.day_button({2024, 3, 12})->clicked();
  EXPECT_EQ(picker.selected(), (CalendarDate{2024, 3, 12}));
  // A refused day returns false and leaves the earlier choice in place, instead of clearing it or
  // moving to the nearest allowed day.
  EXPECT_FALSE(picker.select({2024, 4, 6}));
  EXPECT_EQ(picker.selected(), (CalendarDate{2024, 3, 12}));

  picker.next_button().clicked();
  EXPECT_EQ(picker.shown_month(), 4);
  EXPECT_FALSE(picker.next_button().is_sensitive());
  EXPECT_FALSE(picker.day_button({2024, 4, 6})->is_sensitive());
  picker.show_next();  // refused at the last month
  EXPECT_EQ(picker.shown_month(), 4);
  // A single notice in all: neither the refused selection nor the change of month may call
  // on_selected.
  EXPECT_EQ(picked, (std::vector<CalendarDate>{{2024, 3, 12}}));

  // A selected day outside new limits is dropped, and the shown month moves in.
  picker.set_limits({CalendarDate{2025, 1, 1}, std::nullopt});
  EXPECT_EQ(picker.selected(), std::nullopt);
  EXPECT_EQ(picker.shown_year(), 2025);
  EXPECT_EQ(picker.shown_month(), 1);
}

TEST_F(KitWidgetsTest, TimePickerIs24HourAndWraps) {
  std::vector<TimeOfDay> changes;
  AppTimePicker picker(TimeOfDay{15, 7}, [&](TimeOfDay t) { changes.push_back(t); });
  window_.add(picker);
  test::show_window(window_, 320, 200);
  EXPECT_EQ(picker.hour_field().get_text(), "15");
  EXPECT_EQ(picker.minute_field().get_text(), "07");

  // A step up from 23 has to come round to 0 rather than stop at the top. The minutes stay at 7,
  // and the hour is still written with two digits.
  picker.hour_field().set_value(23);
  picker.hour_field().spin(Gtk::SPIN_STEP_FORWARD, 1);
  EXPECT_EQ(picker.value(), (TimeOfDay{0, 7}));
  EXPECT_EQ(picker.hour_field().get_text(), "00");
  // Digits typed but not yet confirmed count.
  picker.minute_field().set_text("45");
  EXPECT_EQ(picker.value(), (TimeOfDay{0, 45}));
  EXPECT_FALSE(changes.empty());
}

TEST_F(KitWidgetsTest, RoleSelectorNamesAndTicks) {
  SystemInfoService info;
  // The path names no real file; the names come from the text loaded next, and the callback fixes
  // the language to English.
  AclPermissionLocalizer localizer("/nonexistent/acl_perm.json", info, [] { return std::string("en"); });
  localizer.load_text(
      R"({"1": {"en": {"name": "Root", "description": "Everything"}, "ru": {"name": "R", "description": "D"}}})");

  std::vector<std::set<int>> changes;
  AclRolesSelectorBox box(
      AclRolesSelectorOptions{.roles = {{"root", 1}, {"  editor ", 5}, {"", 9}},
                              .selected_bits = {5},
                              .on_changed = [&](std::set<int> bits) { changes.push_back(std::move(bits)); },
                              .localizer = &localizer});
  window_.add(box);
  test::show_window(window_, 360, 260);

  const auto texts = box.shown_texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].name, "Root");
  EXPECT_EQ(texts[0].description, "Everything");
  // Without an entry the trimmed role name serves as both name and description; with an empty name
  // the role's number does.
  EXPECT_EQ(texts[1].name, "editor");
  EXPECT_EQ(texts[1].description, "editor");
  EXPECT_EQ(texts[2].name, "9");
  EXPECT_EQ(texts[2].description, "9");

  // Unticking the last ticked role hands over an empty set; the box shows
  // the caller's selection until the caller sets another.
  box.check_of(5)->set_active(false);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].empty());
  EXPECT_TRUE(box.check_of(5)->get_active());
  // Worked out from the caller's selection, which is still {5}, so ticking 1 offers {1, 5}.
  box.check_of(1)->set_active(true);
  EXPECT_EQ(changes.back(), (std::set<int>{1, 5}));
  EXPECT_GT(box.get_allocated_height(), 0);
  EXPECT_LE(box.get_allocated_height(), 196);
}

TEST_F(KitWidgetsTest, EmptyRoleSelectorShowsOnlyItsText) {
  AclRolesSelectorBox box(AclRolesSelectorOptions{.empty_text = UiText::plain("Nothing here")});
  window_.add(box);
  test::show_window(window_, 300, 100);
  EXPECT_TRUE(box.showing_empty_text());
  // With no roles there are no check buttons, so a lookup gives null and callers must test it.
  EXPECT_EQ(box.check_of(1), nullptr);
}

TEST_F(KitWidgetsTest, SwitchHasNoStateOfItsOwn) {
  std::vector<bool> asked;
  CustomSwitch sw(CustomSwitchOptions{.value = false, .on_changed = [&](bool v) { asked.push_back(v); }});
  window_.add(sw);
  test::show_window(window_, 120, 60);
  // The value stays false after the first click, so the second asks for true again; a switch that
  // flipped itself would have asked for false.
  test::click_center(sw);
  test::click_center(sw);
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(sw.value());
  sw.set_value(true);
  test::click_center(sw);
  EXPECT_EQ(asked.back(), false);
}

TEST_F(KitWidgetsTest, PopupMenuOpensOnTheRootOverlayAndCloses) {
  Gtk::Overlay root;
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  root.add(page);
  Gtk::Label anchor("menu");
  std::vector<bool> changes;
  // Filled in through on_ready, which hands the test the function a menu item would use to close
  // the menu.
  std::function<void()> close_menu;
  int built = 0;
  // The callbacks hold references to the variables above, which are declared before the menu and
  // so outlive it.
  CustomPopupMenu menu(anchor,
                       CustomPopupMenuOptions{
                           .on_change = [&](bool open) { changes.push_back(open); },
                           .menu_builder = [&]() -> Gtk::Widget* {
                             ++built;
                             return Gtk::make_managed<Gtk::Label>("item");
                           },
                           .offset_y = 4,
                           .on_ready = [&](std::function<void()> close) { close_menu = std::move(close); }});
  menu.set_halign(Gtk::ALIGN_END);
  page.pack_start(menu, Gtk::PACK_SHRINK);
  window_.add(root);
  test::show_window(window_, 500, 300);

  menu.toggle();
  ASSERT_TRUE(menu.is_open());
  EXPECT_EQ(built, 1);
  EXPECT_EQ(changes, std::vector<bool>{true});
  ASSERT_NE(menu.menu_frame(), nullptr);
  // The frame hangs on the window's overlay, not in the page's box, so opening it does not push
  // the page's content about.
  EXPECT_EQ(menu.menu_frame()->get_parent(), &root);
  // Placed below the button, inside the window.
  EXPECT_DOUBLE_EQ(menu.placement().top, menu.get_allocated_height() + 4.0);
  EXPECT_LE(menu.placement().left, 500 - 8);

  // Calling an empty std::function throws, so the test first makes sure that on_ready has run.
  ASSERT_TRUE(close_menu);
  close_menu();  // a menu item closes it: no notice
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(changes, std::vector<bool>{true});
  // Gives the main loop time to take the frame off the overlay; afterwards the page must be its
  // only child.
  test::pump_for(50ms);
  EXPECT_EQ(root.get_children().size(), 1u);

  menu.toggle();
  menu.toggle();  // the button closes it: notice
  // The first true is from the earlier opening, whose close added nothing; the second opening adds
  // true and the button's close adds false.
  EXPECT_EQ(changes, (std::vector<bool>{true, true, false}));
}

// A person's picture is decoded on a worker at the size it is drawn (twice
// its diameter), however large the photo: the main loop turns meanwhile.
TEST_F(KitWidgetsTest, RoundAvatarDecodesAPhotoOffTheMainLoopAtItsSize) {
  RoundAvatar avatar(40);
  window_.add(avatar);
  test::show_window(window_, 200, 200);
  auto photo = test::camera_photo_jpeg(3000, 2000);
  // Started after the photo is made, so that the slow encoding is not part of what it measures.
  test::MainLoopTicks ticks;
  avatar.set_picture(std::move(photo));
  ASSERT_TRUE(test::run_until([&] { return avatar.shows_picture(); }, 60s));
  EXPECT_GT(ticks.count(), 0) << "the photo was decoded on the UI thread";
  // The avatar's radius is 40, its diameter 80 and the decoded height twice that, 160. The 3:2
  // photo keeps its shape, so the width is 240 and the shorter side still covers the disc.
  EXPECT_EQ(avatar.picture()->get_height(), 160);
  EXPECT_EQ(avatar.picture()->get_width(), 240);
}

// The disc is blue at alpha 24; while the picture loads it shows a ring
// filling the square it is given (by default half the radius), and with no
// picture a person glyph of 0.78 of the radius.
TEST_F(KitWidgetsTest, RoundPictureDrawsItsRingAndGlyphAtTheirSizes) {
  // Draws nothing itself; the painter needs a widget in a shown window to take its style from.
  Gtk::Label style_source;
  window_.add(style_source);
  test::show_window(window_, 200, 200);
  // The width of the opaque marks along the middle row and column.
  const auto opaque_span = [](const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
    // Cairo may still hold drawing back, so a flush is required before the pixels are read
    // directly.
    surface->flush();
    const unsigned char* data = surface->get_data();
    int first = -1;
    int last = -1;
    for (int y = 0; y < surface->get_height(); ++y) {
      for (int x = 0; x < surface->get_width(); ++x) {
        // ARGB32 pixels are 32-bit words in the machine's byte order with alpha in the top byte,
        // which is byte 3 on a little-endian machine.
        const unsigned char alpha = data[y * surface->get_stride() + x * 4 + 3];
        // The cut at half opacity leaves out the disc, whose alpha is 24, and the faint outer edge
        // of the smoothed marks.
        if (alpha < 128) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
    // Both ends count: marks from column 48 to 79 are 32 wide. With nothing opaque, first is still
    // -1 and the width is 0.
    return first < 0 ? 0 : last - first + 1;
  };
  struct Case {
    const char* name;
    std::optional<double> spin;
    std::optional<double> ring;
    // A range, because smoothed edges can add or lose a pixel. At radius 64 the default ring is 32
    // px, and the glyph's limit of 50 comes from 0.78 x 64 = 49.92.
    int least, most;
  };
  for (const Case& c :
       {Case{"default ring", 0.0, std::nullopt, 32, 34}, Case{"28-px ring", 0.0, 28.0, 27, 28},
        Case{"glyph", std::nullopt, std::nullopt, 20, 50}}) {
    SCOPED_TRACE(c.name);
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 128, 128);
    auto cr = Cairo::Context::create(surface);
    RoundPictureLook look;
    // A spin value, even 0, selects the loading ring; without one and without a picture the glyph
    // is drawn.
    look.spin = c.spin;
    look.ring_size = c.ring;
    paint_round_picture(cr, style_source, 64, 64, 64, look);
    const int span = opaque_span(surface);
    EXPECT_GE(span, c.least);
    EXPECT_LE(span, c.most);
    const unsigned char* data = surface->get_data();
    // The pixel at column 4 of the middle row is 60 px left of the centre: inside the disc of
    // radius 64 but clear of the ring and the glyph, so it shows the disc alone.
    EXPECT_NEAR(data[64 * surface->get_stride() + 4 * 4 + 3], 24, 1) << "the disc's alpha";
  }
}

TEST_F(KitWidgetsTest, ScrollKeepsItsBottomWhenTheViewportShrinks) {
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  column.set_size_request(-1, 2000);
  PortraitImeFillScroll scroll(column);
  window_.add(scroll);
  test::show_window(window_, 300, 400);
  auto adjustment = scroll.get_vadjustment();
  // The scroll range is known only after layout; moving to the end earlier would stop at a smaller
  // upper value.
  ASSERT_TRUE(test::run_until([&] { return adjustment->get_upper() >= 2000; }));
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  const double bottom_before = adjustment->get_value() + adjustment->get_page_size();
  test::resize_window(window_, 300, 250);  // as when a keyboard takes 150 px
  // With a 2000 px column the view goes from 1600 with a page of 400 to 1750 with a page of 250,
  // the bottom staying at 2000. Were the value left alone, the bottom would slip to 1850.
  ASSERT_TRUE(test::run_until([&] { return adjustment->get_page_size() == 250; }));
  // The value may be corrected after the page size has changed, so the loop gets a little longer
  // before the check.
  test::pump_for(50ms);
  EXPECT_DOUBLE_EQ(adjustment->get_value() + adjustment->get_page_size(), bottom_before);
}

TEST_F(KitWidgetsTest, FocusedFieldIsScrolledIntoView) {
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  std::vector<std::unique_ptr<Gtk::Entry>> entries;
  for (int i = 0; i < 30; ++i) {
    entries.push_back(std::make_unique<Gtk::Entry>());
    column.pack_start(*entries.back(), Gtk::PACK_SHRINK);
  }
  Gtk::ScrolledWindow scroll;
  scroll.add(column);
  window_.add(scroll);
  test::show_window(window_, 300, 300);
  auto adjustment = scroll.get_vadjustment();
  ensure_focused_ime_field_visible(scroll);  // no focus: nothing
  EXPECT_EQ(adjustment->get_value(), 0);
  Gtk::Entry& last = *entries.back();
  last.grab_focus();
  test::focus_window(window_);
  // Taking the focus can itself scroll a GTK view, so the position is put back to the top; what
  // follows is then the work of the call under test.
  adjustment->set_value(0);
  ensure_focused_ime_field_visible(scroll);
  int x = 0;
  int y = 0;
  // Measured against the column, not the window, so the result does not depend on how far the view
  // is scrolled.
  last.translate_coordinates(column, 0, 0, x, y);
  // The field is brought to the top of the view where possible. The last one is too near the end
  // for that, so the largest scroll value caps it.
  EXPECT_DOUBLE_EQ(adjustment->get_value(),
                   std::min<double>(y, adjustment->get_upper() - adjustment->get_page_size()));
  // In view already: left where it is.
  const double now = adjustment->get_value();
  ensure_focused_ime_field_visible(scroll);
  EXPECT_EQ(adjustment->get_value(), now);
}

TEST_F(KitWidgetsTest, KitLooksInLightAndDark) {
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL, 12);
  box.set_margin_start(16);
  box.set_margin_end(16);
  box.set_margin_top(16);
  AppPageHeader header(UiText::plain("Page header"), Gtk::make_managed<Gtk::Label>("trailing"));
  MyCard card(Gtk::make_managed<MyText>(UiText::plain("A card with a shadow"), MyTextOptions{}),
              MyContainerOptions{.bordered = true, .shadow = MyShadow::make(4)});
  MyButton button(
      Gtk::make_managed<MyText>(UiText::plain("Elevated"), MyTextOptions{.color = CssColor("#FFFFFF")}),
      MyButtonOptions{.on_pressed = [] {}});
  QuenloTextField field(QuenloTextFieldOptions{.hint = UiText::plain("Hint text")});
  field.set_error(std::string("An error under the field"));
  CustomSwitch on(CustomSwitchOptions{.value = true});
  AppTimePicker time(TimeOfDay{9, 30});
  // The list's type is spelled out because pointers to different widget classes have no common
  // type to deduce.
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&header, &card, &button, &field, &on, &time}) {
    box.pack_start(*w, Gtk::PACK_SHRINK);
  }
  window_.add(box);
  for (bool dark : {false, true}) {
    test::set_dark_mode(dark);
    test::show_window(window_, 420, 520);
    // The test asks only that a picture was written for each mode; how the widgets look in it is
    // left to whoever opens it.
    const auto png = test::save_png(window_, dark ? "kit_dark" : "kit_light");
    EXPECT_TRUE(std::filesystem::exists(png));
  }
  // The mode is switched through a free function and not through this window, so it is put back to
  // light for whatever runs next.
  test::set_dark_mode(false);
}

}  // namespace
}  // namespace app
