/*
 * Runs the application's dialogs against a scripted server to see what becomes of a call whose
 * dialog was closed before its answer came. run picks the runs a pass needs. run_once holds the
 * calls, opens and submits the dialog, closes it with Escape and moves on, then releases the
 * answer and checks notices, kept controllers, spinners and the returned screen. It hands over to
 * end_while_kept or across_sign_out when the pass ends the application or the session. These steps
 * share told_, the notices seen since it was last cleared, and held_here_, which stops settled
 * waiting on a spinner that cannot stop yet. The application has to be running and signed in
 * before run; tab_keys starts it itself and walks the same cases for keyboard focus without
 * submitting them.
 */
#include "tests/ui/lifetimes/dialog_sweep.h"

#include <gtkmm/entry.h>

#include <chrono>
#include <functional>
#include <utility>

#include "app/app_startup.h"
#include "app/controller/layout/frame_actions.h"
#include "app/core/async/work_keeper.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/view/layouts/left_bar.h"
#include "tests/ui/focus_keys.h"
#include "tests/ui/window_sizes.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace test {

using namespace std::chrono_literals;

// Brings the application to the workspace list, either through the sign-in form or already signed
// in. The replies are scripted before the start so that the first screens find them.
void DialogSweep::arrive(bool through_sign_in) {
  script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
  if (through_sign_in) {
    start();
    // A fatal failure in a called helper leaves only that helper, so it has to be looked for here
    // before going on.
    if (::testing::Test::HasFatalFailure()) return;
    sign_in();
  } else {
    start_signed_in();
  }
  if (::testing::Test::HasFatalFailure()) return;
  // The landing comes after the frame: moving on before it would be undone.
  ASSERT_TRUE(run_until([&] { return route() == "/app/workspace/list"; }, kComesWithin)) << route();
  // show() connects a workspace by setting the session service directly, so the workspace tokens
  // are put in place by hand as well.
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
}

std::string DialogSweep::text(const char* key) {
  return app::tr(app::TrKey(key));
}

Gtk::Widget* DialogSweep::current_screen() {
  return screen_as<Gtk::Widget>();
}

// Goes straight to a route through the navigator, without the menu. Returns null when the
// navigator refuses the path or no mapped screen of it comes in time; callers report that
// themselves.
Gtk::Widget* DialogSweep::show(const std::string& path) {
  const bool workspace = path.rfind("/app/ws/", 0) == 0;
  // The session is switched before navigating and only when it differs: a path under "/app/ws/"
  // needs a connected workspace, while "/app/workspace/list" does not match that prefix and is
  // shown disconnected.
  if (workspace != app::WorkspaceSessionService::instance().connected()) {
    if (workspace) {
      app::WorkspaceSessionService::instance().set_connected("Site 7");
    } else {
      app::WorkspaceSessionService::instance().set_disconnected();
    }
  }
  if (!root().navigator().off_all(path)) return nullptr;
  Gtk::Widget* screen = nullptr;
  if (!run_until([&] { return route() == path && (screen = current_screen()) && screen->get_mapped(); },
                 kComesWithin))
    return nullptr;
  settled(*screen);
  return screen;
}

// Finds the left-menu button for a route in the first mapped bar that has one, or null. Bars that
// are not mapped are passed over, since a user could not click them.
Gtk::Button* DialogSweep::menu_entry(const std::string& path) {
  for (app::LeftBar* bar : find_all<app::LeftBar>(window)) {
    if (!bar->get_mapped()) continue;
    const auto entries = bar->menu().entries();
    // Entries and buttons are paired by index, so the loop stops at the shorter of the two lists.
    for (std::size_t i = 0; i < entries.size() && i < bar->entry_buttons().size(); ++i)
      if (entries[i]->route == path) return bar->entry_buttons()[i];
  }
  return nullptr;
}

Gtk::Widget* DialogSweep::open_from_menu(const std::string& path) {
  Gtk::Button* entry = nullptr;
  // The button is looked up again at each poll, so a menu rebuilt meanwhile yields its present
  // button and not an old pointer.
  if (!run_until([&] { return (entry = menu_entry(path)) && clickable(*entry); }, kComesWithin)) {
    ADD_FAILURE() << "no left-menu entry for " << path << " to click";
    return nullptr;
  }
  // Taken before the click, because shown_after tells a new screen from the old one by this
  // pointer.
  Gtk::Widget* before = current_screen();
  click_button(*entry);
  return shown_after(before, path);
}

Gtk::Widget* DialogSweep::open_by(const SubmittingDialog& dialog, const std::string& path) {
  // A case's own way in leads to its own route only; for a move to any other path the left menu is
  // used.
  if (path != dialog.route || !dialog.reach) return open_from_menu(path);
  Gtk::Widget* before = current_screen();
  if (!dialog.reach(*this)) return nullptr;
  return shown_after(before, path);
}

// Waits for the route to show a screen other than before. The route alone would not do: when the
// same route is opened again it matches from the start, and only a different widget proves that
// the navigation took place.
Gtk::Widget* DialogSweep::shown_after(Gtk::Widget* before, const std::string& path) {
  Gtk::Widget* screen = nullptr;
  run_until(
      [&] {
        screen = current_screen();
        return route() == path && screen && screen != before && screen->get_mapped();
      },
      kComesWithin);
  if (!screen || screen == before) {
    ADD_FAILURE() << "the way to " << path << " showed no new screen";
    return nullptr;
  }
  settled(*screen);
  return screen;
}

