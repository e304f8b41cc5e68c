// The workspace's reference screens as the sweep's cases reach them
// (tests/ui/lifetimes/dialog_sweep.h): the replies of its units and
// organisations, the ways to their dialogs and what they may leave busy, and
// the documents dialog's attach.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/view/apps/workspace/reference/ws_reference_screens.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace test::reference_sweep {

using namespace std::chrono_literals;
using test::DialogSweep;

// Looks the column up by its field, so it holds wherever the table places its actions. Without an
// action column the result equals the column count, which is no column's index.
inline std::size_t action_column(app::GenericTable& table) {
  const auto& columns = table.model().columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == "action") return i;
  return columns.size();
}

// The `T` of the topmost dialog, if it shows one.
template <typename T>
inline T* top_of(DialogSweep& t) {
  // Looks once and does not wait; on_top below is the waiting form.
  if (t.dialogs().empty()) return nullptr;
  Gtk::Widget* card = t.dialog_card();
  if (!card) return nullptr;
  // A T that is in the card but not mapped is passed over, so content built but not on show does
  // not count as on top.
  for (T* found : test::find_all<T>(*card))
    if (found->get_mapped()) return found;
  return nullptr;
}

// Waits for top_of to find a T. On a timeout the failure is recorded here, with what was on top
// instead, so a caller only has to return on null. The widget stays owned by its dialog.
template <typename T>
inline T* on_top(DialogSweep& t) {
  T* found = nullptr;
  // Each poll assigns found afresh, so the pointer returned is the one seen by the poll that
  // succeeded.
  if (!test::run_until([&] { return (found = top_of<T>(t)) != nullptr; }, test::kComesWithin)) {
    ADD_FAILURE() << "the dialog expected on top (" << typeid(T).name() << ") is not there; "
                  << t.top_shown();
    return nullptr;
  }
  return found;
}

// Clicks a button of the topmost dialog showing `text`, once it takes the
// pointer (a row of a list the dialog loads: as long as a table's first rows).
inline bool click_text(DialogSweep& t, const std::string& text) {
  Gtk::Button* found = t.top_clickable([&](Gtk::Button& b) { return test::shows_text(b, text); }, 20s);
  if (!found) {
    ADD_FAILURE() << "no button " << text << " on top; " << t.top_shown();
    return false;
  }
  test::click_button(*found);
  return true;
}

// The full gRPC path under which a reply is scripted: ws_units("List") gives
// "/quenlo.WsUnitsService/List".
inline std::string ws_units(const char* name) {
  return std::string("/quenlo.WsUnitsService/") + name;
}

inline std::string ws_orgs(const char* name) {
  return std::string("/quenlo.WsOrgsService/") + name;
}

// The other fields are derived from the two given: "7707083893" and "Sberbank" give the OGRN
// "107707083893" and the short name "Sber". The cut counts bytes, not letters, so the names used
// here are ASCII.
inline quenlo::WsOrg ws_org(const std::string& inn, const std::string& name) {
  quenlo::WsOrg o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  o.set_short_name(name.substr(0, 4));
  return o;
}

// What the stand-in's units and organisations hold. Each answered change
// changes it, so a list read again shows the change; each case starts from
// a fresh one. The responders run on gRPC threads.
struct ReferenceShelf {
  // Guards both vectors once the responders are registered.
  std::mutex lock;
  std::vector<quenlo::WsUnit> units;
  std::vector<quenlo::WsOrg> orgs;
  // Changes the organisation `inn` as kept, under the lock.
  void change_org(const std::string& inn, const std::function<void(quenlo::WsOrg&)>& change) {
    // Held while change runs, so change must not lock the shelf itself: the mutex is not
    // recursive. An INN that is not on the shelf changes nothing.
    std::lock_guard held(lock);
    for (auto& o : orgs)
      if (o.inn() == inn) change(o);
  }
};

// The name goes on the unit itself and the base into the nested units message, beside a fixed
// precision of 2.
inline quenlo::WsUnit ws_unit(int id, const std::string& name, const std::string& base) {
  quenlo::WsUnit u;
  u.set_id(id);
  u.set_workspace_id("w1");
  u.set_name(name);
  u.mutable_units()->mutable_base()->set_name(base);
  u.mutable_units()->set_precision(2);
  return u;
}

