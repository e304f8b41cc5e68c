// The sweep over every dialog with a submitting action: the running
// application as a root administrator (inside workspace "Site 7" for the
// workspace screens) against the stand-in servers, built under
// AddressSanitizer. For each dialog the server's answer is held; the user
// submits, closes the dialog with Escape and moves on through the left menu,
// either to the same screen again (a route replaced by itself) or to another
// screen; then the answer comes and the user returns. The returned screen
// must be idle: no busy mark, no spinner, no action left disabled; an error
// answered meanwhile must not show on the screen that did not ask; and the
// program must not touch freed memory (the sanitizer stops it). A third
// pass comes back before the answer, to a new screen of the route that has
// read its data while the change still ran: once answered, the change must
// show there. A fourth ends the application while one change of the area is
// held and its controller kept: the kept controller goes first, its call
// cancelled, before any service it may reach (the sanitizer stops a use
// after free).
//
// The busy checks read the screen come back to, whose controller is a new
// one; the controller kept for the change is read through the keeper: once
// the answer came, every pass finds the keeper holding nothing (it lets a
// controller go on the turn after its change ends, and no screen reads a
// kept one), so no state can be left on it that a user would meet.
#pragma once

#include <gtkmm/spinner.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/wait_limits.h"
#include "tests/ui/admin/admin_in_app_fixture.h"

namespace test {

class DialogSweep;

// One dialog with a submitting action and how a user reaches and submits it.
struct SubmittingDialog {
  std::string name;   // what the failures are named by
  std::string route;  // the screen the dialog is opened from
  // Another entry of the same left menu, to leave for in the second pass.
  std::string elsewhere;
  // The method paths whose answers are held; the first is the one the
  // submission sends (the sweep waits for it to arrive). A request of the
  // plain HTTPS side is written "METHOD /path".
  std::vector<std::string> held;
  // Replies this dialog's screen needs beyond the common ones (may be empty).
  std::function<void(DialogSweep&)> script;
  // Opens the dialog on the shown screen (selecting a row first, say); false
  // with an ADD_FAILURE when it cannot.
  std::function<bool(DialogSweep&, Gtk::Widget& screen)> open;
  // Fills the topmost dialog and presses its submitting button.
  std::function<bool(DialogSweep&)> submit;
  // What is still busy on the screen (empty: nothing); the sweep checks
  // spinners itself.
  std::function<std::string(DialogSweep&, Gtk::Widget& screen)> busy;
  // A dialog no left-menu screen shows (the profile, opened from the account
  // panel, and the dialogs over it): opens it again once the user is back on
  // the route (false with an ADD_FAILURE when it cannot); the spinner and
  // `busy` checks then look at its card. A submitting dialog over another that
  // stays open (the password dialog over the profile) first runs a round of
  // its own: closed alone, its answer comes while the one beneath is shown,
  // which must then be idle.
  std::function<bool(DialogSweep&)> reopen;
  // The action sends at once and opens no dialog (block, unblock): `open`
  // alone submits, `submit` is not used.
  bool direct = false;
  // A route no left menu lists (the own issues, from the account panel): how
  // a user shows it from any screen; the sweep goes there this way.
  std::function<bool(DialogSweep&)> reach;
  // The change as the user sees it once the answer came and the user is back
  // on the route (before `reopen`, which would read it afresh): the new
  // name, the row gone, the new status. Answers what is missing ("" once it shows); it reads the view
  // and controller on screen. Checked after the answered passes, the one
  // back before the answer running only the cases that state it. Unset,
  // `shows_nothing` says why.
  std::function<std::string(DialogSweep&, Gtk::Widget& screen)> shown;
  // The key of the text naming the change (its operation's `changes` mark):
  // refused while the user is on another screen, the failure is told there
  // once, under that name. Unset: the one its first held call stands for
  // (DialogSweep::change_of), else the call is a read (`reads`) and no error
  // shows on the screen that did not ask.
  const char* change = nullptr;
  // Why the screen come back to shows nothing of the answered change, for a
  // case with no `shown`: a password or a purge changes nothing a screen
  // lists; a number only its dialog shows.
  const char* shows_nothing = nullptr;
  // The held call is a read (a report, a search), no change: its failure
  // belongs to its screen and goes with it, so nothing is told elsewhere.
  bool reads = false;
  // The case whose held change the pass that ends the application runs
  // (unset in every case: the area's first change).
  bool ends_application = false;
  // The pass that signs out and in again runs this case.
  bool signs_out = false;
};

// `c`, whose answered change the screen shows as `shown` reads it.
inline SubmittingDialog showing(SubmittingDialog c,
                                std::function<std::string(DialogSweep&, Gtk::Widget& screen)> shown) {
  c.shown = std::move(shown);
  return c;
}

// `c`, whose held call a marked change sends among others' calls.
inline SubmittingDialog changing(SubmittingDialog c, const char* change) {
  c.change = change;
  return c;
}

// `c`, whose answered change the screen come back to does not show, for
// the reason `why`.
inline SubmittingDialog showing_nothing(SubmittingDialog c, const char* why) {
  c.shows_nothing = why;
  return c;
}

// `c`, tried across a sign-out too.
inline SubmittingDialog signing_out(SubmittingDialog c) {
  c.signs_out = true;
  return c;
}

// `c`, whose held call is a read, not a change.
inline SubmittingDialog reading(SubmittingDialog c) {
  c.reads = true;
  return c;
}

// The same screen again before the answer (a route replaced by itself);
// another screen while the answer comes, refused; another screen, then back
// to a new screen of the route before the answer, which then comes; another
// screen, then the application's end before the answer; a sign-out and a
// sign-in again, the new session's screen of the route shown, before the
// answer, which comes once as a success and once as a refusal.
enum class SweepPass { same_screen_again, another_screen, after_return, application_end, sign_out };

class DialogSweep : public AdminInAppTest {
 public:
  // Signed in, the workspace entered, the frame settled. Started with the
  // session stored, or signed out and then signed in as a user does: the
  // services made at sign-in (the inbox) are then newer than the keeper,
  // made with the window, and go before it.
  void arrive(bool through_sign_in = false);
  // The stand-in servers, for the cases' replies.
  StandInGrpcServer& grpc() noexcept { return server; }
  StandInHttpsServer& rest() noexcept { return https; }
  // Switches the interface to the language `code`; true once it speaks it.
  bool speak(const std::string& code);
  // Runs one dialog through one pass; failures are reported with its name.
  // The sign-out pass runs it twice: answered, then refused.
  void run(const SubmittingDialog& dialog, SweepPass pass);
  // Signed in through the sign-in form in the language of `code` ("en",
  // "ru"), at the window's opening size; then, in the form and in each
  // case's dialog (opened as `run` opens it, its calls answered), the first
  // field clicked, Tab pressed and typed into the next control, Shift+Tab
  // back (tests/ui/focus_keys.h).
  void tab_keys(const std::vector<SubmittingDialog>& cases, const char* code);

