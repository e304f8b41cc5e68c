// The sweep's dialogs of the user's own account and the shared tools: the
// profile and the dialogs over it, the support issues, the converter and the
// legal consents (tests/ui/lifetimes/dialog_sweep.h).
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "app/controller/profile/self_deletion_state.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/support/issues/issue_card_dialog.h"
#include "app/view/apps/support/issues/issue_compose_dialog.h"
#include "app/view/apps/support/issues/issue_list_screen.h"
#include "app/view/apps/support/issues/issue_notification_dialog.h"
#include "app/view/apps/tools/ombrel_converter_screen.h"
#include "app/view/layouts/layout.h"
#include "app/view/legal/cookie_consent_banner.h"
#include "app/view/legal/legal_consents_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/profile/account_deletion.h"
#include "app/view/profile/profile_screen.h"
#include "quenlo/auth.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/consent.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/ombrel.pb.h"
#include "quenlo/user.pb.h"
#include "tests/ui/lifetimes/account_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/issue_sweep_parts.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;
using namespace test::account_sweep;
using namespace test::issue_sweep;

// The cases that start here move to the converter, and the converter's own cases move here, so
// route and elsewhere always differ.
constexpr const char* kHome = "/app/workspace/list";
constexpr const char* kConverter = "/app/tools/ombrel-converter";

// Builds the full gRPC path: users("UpdateName") gives "/quenlo.UserService/UpdateName". The
// converter's service has an UpdateName too, so the bare name would not tell them apart.
std::string users(const char* name) {
  return std::string("/quenlo.UserService/") + name;
}

// --- the account panel and the profile ----------------------------------------

app::ProfileView* profile_in(Gtk::Widget& card) {
  auto found = test::find_all<app::ProfileView>(card);
  return found.empty() ? nullptr : found.front();
}

// Waits until the profile on the top card can be used: loaded, not about to be rebuilt, its name
// field mapped. The view is looked up afresh on every turn, since a pointer kept from an earlier
// one could be stale. Adds a test failure and returns null when that does not come in time.
app::ProfileView* loaded_profile(DialogSweep& t) {
  app::ProfileView* view = nullptr;
  if (!test::run_until(
          [&] {
            Gtk::Widget* card = t.dialog_card();
            view = card ? profile_in(*card) : nullptr;
            return view && !view->shows_progress() && !view->rebuild_pending() && view->name_field() &&
                   view->name_field()->get_mapped();
          },
          test::kComesWithin)) {
    // Names the furthest stage reached: no profile at all, a profile still loading, or a loaded
    // one whose name field is missing or not shown.
    ADD_FAILURE() << "the profile did not load: "
                  << (!view                    ? "no profile on top"
                      : view->shows_progress() ? "still loading"
                                               : "its name field is not shown")
                  << "; " << t.top_shown();
    return nullptr;
  }
  return view;
}

// The profile from the account panel, unless it is open already.
app::ProfileView* open_profile(DialogSweep& t) {
  app::ModalLayer& layer = t.dialogs();
  // The test for an empty layer has to come first, as there is no top card to look into otherwise.
  // A profile already on top is used again, so a second one is never stacked over it.
  if (layer.empty() || !profile_in(*layer.card(layer.top()))) {
    if (!choose_account_entry(t, AccountEntry::profile)) return nullptr;
  }
  return loaded_profile(t);
}

bool reopen_profile(DialogSweep& t) {
  return open_profile(t) != nullptr;
}

// What the stand-in server keeps of the account: the name changes once its
// call is answered.
struct Account {
  std::string name = "Anna Petrova";
};
// One object for the whole process, not one for each case: script_profile does not put the first
// name back, so a name saved in one case is still there in the next.
Account& account() {
  static Account kept;
  return kept;
}

// Typed by rename_self as a literal of its own and compared in name_shown, so the two texts have
// to change together.
constexpr const char* kNewName = "Anna Petrova-Smirnova";