// Gives one phrase for each mapped spinner that is active, so an empty string means idle. The text
// serves both as the condition of a wait and as the failure message; two turning spinners give the
// phrase twice.
std::string DialogSweep::turning_spinners(Gtk::Widget& root) {
  std::string out;
  for (Gtk::Spinner* spinner : find_all<Gtk::Spinner>(root)) {
    if (spinner->get_mapped() && spinner->property_active().get_value()) out += "a turning spinner; ";
  }
  return out;
}

void DialogSweep::settled(Gtk::Widget& screen) {
  // While the case's call is held on this very screen its spinner turns until the release, so
  // waiting for it would only use up the whole time limit. Otherwise a spinner that never stops
  // ends the wait without a failure here; the later busy checks report it.
  if (!held_here_) run_until([&] { return turning_spinners(screen).empty(); }, kComesWithin);
  painted_twice();
}

namespace {

// Mapped and given its size: a widget mapped before its first allocation is
// 1×1 and shows nothing yet.
bool laid_out(const Gtk::Widget& widget) {
  return widget.get_mapped() && widget.get_allocated_width() > 1 && widget.get_allocated_height() > 1;
}

}  // namespace

// Returns the top dialog's card once it is laid out and still on top after two paints, or null
// when none gets there in time. A null is no failure by itself, so callers decide what it means.
Gtk::Widget* DialogSweep::dialog_card() {
  const auto top_card = [this]() -> Gtk::Widget* {
    return layer().empty() ? nullptr : layer().card(layer().top());
  };
  Gtk::Widget* card = nullptr;
  const bool shown = run_until([&] {
    card = top_card();
    if (!card || !laid_out(*card)) return false;
    // Painting runs the loop: the card may have been closed or covered meanwhile.
    painted_twice();
    return top_card() == card && laid_out(*card);
  });
  return shown ? card : nullptr;
}

Gtk::Button* DialogSweep::top_clickable(const std::function<bool(Gtk::Button&)>& matches,
                                        std::chrono::milliseconds timeout) {
  // Only the top card is searched, as a dialog beneath cannot be clicked. Each match replaces the
  // one before, so of two matching buttons the one find_all lists last is taken.
  const auto find = [&]() -> Gtk::Button* {
    Gtk::Widget* card = layer().empty() ? nullptr : layer().card(layer().top());
    Gtk::Button* found = nullptr;
    if (card)
      for (Gtk::Button* b : find_all<Gtk::Button>(*card))
        if (clickable(*b) && matches(*b)) found = b;
    return found;
  };
  Gtk::Button* found = nullptr;
  const bool ready = run_until(
      [&] {
        Gtk::Button* seen = find();
        if (!seen) return false;
        // Painted, then looked up again: a rebuild meanwhile replaces the button.
        painted_twice();
        found = find();
        return found == seen;
      },
      timeout);
  return ready ? found : nullptr;
}

// Describes the open dialogs for failure messages.
std::string DialogSweep::top_shown() {
  if (layer().empty()) return "no dialog is open";
  std::string out = std::to_string(layer().size()) + " dialog(s) open, the top one shows:";
  // Counts only mapped labels with text, since the count comes last in the condition; after 24 of
  // them the rest are left out to keep the message readable.
  std::size_t n = 0;
  for (Gtk::Label* label : find_all<Gtk::Label>(*layer().card(layer().top())))
    if (label->get_mapped() && !label->get_text().empty() && n++ < 24) out += " [" + label->get_text() + "]";
  return out;
}

// Lets the work already queued on the main loop run. A low-priority idle source gets its turn only
// when nothing more urgent is ready, so seeing it run shows that the rest went first.
void DialogSweep::idle_turns() {
  int turns = 0;
  const auto turn = [](gpointer data) -> gboolean {
    ++*static_cast<int*>(data);
    return G_SOURCE_REMOVE;
  };
  g_idle_add_full(G_PRIORITY_LOW, turn, &turns, nullptr);
  run_until([&] { return turns == 1; }, kComesWithin);
  // Queued only after the first has run, not together with it, so that it goes behind low-priority
  // work which the first round itself added.
  g_idle_add_full(G_PRIORITY_LOW, turn, &turns, nullptr);
  run_until([&] { return turns == 2; }, kComesWithin);
}

// Lists the mapped entries of the top dialog in the order find_all gives them; the list is empty
// when no dialog comes up.
std::vector<Gtk::Entry*> DialogSweep::dialog_entries() {
  std::vector<Gtk::Entry*> out;
  if (Gtk::Widget* card = dialog_card())
    for (Gtk::Entry* e : find_all<Gtk::Entry>(*card))
      if (e->get_mapped()) out.push_back(e);
  return out;
}

// Presses the top dialog's form button whose visible text equals label, adding a failure when
// there is none.
bool DialogSweep::press(const std::string& label) {
  Gtk::Button* found = top_clickable([&](Gtk::Button& b) {
    auto* form = dynamic_cast<app::FormButtonBase*>(&b);
    // A button that is still loading does not match, so the wait goes on until it is free or the
    // time is up. The label is checked for null before its text is read.
    return form && !form->is_loading() && form->label() && form->label()->get_text() == label;
  });
  if (!found) {
    ADD_FAILURE() << "no button \"" << label << "\" to press on top; " << top_shown();
    return false;
  }
  click_button(*found);
  return true;
}

