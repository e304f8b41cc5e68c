// The sweep's dialogs of the service administrators' screens
// (tests/ui/lifetimes/dialog_sweep.h).
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>

#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/apps/admin/admin_inbox_list_screen.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "app/view/apps/admin/broadcast_content_fields.h"
#include "app/view/apps/admin/broadcast_create_dialog.h"
#include "app/view/apps/admin/broadcast_list_screen.h"
#include "app/view/apps/admin/broadcast_template_edit_dialog.h"
#include "app/view/apps/admin/broadcast_template_list_screen.h"
#include "app/view/apps/admin/broadcast_view_dialog.h"
#include "app/view/apps/admin/legal_bundle_list_screen.h"
#include "app/view/apps/admin/legal_document_dialogs.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "app/view/apps/admin/promo_list_screen.h"
#include "app/view/apps/admin/tariff_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/apps/admin/user_dialogs.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/billing_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/widgets/select_field_choice.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::changing;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;
using namespace test::admin_sweep;
using namespace test::billing_sweep;

// Fills the open user form and clicks its save button, for both the create and the edit case.
// Returns false if the dialog on screen holds no user form. True only says that the click was
// made: the outcome of the save is left to the busy check and the table check of the case.
bool save_user_named(DialogSweep& t, const char* name, const char* email) {
  auto* form = in_dialog<app::UserFormContent>(t);
  if (!form) return false;
  form->name_field().entry().set_text(name);
  form->email_field().entry().set_text(email);
  // The form may offer no role 3, so a null check box is passed over. The box is set rather than
  // toggled: in the edit case the user may already hold the role, and a toggle would take it away.
  if (auto* user = form->roles().check_of(3)) user->set_active(true);
  test::click_button(form->save_button());
  return true;
}

// The reason a removal asks for, then its button.
bool give_reason(DialogSweep& t, const char* label) {
  // The label is a key of the text catalogue, not the words on the button. It is translated here,
  // so callers pass "admin_cleanup" for a clean-up and "delete" for a deletion for good, and the
  // press matches the button in whatever language is shown.
  return fill_and_press(t, "left the company", DialogSweep::text(label));
}

app::UnitListPage& unit_page(Gtk::Widget& screen) {
  // The cast is to a reference, so a screen of another type throws std::bad_cast at once instead
  // of giving a null pointer to be followed later.
  return dynamic_cast<app::UnitListScreen&>(screen).page();
}

std::optional<app::Unit> listed_unit(Gtk::Widget& screen) {
  // Looks up the unit with id 1, the one that the edit and delete cases act on and that the
  // deletion checks know as Килограмм. The key is spelled as std::int32_t so that the lookup gets
  // exactly that type and not a plain literal's.
  return listed(unit_page(screen).controller(), std::int32_t{1}, "unit");
}

bool fill_unit(DialogSweep& t, const char* name) {
  // The entries are taken by their position in the dialog, so a new or moved entry in the unit
  // form changes what is filled here. With fewer than four the form is not the expected one, and
  // the step fails before an index goes out of range.
  auto entries = t.dialog_entries();
  if (entries.size() < 4) return false;
  entries[0]->set_text(name);
  // These three values are the same for each caller, so editing a unit overwrites them as well.
  // Only the name differs between the create and the edit case, which is why their checks look for
  // the name.
  entries[1]->set_text("л");
  entries[2]->set_text("литр");
  entries[3]->set_text("2");
  return t.press(DialogSweep::text("save"));
}

std::string unit_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = unit_page(screen);
  // Two findings are joined into one text: whatever the shared catalogue check says of the page
  // and its menu button, then the manual create entry. Both are reported together, so a failure
  // shows the whole state of the page and not just the first thing that is off.
  std::string out = catalogue_busy(page, page.menu_button(), "the unit list");
  if (!page.manual_button().get_sensitive()) out += "its create entry is off; ";
  return out;
}

app::GenericTable& unit_table(Gtk::Widget& screen) {
  // Handed to lists and no_longer_lists as a function, not as a table. The case table is built
  // before a screen exists, so the table has to be looked up from the screen at the time of the
  // check.
  return unit_page(screen).table_box().table();
}

app::GenericTable& template_table(Gtk::Widget& screen) {
  // Reaches the table through the screen's page and its table box, so a check that is given this
  // function reads the table of the screen it is called with.
  return template_screen(screen).page().table_box().table();
}

// A draft uploaded now (the stand-in gives it version 2026.2) is among the
// legal documents shown.
std::string new_draft_shown(DialogSweep&, Gtk::Widget& screen) {
  // Version and draft state must both match: a published document 2026.2 does not count. An empty
  // text means success, anything else is the failure message. The check serves both the upload
  // from the dialog and the next version made from a card, as both expect the same new draft.
  for (const app::LegalDocument& d : legal_screen(screen).shown())
    if (d.version == "2026.2" && d.is_draft()) return "";
  return "the uploaded draft is not listed";
}

// The deleted draft of the offer is gone from the legal documents shown.
std::string draft_gone(DialogSweep&, Gtk::Widget& screen) {
  // Searches by id and not by version, because another draft may be listed without being the
  // deleted one. The first match is enough to fail, and a list without offer-draft, even an empty
  // one, passes.
  for (const app::LegalDocument& d : legal_screen(screen).shown())
    if (d.id == "offer-draft") return "the deleted draft offer-draft is still listed";
  return "";
}

std::string template_busy(DialogSweep&, Gtk::Widget& screen) {
  // The screen is looked up once and used twice: it goes to the shared check itself, together with
  // a pointer to the add button, the control with which the create case opens its dialog.
  auto& s = template_screen(screen);
  return fed_busy(s, &s.page().add_button(), "the template list");
}

app::GenericTable& inbox_table(Gtk::Widget& screen) {
  // Used with row keys made of two parts, such as "n1|u7" for entry n1 of user u7, since one
  // notification can reach several users.
  return inbox_screen(screen).page().table_box().table();
}

std::string inbox_busy(DialogSweep&, Gtk::Widget& screen) {
  // Same shape as template_busy, but the button handed over is the one for the users, as the purge
  // case here starts from an entry of the list and not from an add button.
  auto& s = inbox_screen(screen);
  return fed_busy(s, &s.page().users_button(), "the inbox");
}

// --- the administrators' workspaces ----------------------------------------