// The account with an e-mail still to verify and a password.
void script_profile(DialogSweep& t) {
  // Builds the answer anew on every call, so a profile loaded after UpdateName was answered
  // already carries the new name.
  t.grpc().respond(users("GetCurrentUser"), [](const test::CapturedCall&) {
    quenlo::UserResponse user;
    user.mutable_user()->set_id("u1");
    user.mutable_user()->set_name(account().name);
    user.mutable_user()->set_email("anna@example.org");
    // Unverified, so that the profile offers the verify button open_code needs.
    user.mutable_user()->set_vemail(false);
    user.mutable_user()->set_has_password(true);
    // Bits 1, 2 and 3 give 2 + 4 + 8 = 14. The shifts start from a 64-bit one, so higher bits can
    // be added without overflowing an int.
    user.mutable_user()->set_acl((std::int64_t{1} << 1) | (std::int64_t{1} << 2) | (std::int64_t{1} << 3));
    return test::ok(user);
  });
  t.grpc().respond(users("UpdateName"), [](const test::CapturedCall& call) {
    // Changes the kept name only when the call is answered; as long as the answer is held back,
    // the account still has the old one.
    account().name = call.request<quenlo::UpdateNameRequest>().name();
    return test::ok(quenlo::MessageResponse());
  });
  for (const char* m : {"ChangePassword", "CancelSelfDeletion", "ConfirmSelfDeletion"})
    t.grpc().reply(users(m), quenlo::MessageResponse());
  quenlo::SelfDeletionRequestResponse challenge;
  challenge.set_password_required(false);
  t.grpc().reply(users("RequestSelfDeletion"), challenge);
  t.grpc().reply("/quenlo.AuthService/ResendVerificationEmail", quenlo::MessageResponse());
  t.grpc().reply("/quenlo.AuthService/VerifyEmail", quenlo::MessageResponse());
}

// The saved name where the account panel shows it (the session's user).
std::string name_shown(DialogSweep&, Gtk::Widget&) {
  // Reads the session's user, not a widget, so it works with no dialog open. An empty string means
  // the name has arrived; anything else says what was found, "(none)" when no user name is set.
  const auto& user = app::AuthService::instance().current_user_name();
  if (!user || *user != kNewName) return "the account panel keeps the name " + user.value_or("(none)") + "; ";
  return "";
}

// What the profile still shows busy: the controller's marks and the actions
// a user presses next.
std::string profile_busy(DialogSweep&, Gtk::Widget& card) {
  // Returns an empty string when the profile is ready for the next action, otherwise all the
  // reasons one after another, each ending in "; ".
  app::ProfileView* view = profile_in(card);
  if (!view) return "no profile on the top card; ";
  const app::ProfileController& c = view->controller();
  std::string out;
  // Returns at once, because the buttons of a profile that is loading or about to be rebuilt say
  // nothing about the one to come.
  if (c.loading() || view->rebuild_pending()) return "the profile is loading; ";
  if (c.saving()) out += "saving the name; ";
  if (c.changing_password()) out += "changing the password; ";
  if (c.sending_code() || c.confirming_code()) out += "verifying the e-mail; ";
  if (c.deleting()) out += "deleting the account; ";
  if (c.avatar_busy()) out += "the avatar is busy; ";
  // Any of these can be null. A profile with a verified e-mail is not expected to have a verify
  // button, so the save button takes its place and the entry adds no complaint of its own.
  const std::pair<const char*, app::FormButtonBase*> actions[] = {
      {"save", view->save_button()},
      {"password", view->password_button()},
      {"delete account", view->delete_account_button()},
      {"verify", c.email_verified() ? view->save_button() : view->verify_button()},
  };
  for (const auto& [what, button] : actions) {
    // A missing button counts as refusing, just as one that takes no press or is insensitive.
    if (!button || !button->accepts_press() || !button->get_sensitive())
      out += std::string(what) + " refuses; ";
  }
  return out;
}

bool open_password(DialogSweep& t, Gtk::Widget&) {
  app::ProfileView* view = open_profile(t);
  if (!view || !view->password_button()) return false;
  test::click_button(*view->password_button());
  // The password dialog is recognised by its three entries; change_password relies on the same
  // count before it fills them by position.
  return test::run_until([&] { return t.dialog_entries().size() == 3u; }, test::kComesWithin);
}

bool change_password(DialogSweep& t) {
  auto entries = t.dialog_entries();
  if (entries.size() != 3u) return false;
  // Filled in order: the present password, then the new one twice, the same both times.
  entries[0]->set_text("old-pass");
  entries[1]->set_text("secret-one");
  entries[2]->set_text("secret-one");
  return t.press(DialogSweep::text("ok"));
}

bool open_code(DialogSweep& t, Gtk::Widget&) {
  app::ProfileView* view = open_profile(t);
  if (!view || !view->verify_button()) {
    ADD_FAILURE() << "no verify action on the profile";
    return false;
  }
  test::click_button(*view->verify_button());
  // A single entry marks the code dialog; enter_code checks for the same count.
  return test::run_until([&] { return t.dialog_entries().size() == 1u; }, test::kComesWithin);
}

bool enter_code(DialogSweep& t) {
  auto entries = t.dialog_entries();
  if (entries.size() != 1u) return false;
  entries[0]->set_text("123456");
  return t.press(DialogSweep::text("ok"));
}

// The same step as reopen_profile in the shape of an opener, which is also handed the screen and
// has no use for it here.
bool open_profile_case(DialogSweep& t, Gtk::Widget&) {
  return open_profile(t) != nullptr;
}