// The workspace's two units and two organisations, the catalogue's unit
// and organisation to copy, and every change answered and kept; the shelf
// they are kept on, for a case's own changes.
inline std::shared_ptr<ReferenceShelf> script_reference(DialogSweep& t) {
  auto& s = t.grpc();
  // Each responder captures its own copy of this pointer, so the shelf lives as long as any of
  // them, even if the case drops the one returned.
  auto shelf = std::make_shared<ReferenceShelf>();
  // Filled without the lock, as no responder knows this shelf yet.
  shelf->units = {ws_unit(1, "Килограмм", "кг"), ws_unit(2, "Метр", "м")};
  // The request is not looked at: the whole shelf comes back as page 1 of 1, with the total
  // counted from it. Two units at first, three after a create.
  s.respond(ws_units("List"), [shelf](const test::CapturedCall&) {
    quenlo::ListWsUnitsResponse units;
    std::lock_guard held(shelf->lock);
    for (const auto& u : shelf->units) *units.add_units() = u;
    units.set_total(static_cast<std::int64_t>(shelf->units.size()));
    units.set_page(1);
    units.set_total_pages(1);
    return test::ok(units);
  });
  // The made unit takes the id 3, the next after the shelf's 1 and 2. The id is fixed, so one
  // create per case keeps the ids distinct.
  s.respond(ws_units("Create"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::CreateWsUnitRequest>();
    std::lock_guard held(shelf->lock);
    // The base is left empty because the next line replaces the whole units message, the precision
    // of 2 included, with what was asked.
    quenlo::WsUnit made = ws_unit(3, asked.name(), "");
    *made.mutable_units() = asked.units();
    shelf->units.push_back(made);
    return test::ok(quenlo::MessageResponse());
  });
  // Only the name is taken from the request; the unit keeps its base and precision. An unknown id
  // changes nothing and is still answered.
  s.respond(ws_units("Update"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::UpdateWsUnitRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& u : shelf->units)
      if (u.id() == asked.id()) u.set_name(asked.name());
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(ws_units("Delete"), [shelf](const test::CapturedCall& call) {
    const int id = call.request<quenlo::DeleteWsUnitRequest>().id();
    std::lock_guard held(shelf->lock);
    std::erase_if(shelf->units, [id](const quenlo::WsUnit& u) { return u.id() == id; });
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(ws_units("DeleteBatch"), [shelf](const test::CapturedCall& call) {
    // The request is kept in a local because ids refers into it and is read until the erase is
    // done.
    const auto request = call.request<quenlo::DeleteWsUnitBatchRequest>();
    const auto& ids = request.ids();
    std::lock_guard held(shelf->lock);
    std::erase_if(shelf->units, [&ids](const quenlo::WsUnit& u) {
      return std::find(ids.begin(), ids.end(), u.id()) != ids.end();
    });
    return test::ok(quenlo::DeleteWsUnitBatchResponse());
  });
  // The catalogue is a fixed reply, not part of the shelf. Its id 77 keeps its unit apart from the
  // workspace's 1 to 3.
  quenlo::UnitsListResponse catalogue;
  auto* tonne = catalogue.add_units();
  tonne->set_id(77);
  tonne->set_name("Тонна");
  tonne->mutable_units()->mutable_base()->set_name("т");
  tonne->mutable_units()->set_precision(3);
  catalogue.set_total(1);
  catalogue.set_page(1);
  catalogue.set_total_pages(1);
  s.reply("/quenlo.UnitsService/List", catalogue);

  // The unit responders registered above never touch orgs, so this too is filled without the lock.
  shelf->orgs = {ws_org("7707083893", "Sberbank"), ws_org("7710140679", "Yandex")};
  s.respond(ws_orgs("List"), [shelf](const test::CapturedCall&) {
    quenlo::ListWsOrgsResponse orgs;
    std::lock_guard held(shelf->lock);
    for (const auto& o : shelf->orgs) *orgs.add_orgs() = o;
    orgs.set_total(static_cast<std::int64_t>(shelf->orgs.size()));
    orgs.set_page(1);
    orgs.set_total_pages(1);
    return test::ok(orgs);
  });
  // The answer starts as Sberbank and is replaced by the shelf's organisation when the INN
  // matches, so an INN that is not kept still gets a filled reply.
  s.respond(ws_orgs("Get"), [shelf](const test::CapturedCall& call) {
    const std::string inn = call.request<quenlo::GetWsOrgRequest>().inn();
    quenlo::WsOrgResponse one;
    *one.mutable_org() = ws_org("7707083893", "Sberbank");
    std::lock_guard held(shelf->lock);
    for (const auto& o : shelf->orgs)
      if (o.inn() == inn) *one.mutable_org() = o;
    return test::ok(one);
  });
  // Whatever is asked for, Gazprom is copied. Its INN is the one the scripted search below
  // returns, so the row added to the list is the one that was picked.
  s.respond(ws_orgs("CopyGlobal"), [shelf](const test::CapturedCall&) {
    quenlo::WsOrgResponse copied;
    *copied.mutable_org() = ws_org("7736050003", "Gazprom");
    std::lock_guard held(shelf->lock);
    shelf->orgs.push_back(copied.org());
    return test::ok(copied);
  });
  // Only the full name is kept: after a change to "Sberbank PJSC" the short name is still "Sber".
  s.respond(ws_orgs("Update"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::UpdateWsOrgRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& o : shelf->orgs)
      if (o.inn() == asked.inn()) o.set_full_name(asked.full_name());
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(ws_orgs("Delete"), [shelf](const test::CapturedCall& call) {
    const std::string inn = call.request<quenlo::DeleteWsOrgRequest>().inn();
    std::lock_guard held(shelf->lock);
    std::erase_if(shelf->orgs, [&inn](const quenlo::WsOrg& o) { return o.inn() == inn; });
    return test::ok(quenlo::MessageResponse());
  });
  // Works as the units' batch does, with INNs in place of ids; INNs that are not on the shelf are
  // ignored.
  s.respond(ws_orgs("DeleteBatch"), [shelf](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::DeleteWsOrgBatchRequest>();
    const auto& inns = request.inns();
    std::lock_guard held(shelf->lock);
    std::erase_if(shelf->orgs, [&inns](const quenlo::WsOrg& o) {
      return std::find(inns.begin(), inns.end(), o.inn()) != inns.end();
    });
    return test::ok(quenlo::DeleteWsOrgBatchResponse());
  });
  // A phone, an e-mail or a branch added is kept on its organisation.
  const auto kept = [shelf](const std::string& inn, const std::function<void(quenlo::WsOrg&)>& change) {
    // change_org takes the lock, so the responders built on kept must not hold it when they call.
    shelf->change_org(inn, change);
    return test::ok(quenlo::MessageResponse());
  };
  // The inner lambda may hold asked by reference because kept runs it before returning.
  s.respond(ws_orgs("CreatePhone"), [kept](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::CreateWsPhoneRequest>();
    return kept(asked.inn(), [&](quenlo::WsOrg& o) { o.add_phones(asked.phone()); });
  });
  s.respond(ws_orgs("CreateEmail"), [kept](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::CreateWsEmailRequest>();
    return kept(asked.inn(), [&](quenlo::WsOrg& o) { o.add_emails(asked.email()); });
  });
  // Nothing of the branch is stored but the count, which goes from 0 to 1 on the first add. That
  // count is what a list read again can show.
  s.respond(ws_orgs("CreateBranch"), [kept](const test::CapturedCall& call) {
    return kept(call.request<quenlo::CreateWsBranchRequest>().inn(),
                [](quenlo::WsOrg& o) { o.set_branch_count(o.branch_count() + 1); });
  });
  // From here on the replies are fixed: a bank account is answered but not kept, and the separate
  // phone, e-mail, branch and account lists stay empty after an add. What was added shows only on
  // the organisation as List and Get return it.
  s.reply(ws_orgs("CreateBankAccount"), quenlo::MessageResponse());
  s.reply(ws_orgs("GetPhones"), quenlo::GetWsPhonesResponse());
  s.reply(ws_orgs("GetEmails"), quenlo::GetWsEmailsResponse());
  s.reply(ws_orgs("ListBranches"), quenlo::ListWsBranchesResponse());
  s.reply(ws_orgs("ListBankAccounts"), quenlo::ListWsBankAccountsResponse());
  // One hit whatever the query, with the INN and name that CopyGlobal puts on the shelf.
  quenlo::SearchOrgsResponse found;
  auto* gazprom = found.add_orgs();
  gazprom->set_inn("7736050003");
  gazprom->set_full_name("Gazprom");
  gazprom->set_source("db");
  s.reply("/quenlo.OrgsService/Search", found);
  s.reply("/quenlo.WsReportsService/GetUserActivity", quenlo::UserActivityResponse());
  return shelf;
}

// Presses the button `tooltip_key` of the first row of `table`.
inline bool press_first_row(DialogSweep& t, Gtk::Widget& screen, app::GenericTable& table,
                            const char* tooltip_key) {
  // Both conditions are needed: the model can hold rows while the grid is not on screen, and a
  // click needs a cell that is shown.
  if (!test::run_until([&] { return table.model().grid().row_count() > 0 && table.grid_view().get_mapped(); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the table shows no rows";
    return false;
  }
  t.settled(screen);
  const std::string tooltip = DialogSweep::text(tooltip_key);
  // The click itself is the condition, tried again until it succeeds, since the row's buttons may
  // come later than the row. The button is known by its translated tooltip, not by its place in
  // the cell.
  if (!test::run_until([&] { return test::click_cell_button(table, 0, action_column(table), tooltip); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the first row offers no " << tooltip;
    return false;
  }
  return true;
}

// The cast is to a reference, so a screen of another type throws std::bad_cast instead of giving a
// null page.
inline app::UnitListPage& units_page(Gtk::Widget& screen) {
  return dynamic_cast<app::WsUnitListScreen&>(screen).page();
}

inline app::OrgListPage& orgs_page(Gtk::Widget& screen) {
  return dynamic_cast<app::WsOrgListScreen&>(screen).page();
}

// Opens the units' floating menu and presses one of its entries.
inline bool units_menu(DialogSweep& t, Gtk::Widget& screen, Gtk::Button& (app::UnitListPage::*entry)()) {
  app::UnitListPage& page = units_page(screen);
  t.settled(screen);
  test::click_button(page.menu_button());
  // The entry is given as a member function of the page, so one helper serves each of the menu's
  // buttons.
  Gtk::Button& button = (page.*entry)();
  // Waits for the entry to be mapped as well as for the menu to be open, so that the click below
  // lands on a button that is shown.
  if (!test::run_until([&] { return page.menu_open() && button.get_mapped(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the units' menu did not open";
    return false;
  }
  t.settled(screen);
  test::click_button(button);
  return true;
}

// Fields are taken by position: the name first, the base second. A null base leaves that field as
// it stands, but both fields must exist already, as there is no wait here. False comes back
// without a recorded failure.
inline bool fill_unit(DialogSweep& t, const char* name, const char* base) {
  auto entries = t.dialog_entries();
  if (entries.size() < 2) return false;
  entries[0]->set_text(name);
  if (base) entries[1]->set_text(base);
  return t.press(DialogSweep::text("save"));
}

// Checks `keys` in the table, as the user's ticks would, and presses the
// selection's delete.
template <typename Page, typename Key>
inline bool delete_selection(DialogSweep& t, Gtk::Widget& screen, Page& page, std::vector<Key> keys) {
  app::GenericTable& table = page.table_box().table();
  if (!test::run_until([&] { return table.model().grid().row_count() > 0 && table.grid_view().get_mapped(); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the table shows no rows";
    return false;
  }
  // The ticks are set through the controller and not by clicking checkboxes, so the keys must be
  // of the type it selects by.
  for (const Key& key : keys) page.controller().set_selected(key, true);
  Gtk::Button& remove = page.page().second_action();
  // The button follows the selection, so its becoming sensitive shows that the ticks reached the
  // page. Clicking earlier would press a button that is off.
  if (!test::run_until([&] { return remove.get_sensitive(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the selection's delete stays off";
    return false;
  }
  t.settled(screen);
  test::click_button(remove);
  return true;
}

// Collects a phrase for each thing still held, so several can be reported at once; an empty string
// means that nothing was left busy.
inline std::string units_busy(DialogSweep&, Gtk::Widget& screen) {
  app::UnitListPage& page = units_page(screen);
  app::UnitListController& c = page.controller();
  std::string out;
  if (c.any_busy()) out += "a unit is marked busy; ";
  if (c.is_create_submitting()) out += "a create is still submitting; ";
  if (!page.menu_button().get_sensitive()) out += "the floating button is off; ";
  // Reload counts only when no load is running, so a list being read again is not reported as
  // stuck.
  if (!c.loading() && !page.page().reload_button().get_sensitive()) out += "reload is off; ";
  // With nothing selected the delete is expected to be off, so it is judged only while a selection
  // remains.
  if (c.selected_count() > 0 && !page.page().second_action().get_sensitive())
    out += "the selection's delete is off; ";
  return out;
}

// The units' list shows the unit `id` named `name` (none: `id` is gone), in
// its controller and on its grid.
inline std::string units_show(Gtk::Widget& screen, int id, const char* name) {
  // The controller and the grid are looked at separately, so a change that reached one and not the
  // other is reported.
  app::UnitListPage& page = units_page(screen);
  const app::Unit* row = nullptr;
  for (const app::Unit& u : page.controller().rows())
    if (u.id == id) row = &u;
  const std::optional<std::string> cell =
      test::table_cell(page.table_box().table(), std::to_string(id), "name");
  // Gone means gone from both: a row left in either place is enough to fail.
  if (!name) return row || cell ? "the deleted unit " + std::to_string(id) + " is still listed" : "";
  // An empty cell compares unequal to any name, so a unit missing from the grid is caught here
  // without a check of its own.
  if (!row || row->name != name || cell != name) return std::string("the unit ") + name + " is not listed";
  return "";
}

// The organisations' list shows `inn` named `name` (none: `inn` is gone),
// in its controller and on its grid.
inline std::string orgs_show(Gtk::Widget& screen, const char* inn, const char* name) {
  app::OrgListPage& page = orgs_page(screen);
  const app::Org* row = nullptr;
  for (const app::Org& o : page.controller().rows())
    if (o.inn == inn) row = &o;
  // The INN's own cell proves that the row is on the grid; the name is then looked for in the
  // table as a whole.
  const bool on_grid = test::table_cell(page.table_box().table(), inn, "inn").has_value();
  if (!name) return row || on_grid ? std::string("the deleted organisation ") + inn + " is still listed" : "";
  if (!row || row->full_name != name || !on_grid || !test::table_shows(page.table_box().table(), name))
    return std::string(name) + " " + inn + " is not shown";
  return "";
}

// The organisation `inn`'s cell `field` reads `text` on the grid, and its
// row in the controller says the same (`of`).
inline std::function<std::string(DialogSweep&, Gtk::Widget&)> org_shows(
    std::string inn, std::string field, std::string text, std::function<std::string(const app::Org&)> of) {
  // Everything is captured by value because the check runs after org_shows has returned. The page
  // is found anew from the screen at each call.
  return [inn, field, text, of](DialogSweep&, Gtk::Widget& s) -> std::string {
    app::OrgListPage& page = orgs_page(s);
    const app::Org* row = nullptr;
    for (const app::Org& o : page.controller().rows())
      if (o.inn == inn) row = &o;
    const std::optional<std::string> cell = test::table_cell(page.table_box().table(), inn, field);
    // Must come before the comparison, which dereferences both the row and the cell.
    if (!row || !cell) return inn + " is not listed; ";
    // Both sides must agree with text, but the message quotes the grid's cell, even when it is the
    // controller's row that differs.
    if (of(*row) != text || *cell != text)
      return inn + "'s " + field + " shows " + *cell + ", not " + text + "; ";
    return "";
  };
}

// The one item of `list`, else "-" (none, or more than one).
inline std::string first_of(const std::optional<std::vector<std::string>>& list) {
  // Demanding exactly one item makes a doubled add visible: {"a"} gives "a", while {"a", "a"}, an
  // empty list and an unset one give "-".
  return list && list->size() == 1u ? list->front() : std::string("-");
}

// The same rules as units_busy, with the add button in the place of the floating one.
inline std::string orgs_busy(DialogSweep&, Gtk::Widget& screen) {
  app::OrgListPage& page = orgs_page(screen);
  app::OrgListController& c = page.controller();
  std::string out;
  if (c.any_busy()) out += "an organisation is marked busy; ";
  if (c.is_create_submitting()) out += "a create is still submitting; ";
  if (!page.add_button().get_sensitive()) out += "the add button is off; ";
  if (!c.loading() && !page.page().reload_button().get_sensitive()) out += "reload is off; ";
  if (c.selected_count() > 0 && !page.page().second_action().get_sensitive())
    out += "the selection's delete is off; ";
  return out;
}

inline bool copy_org(DialogSweep& t) {
  app::OrgSearchContent* search = on_top<app::OrgSearchContent>(t);
  if (!search) return false;
  // These are the first digits of the scripted hit, 7736050003.
  search->query().set_text("7736");
  // Results alone are not enough: the search must also have ended, so that the list is not
  // replaced between this check and the pick of its first entry.
  if (!test::run_until([&] { return search->results().size() == 1u && !search->searching(); },
                       test::kComesWithin))
    return false;
  search->pick(0);
  return true;
}

// Finds the full name by the text it holds, not by position. The short name reads "Sber", so it
// cannot be taken for it.
inline bool edit_org(DialogSweep& t) {
  Gtk::Entry* full_name = nullptr;
  // The fields may be filled only after the dialog opens, hence the polling. The wait's result is
  // not used, because full_name stays null when it fails.
  test::run_until(
      [&] {
        for (Gtk::Entry* e : t.dialog_entries())
          if (e->get_text() == "Sberbank") full_name = e;
        return full_name != nullptr;
      },
      test::kComesWithin);
  if (!full_name) return false;
  // Once saved, the Update responder keeps this name on the shelf, and the next List returns it.
  full_name->set_text("Sberbank PJSC");
  return t.press(DialogSweep::text("save"));
}

// The organisation's edit dialog, then its list dialog `opener_key`.
inline bool org_list_dialog(DialogSweep& t, Gtk::Widget& screen, const char* opener_key) {
  // The helper has recorded its own failure by now, so none is added here.
  if (!press_first_row(t, screen, orgs_page(screen).table_box().table(), "admin_action_edit")) return false;
  if (!t.press(DialogSweep::text(opener_key))) {
    ADD_FAILURE() << "the organisation's card offers no " << opener_key;
    return false;
  }
  return true;
}

// That list's add form.
inline bool org_add_form(DialogSweep& t, Gtk::Widget& screen, const char* opener_key) {
  if (!org_list_dialog(t, screen, opener_key)) return false;
  if (!t.press(DialogSweep::text("add"))) {
    ADD_FAILURE() << "the list " << opener_key << " offers no add";
    return false;
  }
  return true;
}

// Fills the add form's fields in order and saves it.
inline bool fill_and_save(DialogSweep& t, std::vector<std::string> values) {
  std::vector<Gtk::Entry*> entries;
  // Waits for at least as many fields as there are values; further fields are left as they are.
  // The entries are fetched again at each poll, so those filled belong to the form now on top.
  test::run_until([&] { return (entries = t.dialog_entries()).size() >= values.size(); }, test::kComesWithin);
  if (entries.size() < values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) entries[i]->set_text(values[i]);
  return t.press(DialogSweep::text("save"));
}

inline std::string documents(const char* name) {
  return std::string("/quenlo.DocumentsService/") + name;
}

// Fills a message the caller owns, so it can be used directly on an element just added to a
// repeated field. Type, size and time are the same for each document.
inline void document(quenlo::DocumentMessage& d, const std::string& id, const std::string& name) {
  d.set_id(id);
  d.set_workspace_id("w1");
  d.set_filename(name);
  d.set_content_type("application/pdf");
  d.set_size(1024);
  d.mutable_created_at()->set_seconds(1700000100);
}

// Attaches one picked file in the open documents dialog.
inline bool attach_file(DialogSweep& t) {
  app::DocumentsDialogContent* content = on_top<app::DocumentsDialogContent>(t);
  if (!content ||
      !test::run_until([&] { return content->add_button() && content->add_button()->get_mapped(); },
                       test::kComesWithin))
    return false;
  t.dialog_card();  // painted
  namespace e = quenlo::embedding;
  auto& files = t.files();
  // A file on disc (the test's own home), read however the program reads it.
  const std::string path = (std::filesystem::path(g_get_home_dir()) / "Waybill.pdf").string();
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the click that leads to its being read.
  std::ofstream(path, std::ios::binary) << "%PDF";
  // One pick holding one file. It is queued before the click, since the click is what asks for it.
  files.picks.push_back({e::PickedFile{"Waybill.pdf", "file://" + path, path}});
  // Filed under the same URI as the pick, with the same four bytes as on disc, so either way of
  // reading gives the same content.
  files.reads["file://" + path].push_back(e::ReadResult{{'%', 'P', 'D', 'F'}, std::nullopt});
  test::click_button(*content->add_button());
  // True says that the button was pressed, not that the attachment has finished.
  return true;
}

}  // namespace test::reference_sweep
