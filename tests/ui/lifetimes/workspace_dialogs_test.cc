// The sweep's workspace dialogs (tests/ui/lifetimes/dialog_sweep.h): the
// user's workspace list (creating, joining, the workspace card with its
// save, plan change, ownership, people and invoice dialogs, and the block,
// restore and delete confirmations); inside the workspace its units and
// organisations (create, copy, edit, delete), a report's launch, and the
// documents dialog of a journal entry (attach, rename, delete).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "app/view/apps/workspace/reference/ws_reference_screens.h"
#include "app/view/apps/workspace/reports/ws_report_dialog.h"
#include "app/view/apps/workspace/reports/ws_reports_screen.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "app/view/apps/workspace/workspace_people_dialogs.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;

constexpr const char* kList = "/app/workspace/list";
constexpr const char* kConverter = "/app/tools/ombrel-converter";
constexpr const char* kUnits = "/app/ws/units";
constexpr const char* kOrgs = "/app/ws/orgs";
constexpr const char* kReports = "/app/ws/reports";
constexpr const char* kJournal = "/app/ws/journal";

std::string workspaces(const char* name) {
  return std::string("/quenlo.WorkspaceService/") + name;
}

std::string billing(const char* name) {
  return std::string("/quenlo.BillingService/") + name;
}

quenlo::BillingPlan plan(const std::string& id, const std::string& name) {
  quenlo::BillingPlan p;
  p.set_id(id);
  p.set_name(name);
  p.set_price("990.00");
  p.set_period_days(30);
  p.set_is_active(true);
  p.set_purchasable(true);
  return p;
}

test::ScriptedReply refused(const char* message) {
  test::ScriptedReply reply;
  reply.code = grpc::StatusCode::FAILED_PRECONDITION;
  reply.message = message;
  return reply;
}

// The user's list: "Site 7" (w1, the user's own, on the plan "Start"),
// "Depot North" (w2, another owner's) and "Old Yard" (w4, the user's own,
// deleted); the plans, the refund statement (not required), the card's
// lists and every change answered.
void script_workspaces(DialogSweep& t) {
  auto& s = t.grpc();
  s.respond(workspaces("ListPaginated"), [](const test::CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse list;
    auto* own = list.add_workspaces();
    *own = test::road_workspace("w1", "Site 7", "u1");
    own->set_caller_acl(std::int64_t{1} << 3);
    *own->mutable_plan() = plan("p1", "Start");
    *list.add_workspaces() = test::road_workspace("w2", "Depot North", "u2");
    auto* gone = list.add_workspaces();
    *gone = test::road_workspace("w4", "Old Yard", "u1");
    gone->mutable_workspace()->set_is_delete(true);
    list.set_total(list.workspaces_size());
    list.set_page(1);
    list.set_total_pages(1);
    return test::ok(list);
  });
  quenlo::AclInfoResponse roles;
  for (auto [name, bit] : {std::pair{"owner", 3}, std::pair{"editor", 1}}) {
    auto* role = roles.add_roles();
    role->set_name(name);
    role->set_bit(bit);
  }
  s.reply("/quenlo.InfoService/GetAclWsInfo", roles);
  quenlo::ListPlansResponse plans;
  *plans.add_plans() = plan("p1", "Start");
  *plans.add_plans() = plan("p2", "Pro");
  plans.set_total(2);
  plans.set_page(1);
  plans.set_total_pages(1);
  s.reply(billing("ListPlans"), plans);
  quenlo::PlanResponse pro;
  *pro.mutable_plan() = plan("p2", "Pro");
  s.reply(billing("GetPlan"), pro);
  quenlo::RefundStatementPreviewResponse preview;
  preview.set_required(false);
  s.reply(billing("PreviewRefundStatement"), preview);
  s.reply(billing("ChangePlan"), quenlo::PlanChangeResponse());
  quenlo::ListInvoicesResponse invoices;
  auto* open = invoices.add_invoices();
  open->set_id("inv1");
  open->set_number("INV-1");
  open->set_plan_name("Pro");
  open->set_amount("990.00");
  open->set_status("issued");
  s.reply(billing("ListInvoices"), invoices);
  quenlo::InvoiceResponse paid;
  paid.mutable_invoice()->set_id("inv1");
  paid.mutable_invoice()->set_status("paid");
  s.reply(billing("PayInvoice"), paid);
  s.reply(billing("MyBillingNumbers"), quenlo::MyBillingNumbersResponse());
  quenlo::ListMembersResponse members;
  auto* me = members.add_members();
  me->set_user_id("u1");
  me->set_email("anna@mail.ru");
  me->set_acl(std::int64_t{1} << 3);
  auto* boris = members.add_members();
  boris->set_user_id("u2");
  boris->set_email("boris@mail.ru");
  boris->set_acl(std::int64_t{1} << 1);
  members.set_total(2);
  members.set_page(1);
  members.set_total_pages(1);
  s.reply(workspaces("ListMembers"), members);
  quenlo::ListInvitesResponse invites;
  auto* invite = invites.add_invites();
  invite->set_id("i1");
  invite->set_token("tok-0123456789abcdefghij");
  invite->set_is_active(true);
  s.reply(workspaces("ListInvites"), invites);
  for (const char* m : {"Update", "SetDelete", "UnDelete", "Delete", "TransferOwnership", "AddMemberByEmail",
                        "CreateInvite", "UpdateMemberACL", "RemoveMember", "DeactivateInvite"})
    s.reply(workspaces(m), quenlo::MessageResponse());
  // A joined workspace would leave the list for its warehouses: the
  // invitation has expired, so both passes come back to the list.
  s.respond(workspaces("ConnectByInvite"),
            [](const test::CapturedCall&) { return refused("The invitation has expired"); });
}