bool rename_self(DialogSweep& t) {
  // Only waits for the profile and never opens one: a submit step has to work on the dialog its
  // open step left.
  app::ProfileView* view = loaded_profile(t);
  if (!view) return false;
  view->name_field()->entry().set_text("Anna Petrova-Smirnova");
  return t.press(DialogSweep::text("save"));
}

bool open_deletion(DialogSweep& t, Gtk::Widget&) {
  // Every round starts from the request of a code, not from a challenge an
  // earlier round's answer left pending.
  app::SelfDeletionState::instance().clear();
  app::ProfileView* view = open_profile(t);
  if (!view || !view->delete_account_button()) return false;
  test::click_button(*view->delete_account_button());
  // The press alone proves nothing, so the step ends only when the deletion form is on the top
  // card.
  return test::run_until(
      [&] {
        Gtk::Widget* card = t.dialog_card();
        return card && !test::find_all<app::AccountDeletionForm>(*card).empty();
      },
      test::kComesWithin);
}

bool request_deletion_code(DialogSweep& t) {
  Gtk::Widget* card = t.dialog_card();
  auto forms =
      card ? test::find_all<app::AccountDeletionForm>(*card) : std::vector<app::AccountDeletionForm*>{};
  if (forms.empty()) return false;
  // open_deletion has cleared any pending challenge, so this press sends RequestSelfDeletion, the
  // call its case holds, and not a confirmation.
  test::click_button(forms.front()->content().confirm_button());
  return true;
}

// --- support issues --------------------------------------------------------------