app::GenericTable& workspace_table(Gtk::Widget& screen) {
  // The workspace rows are read from here twice in a case: once to press a row's action and once,
  // after the dialog, to read the status column.
  return admin_workspaces(screen).page().table_box().table();
}

bool press_workspace_row(Gtk::Widget& screen, const char* tooltip_key) {
  // The tooltip tells the two billing cases apart. The block title is expected to lead to w1 and
  // the activate title to w2, as the status checks of those cases show, so the rows of the
  // scripted list must go on offering these actions.
  return press_row(workspace_table(screen), "", tooltip_key);
}

// --- promo codes, tariffs and cookie consents ------------------------------

// The cookie consent `id` shows as `action` among those listed; with
// `action` empty, it is gone from them.
test::admin_sweep::Shown cookie_shows(std::string id, std::string action) {
  // Both strings are captured by copy, because the returned check is kept in the static case table
  // long after this call's parameters are gone. The return type is written out since the branches
  // give both string literals and std::string values, from which no single type could be deduced.
  return [id, action](DialogSweep&, Gtk::Widget& screen) -> std::string {
    // The loop leaves at the first consent with the id, whichever way the verdict goes, so the
    // line after it is reached only when the id is not listed.
    for (const app::AnonymousCookieConsent& c : cookie_page(screen).shown())
      if (c.consent_id == id) {
        // Here the consent was found, so a check that wants it gone fails. For visitor-cd-2, whose
        // case expects a deletion, being listed with whatever action is the failure.
        if (action.empty()) return "the deleted cookie consent " + id + " is still listed";
        // The message carries both the action shown and the one wanted. If visitor-AB-1 still
        // showed "accepted", say, the text would end in "shows as accepted, not withdrawn".
        return c.action == action ? ""
                                  : "the cookie consent " + id + " shows as " + c.action + ", not " + action;
      }
    // The consent is absent. That is the wanted outcome for a deletion and a failure for a
    // withdrawal, since a withdrawn consent has to stay in the list with its new action.
    return action.empty() ? "" : "the cookie consent " + id + " is not listed";
  };
}

// The plan card's tick labelled with the text of `key` ticked, then its save.
bool tick_and_save(DialogSweep& t, const char* key) {
  // The card is the root of the search below. Without an open dialog there is none, and the step
  // fails quietly, leaving the report to the caller.
  Gtk::Widget* card = t.dialog_card();
  if (!card) return false;
  // The boxes are matched by their translated label and not by position, so other ticks may be
  // added to the card or reordered without changing what this step ticks.
  for (app::BroadcastLabeledCheckbox* tick : test::find_all<app::BroadcastLabeledCheckbox>(*card))
    if (tick->label_text() == DialogSweep::text(key)) {
      // A tap turns the box over, so it is sent only to a box that is still clear. Tapping one
      // already ticked would clear it, and the save would then send the opposite of what the case
      // checks.
      if (!tick->value()) tick->tap();
      // Returns from inside the loop: once the box is found the card is saved and the remaining
      // boxes are not looked at. After the save the card may be closing, so the list of boxes
      // should not be walked further.
      return t.press(DialogSweep::text("save"));
    }
  // ADD_FAILURE records the failure without leaving the function, so the step can still return
  // false. It names the missing label, which the bare false would not, and so tells a card without
  // the tick from a dialog that never opened.
  ADD_FAILURE() << "the card offers no tick " << DialogSweep::text(key);
  return false;
}

std::string cookie_busy(DialogSweep&, Gtk::Widget& screen) {
  // Asks the controller alone, with no button looked at, as both cookie cases start from a row's
  // own action.
  return cookie_page(screen).controller().busy() ? "the cookie consents are busy; " : "";
}

// The cancelled b-new no longer shows as scheduled (the status filter may
// leave it out).
std::string b_new_cancelled(DialogSweep&, Gtk::Widget& screen) {
  // The text is optional, and an empty optional compares unequal to "pending". A row left out by
  // the filter therefore passes just like one that shows another status. The raw status column is
  // read, so the comparison does not depend on the language of the screen.
  const std::optional<std::string> status = row_text(broadcast_table(screen), "b-new", "status_raw");
  return status == "pending" ? "the cancelled notification b-new still shows as scheduled" : "";
}

// --- the table -------------------------------------------------------------

