// The dialog templates in the window's modal layer: each opens, submits with
// Enter, closes with its close control giving no result, and keeps to its
// geometry; the confirmations, the reactive confirmation, the pickers and
// the keyboard helpers. Pictures of each template, light and dark, are left
// in the build directory.
#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "app/core/navigation/controller_registry.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/picker_dialogs.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using test::DialogResult;
using test::find_all;

// Drives the dialog templates, confirmations, pickers and linked-item blocks, mostly through
// synthesized key and pointer input in the fixture's window. A test hands a dialog's task to
// start(), which returns once the card can be clicked, acts on it, then lets finish() wait for the
// result. An empty optional means the dialog was dismissed without an answer. open_form() and
// open_report() also leave raw pointers to the widgets they build, so a test can reach inside the
// dialog. Those pointers belong to the latest dialog opened and must not be used after it closes.
class DialogsTest : public test::DialogWindowTest {
 protected:
  // A rename form: a field and a save button; Enter saves the field's text.
  Task<std::optional<std::string>> open_form(std::shared_ptr<TextController> text) {
    // The controller is captured by shared pointer, so the caller can keep reading it or pass it
    // to a second dialog after this one has gone.
    return show_modal<std::string>(page_label_, [this, text](DialogHandle<std::string> dialog) {
      auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      // The managed field is deleted with its container, so field_ only borrows it and the next
      // open_form() overwrites it.
      field_ = Gtk::make_managed<QuenloTextField>(
          QuenloTextFieldOptions{.hint = UiText::key("name"), .controller = text});
      body->pack_start(*field_, Gtk::PACK_SHRINK);
      body->pack_start(
          *Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
              .on_pressed = [dialog, text] { dialog.complete(text->text()); }, .label = UiText::key("save")}),
          Gtk::PACK_SHRINK);
      body->show_all();
      // The last argument is the submit action that Enter runs. It completes the dialog with the
      // text as it stands at that moment, as the save button does.
      auto content = std::make_unique<FormDialog>(
          *body,
          FormModalOptions{.title = UiText::plain("Rename the plan"),
                           .sizing = {.max_width = 600, .min_width = 440, .min_height = 260}},
          [dialog, text] { dialog.complete(text->text()); });
      // Taken before the pointer is moved away. The move hands over ownership but leaves the
      // object at its address, so form_ stays valid until the dialog is destroyed.
      form_ = &content->frame();
      return std::unique_ptr<Gtk::Widget>(std::move(content));
    });
  }

  Task<std::optional<int>> open_report(ReportModalSizing sizing) {
    // Submitting gives the fixed value 7, which lets a test tell a submit from a dismissal, whose
    // result is empty.
    return show_modal<int>(page_label_, [this, sizing](DialogHandle<int> dialog) {
      auto* body = Gtk::make_managed<Gtk::Label>("A report body");
      // The label takes the spare height, so the body fills a report card of fixed size.
      body->set_vexpand(true);
      auto content = std::make_unique<ReportDialog>(
          *body, ReportModalOptions{.title = UiText::plain("Stock operations"), .sizing = sizing},
          [dialog] { dialog.complete(7); });
      report_ = &content->frame();
      return std::unique_ptr<Gtk::Widget>(std::move(content));
    });
  }

  // Returns a copy, which does not follow later moves: call it again after each layout pass. A
  // dialog must be open, because card() dereferences the top card.
  Gtk::Allocation card_box() { return card().get_allocation(); }

  // Borrowed pointers set by the dialog builders; null until the first matching dialog is built.
  QuenloTextField* field_ = nullptr;
  FormModalTemplate* form_ = nullptr;
  ReportModalTemplate* report_ = nullptr;
};