  // Opens `route` from the left menu as a user would (the entry's button);
  // the screen once shown and settled, or null.
  Gtk::Widget* open_from_menu(const std::string& route);
  // Shows `route` directly (the first visit of a case).
  Gtk::Widget* show(const std::string& route);
  // The shown screen's widget.
  Gtk::Widget* current_screen();
  // Waits for the screen's first load to end: no spinner is turning.
  void settled(Gtk::Widget& screen);

  // The topmost dialog's card once it is mapped, laid out and painted, and
  // still on top after the painting; null when none is within 10 s.
  Gtk::Widget* dialog_card();
  // A button of the topmost dialog that `matches` and takes the pointer
  // (mapped, sensitive, laid out), found again after the window painted it;
  // null when none is within `timeout`.
  Gtk::Button* top_clickable(const std::function<bool(Gtk::Button&)>& matches,
                             std::chrono::milliseconds timeout = kComesWithin);
  // What the topmost dialog shows, for a failure's message.
  std::string top_shown();
  // Lets the loop run its pending work: returns once a low-priority idle
  // turn came twice, every source of higher priority ready before it run.
  static void idle_turns();
  // The open dialogs, looked at without waiting.
  app::ModalLayer& dialogs() { return layer(); }
  // The entries of the topmost dialog, in order (text fields).
  std::vector<Gtk::Entry*> dialog_entries();
  // Presses the topmost dialog's button whose label reads `label`, once it
  // takes the pointer; false with an ADD_FAILURE when it does not.
  bool press(const std::string& label);
  // Presses the topmost dialog's button whose tooltip reads the text of
  // `tooltip_key`, once shown.
  bool press_tooltip(const char* tooltip_key);
  // The text of a key in the interface's language.
  static std::string text(const char* key);

  // Spinners turning inside `root`, described.
  static std::string turning_spinners(Gtk::Widget& root);

  std::size_t dialogs_run() const noexcept { return dialogs_run_; }
  // The notices shown since the held answers were released, in order.
  const std::vector<app::SnackBar>& told() const noexcept { return told_; }
  // The title every failure is told under: the error status's.
  static std::string failure_title();
  // The case's `change`, else the one its first held call stands for (the
  // calls only one marked operation sends), else null.
  static const char* change_of(const SubmittingDialog& dialog);
  // The pass under way: its held calls are refused in the one to another
  // screen, answered as scripted in the other.
  SweepPass pass() const noexcept { return pass_; }
  // The picks and reads the file selector answers with.
  FakeFileSelector& files() { return *plugins.files; }