app::WorkspaceListScreen& list_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::WorkspaceListScreen&>(screen);
}

std::size_t row_of(app::GenericTable& table, const std::string& key) {
  const auto& grid = table.model().grid();
  for (std::size_t i = 0; i < grid.row_count(); ++i)
    if (grid.row(i).key == key) return i;
  return grid.row_count();
}

std::size_t action_column(app::GenericTable& table) {
  const auto& columns = table.model().columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == "action") return i;
  return columns.size();
}

// Presses the row button of workspace `id` whose tooltip reads `tooltip_key`.
bool press_row(DialogSweep& t, Gtk::Widget& screen, const char* id, const char* tooltip_key) {
  app::WorkspaceListScreen& list = list_screen(screen);
  app::GenericTable& table = list.page().table_box().table();
  if (!test::run_until([&] { return row_of(table, id) < table.model().grid().row_count(); }, 20s)) {
    ADD_FAILURE() << "no workspace " << id;
    return false;
  }
  // A checked row: the selection's own refresh is then offered, and must be
  // again once the call is over.
  list.controller().set_workspace_selected("w2", true);
  t.settled(screen);
  const std::string tooltip = DialogSweep::text(tooltip_key);
  if (!test::run_until(
          [&] { return test::click_cell_button(table, row_of(table, id), action_column(table), tooltip); },
          10s)) {
    ADD_FAILURE() << "workspace " << id << " offers no " << tooltip;
    return false;
  }
  return true;
}

// The `T` of the topmost dialog, if it shows one.
template <typename T>
T* top_of(DialogSweep& t) {
  if (t.dialogs().empty()) return nullptr;
  Gtk::Widget* card = t.dialog_card();
  if (!card) return nullptr;
  for (T* found : test::find_all<T>(*card))
    if (found->get_mapped()) return found;
  return nullptr;
}

template <typename T>
T* on_top(DialogSweep& t) {
  T* found = nullptr;
  test::run_until([&] { return (found = top_of<T>(t)) != nullptr; });
  if (!found) ADD_FAILURE() << "the dialog expected on top is not there";
  return found;
}

// A mapped, sensitive button of the topmost dialog showing `text`.
bool click_text(DialogSweep& t, const std::string& text) {
  Gtk::Button* found = nullptr;
  test::run_until([&] {
    Gtk::Widget* card = t.dialog_card();
    if (!card) return false;
    for (Gtk::Button* b : test::find_all<Gtk::Button>(*card))
      if (b->get_mapped() && b->is_sensitive() && test::shows_text(*b, text)) found = b;
    return found != nullptr;
  });
  if (!found) {
    ADD_FAILURE() << "no button " << text << " on top";
    return false;
  }
  t.dialog_card();  // painted
  test::click_button(*found);
  return true;
}

bool open_card(DialogSweep& t, Gtk::Widget& screen) {
  return press_row(t, screen, "w1", "workspace_edit_title") && on_top<app::WorkspaceEditCard>(t);
}

// Opens one of the card's list dialogs by its button.
bool open_from_card(DialogSweep& t, Gtk::Widget& screen, const char* key) {
  if (!open_card(t, screen)) return false;
  app::WorkspaceEditCard* card = on_top<app::WorkspaceEditCard>(t);
  Gtk::Button* button = card ? card->action_button(key) : nullptr;
  if (!button) {
    ADD_FAILURE() << "the card has no " << key;
    return false;
  }
  test::click_button(*button);
  return test::run_until([&] { return top_of<app::WorkspaceEditCard>(t) != card; });
}