// All the dialogs here share one controller, so the text saved by one is the starting text of the
// next.
TEST_F(DialogsTest, FormTemplateSubmitsWithEnterAndClosesWithNoResult) {
  auto text = std::make_shared<TextController>("Plan A");
  DialogResult<std::string> saved;
  start(open_form(text), saved);
  // start() also returns when the task ends without showing a card, so the pointer is checked
  // before it is used.
  ASSERT_NE(form_, nullptr);
  // 440 wide, centred, at least the minimum height and within 0.9 of the window.
  EXPECT_EQ(card_box().get_width(), 440);
  EXPECT_GE(card_box().get_height(), 260);
  // 0.9 × 720 = 648.
  EXPECT_LE(card_box().get_height(), 648);
  EXPECT_EQ(card_box().get_x(), (1280 - 440) / 2);
  EXPECT_EQ(form_->title_text()->get_text(), "Rename the plan");

  // Enter works before anything is clicked.
  enter();
  ASSERT_TRUE(finish(saved));
  EXPECT_EQ(saved.value, "Plan A");
  // finish() waits for the result only. The pump gives the layer time to drop the card before it
  // is checked for emptiness.
  test::pump_for(50ms);
  EXPECT_TRUE(layer().empty());

  // Typing into the field, then Enter in it.
  DialogResult<std::string> typed;
  start(open_form(text), typed);
  field_->entry().grab_focus();
  // Focusing a GTK entry selects its text by default, and typing would then replace it. Position
  // -1 puts the cursor at the end with no selection, so " bis" is appended to "Plan A".
  field_->entry().set_position(-1);
  test::type_text(window_, " bis");
  enter();
  ASSERT_TRUE(finish(typed));
  EXPECT_EQ(typed.value, "Plan A bis");

  // The close cross gives no result; so do Escape and a click on the scrim.
  for (int way = 0; way < 3; ++way) {
    // A fresh result for each pass, because a done flag left over from the last one would end both
    // start() and finish() at once.
    DialogResult<std::string> closed;
    start(open_form(text), closed);
    if (way == 0) test::click_button(form_->close_button());
    if (way == 1) escape();
    // The card is 440 wide and centred, so it begins at x = 420 and the point (5, 5) lies on the
    // scrim.
    if (way == 2) test::click(layer(), 5, 5);
    ASSERT_TRUE(finish(closed)) << way;
    EXPECT_EQ(closed.value, std::nullopt) << way;
  }
  EXPECT_TRUE(layer().empty());
}

TEST_F(DialogsTest, FormTemplateDragStaysInsideTheWindow) {
  DialogResult<std::string> result;
  start(open_form(std::make_shared<TextController>()), result);
  // The position before any drag; only the horizontal one should change in the first move.
  const Gtk::Allocation start_box = card_box();
  // Far beyond the left edge, so the card stops at x = 0. The next drag of 100 lands at exactly
  // 100, which shows that the overshoot is not remembered.
  form_->drag_header({-5000, 0});
  test::pump_for(80ms);
  EXPECT_EQ(card_box().get_x(), 0);
  EXPECT_EQ(card_box().get_y(), start_box.get_y());
  form_->drag_header({100, 40});
  test::pump_for(80ms);
  EXPECT_EQ(card_box().get_x(), 100);
  EXPECT_EQ(card_box().get_y(), start_box.get_y() + 40);

  // A smaller window pulls the card back inside.
  form_->drag_header({5000, 5000});
  test::resize_window(window_, 900, 650);
  test::pump_for(150ms);
  EXPECT_LE(card_box().get_x() + card_box().get_width(), 900);
  EXPECT_LE(card_box().get_y() + card_box().get_height(), 650);
  test::click_button(form_->close_button());
  ASSERT_TRUE(finish(result));
}