 private:
  // A held method path or HTTPS request ("METHOD /path"): held, counted,
  // answered (with a refusal when `failing`).
  void hold_call(const std::string& held);
  std::size_t calls_of(const std::string& held);
  void release_call(const std::string& held, bool failing);
  Gtk::Button* menu_entry(const std::string& route);
  // `path` from the left menu, or by the dialog's way to its own route.
  Gtk::Widget* open_by(const SubmittingDialog& dialog, const std::string& path);
  // The new screen of `path` once shown and settled after `before`, or null.
  Gtk::Widget* shown_after(Gtk::Widget* before, const std::string& path);
  bool beneath_idle(const SubmittingDialog& dialog, Gtk::Widget& screen, bool failing,
                    const std::function<void(bool)>& release);
  // After the answer, on the other screen: the change's failure told once,
  // or (unmarked) nothing told.
  void check_told_elsewhere(const SubmittingDialog& dialog);
  // After the answer: every controller kept for its work has been let go,
  // and nothing turns on `here` (the other screen, when given).
  void check_let_go(Gtk::Widget* here);
  // The user has moved on while the change is held: the application ends
  // with its controller kept.
  void end_while_kept(const SubmittingDialog& dialog);
  // The dialog closed while its change is held: the user signs out and in
  // again and shows the route; then the answer comes (refused when
  // `failing`): the new session hears nothing of it and reads nothing again.
  void across_sign_out(const SubmittingDialog& dialog, const std::function<void(bool)>& release,
                       bool failing);
  void run_once(const SubmittingDialog& dialog, SweepPass pass, bool refused_across_sign_out);
  // Closes the notice shown, as a user would, so the next one comes.
  void close_notice();
  std::size_t dialogs_run_ = 0;
  std::vector<app::SnackBar> told_;
  SweepPass pass_ = SweepPass::same_screen_again;
  // The screen shown is the one whose call is held: not waited on to settle.
  bool held_here_ = false;
};

// The cases of one area; each test file of the sweep defines its table.
using SweepCases = std::vector<SubmittingDialog>;

// "same_screen", "elsewhere" and "after_return": the names the test command
// runs the passes by.
inline std::string sweep_pass_name(const ::testing::TestParamInfo<SweepPass>& info) {
  switch (info.param) {
    case SweepPass::same_screen_again:
      return "same_screen";
    case SweepPass::another_screen:
      return "elsewhere";
    case SweepPass::application_end:
      return "application_end";
    case SweepPass::sign_out:
      return "sign_out";
    case SweepPass::after_return:
      break;
  }
  return "after_return";
}

// Each case states what the user sees once its change is answered (`shown`,
// or why nothing shows) and what its refusal is told under (a marked change,
// or a read): a case stating neither would pass the sweep unseen.
void expect_each_case_states(const SweepCases& cases);

// The case the application's end is tried with: the one marked, else the
// area's first marked change; null when the area has no change.
const SubmittingDialog* application_end_case(const SweepCases& cases);

// The cases `pass` runs: all of them, but only those that state what they
// show when the user comes back before the answer, and one change for the
// application's end.
inline std::size_t sweep_cases_run(const SweepCases& cases, SweepPass pass) {
  if (pass == SweepPass::application_end) return application_end_case(cases) ? 1 : 0;
  if (pass == SweepPass::sign_out) {
    std::size_t n = 0;
    for (const SubmittingDialog& c : cases) n += c.signs_out ? 2 : 0;
    return n;
  }
  if (pass != SweepPass::after_return) return cases.size();
  std::size_t n = 0;
  for (const SubmittingDialog& c : cases) n += c.shown ? 1 : 0;
  return n;
}

}  // namespace test

// The test of one area: its fixture `Fixture` (a DialogSweep with a `cases()`
// table) runs every case through the passes, each pass a test of its own.
// An area with no case stating what it shows skips the pass back before the
// answer.
#define QUENLO_DIALOG_SWEEP(Fixture)                                                                  \
  TEST_P(Fixture, EveryDialogsCallEndsInItsControllerAndLeavesTheScreenIdle) {                        \
    const std::size_t expected = ::test::sweep_cases_run(cases(), GetParam());                        \
    if (GetParam() == ::test::SweepPass::same_screen_again) ::test::expect_each_case_states(cases()); \
    if (expected == 0) GTEST_SKIP() << "no case of this area runs in this pass";                      \
    arrive(GetParam() == ::test::SweepPass::application_end);                                         \
    ASSERT_FALSE(HasFatalFailure());                                                                  \
    if (GetParam() == ::test::SweepPass::application_end) {                                           \
      run(*::test::application_end_case(cases()), GetParam());                                        \
    } else {                                                                                          \
      for (const ::test::SubmittingDialog& dialog : cases()) run(dialog, GetParam());                 \
    }                                                                                                 \
    EXPECT_EQ(dialogs_run(), expected);                                                               \
  }                                                                                                   \
  INSTANTIATE_TEST_SUITE_P(                                                                           \
      Passes, Fixture,                                                                                \
      ::testing::Values(::test::SweepPass::same_screen_again, ::test::SweepPass::another_screen,      \
                        ::test::SweepPass::after_return, ::test::SweepPass::application_end,          \
                        ::test::SweepPass::sign_out),                                                 \
      ::test::sweep_pass_name)

// Tab and Shift+Tab from the sign-in form's first field, each page's filter
// and every dialog of the area, in English and in Russian.
#define QUENLO_TAB_SWEEP(Fixture)                                                   \
  TEST_F(Fixture, TabAndShiftTabMoveTheFocusInEnglish) { tab_keys(cases(), "en"); } \
  TEST_F(Fixture, TabAndShiftTabMoveTheFocusInRussian) { tab_keys(cases(), "ru"); }