// What the list's busy marks and buttons still say of the call.
std::string list_busy(DialogSweep&, Gtk::Widget& screen) {
  app::WorkspaceListScreen& list = list_screen(screen);
  app::WorkspaceListController& c = list.controller();
  std::string out;
  for (const char* id : {"w1", "w4"})
    if (c.is_busy(id)) out += std::string("workspace ") + id + " is busy; ";
  if (c.has_busy()) out += "the list has a busy mark; ";
  if (c.create_submitting() || c.join_submitting()) out += "a create or join is still submitting; ";
  if (!c.loading() && !list.page().refresh_button().get_sensitive()) out += "refresh is off; ";
  if (c.selected_count() > 0 && !list.page().selection_refresh_button().get_sensitive())
    out += "the selection's refresh is off; ";
  if (!list.fab().main_button().get_sensitive()) out += "the floating button is off; ";
  return out;
}

bool save_card(DialogSweep& t) {
  app::WorkspaceEditCard* card = on_top<app::WorkspaceEditCard>(t);
  if (!card) return false;
  card->name_field().entry().set_text("Site 8");
  return t.press(DialogSweep::text("save"));
}

bool change_plan(DialogSweep& t) {
  app::WorkspaceEditCard* card = on_top<app::WorkspaceEditCard>(t);
  if (!card || !card->plan_edit_button()) return false;
  test::click_button(*card->plan_edit_button());
  if (!click_text(t, "Pro")) return false;
  if (!test::run_until(
          [&] { return top_of<app::WorkspaceEditCard>(t) == card && card->plan_name_shown() == "Pro"; }))
    return false;
  return t.press(DialogSweep::text("save"));
}

bool transfer(DialogSweep& t) {
  app::WorkspaceEditCard* card = on_top<app::WorkspaceEditCard>(t);
  if (!card || !card->owner_edit_button()) return false;
  test::click_button(*card->owner_edit_button());
  if (!test::run_until([&] { return top_of<app::WorkspaceEditCard>(t) != card; })) return false;
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.back()->set_text("boris@mail.ru");
  return t.press(DialogSweep::text("save"));
}

bool add_member(DialogSweep& t) {
  if (!t.press(DialogSweep::text("add"))) return false;
  app::MemberAddForm* form = on_top<app::MemberAddForm>(t);
  if (!form) return false;
  form->email_field().entry().set_text("boris@mail.ru");
  if (auto* editor = form->roles().check_of(1)) editor->set_active(true);
  test::click_button(form->save_button());
  return true;
}

// The card of member "boris@mail.ru" from the card's member list.
bool open_member(DialogSweep& t, Gtk::Widget& screen) {
  return open_from_card(t, screen, "workspace_members_btn") && click_text(t, "boris@mail.ru") &&
         on_top<app::AclRolesSelectorBox>(t) != nullptr;
}

bool member_owner(DialogSweep& t) {
  app::AclRolesSelectorBox* roles = on_top<app::AclRolesSelectorBox>(t);
  if (!roles || !roles->check_of(3)) return false;
  test::click_button(*roles->check_of(3));
  return t.press(DialogSweep::text("save"));
}

bool remove_member(DialogSweep& t) {
  if (!t.press(DialogSweep::text("workspace_member_remove"))) return false;
  return test::run_until([&] { return top_of<app::AclRolesSelectorBox>(t) == nullptr; }) &&
         t.press(DialogSweep::text("OK"));
}

// Deactivates the listed invitation from its card, once confirmed.
bool deactivate_invite(DialogSweep& t) {
  if (!click_text(t, "tok-0123456789abcdef…")) return false;
  const std::size_t open = t.dialogs().size();
  if (!t.press(DialogSweep::text("workspace_invite_deactivate"))) return false;
  return test::run_until([&] { return t.dialogs().size() > open; }) && t.press(DialogSweep::text("OK"));
}

bool create_invite(DialogSweep& t) {
  if (!t.press(DialogSweep::text("add"))) return false;
  app::InviteCreateForm* form = on_top<app::InviteCreateForm>(t);
  if (!form) return false;
  if (auto* editor = form->roles().check_of(1)) editor->set_active(true);
  form->max_uses_field().entry().set_text("5");
  test::click_button(form->save_button());
  return true;
}

bool pay_invoice(DialogSweep& t) {
  app::InvoiceListBody* list = on_top<app::InvoiceListBody>(t);
  if (!list || list->pay_lines().empty()) return false;
  test::click_button(*list->pay_lines().front());
  app::InvoicePayBody* pay = on_top<app::InvoicePayBody>(t);
  if (!pay) return false;
  test::click_button(pay->pay_button());
  app::PaymentStubBody* stub = on_top<app::PaymentStubBody>(t);
  if (!stub) return false;
  test::click_button(stub->ok_button());
  return true;
}