TEST_F(DialogsTest, ReportTemplateGeometryAndControls) {
  DialogResult<int> result;
  start(open_report({.width = 860, .height = 740, .min_width = 600, .min_height = 520}), result);
  ASSERT_NE(report_, nullptr);
  // The width fits and is centred: (1280 - 860) / 2 = 210. The height of 740 does not fit in 720,
  // so the card keeps 8 free above and below: 720 - 2 × 8 = 704.
  EXPECT_EQ(card_box().get_x(), 210);
  EXPECT_EQ(card_box().get_y(), 8);
  EXPECT_EQ(card_box().get_width(), 860);
  EXPECT_EQ(card_box().get_height(), 704);
  EXPECT_TRUE(report_->handles_shown());
  EXPECT_EQ(report_->maximize_button().get_tooltip_text(), "Rpt Modal Maximize");

  // A double click on the title bar maximises, the button restores.
  test::double_click_center(report_->header());
  test::pump_for(80ms);
  EXPECT_TRUE(report_->state().maximized);
  EXPECT_EQ(card_box().get_x(), 8);
  // 1280 - 2 × 8 = 1264: a maximised report still leaves a margin of 8 at the sides.
  EXPECT_EQ(card_box().get_width(), 1264);
  EXPECT_FALSE(report_->handles_shown());
  EXPECT_EQ(report_->maximize_button().get_tooltip_text(), "Rpt Modal Restore");
  test::click_button(report_->maximize_button());
  test::pump_for(80ms);
  EXPECT_FALSE(report_->state().maximized);
  // Restoring brings back the position from before the maximising.
  EXPECT_EQ(card_box().get_x(), 210);

  // Resizing from the corner and dragging by the title bar.
  report_->resize(ReportResizeEdge::corner, {-60, -100});
  report_->drag_header({-500, 0});
  test::pump_for(80ms);
  EXPECT_EQ(card_box().get_x(), 0);
  EXPECT_EQ(card_box().get_width(), 800);
  EXPECT_EQ(card_box().get_height(), 604);

  // Narrower than 600: the whole window, no handles, the maximise button inert.
  test::resize_window(window_, 580, 700);
  test::pump_for(150ms);
  EXPECT_TRUE(report_->layout_class().fills_phone);
  // The card covers the window from edge to edge here, without the margin of 8.
  EXPECT_EQ(card_box().get_width(), 580);
  EXPECT_EQ(card_box().get_height(), 700);
  EXPECT_FALSE(report_->handles_shown());
  test::click_button(report_->maximize_button());
  EXPECT_FALSE(report_->state().maximized);

  // Enter still submits in the whole-window layout, giving the 7 from open_report().
  enter();
  ASSERT_TRUE(finish(result));
  EXPECT_EQ(result.value, 7);

  // Back to the fixture's size, so the second report does not open in the 580 wide window.
  test::resize_window(window_, 1280, 720);
  DialogResult<int> closed;
  start(open_report({.width = 560, .height = 480, .min_width = 420, .min_height = 360}), closed);
  // report_ now points into the second dialog, because its builder has replaced the pointer.
  test::click_button(report_->close_button());
  ASSERT_TRUE(finish(closed));
  EXPECT_EQ(closed.value, std::nullopt);
}

// Each block closes its dialog before the next one opens, so a picture holds a single dialog. The
// checks are that the picture file exists and that Escape ends the dialog; the pixels are not
// compared with anything.
TEST_F(DialogsTest, TemplatesLightAndDark) {
  for (bool dark : {false, true}) {
    test::set_dark_mode(dark);
    // The suffix keeps the second pass from overwriting the pictures of the first.
    const std::string mode = dark ? "_dark" : "_light";
    {
      DialogResult<std::string> r;
      start(open_form(std::make_shared<TextController>("Plan A")), r);
      // Puts the field into its error state, so that the picture shows the message too.
      field_->set_error(std::string("The name is taken"));
      EXPECT_TRUE(std::filesystem::exists(test::save_png(window_, "form_template" + mode)));
      escape();
      ASSERT_TRUE(finish(r));
    }
    {
      DialogResult<int> r;
      start(open_report({.width = 860, .height = 560, .min_width = 600, .min_height = 420}), r);
      EXPECT_TRUE(std::filesystem::exists(test::save_png(window_, "report_template" + mode)));
      escape();
      ASSERT_TRUE(finish(r));
    }
    {
      DialogResult<bool> r;
      start(show_delete_confirm_dialog(page_label_, UiText::plain("Delete the warehouse"),
                                       UiText::plain("The warehouse and its history will be deleted.")),
            r);
      EXPECT_TRUE(std::filesystem::exists(test::save_png(window_, "delete_confirm" + mode)));
      escape();
      ASSERT_TRUE(finish(r));
    }
    {
      DialogResult<TimeOfDay> r;
      start(show_app_time_picker(page_label_, TimeOfDay{21, 5}), r);
      EXPECT_TRUE(std::filesystem::exists(test::save_png(window_, "time_picker" + mode)));
      escape();
      ASSERT_TRUE(finish(r));
    }
    {
      DialogResult<CalendarDate> r;
      // The limits cut into both months, so the March page has days that can be chosen and days
      // that cannot.
      start(show_app_date_picker(page_label_, CalendarDate{2024, 3, 20},
                                 {CalendarDate{2024, 3, 10}, CalendarDate{2024, 4, 5}}),
            r);
      EXPECT_TRUE(std::filesystem::exists(test::save_png(window_, "date_picker" + mode)));
      escape();
      ASSERT_TRUE(finish(r));
    }
  }
  // Returns to light mode for the tests that run after this one.
  test::set_dark_mode(false);
}