const test::SweepCases& cases() {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid. The fields of an entry are positional: title, the route of the screen, a second
  // route, the calls, the script, the opening step, the submitting step (nullptr for a direct
  // action) and the busy check. Around them, changing adds a text key, and showing adds the check
  // of what the screen must display. Where a screen has nothing to display, showing_nothing takes
  // the reason instead.
  static const test::SweepCases all = {
      // Organisations.
      showing(changing({"Organisations: create from the register",
                        "/app/contact/org_list",
                        "/app/admin/unit_list",
                        {orgs("FetchCreate")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Opening steps begin by asking for a row that the script is known to
                          // list. If the row is not there the step returns false and the button is
                          // left alone, so a list that failed to arrive is not mistaken for a
                          // fault of the dialog.
                          if (!listed_org(s, "7707083893")) return false;
                          test::click_button(org_page(s).add_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto* search = in_dialog<app::OrgSearchContent>(t);
                          if (!search) return false;
                          // "7702" is the beginning of 7702070139, the number under which the
                          // check later expects the created organisation.
                          search->query().set_text("7702");
                          // Both halves of the condition matter. The count makes index 0 valid for
                          // the pick below, and the searching flag makes sure that the results
                          // belong to the finished query and not to a moment while it is still
                          // running.
                          if (!test::run_until(
                                  [&] { return search->results().size() == 1u && !search->searching(); },
                                  test::kComesWithin))
                            return false;
                          // The pick is the submission: the dialog has no save press in this step,
                          // and FetchCreate is expected to follow from choosing the result.
                          search->pick(0);
                          return true;
                        },
                        org_busy},
                       "change_org_create"),
              lists(org_table, "VTB", "VTB 7702070139")),
      showing(changing({"Organisations: edit the requisites",
                        "/app/contact/org_list",
                        "/app/contact/member_list",
                        {orgs("Update")},
                        script_admin,
                        edit_org,
                        [](DialogSweep& t) {
                          // The short name, after the INN, OGRN, KPP and full name.
                          auto f = fields(t);
                          // The size is tested first, so index 4 is valid when the text is read.
                          // The old value is then compared to prove that the dialog has its data
                          // and that the fifth field is still the short name. Without it, a
                          // reordered form would be filled in the wrong place.
                          if (f.size() < 5 || f[4]->entry().get_text() != "Sberbank") return false;
                          // This text comes back in the short_name column of row 7707083893, where
                          // the check of the case reads it. The two must be changed together.
                          f[4]->entry().set_text("SberBank PJSC");
                          return t.press(DialogSweep::text("save"));
                        },
                        org_busy},
                       "change_org_save"),
              row_reads(org_table, "7707083893", "short_name", "SberBank PJSC")),
      showing(changing({"Organisations: refresh from the register in the edit dialog",
                        "/app/contact/org_list",
                        "/app/admin/tariffs",
                        {orgs("FetchUpdate"), orgs("Get")},
                        script_admin,
                        edit_org,
                        [](DialogSweep& t) { return t.press_tooltip("admin_org_refresh"); },
                        org_busy},
                       "change_org_refresh"),
              row_reads(org_table, "7707083893", "full_name", "PJSC Sberbank")),
      showing(changing({"Organisations: delete one",
                        "/app/contact/org_list",
                        "/app/admin/broadcasts",
                        {orgs("Delete")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The delete cases use 7736050003 and leave 7707083893 to the edits, so
                          // the row that must vanish is not the one whose columns other cases
                          // read.
                          auto org = listed_org(s, "7736050003");
                          if (!org) return false;
                          // Only asks for the deletion. The call goes out after the confirmation
                          // that the next step presses, which is why opening and submitting stay
                          // separate.
                          org_page(s).start_delete(*org);
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        org_busy},
                       "change_org_delete"),
              no_longer_lists(org_table, "7736050003", "organisation 7736050003")),
      showing(changing({"Organisations: delete the selection",
                        "/app/contact/org_list",
                        "/app/admin/unit_list",
                        {orgs("DeleteBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_org(s, "7736050003")) return false;
                          // The selection is cleared before the one row is ticked. A tick left
                          // from earlier would put a second organisation into DeleteBatch, and the
                          // case would no longer be about this row alone.
                          org_page(s).controller().clear_selection();
                          org_page(s).controller().set_selected("7736050003", true);
                          org_page(s).start_delete_selected();
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        org_busy},
                       "change_org_delete"),
              no_longer_lists(org_table, "7736050003", "organisation 7736050003")),
      showing(
          changing(
              {"Organisations: add a phone",
               "/app/contact/org_list",
               "/app/admin/workspace_list",
               {orgs("CreatePhone")},
               script_admin,
               [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_contacts"); },
               [](DialogSweep& t) { return fill_and_press(t, "9991234567", DialogSweep::text("save")); },
               org_busy},
              "change_org_phone_save"),
          row_reads(org_table, "7707083893", "phones", app::PhoneUtils::to_display_format("9991234567"))),
      showing(
          changing(
              {"Organisations: add an e-mail",
               "/app/contact/org_list",
               "/app/admin/site-cookies",
               {orgs("CreateEmail")},
               script_admin,
               [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_emails"); },
               [](DialogSweep& t) { return fill_and_press(t, "office@bank.ru", DialogSweep::text("save")); },
               org_busy},
              "change_org_email_save"),
          row_reads(org_table, "7707083893", "emails", "office@bank.ru")),

      // Users.
      showing(changing({"Users: create",
                        "/app/contact/member_list",
                        "/app/contact/org_list",
                        {root("CreateUser")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // User a1 stands for a loaded list here; the new user takes nothing from
                          // it.
                          if (!listed_user(s, "a1")) return false;
                          test::click_button(member_page(s).create_button());
                          return true;
                        },
                        [](DialogSweep& t) { return save_user_named(t, "Galina", "galina@mail.ru"); },
                        member_busy},
                       "change_user_create"),
              lists(user_table, "galina@mail.ru", "the new user galina@mail.ru")),
      test::signing_out(
          showing(changing({"Users: edit",
                            "/app/contact/member_list",
                            "/app/admin/unit_list",
                            {root("UpdateUser")},
                            script_admin,
                            edit_user,
                            [](DialogSweep& t) { return save_user_named(t, "Vera Orlova", "vera@mail.ru"); },
                            member_busy},
                           "change_user_save"),
                  lists(user_table, "Vera Orlova", "the new name Vera Orlova"))),
      test::showing_nothing(changing({"Users: a new password",
                                      "/app/contact/member_list",
                                      "/app/admin/promo",
                                      {root("ChangePasswordAdmin")},
                                      script_admin,
                                      [](DialogSweep& t, Gtk::Widget& s) {
                                        // This case passes through two dialogs. The opening step
                                        // goes through the user form first, and since edit_user
                                        // reports failure by its result, nothing is looked up in a
                                        // dialog that did not open.
                                        if (!edit_user(t, s)) return false;
                                        auto* form = in_dialog<app::UserFormContent>(t);
                                        // The password button is a pointer because the form may
                                        // come without one. The form is tested before it, so
                                        // neither is followed when null.
                                        if (!form || !form->password_button()) return false;
                                        test::click_button(*form->password_button());
                                        return true;
                                      },
                                      [](DialogSweep& t) {
                                        // The user form may still be up when this step starts.
                                        // Until it has gone, fill_and_press could type the new
                                        // password into the user form's own entry, so the step
                                        // waits for the form to leave and gives up if it does not
                                        // in time.
                                        if (!test::run_until(
                                                [&] { return in_dialog<app::UserFormContent>(t) == nullptr; },
                                                test::kComesWithin))
                                          return false;
                                        // The password dialog is confirmed with the "ok" text,
                                        // unlike the user form, which has its own save button.
                                        return fill_and_press(t, "Correct-horse-7", DialogSweep::text("ok"));
                                      },
                                      member_busy},
                                     "change_user_password"),
                            "a password shows on no screen"),
      showing(changing({"Users: clean up one",
                        "/app/contact/member_list",
                        "/app/admin/inbox",
                        {root("EraseUser")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The lookup gives an optional copy of the user. It is tested before
                          // being dereferenced, as a list without a2 gives an empty one.
                          auto user = listed_user(s, "a2");
                          if (!user) return false;
                          member_page(s).start_erase(*user);
                          return true;
                        },
                        [](DialogSweep& t) { return give_reason(t, "admin_cleanup"); },
                        member_busy},
                       "change_user_erase"),
              no_longer_lists(user_table, "vera@mail.ru", "user vera@mail.ru")),
      showing(changing({"Users: delete one for good",
                        "/app/contact/member_list",
                        "/app/admin/user-audit",
                        {root("DeleteUser")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto user = listed_user(s, "a2");
                          if (!user) return false;
                          // The same user and the same kind of reason dialog as in the clean-up
                          // above, but another start method, which has to lead to DeleteUser
                          // instead of EraseUser. The two cases keep these paths from being
                          // swapped.
                          member_page(s).start_hard_delete(*user);
                          return true;
                        },
                        [](DialogSweep& t) { return give_reason(t, "delete"); },
                        member_busy},
                       "change_user_delete"),
              no_longer_lists(user_table, "vera@mail.ru", "user vera@mail.ru")),
      showing(changing({"Users: clean up the selection",
                        "/app/contact/member_list",
                        "/app/admin/legal-bundles",
                        {root("EraseUsersArray")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_user(s, "a1")) return false;
                          member_page(s).controller().clear_selection();
                          member_page(s).controller().set_selected("a1", true);
                          member_page(s).start_erase_selected();
                          return true;
                        },
                        [](DialogSweep& t) { return give_reason(t, "admin_cleanup"); },
                        member_busy},
                       "change_users_erase"),
              no_longer_lists(user_table, "boris@mail.ru", "user boris@mail.ru")),

      // Units.
      showing(changing({"Units: create",
                        "/app/admin/unit_list",
                        "/app/contact/org_list",
                        {units("Create")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The returned unit is not used further; it only shows that the list has
                          // arrived before the create dialog is opened over it.
                          if (!listed_unit(s)) return false;
                          // Calls the page directly instead of going through the menu. The manual
                          // create entry is still covered, as unit_busy looks at whether it can be
                          // used.
                          unit_page(s).start_create();
                          return true;
                        },
                        [](DialogSweep& t) { return fill_unit(t, "Литр"); },
                        unit_busy},
                       "change_unit_create"),
              lists(unit_table, "Литр", "the new unit Литр")),
      showing(changing({"Units: edit",
                        "/app/admin/unit_list",
                        "/app/admin/broadcast-templates",
                        {units("Update")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto unit = listed_unit(s);
                          if (!unit) return false;
                          // The edit starts from the listed record, so the dialog opens with that
                          // unit's values, which fill_unit then replaces in its first four
                          // entries.
                          unit_page(s).start_edit(*unit);
                          return true;
                        },
                        [](DialogSweep& t) { return fill_unit(t, "Килограмм нетто"); },
                        unit_busy},
                       "change_unit_save"),
              lists(unit_table, "Килограмм нетто", "the new name Килограмм нетто")),
      showing(changing({"Units: delete one",
                        "/app/admin/unit_list",
                        "/app/contact/member_list",
                        {units("Delete")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto unit = listed_unit(s);
                          if (!unit) return false;
                          // Passes the whole listed unit, not just its id. The check afterwards
                          // looks for the name Килограмм, so the unit with id 1 must be the one
                          // row in which that text appears.
                          unit_page(s).start_delete(*unit);
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        unit_busy},
                       "change_unit_delete"),
              no_longer_lists(unit_table, "Килограмм", "unit Килограмм")),
      showing(changing({"Units: delete the selection",
                        "/app/admin/unit_list",
                        "/app/admin/tariffs",
                        {units("DeleteBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_unit(s)) return false;
                          unit_page(s).controller().clear_selection();
                          // The key is the numeric id that listed_unit looks up. Selecting by
                          // another id would send a batch that does not remove Килограмм, and the
                          // check would fail although the screen works.
                          unit_page(s).controller().set_selected(1, true);
                          unit_page(s).start_delete_selected();
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        unit_busy},
                       "change_unit_delete"),
              no_longer_lists(unit_table, "Килограмм", "unit Килограмм")),

      // Broadcasts.
      showing(changing({"Broadcasts: create from a template",
                        "/app/admin/broadcasts",
                        "/app/admin/broadcast-templates",
                        {notices("CreateBroadcast")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The opening depends on show_sent having succeeded; without it the add
                          // button is not touched.
                          if (!show_sent(s)) return false;
                          test::click_button(broadcast_screen(s).page().add_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto* create = in_dialog<app::BroadcastCreateDialogContent>(t);
                          // The null test comes first, so the template field is reached only in a
                          // dialog that is there. Choosing a template that is not offered makes
                          // the step fail here and not in the wait below.
                          if (!create || !test::choose(create->template_field(), "t1")) return false;
                          // Choosing the template does not fill the form at once. The step waits
                          // until the English title has come in, because a save before that would
                          // send a broadcast without the template's content.
                          if (!test::run_until(
                                  [&] { return create->title_en().text() == "Maintenance window"; },
                                  test::kComesWithin))
                            return false;
                          // Nothing is typed by hand: what is saved is what the template brought,
                          // which is the point of the case.
                          test::click_button(create->save_button());
                          return true;
                        },
                        broadcast_busy},
                       "change_broadcast_create"),
              row_listed(broadcast_table, "b-2", "the new notification b-2")),
      showing(changing({"Broadcasts: cancel one from its card",
                        "/app/admin/broadcasts",
                        "/app/contact/org_list",
                        {notices("CancelBroadcast")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return view_broadcast(s, "b-new"); },
                        [](DialogSweep& t) {
                          auto* view = in_dialog<app::BroadcastViewDialogContent>(t);
                          // The cancel button is a pointer that may be null, so a card opened on a
                          // broadcast without one fails the step here.
                          if (!view || !view->cancel_button()) return false;
                          // Remembers the view's card before the click. The confirmation is a card
                          // of its own, so a changed pointer is the sign that it has come up.
                          Gtk::Widget* card = t.dialog_card();
                          test::click_button(*view->cancel_button());
                          // The confirming press must go to the new card. Pressed straight after
                          // the click, it would be looked for on the view's card, which may still
                          // be on top. The && also keeps the press from being tried after the wait
                          // has run out.
                          return test::run_until([&] { return t.dialog_card() != card; },
                                                 test::kComesWithin) &&
                                 t.press(DialogSweep::text("admin_broadcast_cancel"));
                        },
                        broadcast_busy},
                       "change_broadcast_cancel"),
              b_new_cancelled),
      test::showing_nothing(
          changing({"Broadcasts: purge a recipient's inbox",
                    "/app/admin/broadcasts",
                    "/app/admin/inbox",
                    {notices("PurgeBroadcastRecipientsBatch")},
                    script_admin,
                    [](DialogSweep&, Gtk::Widget& s) { return view_broadcast(s, "b-sent"); },
                    [](DialogSweep& t) {
                      auto* view = in_dialog<app::BroadcastViewDialogContent>(t);
                      // b-sent is used here and b-new for the cancellation, as each button is
                      // wanted on a broadcast in a different state. A view without the purge
                      // button ends the step.
                      if (!view || !view->purge_button()) return false;
                      test::click_button(*view->purge_button());
                      // Declared outside the wait so that the condition can leave the picker it
                      // found for the lines that follow.
                      app::BroadcastUserPickerContent* picker = nullptr;
                      if (!test::run_until(
                              [&] {
                                // Assigns and tests in one go: while there is no picker the &&
                                // stops before rows() is called on a null pointer. The pointer is
                                // fetched anew on each try, and the dialog counts as ready once
                                // its one user row has arrived.
                                return (picker = in_dialog<app::BroadcastUserPickerContent>(t)) &&
                                       picker->rows().size() == 1u;
                              },
                              test::kComesWithin))
                        return false;
                      // The wait has proved that there is exactly one row, so index 0 is valid.
                      // The tap marks the user before the picker is confirmed; otherwise it would
                      // be confirmed with nobody chosen.
                      picker->rows()[0]->tap();
                      test::click_button(picker->ok_button());
                      // Third dialog of the chain: view, picker, confirmation. The picker must
                      // have closed before "delete" is pressed, so that the press lands on the
                      // confirmation.
                      return test::run_until(
                                 [&] { return in_dialog<app::BroadcastUserPickerContent>(t) == nullptr; },
                                 test::kComesWithin) &&
                             t.press(DialogSweep::text("delete"));
                    },
                    broadcast_busy},
                   "change_broadcast_purge"),
          "a purge empties the recipients' inboxes, which the notification list does not show"),
      showing(changing({"Broadcasts: cancel the selection",
                        "/app/admin/broadcasts",
                        "/app/contact/member_list",
                        {notices("CancelBroadcastsBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Looks for b-new itself and not just for some row, as its id is
                          // selected by hand below and ought to exist in the list.
                          if (!listed_broadcast(s, "b-new")) return false;
                          auto& screen = broadcast_screen(s);
                          // Drops what is ticked among the filtered rows before b-new is ticked,
                          // so that the batch cancels this one broadcast.
                          screen.controller().deselect_all_filtered();
                          screen.controller().set_selected("b-new", true);
                          // The outer page is the screen's own and the inner one is the list page
                          // that holds the actions for a selection. The first of these is expected
                          // to be the cancellation, so a new action put before it would break this
                          // case.
                          test::click_button(screen.page().page().first_action());
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("admin_broadcast_cancel")); },
                        broadcast_busy},
                       "change_broadcasts_cancel"),
              b_new_cancelled),
      showing(changing({"Broadcasts: delete the selection",
                        "/app/admin/broadcasts",
                        "/app/admin/unit_list",
                        {notices("DeleteBroadcastsBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return delete_sent_broadcast(s); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        broadcast_busy},
                       "change_broadcasts_delete"),
              row_gone(broadcast_table, "b-sent", "notification b-sent")),

      // Broadcast templates.
      showing(changing({"Templates: create",
                        "/app/admin/broadcast-templates",
                        "/app/admin/broadcasts",
                        {notices("CreateBroadcastTemplate")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!templates_listed(s)) return false;
                          // Uses the same button that template_busy hands to its check, so the
                          // case opens the dialog with the control whose state is then watched.
                          test::click_button(template_screen(s).page().add_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto* create = in_dialog<app::BroadcastTemplateEditDialogContent>(t);
                          if (!create) return false;
                          // The name belongs to the dialog, while the titles, bodies, target,
                          // platforms and version belong to its content fields. That is why the
                          // calls go to two different objects.
                          create->name().set_text("Greeting");
                          create->fields().title_en().set_text("Welcome");
                          create->fields().body_en().set_text("Hello **there**");
                          // A target that the select field does not offer ends the step before the
                          // save, so no half-filled template is sent.
                          if (!test::choose(create->fields().target_field(), "admins")) return false;
                          // The chip is taken by index, so the case depends on the order of the
                          // platform chips. A tap turns it over from the state in which the new
                          // form starts.
                          create->fields().platforms_field().chip(3).tap();
                          create->fields().version().set_text("1.6.0");
                          test::click_button(create->save_button());
                          return true;
                        },
                        template_busy},
                       "change_template_create"),
              lists(template_table, "Greeting", "the new template Greeting")),
      showing(changing({"Templates: edit",
                        "/app/admin/broadcast-templates",
                        "/app/contact/org_list",
                        {notices("UpdateBroadcastTemplate")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!templates_listed(s)) return false;
                          // Only the id is handed over, not the record as with units or promo
                          // codes. The dialog therefore has to obtain the template itself, and the
                          // next step must wait for it.
                          template_screen(s).page().start_edit("t1");
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto* edit = in_dialog<app::BroadcastTemplateEditDialogContent>(t);
                          // Waits for the stored name to appear. Typing earlier could be undone
                          // when the loaded values arrive. The expected name contains tags as
                          // plain characters, so the wait also proves that the entry shows them as
                          // text and neither drops nor interprets them.
                          if (!edit || !test::run_until(
                                           [&] { return edit->name().text() == "Maintenance <b>night</b>"; },
                                           test::kComesWithin))
                            return false;
                          // The new name has no tags, so the check can look for it in the table as
                          // it stands.
                          edit->name().set_text("Maintenance at night");
                          test::click_button(edit->save_button());
                          return true;
                        },
                        template_busy},
                       "change_template_save"),
              lists(template_table, "Maintenance at night", "the new name Maintenance at night")),
      showing(changing({"Templates: delete the selection",
                        "/app/admin/broadcast-templates",
                        "/app/admin/legal-bundles",
                        {notices("DeleteBroadcastTemplatesBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return delete_template(s); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        template_busy},
                       "change_templates_delete"),
              no_longer_lists(template_table, "Maintenance", "template t1")),

      // The inbox.
      showing(changing({"Inbox: purge the selection",
                        "/app/admin/inbox",
                        "/app/admin/broadcasts",
                        {notices("AdminPurgeRecipientsBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return purge_inbox_entry(s); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        inbox_busy},
                       "change_inbox_purge"),
              row_gone(inbox_table, "n1|u7", "inbox entry n1 of u7")),

      // Legal documents.
      showing(changing({"Legal documents: a new draft",
                        "/app/admin/legal-bundles",
                        "/app/admin/user-audit",
                        {legal("UploadLegalDocument")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Asks for the document d-offer only to know that the list is there, as
                          // the create button needs no document.
                          if (!listed_document(s, "d-offer")) return false;
                          test::click_button(legal_screen(s).create_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto* upload = in_dialog<app::LegalDocumentUploadContent>(t);
                          if (!upload) return false;
                          // The source text is the one field filled; the others keep what the
                          // dialog starts with. The version 2026.2 that the check wants comes with
                          // the reply and not from this step.
                          upload->source().set_text("# Personal data\n");
                          test::click_button(upload->save_button());
                          return true;
                        },
                        legal_busy},
                       "change_legal_draft"),
              new_draft_shown),
      showing(changing({"Legal documents: delete a draft from its card",
                        "/app/admin/legal-bundles",
                        "/app/admin/inbox",
                        {legal("DeleteLegalDocument")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The card is found by the document's id and may be null when
                          // offer-draft is not shown.
                          auto* card = listed_card(s, "offer-draft");
                          if (!card) return false;
                          // The chip on the card leads straight to the confirmation. The next case
                          // reaches the same call through the details dialog, so both ways of
                          // deleting a draft are covered.
                          test::click_button(card->delete_chip());
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        legal_busy},
                       "change_legal_delete"),
              draft_gone),
      showing(
          changing({"Legal documents: delete a draft from its dialog",
                    "/app/admin/legal-bundles",
                    "/app/contact/member_list",
                    {legal("DeleteLegalDocument")},
                    script_admin,
                    [](DialogSweep&, Gtk::Widget& s) { return tap_card(s, "offer-draft"); },
                    [](DialogSweep& t) {
                      auto* details = in_dialog<app::LegalDocumentDetailsContent>(t);
                      // The details dialog is busy for a while after it opens. The delete button
                      // is used only when that has ended, as a click before then might not be
                      // taken.
                      if (!details || !test::run_until([&] { return !details->busy(); }, test::kComesWithin))
                        return false;
                      // The same hand-over as when cancelling a broadcast: the card is noted
                      // before the click, and the confirmation is pressed only after another card
                      // has replaced it. Both cards belong to a deletion, so waiting for some card
                      // to be open would not tell them apart.
                      Gtk::Widget* card = t.dialog_card();
                      test::click_button(details->delete_button());
                      return test::run_until([&] { return t.dialog_card() != card; }, test::kComesWithin) &&
                             t.press(DialogSweep::text("delete"));
                    },
                    legal_busy},
                   "change_legal_delete"),
          draft_gone),

      // The administrators' workspaces (the card is the workspace list's).
      showing({"Workspaces (administrators): block billing",
               "/app/admin/workspace_list",
               "/app/admin/unit_list",
               {workspaces("DeActivate")},
               script_admin,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The key is that of the dialog's title, which also serves as the tooltip of the
                 // row's action.
                 return press_workspace_row(s, "workspace_billing_block_title");
               },
               [](DialogSweep& t) {
                 // Blocking asks for a reason, which is typed before the button is pressed. The
                 // status expected afterwards is the raw "adm_block" of w1 and not a translated
                 // label.
                 return fill_and_press(t, "unpaid invoices",
                                       DialogSweep::text("workspace_billing_block_btn"));
               },
               admin_workspaces_busy},
              row_reads(workspace_table, "w1", "status", "adm_block")),
      showing({"Workspaces (administrators): activate billing",
               "/app/admin/workspace_list",
               "/app/contact/org_list",
               {workspaces("Activate")},
               script_admin,
               [](DialogSweep&, Gtk::Widget& s) {
                 // The opposite action needs a workspace in the opposite state, so this case ends
                 // on w2, where the status must become "active".
                 return press_workspace_row(s, "workspace_billing_activate_title");
               },
               [](DialogSweep& t) {
                 // The button has its own text key, apart from the one for blocking, so a dialog
                 // opened for the wrong action has no button that matches.
                 return fill_and_press(t, "paid in full",
                                       DialogSweep::text("workspace_billing_activate_btn"));
               },
               admin_workspaces_busy},
              row_reads(workspace_table, "w2", "status", "active")),

      // Promo codes.
      showing(changing({"Promo codes: create",
                        "/app/admin/promo",
                        "/app/admin/tariffs",
                        {rest("POST", kPromo)},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Any listed promo code will do as a sign that the list has arrived; the
                          // new one does not depend on it.
                          if (!listed_promo(s)) return false;
                          test::click_button(promo_page(s).create_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto f = fields(t);
                          // The form is filled by position and needs three fields. A shorter list
                          // means another dialog or a changed form, and the step stops before
                          // indexing.
                          if (f.size() < 3) return false;
                          // AUTUMN30 is the text that the check searches for in the promo table,
                          // so it has to differ from the codes that the script already lists.
                          f[0]->entry().set_text("AUTUMN30");
                          f[1]->entry().set_text("mail");
                          f[2]->entry().set_text("30");
                          return t.press(DialogSweep::text("save"));
                        },
                        promo_busy},
                       "change_promo_create"),
              lists(promo_table, "AUTUMN30", "the new promo code AUTUMN30")),
      showing(changing({"Promo codes: edit",
                        "/app/admin/promo",
                        "/app/admin/site-cookies",
                        {rest("PUT", std::string(kPromo) + "/p1")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto promo = listed_promo(s);
                          if (!promo) return false;
                          // The record handed over has the id p1, which is also the end of the PUT
                          // address that the case expects.
                          promo_page(s).start_edit(*promo);
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto f = fields(t);
                          // Asks for the same three fields as the create case although only the
                          // second is changed, so a form of another shape is noticed here too.
                          if (f.size() < 3) return false;
                          // The second field is the source: the check reads "newsletter" from the
                          // source column of row p1. The other fields are sent back as the dialog
                          // loaded them.
                          f[1]->entry().set_text("newsletter");
                          return t.press(DialogSweep::text("save"));
                        },
                        promo_busy},
                       "change_promo_save"),
              row_reads(promo_table, "p1", "source", "newsletter")),
      showing(changing({"Promo codes: delete one",
                        "/app/admin/promo",
                        "/app/contact/org_list",
                        {rest("DELETE", std::string(kPromo) + "/delete/p1")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto promo = listed_promo(s);
                          if (!promo) return false;
                          // Leads to the address that ends in the code's id, while the deletion of
                          // a selection goes to the batch address. The result on screen is the
                          // same, so the expected call is what tells the two cases apart.
                          promo_page(s).start_delete(*promo);
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        promo_busy},
                       "change_promo_delete"),
              row_gone(promo_table, "p1", "promo code p1")),
      showing(changing({"Promo codes: delete the selection",
                        "/app/admin/promo",
                        "/app/admin/unit_list",
                        {rest("DELETE", std::string(kPromo) + "/delete/batch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_promo(s)) return false;
                          // Empties the selection first, so that the batch holds p1 and nothing
                          // left over.
                          promo_page(s).controller().clear_selection();
                          promo_page(s).controller().set_selected("p1", true);
                          promo_page(s).start_delete_selected();
                          return true;
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        promo_busy},
                       "change_promo_delete"),
              row_gone(promo_table, "p1", "promo code p1")),

      // Tariffs.
      showing(changing({"Tariffs: create",
                        "/app/admin/tariffs",
                        "/app/admin/promo",
                        {rest("POST", "/api/v1/billing/plans/create")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_plan(s, "p1")) return false;
                          // Opens the form with the page's own button; plan p1 above only shows
                          // that the plans are loaded.
                          test::click_button(tariff_page(s).create_button());
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto f = fields(t);
                          // Five fields are needed because the highest index used is 4. The second
                          // field, index 1, is passed over on purpose of the indices below and
                          // keeps the value the form gives it.
                          if (f.size() < 5) return false;
                          f[0]->entry().set_text("Team");
                          // The amount is typed with a decimal point and two digits, as text;
                          // turning it into a number is left to the form.
                          f[2]->entry().set_text("1990.50");
                          f[3]->entry().set_text("30");
                          f[4]->entry().set_text("10");
                          return t.press(DialogSweep::text("save"));
                        },
                        tariff_busy},
                       "change_tariff_create"),
              lists(tariff_table, "Team", "the new plan Team")),
      showing(changing({"Tariffs: a change of a plan",
                        "/app/admin/tariffs",
                        "/app/contact/member_list",
                        {rest("PUT", "/api/v1/billing/plans/update/p2")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto plan = listed_plan(s, "p2");
                          if (!plan) return false;
                          // p2 is changed here and not p1, and its id is part of the PUT address,
                          // so the plan passed on and the expected call have to agree.
                          tariff_page(s).start_change(*plan);
                          return true;
                        },
                        [](DialogSweep& t) {
                          auto f = fields(t);
                          // The change form is not the create form: its first field is the price,
                          // as the price column of p2 read by the check shows, whereas the create
                          // form starts with the name. One field is enough, so only an empty list
                          // is refused.
                          if (f.empty()) return false;
                          f[0]->entry().set_text("1290.00");
                          return t.press(DialogSweep::text("save"));
                        },
                        tariff_busy},
                       "change_tariff_save"),
              row_reads(tariff_table, "p2", "price", "1290.00")),
      showing(changing({"Tariffs: save a plan's card",
                        "/app/admin/tariffs",
                        "/app/admin/broadcasts",
                        {billing("SaveBillingPolicy")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          auto plan = listed_plan(s, "p2");
                          if (!plan) return false;
                          // Opens the plan's card and not its change form. The card has no field
                          // to fill; the next step ticks the default role there, and the save goes
                          // out as SaveBillingPolicy.
                          tariff_page(s).start_info(*plan);
                          return true;
                        },
                        [](DialogSweep& t) { return tick_and_save(t, "admin_tariff_role_default"); },
                        tariff_busy},
                       "change_billing_policy"),
              default_plan_shows("p2")),
      showing(changing({"Tariffs: deactivate the selection",
                        "/app/admin/tariffs",
                        "/app/admin/inbox",
                        {billing("DeActivatePlanBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 2); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("admin_bulk_deactivate")); },
                        tariff_busy},
                       "change_tariff_deactivate"),
              plan_shows("p2", "inactive")),
      showing(changing({"Tariffs: delete the selection",
                        "/app/admin/tariffs",
                        "/app/admin/legal-bundles",
                        {billing("DeletePlanBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 3); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        tariff_busy},
                       "change_tariff_delete"),
              plan_shows("p2", "")),

      // Cookie consents.
      showing(changing({"Cookie consents: withdraw one",
                        "/app/admin/site-cookies",
                        "/app/admin/promo",
                        {rest("POST", std::string(kCookies) + "/visitor-AB-1/withdraw")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return confirm_cookie(s, "visitor-AB-1", true); },
                        [](DialogSweep& t) {
                          // The confirming button has the withdrawal's own text, while the
                          // deletion below uses the general "delete". A withdrawn consent stays
                          // listed with the action "withdrawn"; a deleted one must disappear.
                          return t.press(DialogSweep::text("admin_anonymous_cookie_withdraw"));
                        },
                        cookie_busy},
                       "change_cookie_withdraw"),
              cookie_shows("visitor-AB-1", "withdrawn")),
      showing(changing({"Cookie consents: delete a withdrawn one",
                        "/app/admin/site-cookies",
                        "/app/contact/org_list",
                        {rest("DELETE", std::string(kCookies) + "/visitor-cd-2")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return confirm_cookie(s, "visitor-cd-2", false); },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        cookie_busy},
                       "change_cookie_delete"),
              cookie_shows("visitor-cd-2", "")),

      // The direct actions beside the dialogs.
      showing(changing({"Organisations: refresh one from the register",
                        "/app/contact/org_list",
                        "/app/admin/promo",
                        {orgs("FetchUpdate")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The && keeps the order: the row is pressed only once it is known to be
                          // listed, and the step succeeds only if the press does. The press is the
                          // whole action, so this case has no submitting step.
                          return listed_org(s, "7707083893") &&
                                 press_row(org_page(s).table_box().table(), "7707083893", "refresh");
                        },
                        nullptr,
                        org_busy,
                        nullptr,
                        true},
                       "change_org_refresh"),
              row_reads(org_table, "7707083893", "full_name", "PJSC Sberbank")),
      showing(changing({"Organisations: refresh the selection from the register",
                        "/app/contact/org_list",
                        "/app/admin/inbox",
                        {orgs("FetchUpdateBatch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_org(s, "7736050003")) return false;
                          // Cleared first, so the refresh covers 7736050003 alone. The check then
                          // reads the full name of that very row.
                          org_page(s).controller().clear_selection();
                          org_page(s).controller().set_selected("7736050003", true);
                          // The first action of the list page is expected to be the refresh. It
                          // acts without asking, unlike the deletion of a selection, so no dialog
                          // step follows.
                          test::click_button(org_page(s).page().first_action());
                          return true;
                        },
                        nullptr,
                        org_busy,
                        nullptr,
                        true},
                       "change_orgs_refresh"),
              row_reads(org_table, "7736050003", "full_name", "PJSC Gazprom")),
      showing(
          changing(
              {"Organisations: add a branch",
               "/app/contact/org_list",
               "/app/admin/tariffs",
               {orgs("CreateBranch")},
               script_admin,
               [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_branches"); },
               [](DialogSweep& t) { return fill_and_press(t, "770701001", DialogSweep::text("save")); },
               org_busy},
              "change_org_branch_save"),
          row_reads(org_table, "7707083893", "branches", "1")),
      test::showing_nothing(
          changing({"Organisations: add a bank account",
                    "/app/contact/org_list",
                    "/app/admin/unit_list",
                    {orgs("CreateBankAccount")},
                    script_admin,
                    [](DialogSweep& t, Gtk::Widget& s) {
                      // Goes through the edit dialog to the list named by the tooltip, as for
                      // phones, e-mails and branches. The accounts are seen only in there, so this
                      // case gives a reason for showing nothing where the other three read a
                      // column.
                      return open_org_list_form(t, s, "admin_org_bank_accounts");
                    },
                    [](DialogSweep& t) {
                      // The number is typed as text. Its twenty digits would not fit even an
                      // unsigned 64-bit integer.
                      return fill_and_press(t, "40702810900000000001", DialogSweep::text("save"));
                    },
                    org_busy},
                   "change_org_bank_account_save"),
          "the organisation table shows no bank accounts: only the list in the closed edit dialog does"),
      showing(changing({"Users: block one",
                        "/app/contact/member_list",
                        "/app/admin/broadcasts",
                        {root("BlockUser")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The action is found in row a1 by its tooltip key. Blocking is expected
                          // to take effect without a confirmation, and the status cell is then
                          // compared with the text of a catalogue key instead of a raw value.
                          return listed_user(s, "a1") &&
                                 press_row(member_page(s).table_box().table(), "a1", "admin_action_block");
                        },
                        nullptr,
                        member_busy,
                        nullptr,
                        true},
                       "change_user_block"),
              row_shows(user_table, "a1", "status", "admin_status_blocked")),
      showing(changing({"Users: block the selection",
                        "/app/contact/member_list",
                        "/app/admin/site-cookies",
                        {root("BlockUsersArray")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_user(s, "a1")) return false;
                          // Starts from an empty selection so that only a1 is blocked. The check
                          // is the same as for the single block; the expected call,
                          // BlockUsersArray, makes the difference.
                          member_page(s).controller().clear_selection();
                          member_page(s).controller().set_selected("a1", true);
                          test::click_button(member_page(s).page().first_action());
                          return true;
                        },
                        nullptr,
                        member_busy,
                        nullptr,
                        true},
                       "change_users_block"),
              row_shows(user_table, "a1", "status", "admin_status_blocked")),
      showing(changing({"Promo codes: deactivate the selection",
                        "/app/admin/promo",
                        "/app/admin/broadcast-templates",
                        {rest("PUT", std::string(kPromo) + "/deactivate/batch")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return promo_selection_action(s, "p1", 1); },
                        nullptr,
                        promo_busy,
                        nullptr,
                        true},
                       "change_promo_deactivate"),
              promo_shows("p1", false)),
      showing(changing({"Tariffs: delete one from its row",
                        "/app/admin/tariffs",
                        "/app/contact/org_list",
                        {billing("DeletePlan")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Among the direct actions this one does open a dialog: deleting a plan
                          // from its row asks for a confirmation, which the next step presses. The
                          // call is DeletePlan and not the batch call used for a selection.
                          return listed_plan(s, "p2") &&
                                 press_row(tariff_page(s).table_box().table(), "p2", "delete");
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
                        tariff_busy},
                       "change_tariff_delete"),
              plan_shows("p2", "")),
      showing(changing({"Tariffs: deactivate one from its row",
                        "/app/admin/tariffs",
                        "/app/admin/unit_list",
                        {billing("DeActivatePlan")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // The key "admin_tariff_deactivate" serves twice, as the tooltip of the
                          // row's action and as the text of the confirming button. The selection's
                          // deactivation has another button text, "admin_bulk_deactivate".
                          return listed_plan(s, "p2") && press_row(tariff_page(s).table_box().table(), "p2",
                                                                   "admin_tariff_deactivate");
                        },
                        [](DialogSweep& t) { return t.press(DialogSweep::text("admin_tariff_deactivate")); },
                        tariff_busy},
                       "change_tariff_deactivate"),
              plan_shows("p2", "inactive")),
      showing(changing({"Tariffs: make the ticked plan the default",
                        "/app/admin/tariffs",
                        "/app/contact/member_list",
                        {billing("SaveBillingPolicy")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 0); },
                        nullptr,
                        tariff_busy,
                        nullptr,
                        true},
                       "change_billing_policy"),
              default_plan_shows("p2")),
      showing(changing({"Legal documents: the next version from a card",
                        "/app/admin/legal-bundles",
                        "/app/admin/broadcasts",
                        {legal("UploadLegalDocument")},
                        script_admin,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // Starts from the existing document d-offer, because the next version is
                          // made from a card and not from an empty form.
                          auto* card = listed_card(s, "d-offer");
                          if (!card) return false;
                          // The chip uploads the next version without a dialog. The call is the
                          // same as for a new draft from the dialog, so the same check of the
                          // listed draft applies.
                          test::click_button(card->copy_chip());
                          return true;
                        },
                        nullptr,
                        legal_busy,
                        nullptr,
                        true},
                       "change_legal_next_version"),
              new_draft_shown),
  };
  // Hands out the one shared table, so the tests that read it see the same cases in the same
  // order.
  return all;
}

// WithParamInterface adds the parameter to a fixture that already has its own base class. Deriving
// from TestWithParam as well would bring in a second testing::Test.
class AdminDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

QUENLO_DIALOG_SWEEP(AdminDialogs);
QUENLO_TAB_SWEEP(AdminDialogs)

}  // namespace