bool reason(DialogSweep& t, const char* text, const char* submit_key) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.front()->set_text(text);
  return t.press(DialogSweep::text(submit_key));
}

bool open_fab(DialogSweep&, Gtk::Widget& screen, bool create) {
  app::WorkspacesFab& fab = list_screen(screen).fab();
  test::click_button(fab.main_button());
  Gtk::Button& entry = create ? fab.create_button() : fab.join_button();
  if (!test::run_until([&] { return entry.get_mapped() && entry.get_child_visible(); })) return false;
  test::click_button(entry);
  return true;
}

// --- inside the workspace ------------------------------------------------------

std::string ws_units(const char* name) {
  return std::string("/quenlo.WsUnitsService/") + name;
}

std::string ws_orgs(const char* name) {
  return std::string("/quenlo.WsOrgsService/") + name;
}

quenlo::WsOrg ws_org(const std::string& inn, const std::string& name) {
  quenlo::WsOrg o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  o.set_short_name(name.substr(0, 4));
  return o;
}

// The workspace's two units and one organisation, the catalogue's unit and
// organisation to copy, and every change answered.
void script_reference(DialogSweep& t) {
  auto& s = t.grpc();
  quenlo::ListWsUnitsResponse units;
  for (auto [id, name, base] : {std::tuple{1, "Килограмм", "кг"}, std::tuple{2, "Метр", "м"}}) {
    auto* u = units.add_units();
    u->set_id(id);
    u->set_workspace_id("w1");
    u->set_name(name);
    u->mutable_units()->mutable_base()->set_name(base);
    u->mutable_units()->set_precision(2);
  }
  units.set_total(2);
  units.set_page(1);
  units.set_total_pages(1);
  s.reply(ws_units("List"), units);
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
  for (const char* m : {"Create", "Update", "Delete"}) s.reply(ws_units(m), quenlo::MessageResponse());
  s.reply(ws_units("DeleteBatch"), quenlo::DeleteWsUnitBatchResponse());

  quenlo::ListWsOrgsResponse orgs;
  *orgs.add_orgs() = ws_org("7707083893", "Sberbank");
  *orgs.add_orgs() = ws_org("7710140679", "Yandex");
  orgs.set_total(2);
  orgs.set_page(1);
  orgs.set_total_pages(1);
  s.reply(ws_orgs("List"), orgs);
  quenlo::WsOrgResponse one;
  *one.mutable_org() = ws_org("7707083893", "Sberbank");
  s.reply(ws_orgs("Get"), one);
  quenlo::WsOrgResponse copied;
  *copied.mutable_org() = ws_org("7736050003", "Gazprom");
  s.reply(ws_orgs("CopyGlobal"), copied);
  for (const char* m :
       {"Update", "Delete", "CreatePhone", "CreateEmail", "CreateBranch", "CreateBankAccount"})
    s.reply(ws_orgs(m), quenlo::MessageResponse());
  s.reply(ws_orgs("DeleteBatch"), quenlo::DeleteWsOrgBatchResponse());
  s.reply(ws_orgs("GetPhones"), quenlo::GetWsPhonesResponse());
  s.reply(ws_orgs("GetEmails"), quenlo::GetWsEmailsResponse());
  s.reply(ws_orgs("ListBranches"), quenlo::ListWsBranchesResponse());
  s.reply(ws_orgs("ListBankAccounts"), quenlo::ListWsBankAccountsResponse());
  quenlo::SearchOrgsResponse found;
  auto* gazprom = found.add_orgs();
  gazprom->set_inn("7736050003");
  gazprom->set_full_name("Gazprom");
  gazprom->set_source("db");
  s.reply("/quenlo.OrgsService/Search", found);
  s.reply("/quenlo.WsReportsService/GetUserActivity", quenlo::UserActivityResponse());
}

// Presses the button `tooltip_key` of the first row of `table`.
bool press_first_row(DialogSweep& t, Gtk::Widget& screen, app::GenericTable& table, const char* tooltip_key) {
  if (!test::run_until([&] { return table.model().grid().row_count() > 0 && table.grid_view().get_mapped(); },
                       20s)) {
    ADD_FAILURE() << "the table shows no rows";
    return false;
  }
  t.settled(screen);
  const std::string tooltip = DialogSweep::text(tooltip_key);
  if (!test::run_until([&] { return test::click_cell_button(table, 0, action_column(table), tooltip); },
                       10s)) {
    ADD_FAILURE() << "the first row offers no " << tooltip;
    return false;
  }
  return true;
}

app::UnitListPage& units_page(Gtk::Widget& screen) {
  return dynamic_cast<app::WsUnitListScreen&>(screen).page();
}