// Three outcomes are kept apart: the delete button gives true, the cancel button false, and the
// close cross no value.
TEST_F(DialogsTest, DeleteConfirmation) {
  const auto open = [&](DialogResult<bool>& r) {
    start(show_delete_confirm_dialog(page_label_, UiText::plain("Delete"), UiText::plain("Sure?")), r);
  };
  DialogResult<bool> deleted;
  open(deleted);
  enter();  // Enter does nothing here
  // Gives an unwanted close time to come through before the dialog is checked to be still open.
  test::pump_for(80ms);
  EXPECT_FALSE(deleted.done);
  // The search begins at the top dialog's content, so buttons elsewhere in the window are not
  // found. In this dialog the text action button confirms and the primary button cancels.
  auto confirm = find_all<FormTextActionButton>(*top());
  ASSERT_EQ(confirm.size(), 1u);
  EXPECT_EQ(confirm[0]->label()->get_text(), "Delete");
  test::click_button(*confirm[0]);
  ASSERT_TRUE(finish(deleted));
  EXPECT_EQ(deleted.value, true);

  DialogResult<bool> cancelled;
  open(cancelled);
  auto cancel = find_all<FormPrimaryButton>(*top());
  ASSERT_EQ(cancel.size(), 1u);
  EXPECT_EQ(cancel[0]->get_allocated_width(), 260);
  test::click_button(*cancel[0]);
  ASSERT_TRUE(finish(cancelled));
  EXPECT_EQ(cancelled.value, false);

  DialogResult<bool> closed;
  open(closed);
  test::click_button(find_all<FormModalTemplate>(*top())[0]->close_button());
  ASSERT_TRUE(finish(closed));
  EXPECT_EQ(closed.value, std::nullopt);
}

// Here Enter gives the cancelling answer, false, and only a press on the outlined button gives
// true.
TEST_F(DialogsTest, ActionConfirmationAndInformation) {
  DialogResult<bool> entered;
  start(show_action_confirm_dialog(page_label_, UiText::plain("Reopen"), UiText::plain("Reopen the issue?"),
                                   UiText::plain("Reopen")),
        entered);
  auto ok = find_all<FormOutlinedButton>(*top());
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0]->label()->get_text(), "Reopen");
  enter();  // Enter cancels
  ASSERT_TRUE(finish(entered));
  EXPECT_EQ(entered.value, false);

  DialogResult<bool> confirmed;
  start(show_action_confirm_dialog(page_label_, UiText::plain("Reopen"), UiText::plain("?")), confirmed);
  // Searched again because the earlier pointers led into the first dialog, which has closed.
  ok = find_all<FormOutlinedButton>(*top());
  // With no label passed, the confirming button reads "OK".
  EXPECT_EQ(ok[0]->label()->get_text(), "OK");
  test::click_button(*ok[0]);
  ASSERT_TRUE(finish(confirmed));
  EXPECT_EQ(confirmed.value, true);

  bool info_done = false;
  // This task has no result value, so start() cannot take it. The test spawns it directly and
  // pumps for a while instead of waiting for the card.
  scope_.spawn(test::collect_void(
      show_info_dialog(page_label_, UiText::plain("Registration closed"), UiText::plain("Try later.")),
      &info_done));
  test::pump_for(60ms);
  EXPECT_FALSE(info_done);
  enter();
  ASSERT_TRUE(test::run_until([&] { return info_done; }));
}

// A controller with just what the confirmation reads and calls: a busy flag, and a count of how
// often the confirm action ran. Changing busy does not notify by itself; update() has to follow.
class DeletingController : public Controller {
 public:
  bool busy = false;
  int confirmations = 0;
};