app::IssueCardView* open_card(DialogSweep& t, Gtk::Widget& screen, const std::string& id) {
  app::IssueListScreen* list = issue_list(screen);
  if (!list) return nullptr;
  // Comes before the row is looked up, so that an issue is found whatever its status, the resolved
  // one to be reopened included.
  show_every_status(*list);
  const auto row = issue_row(*list, id);
  if (!row) return nullptr;
  // The cell to click lies one column further right in admin mode: 2 there, 1 in the own issues.
  test::click_table_cell(list->page().table_box().table(), *row, list->controller().admin_mode() ? 2 : 1);
  app::IssueCardView* card = nullptr;
  if (!test::run_until(
          [&] {
            Gtk::Widget* top = t.dialog_card();
            auto found = top ? test::find_all<app::IssueCardView>(*top) : std::vector<app::IssueCardView*>{};
            card = found.empty() ? nullptr : found.front();
            // Mapped and with its issue loaded; a card that is merely present may still have no
            // header buttons to press.
            return card && card->controller().issue() && !card->controller().loading() && card->get_mapped();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the card of " << id << " did not open" << (card ? " (it is still loading)" : "") << "; "
                  << t.top_shown();
    return nullptr;
  }
  return card;
}

// Presses a header action of the card of `id`; a dialog opens over it.
bool card_action(DialogSweep& t, Gtk::Widget& screen, const std::string& id, const char* key) {
  app::IssueCardView* card = open_card(t, screen, id);
  if (!card) return false;
  Gtk::Button* button = nullptr;
  // Fetches the button again on each turn, since the card may not have it at first. The assignment
  // inside the condition is meant: it leaves the last button found for the click below.
  if (!test::run_until([&] { return (button = card->header_button(key)) && test::clickable(*button); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "no " << key << " on the card";
    return false;
  }
  test::click_button(*button);
  // Two dialogs: the card itself and the one its action opened over it.
  return test::run_until([&] { return t.dialogs().size() == 2u; }, test::kComesWithin);
}

bool open_comment(DialogSweep& t, Gtk::Widget& screen) {
  // Only the card is needed, because a comment is written on the card and not in a dialog over it.
  return open_card(t, screen, "a1aaaaaa-0001") != nullptr;
}

bool send_comment(DialogSweep& t) {
  Gtk::Widget* top = t.dialog_card();
  auto cards = top ? test::find_all<app::IssueCardView>(*top) : std::vector<app::IssueCardView*>{};
  if (cards.empty() || !cards.front()->composer()) return false;
  app::IssueCardView& card = *cards.front();
  card.composer()->controller()->set_text("The tray is empty");
  // The button becomes sensitive only some time after the text is set, and a click before that
  // would send nothing.
  if (!test::run_until([&] { return card.send_button().get_sensitive(); }, test::kComesWithin)) return false;
  test::click_button(card.send_button());
  return true;
}

// Fills the compose dialog on top and presses its OK.
bool compose(DialogSweep& t) {
  // Serves each case whose dialog asks for a text: resolving, commenting on the ticked issues and
  // withdrawing. The text goes straight into the buffer, and the OK button's action is awaited
  // before the press.
  Gtk::Widget* top = t.dialog_card();
  auto found = top ? test::find_all<app::IssueComposeDialogContent>(*top)
                   : std::vector<app::IssueComposeDialogContent*>{};
  if (found.empty()) return false;
  app::IssueComposeDialogContent& dialog = *found.front();
  dialog.field().text_view().get_buffer()->set_text("Replaced the tray");
  if (!test::run_until([&] { return dialog.ok_button().has_action(); }, test::kComesWithin)) return false;
  test::click_button(dialog.ok_button());
  return true;
}

bool notify(DialogSweep& t) {
  Gtk::Widget* top = t.dialog_card();
  auto found = top ? test::find_all<app::IssueNotificationDialogContent>(*top)
                   : std::vector<app::IssueNotificationDialogContent*>{};
  if (found.empty()) return false;
  app::IssueNotificationDialogContent& dialog = *found.front();
  dialog.subject_field().entry().set_text("Printer fixed");
  dialog.body_field().holder()->set_text("The tray was replaced.");
  // Tapped only when scheduling is on; a tap in every case would switch it on where it was off.
  if (dialog.form().schedule) dialog.schedule_box().tap();  // at once
  if (!test::run_until([&] { return test::clickable(dialog.save_button()); }, test::kComesWithin))
    return false;
  test::click_button(dialog.save_button());
  return true;
}

bool delete_first_comment(DialogSweep& t, Gtk::Widget& screen) {
  app::IssueCardView* card = open_card(t, screen, "a1aaaaaa-0001");
  if (!card) return false;
  Gtk::Button* trash = nullptr;
  // The deletion buttons carry no name of their own, so they are known by their translated
  // tooltip, and only the card's thread is searched. The result of the wait is not needed, as
  // trash stays null when it fails.
  test::run_until(
      [&] {
        for (auto* b : test::find_all<Gtk::Button>(card->thread()))
          if (b->get_tooltip_text() == DialogSweep::text("issue_comment_delete") && test::clickable(*b))
            trash = b;
        return trash != nullptr;
      },
      test::kComesWithin);
  if (!trash) {
    ADD_FAILURE() << "no deletion on the comment";
    return false;
  }
  test::click_button(*trash);
  // The press deletes nothing yet: it opens a confirmation over the card, which the case's submit
  // step answers.
  return test::run_until([&] { return t.dialogs().size() == 2u; }, test::kComesWithin);
}

// The own issues, from the account panel.
bool reach_my_issues(DialogSweep& t) {
  return choose_account_entry(t, AccountEntry::my_issues);
}

// --- the converter ----------------------------------------------------------------

std::string ombrel(const char* name) {
  return std::string("/quenlo.OmbrelService/") + name;
}

// Both file names come from one stem: "april" gives "april.json" and "april.xlsx".
quenlo::OmbrelConversion conversion(const char* id, const char* name, const char* file) {
  quenlo::OmbrelConversion c;
  c.set_id(id);
  c.set_name(name);
  c.set_source_filename(std::string(file) + ".json");
  c.set_result_filename(std::string(file) + ".xlsx");
  c.set_created_at("2026-04-02T10:00:00Z");
  return c;
}

// The conversions as the stand-in keeps them through one case: "April
// stock" (cv1), renamed, deleted, or joined by the file converted (cv2) once
// that call is answered.
struct KeptConversions {
  // Taken by each of the four handlers before it touches the list they share.
  std::mutex mutex;
  std::vector<quenlo::OmbrelConversion> all{conversion("cv1", "April stock", "april")};
};

void script_converter(DialogSweep& t) {
  // Each handler holds a share of the list, so it lives as long as the last of them. A new list is
  // made whenever the script runs, so a case starts with cv1 alone, whatever an earlier one
  // renamed or deleted.
  auto kept = std::make_shared<KeptConversions>();
  t.grpc().respond(ombrel("ListConversions"), [kept](const test::CapturedCall&) {
    std::lock_guard lock(kept->mutex);
    quenlo::OmbrelConversionsListResponse list;
    for (const auto& c : kept->all) *list.add_conversions() = c;
    // The total follows the list and all of it goes on one page, so the list must stay within the
    // limit of 20 given below.
    list.set_total(list.conversions_size());
    list.set_page(1);
    list.set_limit(20);
    list.set_total_pages(1);
    return test::ok(list);
  });
  t.grpc().respond(ombrel("UpdateName"), [kept](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::UpdateOmbrelConversionNameRequest>();
    std::lock_guard lock(kept->mutex);
    quenlo::OmbrelConversionResponse renamed;
    // An unknown id changes nothing and is answered with an empty conversion, not with an error.
    for (auto& c : kept->all) {
      if (c.id() != request.id()) continue;
      c.set_name(request.name());
      *renamed.mutable_conversion() = c;
    }
    return test::ok(renamed);
  });
  t.grpc().respond(ombrel("DeleteConversion"), [kept](const test::CapturedCall& call) {
    const std::string id = call.request<quenlo::DeleteOmbrelConversionRequest>().id();
    std::lock_guard lock(kept->mutex);
    std::erase_if(kept->all, [&id](const quenlo::OmbrelConversion& c) { return c.id() == id; });
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(ombrel("Convert"), [kept](const test::CapturedCall&) {
    std::lock_guard lock(kept->mutex);
    // Goes to the front, so the new conversion is listed first. Its name is empty, and the
    // converter then shows the source file instead: the case expects cv2 as "sweep-stock.json".
    kept->all.insert(kept->all.begin(), conversion("cv2", "", "sweep-stock"));
    quenlo::OmbrelConvertResponse converted;
    *converted.mutable_conversion() = kept->all.front();
    // Placeholder bytes, not a workbook that could be opened.
    converted.set_xlsx_data("PK-xlsx");
    return test::ok(converted);
  });
}

// Adds a failure on a wrong screen, which suits the opening steps. conversion_listed and
// converter_busy do their own cast instead and report a wrong screen in the text they return.
app::OmbrelConverterScreen* converter(Gtk::Widget& screen) {
  auto* found = dynamic_cast<app::OmbrelConverterScreen*>(&screen);
  if (!found) ADD_FAILURE() << "not the converter";
  return found;
}

bool conversion_action(DialogSweep& t, Gtk::Widget& screen, const char* tooltip_key) {
  app::OmbrelConverterScreen* page = converter(screen);
  if (!page) return false;
  app::GenericTable& table = page->table();
  if (!test::run_until(
          [&] {
            // The script starts with one conversion, so exactly one row means that the history has
            // arrived. The grid must be mapped as well, or there is no cell to click.
            return !page->controller().history_loading() && table.model().grid().row_count() == 1u &&
                   table.grid_view().get_mapped();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the conversion is not listed";
    return false;
  }
  t.settled(screen);
  // Row 0 is that single conversion and column 2 holds its actions; the button is picked by its
  // translated tooltip.
  if (!test::click_cell_button(table, 0, 2, DialogSweep::text(tooltip_key))) {
    ADD_FAILURE() << "no " << tooltip_key << " on the row";
    return false;
  }
  return test::run_until([&] { return !t.dialogs().empty(); }, test::kComesWithin);
}

bool rename_conversion(DialogSweep& t) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  // Has to match the name the rename case expects for cv1.
  entries.front()->set_text("May stock");
  return t.press(DialogSweep::text("save"));
}

bool open_upload(DialogSweep& t, Gtk::Widget& screen) {
  app::OmbrelConverterScreen* page = converter(screen);
  if (!page || !test::run_until([&] { return page->upload_button().has_action(); }, test::kComesWithin))
    return false;
  test::click_button(page->upload_button());
  return test::run_until([&] { return !t.dialogs().empty(); }, test::kComesWithin);
}

bool convert_dropped(DialogSweep& t) {
  Gtk::Widget* top = t.dialog_card();
  auto found =
      top ? test::find_all<app::OmbrelUploadContent>(*top) : std::vector<app::OmbrelUploadContent*>{};
  if (found.empty()) return false;
  // A real file is written, so that the drop has something to read. Its name agrees with the cv2
  // entry script_converter adds; its content does not affect the scripted answer.
  const std::string path = Glib::build_filename(Glib::get_user_data_dir(), "sweep-stock.json");
  Glib::file_set_contents(path, "[1]");
  found.front()->drop_files({path});
  app::FormPrimaryButton* convert = nullptr;
  // Asks for the button on each turn, as it may be null until the dropped file is taken up, and
  // then waits for its action.
  if (!test::run_until([&] { return (convert = found.front()->convert_button()) && convert->has_action(); },
                       test::kComesWithin))
    return false;
  test::click_button(*convert);
  return true;
}

// The conversion `id` as the converter on screen lists it: named `name`, or
// (none) no longer listed.
auto conversion_listed(const char* id, std::optional<std::string> name) {
  // The returned check keeps id as a bare pointer, so callers have to pass a literal or something
  // else that outlives it. An empty string means that the list is as expected.
  return [id, name](DialogSweep&, Gtk::Widget& screen) -> std::string {
    auto* page = dynamic_cast<app::OmbrelConverterScreen*>(&screen);
    if (!page) return "not the converter";
    if (page->controller().history_loading()) return "the history is loading";
    const std::optional<std::string> shown = test::table_cell(page->table(), id, "displayName");
    // A missing row is an error when a name is expected and the wished result when none is. With
    // "cv1" and no name, the check passes once the row is gone and until then says that cv1 is
    // still listed.
    if (!shown) return name ? std::string(id) + " is not listed" : std::string();
    if (!name) return std::string("the deleted conversion ") + id + " is still listed";
    return shown == *name ? std::string() : std::string(id) + " is listed as " + *shown + ", not " + *name;
  };
}

// Gathers whatever would keep a user from the next conversion. Unlike conversion_action it does
// not look at the rows, so it also holds after the only one was deleted.
std::string converter_busy(DialogSweep&, Gtk::Widget& screen) {
  auto* page = dynamic_cast<app::OmbrelConverterScreen*>(&screen);
  if (!page) return "not the converter; ";
  std::string out;
  if (page->controller().converting()) out += "converting; ";
  if (page->controller().history_loading()) out += "the history is loading; ";
  if (!page->upload_button().has_action()) out += "the upload button is off; ";
  if (!page->refresh_button().get_sensitive()) out += "refresh is off; ";
  return out;
}

// --- the legal consents -----------------------------------------------------------

std::string consents(const char* name) {
  return std::string("/quenlo.ConsentService/") + name;
}

// No consent in force, so the frame asks for the cookie consent; a grant or
// a withdrawal answered is listed from then on, until the next case.
void script_consents(DialogSweep& t) {
  // One mutex and one list for the three handlers below, made anew each time the script runs, so a
  // grant does not carry over into the next case.
  auto kept = std::make_shared<std::pair<std::mutex, quenlo::ConsentsListResponse>>();
  t.grpc().respond(consents("ListUserConsents"), [kept](const test::CapturedCall&) {
    std::lock_guard lock(kept->first);
    return test::ok(kept->second);
  });
  // Both methods differ only in the action they record, so one handler is set up for each pair.
  // The action is a pointer to a literal and may be copied into the handler.
  for (const auto& [method, done] :
       {std::pair{"GrantCookieConsent", "granted"}, {"WithdrawCookieConsent", "withdrawn"}}) {
    t.grpc().respond(consents(method), [kept, action = done](const test::CapturedCall&) {
      quenlo::ConsentResponse out;
      quenlo::ConsentItem& item = *out.mutable_consent();
      item.set_id("c1");
      item.set_consent_id("cookie-1");
      item.set_kind("cookie");
      item.set_action(action);
      item.set_created_at("2026-04-02T10:00:00Z");
      std::lock_guard lock(kept->first);
      // Drops the earlier record first, so the list holds only the latest answer: a grant followed
      // by a withdrawal leaves one item, "withdrawn".
      kept->second.clear_items();
      *kept->second.add_items() = item;
      return test::ok(out);
    });
  }
}

// The frame of the screen no longer asks for the cookie consent granted.
std::string cookie_granted_shown(DialogSweep&, Gtk::Widget& screen) {
  // Looks at every banner on the screen and objects to one that still shows. A screen without a
  // banner passes, since nothing there asks for the consent.
  for (app::CookieConsentBanner* banner : test::find_all<app::CookieConsentBanner>(screen))
    if (banner->showing()) return "the frame still asks for the cookie consent";
  return "";
}

app::LegalConsentsDialogContent* consents_in(Gtk::Widget& card) {
  auto found = test::find_all<app::LegalConsentsDialogContent>(card);
  return found.empty() ? nullptr : found.front();
}

// Serves as the reopening step as it stands, and through open_consents_case as the opening one.
// The dialog counts as open only when it has loaded and its cookie toggle is mapped.
bool open_consents(DialogSweep& t) {
  if (!choose_account_entry(t, AccountEntry::legal_consents)) return false;
  app::LegalConsentsDialogContent* content = nullptr;
  if (!test::run_until(
          [&] {
            Gtk::Widget* top = t.dialog_card();
            content = top ? consents_in(*top) : nullptr;
            return content && !content->controller().loading() && content->cookie_toggle() &&
                   content->cookie_toggle()->get_mapped();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the legal consents did not open" << (content ? " (still loading)" : "") << "; "
                  << t.top_shown();
    return false;
  }
  return true;
}

bool open_consents_case(DialogSweep& t, Gtk::Widget&) {
  return open_consents(t);
}

bool toggle_cookie(DialogSweep& t) {
  Gtk::Widget* top = t.dialog_card();
  app::LegalConsentsDialogContent* content = top ? consents_in(*top) : nullptr;
  if (!content || !content->cookie_toggle()) return false;
  // The script starts with no consent listed, so this press grants and sends GrantCookieConsent,
  // the call the case holds.
  test::click_button(*content->cookie_toggle());
  return true;
}

std::string consents_busy(DialogSweep&, Gtk::Widget& card) {
  app::LegalConsentsDialogContent* content = consents_in(card);
  if (!content) return "no legal consents on the top card; ";
  std::string out;
  if (content->controller().loading()) out += "loading; ";
  if (content->controller().saving()) out += "saving the cookie consent; ";
  // The toggle is checked besides the controller's marks, so a button left refusing after the call
  // has ended is reported too.
  if (!content->cookie_toggle() || !content->cookie_toggle()->accepts_press())
    out += "the cookie toggle refuses; ";
  return out;
}

// Every screen of the area answered, so that any may be moved to.
void script_all(DialogSweep& t) {
  // A case leaves its own screen for another, so each runs the scripts of the whole area and not
  // just those of its own dialog.
  script_profile(t);
  script_issues(t);
  script_converter(t);
  script_consents(t);
}

constexpr const char* kAdminIssues = "/app/admin/issues";
constexpr const char* kMyIssues = "/app/issues/mine";

const test::SweepCases& cases() {
  // These three helpers make the steps that differ only in an issue or a key. What they return
  // outlives this call inside the static list, so id and key are captured by value; a reference to
  // a parameter would dangle.
  const auto card = [](const char* id, const char* key) {
    return [id, key](DialogSweep& t, Gtk::Widget& s) { return card_action(t, s, id, key); };
  };
  const auto ticked = [](const char* id, const char* key) {
    return [id, key](DialogSweep& t, Gtk::Widget& s) { return bulk(t, s, id, key); };
  };
  // For dialogs that only ask for a confirmation: the submit step is one press of the button with
  // the translated label.
  const auto press = [](const char* key) {
    return [key](DialogSweep& t) { return t.press(DialogSweep::text(key)); };
  };
  // These ids have to exist in what script_issues serves, in a status that offers the action: a1
  // is resolved and withdrawn, c3 is reopened.
  constexpr const char* a1 = "a1aaaaaa-0001";
  constexpr const char* c3 = "c3cccccc-0003";
  // Built once, on the first call. Each case has either shown, a check that the change is visible
  // after the answer, or shows_nothing, the reason why there is no such place; a new case needs
  // one of them. Designated initialisers must keep the order in which the struct declares its
  // fields, so reach stands before shown and change after it.
  static const test::SweepCases all = {
      {.name = "Profile: change the password",
       .route = kHome,
       .elsewhere = kConverter,
       .held = {users("ChangePassword")},
       .script = script_all,
       .open = open_password,
       .submit = change_password,
       .busy = profile_busy,
       .reopen = reopen_profile,
       .change = "change_password",
       .shows_nothing = "a password is shown nowhere"},
      {.name = "Profile: confirm the e-mail code",
       .route = kHome,
       .elsewhere = kConverter,
       .held = {"/quenlo.AuthService/VerifyEmail"},
       .script = script_all,
       .open = open_code,
       .submit = enter_code,
       .busy = profile_busy,
       .reopen = reopen_profile,
       .change = "change_email_confirm",
       .shows_nothing = "only the profile, a dialog closed before the answer, tells a confirmed e-mail"},
      {.name = "Profile: save the name",
       .route = kHome,
       .elsewhere = kConverter,
       .held = {users("UpdateName")},
       .script = script_all,
       .open = open_profile_case,
       .submit = rename_self,
       .busy = profile_busy,
       .reopen = reopen_profile,
       .shown = name_shown,
       .change = "change_profile_save"},
      {.name = "Profile: request the account's deletion",
       .route = kHome,
       .elsewhere = kConverter,
       .held = {users("RequestSelfDeletion")},
       .script = script_all,
       .open = open_deletion,
       .submit = request_deletion_code,
       .busy = profile_busy,
       .reopen = reopen_profile,
       .change = "change_account_deletion_request",
       .shows_nothing = "the code goes by e-mail; only the deletion dialog, closed, asks for it"},
      {.name = "Legal consents: the cookie consent",
       .route = kHome,
       .elsewhere = kConverter,
       .held = {"/quenlo.ConsentService/GrantCookieConsent"},
       .script = script_all,
       .open = open_consents_case,
       .submit = toggle_cookie,
       .busy = consents_busy,
       .reopen = open_consents,
       .shown = cookie_granted_shown,
       .change = "change_cookie_consent"},
      {.name = "Issue card: a comment",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("CreateIssueComment")},
       .script = script_all,
       .open = open_comment,
       .submit = send_comment,
       .busy = issues_busy,
       .change = "change_issue_comment",
       .shows_nothing = "the issue list shows no comments; only the card, closed, does"},
      {.name = "Issue card: resolve",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("ResolveIssue")},
       .script = script_all,
       .open = card(a1, "issue_resolve"),
       .submit = compose,
       .busy = issues_busy,
       .shown = issue_shows_status(a1, "resolved"),
       .change = "change_issue_resolve"},
      {.name = "Issue card: reopen",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("DeleteIssueResolution")},
       .script = script_all,
       .open = card(c3, "issue_reopen"),
       .submit = press("issue_reopen"),
       .busy = issues_busy,
       .shown = issue_shows_status(c3, "open"),
       .change = "change_issue_reopen"},
      {.name = "Issue card: delete the issue",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("DeleteIssue")},
       .script = script_all,
       .open = card("d4dddddd-0004", "issue_delete_tooltip"),
       .submit = press("delete"),
       .busy = issues_busy,
       .shown = issue_gone("d4dddddd-0004"),
       .change = "change_issue_delete"},
      {.name = "Issue card: delete a comment",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("DeleteIssueComment")},
       .script = script_all,
       .open = delete_first_comment,
       .submit = press("delete"),
       .busy = issues_busy,
       .change = "change_issue_comment_delete",
       .shows_nothing = "the issue list shows no comments; only the card, closed, does"},
      {.name = "Issue card: notify about the issue",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {"/quenlo.NotificationsService/CreateBroadcast"},
       .script = script_all,
       .open = card(a1, "issue_create_notification_tooltip"),
       .submit = notify,
       .busy = issues_busy,
       .change = "change_issue_notification",
       .shows_nothing = "the notification is listed among the broadcasts, not on the issue list"},
      {.name = "Issues: resolve the ticked",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("ResolveIssuesBatch")},
       .script = script_all,
       .open = ticked(a1, "issue_bulk_resolve"),
       .submit = compose,
       .busy = issues_busy,
       .shown = issue_shows_status(a1, "resolved"),
       .change = "change_issues_resolve",
       // A route's controller reaching the inbox, a service made later than
       // the keeper.
       .ends_application = true},
      {.name = "Issues: comment on the ticked",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("CreateIssueCommentsBatch")},
       .script = script_all,
       .open = ticked(a1, "issue_bulk_comment"),
       .submit = compose,
       .busy = issues_busy,
       .change = "change_issues_comment",
       .shows_nothing = "the issue list shows no comments; only an issue's card does"},
      {.name = "Issues: reopen the ticked",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("DeleteIssueResolutionsBatch")},
       .script = script_all,
       .open = ticked(c3, "issue_bulk_reopen"),
       .submit = press("issue_reopen"),
       .busy = issues_busy,
       .shown = issue_shows_status(c3, "open"),
       .change = "change_issues_reopen"},
      {.name = "Issues: delete the ticked",
       .route = kAdminIssues,
       .elsewhere = kConverter,
       .held = {issues("DeleteIssuesBatch")},
       .script = script_all,
       .open = ticked("e5eeeeee-0005", "issue_bulk_delete"),
       .submit = press("delete"),
       .busy = issues_busy,
       .shown = issue_gone("e5eeeeee-0005"),
       .change = "change_issues_delete"},
      {.name = "My issues: withdraw",
       .route = kMyIssues,
       .elsewhere = kConverter,
       .held = {issues("WithdrawIssue")},
       .script = script_all,
       .open = card(a1, "issue_withdraw"),
       .submit = compose,
       .busy = issues_busy,
       .reach = reach_my_issues,
       .shown = issue_shows_status(a1, "withdrawn"),
       .change = "change_issue_withdraw"},
      {.name = "Converter: rename a conversion",
       .route = kConverter,
       .elsewhere = kHome,
       .held = {ombrel("UpdateName")},
       .script = script_all,
       .open = [](DialogSweep& t,
                  Gtk::Widget& s) { return conversion_action(t, s, "tools_converter_edit_name"); },
       .submit = rename_conversion,
       .busy = converter_busy,
       .shown = conversion_listed("cv1", "May stock")},
      {.name = "Converter: delete a conversion",
       .route = kConverter,
       .elsewhere = kHome,
       .held = {ombrel("DeleteConversion")},
       .script = script_all,
       .open = [](DialogSweep& t, Gtk::Widget& s) { return conversion_action(t, s, "delete"); },
       .submit = press("delete"),
       .busy = converter_busy,
       .shown = conversion_listed("cv1", std::nullopt)},
      {.name = "Converter: convert a file",
       .route = kConverter,
       .elsewhere = kHome,
       .held = {ombrel("Convert")},
       .script = script_all,
       .open = open_upload,
       .submit = convert_dropped,
       .busy = converter_busy,
       .shown = conversion_listed("cv2", "sweep-stock.json")},
  };
  return all;
}

// Joins the sweep's fixture with gtest's parameter interface, so that the same test body runs once
// for each SweepPass.
class AccountDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

QUENLO_DIALOG_SWEEP(AccountDialogs);
QUENLO_TAB_SWEEP(AccountDialogs)

}  // namespace