app::OrgListPage& orgs_page(Gtk::Widget& screen) {
  return dynamic_cast<app::WsOrgListScreen&>(screen).page();
}

// Opens the units' floating menu and presses one of its entries.
bool units_menu(DialogSweep& t, Gtk::Widget& screen, Gtk::Button& (app::UnitListPage::*entry)()) {
  app::UnitListPage& page = units_page(screen);
  t.settled(screen);
  test::click_button(page.menu_button());
  Gtk::Button& button = (page.*entry)();
  if (!test::run_until([&] { return page.menu_open() && button.get_mapped(); })) {
    ADD_FAILURE() << "the units' menu did not open";
    return false;
  }
  t.settled(screen);
  test::click_button(button);
  return true;
}

bool fill_unit(DialogSweep& t, const char* name, const char* base) {
  auto entries = t.dialog_entries();
  if (entries.size() < 2) return false;
  entries[0]->set_text(name);
  if (base) entries[1]->set_text(base);
  return t.press(DialogSweep::text("save"));
}

// Checks `keys` in the table, as the user's ticks would, and presses the
// selection's delete.
template <typename Page, typename Key>
bool delete_selection(DialogSweep& t, Gtk::Widget& screen, Page& page, std::vector<Key> keys) {
  app::GenericTable& table = page.table_box().table();
  if (!test::run_until([&] { return table.model().grid().row_count() > 0 && table.grid_view().get_mapped(); },
                       20s)) {
    ADD_FAILURE() << "the table shows no rows";
    return false;
  }
  for (const Key& key : keys) page.controller().set_selected(key, true);
  Gtk::Button& remove = page.page().second_action();
  if (!test::run_until([&] { return remove.get_sensitive(); })) {
    ADD_FAILURE() << "the selection's delete stays off";
    return false;
  }
  t.settled(screen);
  test::click_button(remove);
  return true;
}

std::string units_busy(DialogSweep&, Gtk::Widget& screen) {
  app::UnitListPage& page = units_page(screen);
  app::UnitListController& c = page.controller();
  std::string out;
  if (c.any_busy()) out += "a unit is marked busy; ";
  if (c.is_create_submitting()) out += "a create is still submitting; ";
  if (!page.menu_button().get_sensitive()) out += "the floating button is off; ";
  if (!c.loading() && !page.page().reload_button().get_sensitive()) out += "reload is off; ";
  if (c.selected_count() > 0 && !page.page().second_action().get_sensitive())
    out += "the selection's delete is off; ";
  return out;
}