// The dialog does not close on confirming. It calls the action, follows the busy flag through
// update(), and waits for the caller to close it.
TEST_F(DialogsTest, ReactiveConfirmationFollowsTheController) {
  ControllerRegistry registry;
  // Filled by the confirm action, so the test can play the caller that closes the dialog after its
  // work is done.
  DialogCloser closer;
  bool done = false;
  scope_.spawn(test::collect_void(
      show_reactive_delete_confirm_dialog<DeletingController>(
          page_label_, registry, "ws_unit_list_dialogs", [](DeletingController& c) { return c.busy; },
          [&](DeletingController& c, DialogCloser dialog) {
            ++c.confirmations;
            closer = dialog;
          },
          UiText::plain("Delete the unit"), UiText::plain("It goes for good."),
          ReactiveDeleteConfirmOptions<DeletingController>{.init = std::make_unique<DeletingController>(),
                                                           .confirm_label = UiText::plain("Remove")}),
      &done));
  test::pump_for(60ms);
  // A borrowed pointer: the registry entry goes away with the dialog, as the last check shows, so
  // it must not be used after the close.
  auto* controller = registry.find<DeletingController>();
  ASSERT_NE(controller, nullptr);  // registered for the dialog's lifetime
  // top() returns a plain widget; the cast gives null if the dialog's content is of another type.
  auto* content = dynamic_cast<DeleteConfirmContent*>(top());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->confirm_button().label()->get_text(), "Remove");

  enter();  // Enter confirms while not busy
  EXPECT_EQ(controller->confirmations, 1);
  controller->busy = true;
  // The update must name the region the dialog was opened with, or the buttons keep their old
  // state.
  controller->update({"ws_unit_list_dialogs"});
  EXPECT_TRUE(content->confirm_button().is_loading());
  EXPECT_FALSE(content->confirm_button().accepts_press());
  EXPECT_FALSE(content->cancel_button().is_sensitive());
  // Both ways of confirming are tried while busy, and the count must stay at 1.
  test::click_button(content->confirm_button());
  enter();
  EXPECT_EQ(controller->confirmations, 1);  // busy: nothing

  controller->busy = false;  // the deletion failed: open again, enabled
  // busy is already false, but this update names another region, so the button goes on showing its
  // progress.
  controller->update({"other_region"});
  EXPECT_TRUE(content->confirm_button().is_loading());
  controller->update({"ws_unit_list_dialogs"});
  EXPECT_FALSE(content->confirm_button().is_loading());
  EXPECT_TRUE(content->cancel_button().is_sensitive());
  EXPECT_FALSE(done);

  test::click_button(content->confirm_button());
  EXPECT_EQ(controller->confirmations, 2);
  closer.close();  // the caller closes after its success
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // The controller is unregistered once the dialog has ended.
  EXPECT_EQ(registry.find<DeletingController>(), nullptr);
}

// With neither a registered controller nor an init option, the task throws and no card is left in
// the layer.
TEST_F(DialogsTest, ReactiveConfirmationWithoutControllerFails) {
  ControllerRegistry registry;
  bool failed = false;
  // A scope of its own, so the exception reaches a handler that the test can observe.
  UiScope scope([&](std::exception_ptr) { failed = true; });
  scope.spawn(show_reactive_delete_confirm_dialog<DeletingController>(
      page_label_, registry, "x", [](DeletingController&) { return false; }, {}, UiText::plain("t"),
      UiText::plain("m")));
  // Checked without pumping the main loop: the failure has to be reported before spawn() returns.
  EXPECT_TRUE(failed);
  EXPECT_TRUE(layer().empty());
}

TEST_F(DialogsTest, PickerDialogs) {
  DialogResult<TimeOfDay> time;
  start(show_app_time_picker(page_label_, TimeOfDay{21, 5}), time);
  auto pickers = find_all<AppTimePicker>(*top());
  ASSERT_EQ(pickers.size(), 1u);
  EXPECT_EQ(pickers[0]->hour_field().get_text(), "21");
  // The hours wrap at midnight, 21, 22, 23, 0, and the minutes stay at 5.
  for (int i = 0; i < 3; ++i) pickers[0]->hour_field().spin(Gtk::SPIN_STEP_FORWARD, 1);  // 21 -> 00
  enter();
  ASSERT_TRUE(finish(time));
  EXPECT_EQ(time.value, (TimeOfDay{0, 5}));

  DialogResult<TimeOfDay> cancelled;
  start(show_app_time_picker(page_label_, TimeOfDay{8, 0}), cancelled);
  auto actions = find_all<FormTextActionButton>(*top());
  // Two text actions are expected, with cancel first; the index below relies on that order.
  ASSERT_EQ(actions.size(), 2u);
  test::click_button(*actions[0]);  // cancel
  ASSERT_TRUE(finish(cancelled));
  EXPECT_EQ(cancelled.value, std::nullopt);

  DialogResult<CalendarDate> date;
  start(
      show_app_date_picker(page_label_, std::nullopt, {CalendarDate{2024, 3, 10}, CalendarDate{2024, 4, 5}}),
      date);
  auto* picker = find_all<AppDatePicker>(*top())[0];
  // Today lies after the last day: the last day's month is shown.
  EXPECT_EQ(picker->shown_month(), 4);
  test::click_button(picker->previous_button());
  EXPECT_EQ(picker->shown_month(), 3);
  enter();  // nothing chosen yet: waits
  test::pump_for(60ms);
  EXPECT_FALSE(date.done);
  // day_button() gives a pointer that may be null, so it is checked before the day is looked at.
  ASSERT_NE(picker->day_button({2024, 3, 1}), nullptr);
  // 1 March is on the page but lies before the first allowed day, 10 March, so it cannot be
  // pressed.
  EXPECT_FALSE(picker->day_button({2024, 3, 1})->is_sensitive());
  test::click_button(*picker->day_button({2024, 3, 15}));
  enter();
  ASSERT_TRUE(finish(date));
  EXPECT_EQ(date.value, (CalendarDate{2024, 3, 15}));
}