bool DialogSweep::press_tooltip(const char* tooltip_key) {
  // Takes a translation key, unlike press, which takes the shown text; the comparison therefore
  // follows the language in use.
  const std::string tooltip = text(tooltip_key);
  Gtk::Button* found = top_clickable([&](Gtk::Button& b) { return b.get_tooltip_text() == tooltip; });
  if (!found) {
    ADD_FAILURE() << "no button " << tooltip << " on top; " << top_shown();
    return false;
  }
  click_button(*found);
  return true;
}

namespace {

// "METHOD /path": a request of the plain HTTPS side.
std::optional<std::pair<std::string, std::string>> https_request(const std::string& held) {
  // A gRPC path such as "/quenlo.WsUnitsService/Create" has no space, so the first space is enough
  // to tell the two kinds of call apart: "POST /files" becomes the pair "POST" and "/files".
  const auto space = held.find(' ');
  if (space == std::string::npos) return std::nullopt;
  return std::pair{held.substr(0, space), held.substr(space + 1)};
}

// Waits, at most 10 s, until `stirring` has answered false for half a
// second on end.
void calm_for(const std::function<bool()>& stirring) {
  // The clock starts at the call, so even when nothing stirs this takes half a second. If the last
  // stir is seen at 200 ms, it returns shortly after 700 ms. Running into the 10 s limit is not
  // reported.
  auto calm_since = std::chrono::steady_clock::now();
  run_until(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        if (stirring()) calm_since = now;
        return now - calm_since > 500ms;
      },
      10s);
}

}  // namespace

// Has to come before the dialog sends the call, or the answer could arrive before the dialog is
// closed.
void DialogSweep::hold_call(const std::string& held) {
  if (auto request = https_request(held)) {
    https.hold(request->first, request->second);
  } else {
    server.hold(held);
  }
}

// Counts the calls sent so far. Earlier cases may have sent the same one, so callers compare a
// count taken before a step with one taken after it instead of expecting a fixed number.
std::size_t DialogSweep::calls_of(const std::string& held) {
  if (auto request = https_request(held)) return https.requests_to(request->first, request->second);
  return server.calls_to(held);
}

// Lets a held call be answered. A failing release passes an explicit refusal, 503 over HTTPS or
// UNAVAILABLE over gRPC, with the same message for both; otherwise no reply is passed along.
void DialogSweep::release_call(const std::string& held, bool failing) {
  if (auto request = https_request(held)) {
    const std::string body =
        R"({"code":50300,"http":503,"message":[{"lang":"en","text":"the server is restarting"}]})";
    https.release(request->first, request->second,
                  failing ? std::optional<ScriptedHttpReply>(ScriptedHttpReply{503, body}) : std::nullopt);
    return;
  }
  ScriptedReply refused;
  refused.code = grpc::StatusCode::UNAVAILABLE;
  refused.message = "the server is restarting";
  server.release(held, failing ? std::optional<ScriptedReply>(refused) : std::nullopt);
}

// Checks Tab on the sign-in form, on one table filter for each route and in each dialog, all in
// one session and in the given language. The language is switched before signing in so that the
// form is checked in it too.
void DialogSweep::tab_keys(const std::vector<SubmittingDialog>& cases, const char* code) {
  window.set_default_size(kOpeningSize.width, kOpeningSize.height);
  script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
  start();
  ASSERT_FALSE(HasFatalFailure());
  focus_window(window);
  if (std::string(code) != "en") {
    ASSERT_TRUE(switch_language(code));
  }
  if (auto* login = screen_as<app::LoginScreen>()) {
    SCOPED_TRACE("the sign-in form");
    EXPECT_EQ(tab_keys_problem(window, *login), "");
  }
  sign_in();
  ASSERT_TRUE(run_until([&] { return route() == "/app/workspace/list"; }, kComesWithin)) << route();
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
  std::vector<std::string> filtered;
  for (const SubmittingDialog& dialog : cases) {
    // A direct case works without a dialog, so there is no card to move through with Tab.
    if (dialog.direct) continue;
    SCOPED_TRACE(dialog.name);
    if (dialog.script) dialog.script(*this);
    // Leaves the route first, so that the screen opened next is a new one and not that of the
    // previous case.
    if (route() == dialog.route) show(dialog.elsewhere);
    Gtk::Widget* screen = dialog.reach ? open_by(dialog, dialog.route) : show(dialog.route);
    ASSERT_NE(screen, nullptr) << "not shown: " << dialog.route << " (shown: " << route() << ")";
    // The page's filter, once a route: Tab from it to the table's next control.
    if (std::find(filtered.begin(), filtered.end(), dialog.route) == filtered.end()) {
      // Noted before the tables are searched, so a route whose tables have no mapped filter is not
      // searched again by its next case either.
      filtered.push_back(dialog.route);
      for (app::GenericTable* table : find_all<app::GenericTable>(*screen)) {
        if (!table->filter_entry().get_mapped()) continue;
        EXPECT_EQ(tab_keys_problem(window, *table), "") << "the filter of " << dialog.route;
        // The rows come back for the dialog's opening.
        table->filter_entry().set_text("");
        settled(*screen);
        break;
      }
    }
    if (!dialog.open(*this, *screen)) continue;
    Gtk::Widget* card = dialog_card();
    if (!card) {
      ADD_FAILURE() << "the dialog did not open";
      continue;
    }
    EXPECT_EQ(tab_keys_problem(window, *card), "") << top_shown();
    // Dialogs may be stacked, so each Escape has to bring the count down before the next is
    // pressed. If one stays open the whole walk ends, because every later case would start
    // underneath it.
    while (!layer().empty()) {
      const auto open = layer().size();
      press_key(window, GDK_KEY_Escape);
      if (!run_until([&] { return layer().size() < open; }, kComesWithin)) {
        ADD_FAILURE() << "Escape left the dialog open";
        return;
      }
    }
    idle_turns();
    notices().clear();
  }
}