std::string orgs_busy(DialogSweep&, Gtk::Widget& screen) {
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

bool copy_org(DialogSweep& t) {
  app::OrgSearchContent* search = on_top<app::OrgSearchContent>(t);
  if (!search) return false;
  search->query().set_text("7736");
  if (!test::run_until([&] { return search->results().size() == 1u && !search->searching(); })) return false;
  search->pick(0);
  return true;
}

bool edit_org(DialogSweep& t) {
  Gtk::Entry* full_name = nullptr;
  test::run_until([&] {
    for (Gtk::Entry* e : t.dialog_entries())
      if (e->get_text() == "Sberbank") full_name = e;
    return full_name != nullptr;
  });
  if (!full_name) return false;
  full_name->set_text("Sberbank PJSC");
  return t.press(DialogSweep::text("save"));
}

// The organisation's edit dialog, then its list dialog `opener_key` and
// that list's add form.
bool org_add_form(DialogSweep& t, Gtk::Widget& screen, const char* opener_key) {
  if (!press_first_row(t, screen, orgs_page(screen).table_box().table(), "admin_action_edit")) return false;
  if (!t.press(DialogSweep::text(opener_key))) {
    ADD_FAILURE() << "the organisation's card offers no " << opener_key;
    return false;
  }
  if (!t.press(DialogSweep::text("add"))) {
    ADD_FAILURE() << "the list " << opener_key << " offers no add";
    return false;
  }
  return true;
}

// Fills the add form's fields in order and saves it.
bool fill_and_save(DialogSweep& t, std::vector<std::string> values) {
  std::vector<Gtk::Entry*> entries;
  test::run_until([&] { return (entries = t.dialog_entries()).size() >= values.size(); });
  if (entries.size() < values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) entries[i]->set_text(values[i]);
  return t.press(DialogSweep::text("save"));
}

std::string reports_busy(DialogSweep&, Gtk::Widget& screen) {
  return dynamic_cast<app::WsReportsScreen&>(screen).controller().loading() ? "a report is still loading; "
                                                                            : "";
}

bool launch_report(DialogSweep& t, Gtk::Widget& screen, const char* title_key) {
  app::MyContainer* row = dynamic_cast<app::WsReportsScreen&>(screen).page().row(title_key);
  if (!row) {
    ADD_FAILURE() << "no report " << title_key;
    return false;
  }
  t.settled(screen);
  row->tap();
  return true;
}

bool apply_period(DialogSweep& t) {
  app::ReportPeriodContent* period = on_top<app::ReportPeriodContent>(t);
  if (!period) return false;
  test::click_button(period->apply_button());
  return true;
}

// --- the documents of a journal entry ---------------------------------------------

std::string documents(const char* name) {
  return std::string("/quenlo.DocumentsService/") + name;
}

void document(quenlo::DocumentMessage& d, const std::string& id, const std::string& name) {
  d.set_id(id);
  d.set_workspace_id("w1");
  d.set_filename(name);
  d.set_content_type("application/pdf");
  d.set_size(1024);
  d.mutable_created_at()->set_seconds(1700000100);
}

// One receipt in the journal with one document; the user may attach (the
// workspace's owner), and every change of a document is answered.
void script_documents(DialogSweep& t) {
  auto& s = t.grpc();
  const std::string stocks = "/quenlo.WsStocksService/";
  quenlo::ListJournalFullResponse journal;
  auto* entry = journal.add_entries();
  entry->set_id("j1");
  entry->set_product_name("Bolt M8");
  entry->set_quantity("3");
  entry->set_is_active(true);
  journal.set_total(1);
  journal.set_page(1);
  journal.set_total_pages(1);
  s.reply(stocks + "ListJournalFull", journal);
  quenlo::UUIDArrayResponse ids;
  ids.add_ids("j1");
  s.reply(stocks + "ListJournalIDs", ids);
  quenlo::ListDocumentsResponse listed;
  document(*listed.add_documents(), "d1", "Invoice.pdf");
  s.reply(documents("ListByEntity"), listed);
  quenlo::DocumentResponse one;
  document(*one.mutable_document(), "d1", "Invoice.pdf");
  auto* link = one.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("j1");
  s.reply(documents("Get"), one);
  s.reply(documents("UpdateFilename"), one);
  quenlo::DocumentResponse uploaded;
  document(*uploaded.mutable_document(), "d2", "Waybill.pdf");
  s.reply(documents("Upload"), uploaded);
  for (const char* m : {"Unlink", "Delete"}) s.reply(documents(m), quenlo::MessageResponse());
  // The owner's rights in the workspace: attaching, renaming and deleting.
  app::WorkspaceSessionService::instance().set_connected("Site 7");
  test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
}

// The documents dialog of the journal's first entry, its documents listed.
app::DocumentsDialogContent* open_documents(DialogSweep& t, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
  if (!press_first_row(t, screen, page.table_box().table(), "admin_journal_view_action")) return nullptr;
  const std::string label = DialogSweep::text("admin_journal_documents_btn");
  app::FormTextActionButton* button = nullptr;
  test::run_until([&] {
    Gtk::Widget* card = t.dialog_card();
    if (!card) return false;
    for (auto* b : test::find_all<app::FormTextActionButton>(*card))
      if (b->get_mapped() && test::shows_text(*b, label)) button = b;
    return button != nullptr;
  });
  if (!button) {
    ADD_FAILURE() << "the journal entry offers no documents";
    return nullptr;
  }
  t.dialog_card();  // painted
  test::click_button(*button);
  app::DocumentsDialogContent* content = nullptr;
  test::run_until([&] {
    content = top_of<app::DocumentsDialogContent>(t);
    return content && !content->controller().loading() && !content->tiles().empty() &&
           !content->rebuild_pending();
  });
  if (!content) ADD_FAILURE() << "the documents dialog did not list its document";
  return content;
}

// Presses a button of the first document's row.
bool press_tile(DialogSweep& t, Gtk::Widget& screen, Gtk::Widget* app::DocumentTileButtons::*which) {
  app::DocumentsDialogContent* content = open_documents(t, screen);
  if (!content) return false;
  auto* button = dynamic_cast<Gtk::Button*>(content->tiles().front().*which);
  if (!button) {
    ADD_FAILURE() << "the document's row lacks the button";
    return false;
  }
  t.dialog_card();  // painted
  test::click_button(*button);
  return test::run_until([&] { return top_of<app::DocumentsDialogContent>(t) == nullptr; });
}

std::string journal_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
  std::string out;
  if (page.controller().any_busy()) out += "a journal entry is marked busy; ";
  return out;
}

class WorkspaceDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {
 public:
  // The file chooser's scripted answers.
  test::FakeFileSelector& files() { return *plugins.files; }
};