// The field and the dialog around it both act on Enter. The field must take the key first, so that
// one press does not submit twice.
TEST_F(DialogsTest, ShiftEnterFieldInsideASubmitScope) {
  auto text = std::make_shared<TextController>();
  int field_submits = 0;
  int scope_submits = 0;
  DialogResult<bool> result;
  ShiftEnterTextField* field = nullptr;
  // The builder ignores its handle, so no submit can complete this dialog and Escape has to end
  // it. The locals captured by reference outlive it, since the test waits for the close.
  start(show_modal<bool>(
            page_label_,
            [&](DialogHandle<bool>) {
              field = Gtk::make_managed<ShiftEnterTextField>(
                  ShiftEnterTextFieldOptions{.controller = text, .on_submit = [&] { ++field_submits; }});
              return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(
                  *field, FormModalOptions{.title = UiText::plain("Comment")}, [&] { ++scope_submits; }));
            }),
        result);
  field->text_view().grab_focus();
  test::type_text(window_, "line");
  test::press_key(window_, GDK_KEY_Return, GDK_SHIFT_MASK);
  test::type_text(window_, "two");
  EXPECT_EQ(text->text(), "line\ntwo");
  // Enter submits once even when held (repeats arrive without a release).
  for (int i = 0; i < 3; ++i) test::key_down(window_, GDK_KEY_Return);
  test::key_up(window_, GDK_KEY_Return);
  EXPECT_EQ(field_submits, 1);
  // The key stopped at the field and did not reach the dialog's submit action.
  EXPECT_EQ(scope_submits, 0);
  EXPECT_EQ(text->text(), "line\ntwo");
  // The keypad's Enter counts as Enter too, and submits again because the earlier key was
  // released.
  test::press_key(window_, GDK_KEY_KP_Enter);
  EXPECT_EQ(field_submits, 2);
  escape();
  ASSERT_TRUE(finish(result));
}

// Pixels of `widget` as it draws itself that differ from its top-left one.
int ink_of(Gtk::Widget& widget) {
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  // A new image surface is fully transparent, so parts the widget does not paint stay 0.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // Draws the widget alone with its top-left corner at the origin, whatever its place in the
  // window.
  gtk_widget_draw(widget.gobj(), cr->cobj());
  // Cairo requires a flush before the pixels are read directly.
  surface->flush();
  const auto* data = reinterpret_cast<const std::uint32_t*>(surface->get_data());
  // The stride is in bytes and may include padding; divided by 4 it counts 32-bit pixels, so rows
  // must be stepped by it and not by the width.
  const int stride = surface->get_stride() / 4;
  int ink = 0;
  // The first pixel stands for the background, so an evenly filled widget gives 0. The widget
  // needs an allocation, or there is no first pixel to read.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ink += data[y * stride + x] != data[0] ? 1 : 0;
  return ink;
}