// A sign-out pass runs a case twice, first answered and then refused, and only for cases marked
// for it; the other passes run it once. A fatal failure in the first run stops the second.
void DialogSweep::run(const SubmittingDialog& dialog, SweepPass pass) {
  if (pass != SweepPass::sign_out) {
    run_once(dialog, pass, false);
    return;
  }
  if (!dialog.signs_out) return;
  for (const bool refused : {false, true}) {
    run_once(dialog, pass, refused);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// From the moment the calls are held, each early return has to release them, or the next case
// would find them still held. The exceptions are the sign-out, which takes the release over, and
// the application's end, which cancels the calls instead.
void DialogSweep::run_once(const SubmittingDialog& dialog, SweepPass pass, bool refused_across_sign_out) {
  const bool again = pass == SweepPass::same_screen_again;
  const bool returning = pass == SweepPass::after_return;
  // Only a change stated to show can be looked for on the screen come back to.
  if (returning && !dialog.shown) return;
  const bool ending = pass == SweepPass::application_end;
  const bool signing_out = pass == SweepPass::sign_out;
  // Refused while the user is elsewhere; answered when on the route.
  const bool failing = pass == SweepPass::another_screen || (signing_out && refused_across_sign_out);
  pass_ = pass;
  SCOPED_TRACE(dialog.name + (again         ? ", then the same screen again"
                              : returning   ? ", then " + dialog.elsewhere + " and back before the answer"
                              : ending      ? ", then " + dialog.elsewhere + " and the application's end"
                              : signing_out ? std::string(", then a sign-out and a sign-in, then ") +
                                                  (failing ? "refused" : "answered")
                                            : ", then " + dialog.elsewhere));
  if (dialog.script) dialog.script(*this);
  // A case starts on a new screen of its route, which reads the case's own
  // replies: one left shown by the case before would keep its controller.
  if (route() == dialog.route) show(dialog.elsewhere);
  Gtk::Widget* screen = show(dialog.route);
  ASSERT_NE(screen, nullptr) << "not shown: " << dialog.route << " (shown: " << route() << ")";
  for (const std::string& path : dialog.held) hold_call(path);
  const auto release_all = [&](bool failing) {
    for (const std::string& path : dialog.held) release_call(path, failing);
  };
  // Taken before opening, because a direct case sends its call as it opens.
  const std::size_t sent_before = calls_of(dialog.held.front());
  if (!dialog.open(*this, *screen)) {
    release_all(false);
    return;
  }
  if (!dialog.direct && !dialog_card()) {
    ADD_FAILURE() << "the dialog did not open";
    release_all(false);
    return;
  }
  // With a second dialog beneath, one extra submission is made and answered first to check the
  // lower one. beneath_idle then holds the calls anew and opens the dialog again, so the steps
  // below start from the same state.
  if (dialog.reopen && layer().size() > 1 && !beneath_idle(dialog, *screen, failing, release_all)) {
    release_all(false);
    return;
  }
  // For a dialog the count is taken just before submitting, so calls made by opening it or by
  // beneath_idle are not mistaken for this submission. With two calls already seen, only a third
  // lets the wait below succeed.
  const std::size_t before = dialog.direct ? sent_before : calls_of(dialog.held.front());
  if (!dialog.direct && !dialog.submit(*this)) {
    ADD_FAILURE() << "the dialog could not be submitted";
    release_all(false);
    return;
  }
  if (!run_until([&] { return calls_of(dialog.held.front()) > before; }, kComesWithin)) {
    ADD_FAILURE() << "the submission sent nothing to " << dialog.held.front();
    release_all(false);
    return;
  }
  // Counted only once the call has reached the server, so a case that did not open or sent nothing
  // does not pass for one that ran.
  ++dialogs_run_;
  // The user gives up waiting: Escape, then on through the left menu.
  while (!layer().empty()) {
    const auto open = layer().size();
    press_key(window, GDK_KEY_Escape);
    if (!run_until([&] { return layer().size() < open; }, kComesWithin)) {
      ADD_FAILURE() << "Escape left the dialog open while its call ran";
      break;
    }
  }
  // The closed dialogs' contents go on the loop's next idle turns, as they
  // do between a user's Escape and the next click: from here on only an owner
  // that outlives them can finish their work.
  idle_turns();
  if (signing_out) {
    across_sign_out(dialog, release_all, failing);
    return;
  }
  // Back on its own screen while the call is held, the call's spinner turns by right.
  held_here_ = again;
  Gtk::Widget* moved = open_by(dialog, again ? dialog.route : dialog.elsewhere);
  // Reset right after the move, so that later calls of settled wait for spinners again.
  held_here_ = false;
  // Every notice is told wherever the user is, a refused change's too, so
  // what shows on the screen moved to is not read as that screen's own load.
  notices().clear();
  if (ending) {
    end_while_kept(dialog);
    return;
  }
  if (returning) {
    // Back before the answer: a new screen of the route reads its data while
    // the change still runs, and has read them once settled.
    if (moved) moved = open_by(dialog, dialog.route);
    // Null here means that either the way out or the way back failed, which has already been
    // reported.
    if (!moved) {
      release_all(false);
      return;
    }
    // Its reads have come (nothing more reaches the server for a while) and
    // been taken (no spinner turns).
    std::size_t calls = server.call_count();
    // The exchange stores the new count and returns the old one, so this is true only when calls
    // came since the last poll: going from 7 to 9 counts as stirring once, then 9 against 9 is
    // calm.
    calm_for([&] {
      const std::size_t now = server.call_count();
      return std::exchange(calls, now) != now;
    });
    settled(*moved);
    notices().clear();
  }
  // Every notice presented from now on, as the user sees it come.
  told_.clear();
  sigc::connection telling = notices().signal_changed().connect([this] {
    if (notices().current() && !notices().leaving()) told_.push_back(*notices().current());
  });
  // A null shared_ptr made with a deleter still runs it, so this disconnects on each way out,
  // including a return by a failed assertion. It is declared after the connection and so is
  // destroyed before it.
  const std::shared_ptr<void> stop_telling(nullptr, [&telling](void*) { telling.disconnect(); });
  // The answer comes now: a success for the screen of the route, a failure
  // for the screen that did not ask.
  const app::WorkKeeper& keeper = app::ServiceLocator::instance().get<app::WorkKeeper>();
  // Read before the release: afterwards the controller may already have let go, and zero would
  // look as if nothing had ever been kept.
  const bool kept = keeper.kept() > 0u;
  release_all(failing);
  // It has been taken once the controller kept for the change lets go (its
  // work ended with the answer), or after the 300 ms an answer is given when
  // nothing was kept for it (no event tells it then); then the turns it
  // queued run.
  if (kept) {
    run_until([&] { return keeper.kept() == 0u; }, kComesWithin);
  } else {
    pump_for(300ms);
  }
  idle_turns();
  if (failing) check_told_elsewhere(dialog);
  // Whatever pass: nothing is left kept once the answer came.
  check_let_go(failing ? moved : nullptr);
  // Back to the screen: nothing of the closed dialog's call is left on it.
  Gtk::Widget* back = failing ? open_by(dialog, dialog.route) : current_screen();
  // Of the passes that get this far only another_screen is refused, so only it has to travel back;
  // the other two are already on the route.
  ASSERT_NE(back, nullptr);
  // Compared by pointer, since a rebuilt screen would have the same route and could look just the
  // same.
  if (returning && back != moved) ADD_FAILURE() << "the screen come back to was replaced under the user";
  // The answered change reached the screen the user is back on, as it is
  // (a reopened card would read it afresh from the server).
  if (!failing && dialog.shown) {
    // shown names what is missing and gives an empty string once the change is visible. The last
    // answer is kept for the message.
    std::string missing;
    run_until(
        [&] {
          missing = dialog.shown(*this, *back);
          return missing.empty();
        },
        kComesWithin);
    EXPECT_EQ(missing, "") << "the answered change is not shown on " << route();
  }
  // When the dialog can be opened again, its card takes the place of the screen in the busy check
  // below.
  if (dialog.reopen) {
    ASSERT_TRUE(dialog.reopen(*this) && (back = dialog_card())) << "not opened again from " << route();
  }
  std::string busy;
  run_until(
      [&] {
        busy = turning_spinners(*back);
        if (dialog.busy) busy += dialog.busy(*this, *back);
        return busy.empty();
      },
      kComesWithin);
  EXPECT_EQ(busy, "") << "left busy on the returned screen";
  notices().clear();
  // Closes what reopen left open. The limit of four presses keeps a dialog that ignores Escape
  // from making this loop endless.
  for (std::size_t i = 0; dialog.reopen && !layer().empty() && i < 4; ++i) {
    const auto open = layer().size();
    press_key(window, GDK_KEY_Escape);
    run_until([&] { return layer().size() < open; }, kComesWithin);
  }
}

// Checks that ending the application cancels a held call. Something has to be kept beforehand, or
// the check would prove nothing; the keeper is read before the shutdown and not after it.
void DialogSweep::end_while_kept(const SubmittingDialog& dialog) {
  const app::WorkKeeper& keeper = app::ServiceLocator::instance().get<app::WorkKeeper>();
  EXPECT_GT(keeper.kept(), 0u) << "no controller is kept for the held change";
  // The user closes the window before the answer.
  app::Application::shut_down();
  // The kept controller went with its call: the client cancelled it.
  for (const std::string& path : dialog.held) {
    // Only calls held by the gRPC server are looked at; HTTPS ones are passed over.
    if (https_request(path)) continue;
    EXPECT_TRUE(run_until([&] { return server.held(path) == 0u; }, kComesWithin))
        << "the held call to " << path << " outlived the application";
  }
}

// Checks that a change begun in one session stays silent in the next: after the release there may
// be no notice, no gRPC call and no further HTTPS request. It owns the release from here on, so
// its early returns also let the calls go.
void DialogSweep::across_sign_out(const SubmittingDialog& dialog, const std::function<void(bool)>& release,
                                  bool failing) {
  const auto quiet = [&] {
    std::size_t calls = server.call_count();
    calm_for([&] {
      const std::size_t now = server.call_count();
      return std::exchange(calls, now) != now;
    });
  };
  root().frame().actions.log_out();
  if (!run_until([&] { return screen_as<app::LoginScreen>() != nullptr; }, kComesWithin)) {
    ADD_FAILURE() << "not signed out: " << route();
    release(false);
    return;
  }
  sign_in();
  // Landed past the sign-in screens (where the user last was, or the list).
  if (!run_until(
          [&] {
            const std::string now = route();
            return !now.empty() && now.rfind("/auth/", 0) != 0 && !screen_as<app::LoginScreen>();
          },
          kComesWithin)) {
    ADD_FAILURE() << "not signed in again: " << route();
    release(false);
    return;
  }
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
  // The next session shows the route and has read its data.
  Gtk::Widget* screen = show(dialog.route);
  if (!screen) {
    ADD_FAILURE() << "the next session did not show " << dialog.route;
    release(false);
    return;
  }
  // The new session's own reads have to be over before the counts below are taken, or they would
  // be blamed on the old change.
  quiet();
  settled(*screen);
  notices().clear();
  told_.clear();
  sigc::connection telling = notices().signal_changed().connect([this] {
    if (notices().current() && !notices().leaving()) told_.push_back(*notices().current());
  });
  const std::shared_ptr<void> stop_telling(nullptr, [&telling](void*) { telling.disconnect(); });
  // Serves as an index as well: with 12 calls before the release, a thirteenth is all[12], and the
  // loop below names its path.
  const std::size_t calls = server.call_count();
  const std::size_t sent_before = https.requests().size();
  release(failing);
  const app::WorkKeeper& keeper = app::ServiceLocator::instance().get<app::WorkKeeper>();
  if (!run_until([&] { return keeper.kept() == 0u; }, kComesWithin))
    ADD_FAILURE() << "the controller kept for the change of the session before never let go";
  idle_turns();
  // Waits at least half a second more, so that a call or notice following the answer with some
  // delay is still seen.
  quiet();
  std::string seen;
  for (const app::SnackBar& bar : told_) seen += "[" + bar.title + ": " + bar.message + "] ";
  EXPECT_EQ(seen, "") << "the change of the session before was told in the next";
  std::string read;
  const std::vector<CapturedCall> all = server.calls();
  for (std::size_t i = calls; i < all.size(); ++i) read += all[i].path + " ";
  EXPECT_EQ(read, "") << "the change of the session before made the next one call the server";
  EXPECT_EQ(https.requests().size(), sent_before) << "the change of the session before sent more";
}

// Picks the case for the application's end: one marked for it, else the first that makes a change.
// A mere read will not do, because end_while_kept expects a kept controller. The result points
// into cases, which must outlive it, and is null when neither kind exists.
const SubmittingDialog* application_end_case(const SweepCases& cases) {
  for (const SubmittingDialog& c : cases)
    if (c.ends_application) return &c;
  for (const SubmittingDialog& c : cases)
    if (DialogSweep::change_of(c)) return &c;
  return nullptr;
}

// These failures are not fatal, so one run names all the incomplete cases.
void expect_each_case_states(const SweepCases& cases) {
  for (const SubmittingDialog& c : cases) {
    if (!c.shown && !c.shows_nothing)
      ADD_FAILURE() << c.name
                    << ": states neither what the screen shows of its answered change nor why nothing shows";
    if (!DialogSweep::change_of(c) && !c.reads)
      ADD_FAILURE() << c.name << ": its change is not marked, nor is its held call a read";
  }
}

// Gives the name of the change a case makes, or null for one that counts as a read. A name stated
// by the case wins; otherwise its first held call is looked up, so held must not be empty.
// "/quenlo.WsUnitsService/DeleteBatch" gives "change_unit_delete", just as the single Delete does.
// The table lists gRPC paths only, so a change sent over HTTPS has to be named by its case.
const char* DialogSweep::change_of(const SubmittingDialog& dialog) {
  if (dialog.change) return dialog.change;
  // The calls only one marked operation sends: their cases need not say it.
  // A route's controller running one when its route leaves is kept until it
  // ends (controller_registry.h), so its failure is told elsewhere too.
  struct Marked {
    const char* held;
    const char* change;
  };
  static const Marked kMarked[] = {
      {"/quenlo.DocumentsService/Upload", "change_document_attach"},
      {"/quenlo.WsUnitsService/Create", "change_unit_create"},
      {"/quenlo.WsUnitsService/Update", "change_unit_save"},
      {"/quenlo.WsUnitsService/Delete", "change_unit_delete"},
      {"/quenlo.WsUnitsService/DeleteBatch", "change_unit_delete"},
      {"/quenlo.WsUnitsService/CreateJSON", "change_units_import"},
      {"/quenlo.WsOrgsService/CopyGlobal", "change_org_create"},
      {"/quenlo.WsOrgsService/Update", "change_org_save"},
      {"/quenlo.WsOrgsService/Delete", "change_org_delete"},
      {"/quenlo.WsOrgsService/DeleteBatch", "change_org_delete"},
      {"/quenlo.WsOrgsService/CreateBranch", "change_org_branch_save"},
      {"/quenlo.WsOrgsService/CreateBankAccount", "change_org_bank_account_save"},
      {"/quenlo.WsOrgsService/UpdateBranch", "change_org_branch_save"},
      {"/quenlo.WsOrgsService/DeleteBranch", "change_org_branch_delete"},
      {"/quenlo.WsOrgsService/UpdateBankAccount", "change_org_bank_account_save"},
      {"/quenlo.WsOrgsService/DeleteBankAccount", "change_org_bank_account_delete"},
      {"/quenlo.DocumentsService/UpdateFilename", "change_document_rename"},
      {"/quenlo.DocumentsService/Delete", "change_document_delete"},
      {"/quenlo.WsProductsService/Create", "change_product_create"},
      {"/quenlo.WsProductsService/Delete", "change_product_delete"},
      {"/quenlo.WsProductsService/CreateCSV", "change_products_import"},
      {"/quenlo.WsProductsService/DeleteBatch", "change_product_delete"},
      {"/quenlo.WsStocksService/CreateStock", "change_stock_create"},
      {"/quenlo.WsStocksService/UpdateStock", "change_stock_rename"},
      {"/quenlo.WsStocksService/MoveStock", "change_stock_move"},
      {"/quenlo.WsStocksService/BlockStock", "change_stock_block"},
      {"/quenlo.WsStocksService/UnblockStock", "change_stock_unblock"},
      {"/quenlo.WsStocksService/DeleteStock", "change_stock_delete"},
      {"/quenlo.WsStocksService/CreateJournalEntry", "change_stock_receipt"},
      {"/quenlo.WsStocksService/InventoryStock", "change_stock_inventory"},
      {"/quenlo.WsStocksService/MoveProduct", "change_stock_transfer"},
      {"/quenlo.WsStocksService/AddProductCSV", "change_stock_import"},
      {"/quenlo.WsStocksService/InventoryCSV", "change_stock_import"},
      {"/quenlo.WsStocksService/StornoJournalEntry", "change_journal_storno"},
      {"/quenlo.WsStocksService/DeleteJournalEntry", "change_journal_delete"},
      {"/quenlo.WsStocksService/DeleteJournalBatch", "change_journal_delete"},
      {"/quenlo.WsSupplyPlansService/Create", "change_supply_plan_create"},
      {"/quenlo.WsSupplyPlansService/Update", "change_supply_plan_update"},
      {"/quenlo.WsSupplyPlansService/CreateCSV", "change_supply_plan_import"},
      {"/quenlo.WsSupplyPlansService/DeleteBatch", "change_supply_plan_delete"},
      {"/quenlo.IssuesService/CreateIssue", "change_issue_create"},
      {"/quenlo.WsProductsService/Update", "change_product_save"},
      {"/quenlo.WsProductsService/UpdateUnits", "change_product_units"},
      {"/quenlo.WsProductsService/CreateAnalog", "change_analog_create"},
      {"/quenlo.WsProductsService/DeleteAnalog", "change_analog_delete"},
      {"/quenlo.WsSupplyPlansService/CreateSubstitution", "change_substitution_save"},
      {"/quenlo.WsSupplyPlansService/CancelSubstitution", "change_substitution_cancel"},
      {"/quenlo.WorkspaceService/CreateAndConnect", "change_workspace_create"},
      {"/quenlo.WorkspaceService/ConnectByInvite", "change_workspace_join"},
      {"/quenlo.WorkspaceService/Update", "change_workspace_save"},
      {"/quenlo.WorkspaceService/TransferOwnership", "change_workspace_owner"},
      {"/quenlo.WorkspaceService/AddMemberByEmail", "change_workspace_member_add"},
      {"/quenlo.WorkspaceService/UpdateMemberACL", "change_workspace_member_roles"},
      {"/quenlo.WorkspaceService/RemoveMember", "change_workspace_member_remove"},
      {"/quenlo.WorkspaceService/CreateInvite", "change_workspace_invite_create"},
      {"/quenlo.WorkspaceService/DeactivateInvite", "change_workspace_invite_deactivate"},
      {"/quenlo.WorkspaceService/SetDelete", "change_workspace_block"},
      {"/quenlo.WorkspaceService/UnDelete", "change_workspace_restore"},
      {"/quenlo.WorkspaceService/Delete", "change_workspace_delete"},
      {"/quenlo.WorkspaceService/Activate", "change_billing_activate"},
      {"/quenlo.WorkspaceService/DeActivate", "change_billing_deactivate"},
      {"/quenlo.BillingService/ChangePlan", "change_workspace_plan"},
      {"/quenlo.BillingService/PayInvoice", "change_invoice_pay"},
      {"/quenlo.BillingService/AdminSetPlan", "change_workspace_admin_plan"},
      {"/quenlo.BillingService/AdminHoldWorkspace", "change_billing_hold"},
      {"/quenlo.BillingService/AdminRefundFrozen", "change_billing_refund"},
      {"/quenlo.BillingService/AdminReleaseHold", "change_billing_release"},
      {"/quenlo.OmbrelService/Convert", "change_conversion_convert"},
      {"/quenlo.OmbrelService/UpdateName", "change_conversion_rename"},
      {"/quenlo.OmbrelService/DeleteConversion", "change_conversion_delete"},
  };
  for (const Marked& m : kMarked)
    if (dialog.held.front() == m.held) return m.change;
  return nullptr;
}

// Switches the language and waits until the frame reports it; returns true at once when it is
// already in use.
bool DialogSweep::speak(const std::string& code) {
  if (root().frame().customizer.current_language().code == code) return true;
  root().frame().actions.change_language(app::Language::from_code(code));
  return run_until([&] { return root().frame().customizer.current_language().code == code; });
}

// Translated at the time of the call, so it matches notices told in the language then in use.
std::string DialogSweep::failure_title() {
  return app::tr("msg_error");
}

void DialogSweep::close_notice() {
  // A notice already on its way out is left alone, so it is not dismissed a second time.
  if (notices().current() && !notices().leaving()) notices().dismiss_current();
}

// Checks that a refused change is told exactly once. It reads the recorded told_ and not the
// notice on display, which may have been replaced by then; closing the current one lets the next
// come and be recorded.
void DialogSweep::check_told_elsewhere(const SubmittingDialog& dialog) {
  const char* change = change_of(dialog);
  std::vector<std::string> errors;
  const auto read = [&] {
    close_notice();
    // The list is rebuilt from all of told_ at each poll, so a notice counts once however often it
    // is read, while a real second telling makes two.
    errors.clear();
    for (const app::SnackBar& bar : told_)
      if (bar.style == app::SnackBarStyle::error) errors.push_back(bar.title + ": " + bar.message);
  };
  run_until(
      [&] {
        read();
        return !change || !errors.empty();
      },
      change ? kComesWithin : 1s);
  // The notices come one at a time: each seen is closed, as a user would,
  // until none is left to come, so a second telling is seen too.
  calm_for([&] {
    read();
    return notices().current() || notices().waiting() > 0;
  });
  // Every failure is told in turn wherever the user is, a read's too.
  if (!change) return;
  // The refused change is told once, under its status's title.
  const std::string title = failure_title();
  // The search from position 0 is a prefix test: the title must stand first, while the message
  // after it is free. No error, two errors or another title all fail.
  if (errors.size() != 1u || errors.front().rfind(title + ": ", 0) != 0) {
    std::string seen;
    for (const std::string& error : errors) seen += "[" + error + "] ";
    ADD_FAILURE() << "the refused change was not told once on " << route() << " under \"" << title
                  << "\"; told: " << (seen.empty() ? "nothing" : seen);
  }
}

// Checks that no controller stays kept after the answer and that the answer started no spinner on
// here. A null here skips the spinner check.
void DialogSweep::check_let_go(Gtk::Widget* here) {
  app::WorkKeeper& keeper = app::ServiceLocator::instance().get<app::WorkKeeper>();
  if (!run_until([&] { return keeper.kept() == 0u; }, kComesWithin)) {
    ADD_FAILURE() << "the kept controller's work never ended: " << keeper.kept()
                  << " controller(s) still kept after the answer";
  }
  // The pointer is compared with the current screen before it is used, because a screen replaced
  // meanwhile may be gone.
  if (!here || current_screen() != here) return;
  const std::string turning = turning_spinners(*here);
  if (!turning.empty()) ADD_FAILURE() << "the answer turned something on " << route() << ": " << turning;
}

// Submits the upper of two dialogs, closes it while its call is held, and checks that the lower
// one stays open and idle once the answer comes. On success the upper dialog is open again with
// its calls held; on false the caller releases them.
bool DialogSweep::beneath_idle(const SubmittingDialog& dialog, Gtk::Widget& screen, bool failing,
                               const std::function<void(bool)>& release) {
  // With two dialogs open this is 1: Escape must leave exactly one, and a count of 0 would mean it
  // took the lower one along.
  const std::size_t beneath = layer().size() - 1;
  const std::size_t before = calls_of(dialog.held.front());
  if (!dialog.submit(*this) ||
      !run_until([&] { return calls_of(dialog.held.front()) > before; }, kComesWithin)) {
    ADD_FAILURE() << "the dialog over another sent nothing to " << dialog.held.front();
    return false;
  }
  press_key(window, GDK_KEY_Escape);
  if (!run_until([&] { return layer().size() == beneath; }, kComesWithin)) {
    ADD_FAILURE() << "Escape did not close the dialog alone while its call ran";
    return false;
  }
  release(failing);
  std::string busy;
  run_until(
      [&] {
        // Looked up each time: the answer may have closed it.
        if (layer().size() != beneath) {
          // Returning false keeps the wait going, and the reason stays in busy for the check after
          // it.
          busy = "the dialog beneath closed; ";
          return false;
        }
        Gtk::Widget& host = *layer().card(layer().top());
        busy = turning_spinners(host);
        if (dialog.busy) busy += dialog.busy(*this, host);
        return busy.empty();
      },
      kComesWithin);
  EXPECT_EQ(busy, "") << "left busy beneath the dialog closed while its call ran";
  notices().clear();
  // The calls were let go above, so they have to be held again before the dialog is reopened for
  // the main run.
  for (const std::string& path : dialog.held) hold_call(path);
  // The count must rise above this first, since dialog_card alone would be content with the card
  // of the dialog beneath.
  const std::size_t open = layer().size();
  if (!dialog.open(*this, screen) || !run_until([&] { return layer().size() > open; }, kComesWithin) ||
      !dialog_card()) {
    ADD_FAILURE() << "the dialog did not open again over the one beneath";
    return false;
  }
  return true;
}

}  // namespace test