// Attaches one picked file in the open documents dialog.
bool attach_file(DialogSweep& t) {
  app::DocumentsDialogContent* content = on_top<app::DocumentsDialogContent>(t);
  if (!content ||
      !test::run_until([&] { return content->add_button() && content->add_button()->get_mapped(); }))
    return false;
  t.dialog_card();  // painted
  namespace e = quenlo::embedding;
  auto& files = static_cast<WorkspaceDialogs&>(t).files();
  // A file on disc (the test's own home), read however the program reads it.
  const std::string path = (std::filesystem::path(g_get_home_dir()) / "Waybill.pdf").string();
  std::ofstream(path, std::ios::binary) << "%PDF";
  files.picks.push_back({e::PickedFile{"Waybill.pdf", "file://" + path, path}});
  files.reads["file://" + path].push_back(e::ReadResult{{'%', 'P', 'D', 'F'}, std::nullopt});
  test::click_button(*content->add_button());
  return true;
}

const test::SweepCases& cases() {
  static const test::SweepCases all = {
      {"Workspace card: save",
       kList,
       kConverter,
       {workspaces("Update")},
       script_workspaces,
       open_card,
       save_card,
       list_busy},
      {"Workspace card: a plan change",
       kList,
       kConverter,
       {billing("ChangePlan")},
       script_workspaces,
       open_card,
       change_plan,
       list_busy},
      {"Workspace card: ownership transfer",
       kList,
       kConverter,
       {workspaces("TransferOwnership")},
       script_workspaces,
       open_card,
       transfer,
       list_busy},
      {"Workspace card: add a member",
       kList,
       kConverter,
       {workspaces("AddMemberByEmail")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_members_btn"); },
       add_member,
       list_busy},
      {"Workspace card: a member's roles",
       kList,
       kConverter,
       {workspaces("UpdateMemberACL")},
       script_workspaces,
       open_member,
       member_owner,
       list_busy},
      {"Workspace card: remove a member",
       kList,
       kConverter,
       {workspaces("RemoveMember")},
       script_workspaces,
       open_member,
       remove_member,
       list_busy},
      {"Workspace card: an invitation",
       kList,
       kConverter,
       {workspaces("CreateInvite")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invitations_btn"); },
       create_invite,
       list_busy},
      {"Workspace card: deactivate an invitation",
       kList,
       kConverter,
       {workspaces("DeactivateInvite")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invitations_btn"); },
       deactivate_invite,
       list_busy},
      {"Workspace card: pay an invoice",
       kList,
       kConverter,
       {billing("PayInvoice")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invoices_btn"); },
       pay_invoice,
       list_busy},
      {"Workspaces: block",
       kList,
       kConverter,
       {workspaces("SetDelete")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w1", "workspace_block_title"); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       list_busy},
      {"Workspaces: restore",
       kList,
       kConverter,
       {workspaces("UnDelete")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w4", "workspace_unblock_title"); },
       [](DialogSweep& t) { return reason(t, "Paid up", "workspace_unblock_btn"); },
       list_busy},
      {"Workspaces: delete",
       kList,
       kConverter,
       {workspaces("Delete")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w1", "workspace_delete_title"); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       list_busy},
      {"Workspaces: create",
       kList,
       kConverter,
       {workspaces("CreateAndConnect")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_fab(t, s, true); },
       [](DialogSweep& t) {
         auto entries = t.dialog_entries();
         if (entries.empty()) return false;
         entries.front()->set_text("Bridge 12");
         return t.press(DialogSweep::text("save"));
       },
       list_busy},
      {"Workspaces: join by an invitation",
       kList,
       kConverter,
       {workspaces("ConnectByInvite")},
       script_workspaces,
       [](DialogSweep& t, Gtk::Widget& s) { return open_fab(t, s, false); },
       [](DialogSweep& t) { return reason(t, "tok-0123456789abcdefghij", "workspace_join_btn"); },
       list_busy},
      {"Units: create",
       kUnits,
       kOrgs,
       {ws_units("Create")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return units_menu(t, s, &app::UnitListPage::manual_button); },
       [](DialogSweep& t) { return fill_unit(t, "Литр", "л"); },
       units_busy},
      {"Units: a copy from the catalogue",
       kUnits,
       kReports,
       {ws_units("Create")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         if (!units_menu(t, s, &app::UnitListPage::copy_button)) return false;
         app::WsCopyUnitPicker* picker = on_top<app::WsCopyUnitPicker>(t);
         if (!picker ||
             !test::run_until([&] { return picker->loaded_once() && picker->items().size() == 1u; }))
           return false;
         picker->pick(0);
         return test::run_until([&] { return top_of<app::WsCopyUnitPicker>(t) == nullptr; });
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("save")); },
       units_busy},
      {"Units: edit",
       kUnits,
       kOrgs,
       {ws_units("Update")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         return press_first_row(t, s, units_page(s).table_box().table(), "admin_action_edit");
       },
       [](DialogSweep& t) { return fill_unit(t, "Килограммы", nullptr); },
       units_busy},
      {"Units: delete",
       kUnits,
       kOrgs,
       {ws_units("Delete")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         return press_first_row(t, s, units_page(s).table_box().table(), "admin_action_delete");
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       units_busy},
      {"Units: delete the selection",
       kUnits,
       kOrgs,
       {ws_units("DeleteBatch")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         return delete_selection(t, s, units_page(s), std::vector<std::int32_t>{1, 2});
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       units_busy},
      {"Organisations: a copy by taxpayer number",
       kOrgs,
       kUnits,
       {ws_orgs("CopyGlobal")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         t.settled(s);
         test::click_button(orgs_page(s).add_button());
         return true;
       },
       copy_org,
       orgs_busy},
      {"Organisations: edit",
       kOrgs,
       kUnits,
       {ws_orgs("Update")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         return press_first_row(t, s, orgs_page(s).table_box().table(), "admin_action_edit");
       },
       edit_org,
       orgs_busy},
      {"Organisations: delete",
       kOrgs,
       kReports,
       {ws_orgs("Delete")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         return press_first_row(t, s, orgs_page(s).table_box().table(), "admin_action_delete");
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       orgs_busy},
      {"Organisations: delete the selection",
       kOrgs,
       kUnits,
       {ws_orgs("DeleteBatch")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) {
         // One organisation goes as a single delete, two as a batch.
         return delete_selection(t, s, orgs_page(s), std::vector<std::string>{"7707083893", "7710140679"});
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       orgs_busy},
      {"Organisations: add a phone",
       kOrgs,
       kUnits,
       {ws_orgs("CreatePhone")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_contacts"); },
       [](DialogSweep& t) { return fill_and_save(t, {"+7 900 123-45-67"}); },
       orgs_busy},
      {"Organisations: add an e-mail",
       kOrgs,
       kUnits,
       {ws_orgs("CreateEmail")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_emails"); },
       [](DialogSweep& t) { return fill_and_save(t, {"office@sber.ru"}); },
       orgs_busy},
      {"Organisations: add a branch",
       kOrgs,
       kUnits,
       {ws_orgs("CreateBranch")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_branches"); },
       [](DialogSweep& t) { return fill_and_save(t, {"770701001"}); },
       orgs_busy},
      {"Organisations: add a bank account",
       kOrgs,
       kUnits,
       {ws_orgs("CreateBankAccount")},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_bank_accounts"); },
       [](DialogSweep& t) { return fill_and_save(t, {"40702810900000000001"}); },
       orgs_busy},
      {"Reports: a launch over a period",
       kReports,
       kUnits,
       {"/quenlo.WsReportsService/GetUserActivity"},
       script_reference,
       [](DialogSweep& t, Gtk::Widget& s) { return launch_report(t, s, "rpt_item_user_activity_title"); },
       apply_period,
       reports_busy},
      {"Documents of a journal entry: rename",
       kJournal,
       kUnits,
       {documents("UpdateFilename")},
       script_documents,
       [](DialogSweep& t, Gtk::Widget& s) { return press_tile(t, s, &app::DocumentTileButtons::rename); },
       [](DialogSweep& t) {
         auto entries = t.dialog_entries();
         if (entries.empty()) return false;
         entries.front()->set_text("Invoice 2");
         return t.press(DialogSweep::text("save"));
       },
       journal_busy},
      {"Documents of a journal entry: delete",
       kJournal,
       kOrgs,
       {documents("Delete")},
       script_documents,
       [](DialogSweep& t, Gtk::Widget& s) { return press_tile(t, s, &app::DocumentTileButtons::remove); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       journal_busy},
      {"Documents of a journal entry: attach",
       kJournal,
       kReports,
       {documents("Upload")},
       script_documents,
       [](DialogSweep& t, Gtk::Widget& s) { return open_documents(t, s) != nullptr; },
       attach_file,
       journal_busy},
  };
  return all;
}

TEST_P(WorkspaceDialogs, EveryDialogsCallEndsInItsControllerAndLeavesTheScreenIdle) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  for (const SubmittingDialog& dialog : cases()) run(dialog, GetParam());
  EXPECT_EQ(dialogs_run(), cases().size());
}

INSTANTIATE_TEST_SUITE_P(Passes, WorkspaceDialogs,
                         ::testing::Values(SweepPass::same_screen_again, SweepPass::another_screen),
                         [](const auto& info) {
                           return info.param == SweepPass::same_screen_again ? std::string("same_screen")
                                                                             : std::string("elsewhere");
                         });

}  // namespace