// A multi-line field draws its hint while it is empty, and only then.
TEST_F(DialogsTest, AMultiLineFieldShowsItsHintWhileEmpty) {
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL, 8);
  ShiftEnterTextField hinted(
      ShiftEnterTextFieldOptions{.min_lines = 2, .hint = UiText::plain("Describe it")});
  // The control: the same field without a hint. Since it gives no ink, ink in the other one must
  // come from the hint.
  ShiftEnterTextField plain(ShiftEnterTextFieldOptions{.min_lines = 2});
  box.pack_start(hinted, Gtk::PACK_SHRINK);
  box.pack_start(plain, Gtk::PACK_SHRINK);
  Gtk::Window window;
  window.set_default_size(400, 200);
  window.add(box);
  window.show_all();
  // Waits for both text views to be mapped, since ink_of() takes its picture size from their
  // allocation.
  ASSERT_TRUE(
      test::run_until([&] { return hinted.text_view().get_mapped() && plain.text_view().get_mapped(); }));
  EXPECT_TRUE(hinted.hint_shown());
  EXPECT_EQ(hinted.hint_text(), "Describe it");
  EXPECT_EQ(ink_of(plain.text_view()), 0) << "an empty field without a hint draws no text";
  EXPECT_GT(ink_of(hinted.text_view()), 0) << "the hint is drawn in the empty field";
  // The text is set through the controller, so the hint has to follow changes that were not typed.
  hinted.controller()->set_value(TextEditValue{"x", 1});
  EXPECT_FALSE(hinted.hint_shown()) << "text hides the hint";
  hinted.controller()->set_value(TextEditValue{"", 0});
  EXPECT_TRUE(hinted.hint_shown());
  // Takes the box out before the window is destroyed, as the box and its fields live on the stack
  // and are not the window's to delete.
  window.remove();
}

TEST_F(DialogsTest, ClickOnEmptySpaceEndsEditing) {
  auto text = std::make_shared<TextController>();
  DialogResult<std::string> result;
  start(open_form(text), result);
  field_->entry().grab_focus();
  EXPECT_TRUE(field_->entry().has_focus());
  // A click on the field's fill keeps the focus; one on the empty body ends it.
  test::click(field_->entry(), 5, 5);
  EXPECT_TRUE(field_->entry().has_focus());
  auto* body = find_all<PortraitImeScope>(*form_)[0];
  // A point 4 inside the bottom right corner of the body, clear of the field.
  test::click(*body, body->get_allocated_width() - 4, body->get_allocated_height() - 4);
  test::pump_for(30ms);
  EXPECT_FALSE(field_->entry().has_focus());
  // Enter still reaches the dialog.
  enter();
  ASSERT_TRUE(finish(result));
  // An empty text that was submitted is still a result, unlike the missing value of a dismissed
  // dialog.
  EXPECT_EQ(result.value, "");
}

// These blocks are built and checked directly, without a window or a dialog.
TEST_F(DialogsTest, LinkedItemsBlocks) {
  int adds = 0;
  LinkedItemsListBody loading(LinkedItemsListBodyOptions{.is_loading = true, .can_add = true});
  EXPECT_TRUE(loading.showing_progress());
  // The right to add keeps the button in place even while the list is loading.
  EXPECT_NE(loading.add_button(), nullptr);
  LinkedItemsListBody empty(
      LinkedItemsListBodyOptions{.is_empty = true, .empty_text = UiText::plain("No analogs")});
  EXPECT_TRUE(empty.showing_empty_text());
  EXPECT_EQ(empty.add_button(), nullptr);  // no right to add: only cancel
  LinkedItemsListBody list(LinkedItemsListBodyOptions{.item_count = 3,
                                                      .item_builder = [](int i) -> Gtk::Widget* {
                                                        return Gtk::make_managed<LinkedItemBadge>(
                                                            UiText::plain("item " + std::to_string(i)),
                                                            CssColor("#2E7D32"));
                                                      },
                                                      .can_add = true,
                                                      .add_label = UiText::plain("Add"),
                                                      .on_add = [&] { ++adds; }});
  EXPECT_EQ(list.shown_items(), 3);
  list.add_button()->clicked();
  EXPECT_EQ(adds, 1);

  int saves = 0;
  LinkedItemFormScaffold saving(
      LinkedItemFormScaffoldOptions{.title = UiText::plain("Analog"), .is_saving = true});
  EXPECT_TRUE(saving.save_button().is_loading());
  EXPECT_FALSE(saving.submit());  // no save action while saving
  LinkedItemFormScaffold form(
      LinkedItemFormScaffoldOptions{.title = UiText::plain("Analog"), .on_save = [&] { ++saves; }});
  // submit() reports whether the save action ran, and one call runs it once.
  EXPECT_TRUE(form.submit());
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace app
