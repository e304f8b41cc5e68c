// The sweep's workspace dialogs (tests/ui/lifetimes/dialog_sweep.h): the
// user's workspace list (creating, joining, the workspace card with its
// save, plan change, ownership, people and invoice dialogs, and the block,
// restore and delete confirmations); inside the workspace its units and
// organisations (create, copy, edit, delete), a report's launch, and the
// documents dialog of a journal entry (attach, rename, delete).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/validators/phone_utils.h"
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
#include "quenlo/auth.pb.h"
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
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/billing_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/documents_sweep_parts.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/lifetimes/reports_sweep_parts.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::changing;
using test::DialogSweep;
using test::reading;
using test::showing;
using test::showing_nothing;
using test::SubmittingDialog;
using test::SweepPass;
using namespace test::reference_sweep;
using namespace test::billing_sweep;
using namespace test::documents_sweep;
using namespace test::reports_sweep;

// The routes the cases below are built from. Each case names two of them: the screen it works on
// first, then a different one. Cases on the workspace list always pair it with the converter,
// which is outside any workspace; cases inside a workspace pair their screen with another screen
// of that workspace.
constexpr const char* kList = "/app/workspace/list";
constexpr const char* kConverter = "/app/tools/ombrel-converter";
constexpr const char* kUnits = "/app/ws/units";
constexpr const char* kOrgs = "/app/ws/orgs";
constexpr const char* kReports = "/app/ws/reports";
constexpr const char* kJournal = "/app/ws/journal";

// Builds the full gRPC method path from the bare method name, so "Update" becomes the service
// prefix followed by "Update". The scripted replies and the case table both go through it, so a
// reply and the case that waits for the call can't differ in spelling.
std::string workspaces(const char* name) {
  return std::string("/quenlo.WorkspaceService/") + name;
}

std::string billing(const char* name) {
  return std::string("/quenlo.BillingService/") + name;
}

// Opens one of the card's list dialogs by its button.
bool open_from_card(DialogSweep& t, Gtk::Widget& screen, const char* key) {
  // The call must stay qualified. This function hides the two-argument one of the same name,
  // because names brought in by a using-directive rank behind those declared in this namespace.
  // The && also fixes the order: the card has to be open before its button can be pressed.
  return open_card(t, screen) && test::billing_sweep::open_from_card(t, key);
}

// Submits the card with a changed name. "Site 8" has to differ from the "Site 7" that
// WorkspaceState::reset() gives w1 and has to match the name the case then looks for; otherwise
// the check would pass without the change or fail despite it.
bool save_card(DialogSweep& t) {
  app::WorkspaceEditCard* card = on_top<app::WorkspaceEditCard>(t);
  if (!card) return false;
  card->name_field().entry().set_text("Site 8");
  return t.press(DialogSweep::text("save"));
}

// Opens the add form over the member list and submits it. The form is looked up only after the
// press, since it doesn't exist before. True means the save button was clicked, not that the
// server has answered; a missing button or form gives false.
bool add_member(DialogSweep& t) {
  if (!t.press(DialogSweep::text("add"))) return false;
  app::MemberAddForm* form = on_top<app::MemberAddForm>(t);
  if (!form) return false;
  form->email_field().entry().set_text("boris@mail.ru");
  // The role is ticked only if the form offers one at index 1. Its absence doesn't fail the step,
  // because the case checks the member count, not the roles.
  if (auto* editor = form->roles().check_of(1)) editor->set_active(true);
  test::click_button(form->save_button());
  return true;
}

// The card of member "boris@mail.ru" from the card's member list.
bool open_member(DialogSweep& t, Gtk::Widget& screen) {
  // The three parts run left to right and stop at the first that fails: the card's member list,
  // the click on the member's line, then proof that the roles box is what is now on top.
  // member_owner and remove_member both start from that state.
  return open_from_card(t, screen, "workspace_members_btn") && click_text(t, "boris@mail.ru") &&
         on_top<app::AclRolesSelectorBox>(t) != nullptr;
}

// Works on the dialog open_member left on top. Unlike add_member, a missing box fails the step
// here, because ticking that role is the whole change this case submits.
bool member_owner(DialogSweep& t) {
  app::AclRolesSelectorBox* roles = on_top<app::AclRolesSelectorBox>(t);
  if (!roles || !roles->check_of(3)) return false;
  test::click_button(*roles->check_of(3));
  return t.press(DialogSweep::text("save"));
}

// Two dialogs take part. After the remove button, the step waits until the roles box is no longer
// in the top dialog, so that "OK" is pressed in the confirmation and not looked for in the
// member's card. If the box stays on top for kComesWithin, the step fails.
bool remove_member(DialogSweep& t) {
  if (!t.press(DialogSweep::text("workspace_member_remove"))) return false;
  return test::run_until([&] { return top_of<app::AclRolesSelectorBox>(t) == nullptr; },
                         test::kComesWithin) &&
         t.press(DialogSweep::text("OK"));
}

// Deactivates the listed invitation from its card, once confirmed.
bool deactivate_invite(DialogSweep& t) {
  // The invitation is found by the text shown in the list, which is a shortened token ending in an
  // ellipsis character. A change in how the list cuts tokens means changing this string too.
  if (!click_text(t, "tok-0123456789abcdef…")) return false;
  // Counted before the press, so that the confirmation shows up as growth. Counted afterwards, it
  // could already include the confirmation, and the wait for a larger number would run out.
  const std::size_t open = t.dialogs().size();
  if (!t.press(DialogSweep::text("workspace_invite_deactivate"))) return false;
  return test::run_until([&] { return t.dialogs().size() > open; }, test::kComesWithin) &&
         t.press(DialogSweep::text("OK"));
}

// Follows the same path as add_member: open the form, tick the role if it is offered, fill the
// field, click save. It returns once the click is made and leaves waiting for the answer to the
// sweep.
bool create_invite(DialogSweep& t) {
  if (!t.press(DialogSweep::text("add"))) return false;
  app::InviteCreateForm* form = on_top<app::InviteCreateForm>(t);
  if (!form) return false;
  if (auto* editor = form->roles().check_of(1)) editor->set_active(true);
  form->max_uses_field().entry().set_text("5");
  test::click_button(form->save_button());
  return true;
}

// Fills the first entry of the open dialog and presses the button with the given text key. The
// restore case passes its reason through it and the join case its invitation token, so it relies
// only on the wanted field coming first. A dialog without entries gives false.
bool reason(DialogSweep& t, const char* text, const char* submit_key) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.front()->set_text(text);
  return t.press(DialogSweep::text(submit_key));
}

// Opens the create or the join dialog through the floating button. The first parameter is unused
// and is there so the call looks like the other opening steps.
bool open_fab(DialogSweep&, Gtk::Widget& screen, bool create) {
  app::WorkspacesFab& fab = list_screen(screen).fab();
  test::click_button(fab.main_button());
  Gtk::Button& entry = create ? fab.create_button() : fab.join_button();
  // The entries appear only after the main button is clicked, so the wanted one is clicked once it
  // is both mapped and marked visible by its parent. An entry that doesn't appear within
  // kComesWithin fails the step instead of being clicked while hidden.
  if (!test::run_until([&] { return entry.get_mapped() && entry.get_child_visible(); }, test::kComesWithin))
    return false;
  test::click_button(entry);
  return true;
}

// --- inside the workspace ------------------------------------------------------

// --- the documents of a journal entry ---------------------------------------------

// The journal's entry j1 listed, counting `count` documents in its row.
test::admin_sweep::Shown documents_counted(std::size_t count) {
  // The count is captured by value because the returned check runs long after this call has ended.
  // An empty string means the check passed; other text is the complaint. The cast is to a
  // reference, so a screen of another type throws std::bad_cast instead of giving a complaint.
  return [count](DialogSweep&, Gtk::Widget& screen) -> std::string {
    auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
    // The entry is looked for twice, in the controller and as a cell of the table, so data that
    // loaded but was never drawn counts as not listed. Only then is the count compared: 0 is
    // expected after the delete case and 2 after the attach case.
    const app::StockJournalFull* entry = page.controller().find("j1");
    if (!entry || !test::table_cell(page.table_box().table(), "j1", "product_name"))
      return "j1 is not listed";
    if (entry->documents.size() == count) return "";
    return "j1 counts " + std::to_string(entry->documents.size()) + " documents, not " +
           std::to_string(count);
  };
}

// Passed to the journal cases as their busy check. An empty result means no entry is still marked
// busy, so a mark that outlives its request comes back as text.
std::string journal_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
  std::string out;
  if (page.controller().any_busy()) out += "a journal entry is marked busy; ";
  return out;
}

// --- the workspace list as the server keeps it ------------------------------------

// The user's workspaces as the stand-in server keeps them: the list answers
// what its answered changes made of them (a held change is made when it is
// released; a refused one makes nothing). Each case starts afresh.
class WorkspaceState {
 public:
  struct Row {
    // Rows are written as brace lists, so the order of these fields matters: id, name, owner,
    // deleted, then the plan. Inserting a field in the middle would shift the values in reset()
    // and in the CreateAndConnect reply.
    std::string id, name, owner;
    bool deleted = false;
    std::string plan_id, plan_name;  // none: no plan
    // Derived from owner, which must stay declared above it, since members are initialised in
    // order of declaration. A row made with only three values still gets an address that belongs
    // to its owner.
    std::string owner_email = owner + "@quenlo.test";
    // The starting count that the member cases reckon from: adding one must show 4, removing one
    // must show 2.
    std::int64_t members = 3;
  };
  // One instance for the whole process, created on first use. The reply handlers capture nothing
  // and reach it through this function. Because it outlives a single case, changes would leak into
  // the next one without reset().
  static WorkspaceState& the() {
    static WorkspaceState state;
    return state;
  }
  // Replaces all rows, so a w5 created earlier disappears and a deleted w1 returns. The cases
  // depend on these values: w1 is the workspace they change, and w4 starts blocked so that it can
  // be restored.
  void reset() {
    std::lock_guard lock(mutex_);
    rows_ = {{"w1", "Site 7", "u1", false, "p1", "Start"},
             {"w2", "Depot North", "u2"},
             {"w4", "Old Yard", "u1", true}};
  }
  // The list as script_workspaces answers it: the user owns w1 (on "Start")
  // and the blocked w4.
  quenlo::ListWorkspacesDetailResponse list() {
    // The lock is held while the whole answer is built, so the reply shows the rows at one moment
    // and never half of a change.
    std::lock_guard lock(mutex_);
    quenlo::ListWorkspacesDetailResponse out;
    for (const Row& row : rows_) {
      auto* d = out.add_workspaces();
      *d = test::road_workspace(row.id, row.name, row.owner);
      // These setters must come after the assignment from road_workspace, which replaces the
      // entire message and would wipe anything set earlier.
      d->mutable_workspace()->set_is_delete(row.deleted);
      d->set_owner_email(row.owner_email);
      d->set_members_total(row.members);
      // A row with an empty plan_id leaves the plan field unset instead of sending a plan with
      // empty values. Only w1 starts with a plan.
      if (!row.plan_id.empty()) *d->mutable_plan() = plan(row.plan_id, row.plan_name);
      // The shift is done in 64 bits to suit the field and gives 8, that is bit 3 alone. Only w1
      // gets it; w4 has the same owner but is sent without it.
      if (row.id == "w1") d->set_caller_acl(std::int64_t{1} << 3);
    }
    // Everything fits on one page whatever page was asked for, and the total follows the rows: 3
    // after reset(), 4 once a workspace is created, 2 once one is deleted.
    out.set_total(out.workspaces_size());
    out.set_page(1);
    out.set_total_pages(1);
    return out;
  }
  // Ids must be unique, because the name is moved into the matching row and a second match would
  // receive an emptied string. An unknown id changes nothing.
  void rename(const std::string& id, std::string name) {
    std::lock_guard lock(mutex_);
    for (Row& row : rows_)
      if (row.id == id) row.name = std::move(name);
  }
  // Only flips the mark. The row stays in the list, which is how a blocked workspace differs from
  // one taken out by remove().
  void set_deleted(const std::string& id, bool deleted) {
    std::lock_guard lock(mutex_);
    for (Row& row : rows_)
      if (row.id == id) row.deleted = deleted;
  }
  // Takes the row out altogether, so the next list() no longer mentions it. An id that isn't there
  // is simply ignored.
  void remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::erase_if(rows_, [&](const Row& row) { return row.id == id; });
  }
  void add(Row row) {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  // Changes the row `id` as `change` does.
  template <typename Change>
  void change(const std::string& id, Change change) {
    // The callback runs with the mutex held. It may touch the row it is given but must not call
    // another method of this class, since std::mutex can't be locked again by the thread that
    // holds it. Inside the loop, "change" is the parameter, not this method.
    std::lock_guard lock(mutex_);
    for (Row& row : rows_)
      if (row.id == id) change(row);
  }

 private:
  // Guards rows_. Each public method that touches the rows takes it, and list() hands out a
  // message of its own, so no reference to a row is returned to a caller.
  std::mutex mutex_;
  std::vector<Row> rows_;
};

// script_workspaces, with the list and its row changes following WorkspaceState.
void script_workspace_list(DialogSweep& t) {
  // The general script goes in first, and the replies below are laid over it for the list and for
  // the calls that alter its rows. Calls not named here keep what script_workspaces gave them.
  script_workspaces(t);
  WorkspaceState::the().reset();
  auto& s = t.grpc();
  // The answer is built when the call arrives, not when the script is set up. That is why a list
  // fetched again after a change shows the change.
  s.respond(workspaces("ListPaginated"),
            [](const test::CapturedCall&) { return test::ok(WorkspaceState::the().list()); });
  // The stored name is taken from the request, not from a constant. If the card sent the wrong id
  // or the old name, the list would go on showing it and the case would fail.
  s.respond(workspaces("Update"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::UpdateWorkspaceRequest>();
    WorkspaceState::the().rename(request.workspace_id(), request.name());
    return test::ok(quenlo::MessageResponse());
  });
  // Blocks by marking the row, after which the list sends it with is_delete set. UnDelete below is
  // the reverse; it reads only the workspace id, so the reason typed into the dialog has no effect
  // on the row.
  s.respond(workspaces("SetDelete"), [](const test::CapturedCall& call) {
    WorkspaceState::the().set_deleted(call.request<quenlo::SetDeleteWorkspaceRequest>().workspace_id(), true);
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(workspaces("UnDelete"), [](const test::CapturedCall& call) {
    WorkspaceState::the().set_deleted(call.request<quenlo::UnDeleteWorkspaceRequest>().workspace_id(), false);
    return test::ok(quenlo::MessageResponse());
  });
  // Unlike SetDelete, this removes the row, which is what workspace_gone later looks for.
  s.respond(workspaces("Delete"), [](const test::CapturedCall& call) {
    WorkspaceState::the().remove(call.request<quenlo::DeleteWorkspaceRequest>().workspace_id());
    return test::ok(quenlo::MessageResponse());
  });
  // The plans are "Start" (p1) and "Pro" (p2); the open invoice pays for Pro.
  s.respond(billing("ChangePlan"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ChangePlanRequest>();
    // Capturing the request by reference is sound here because change() runs the callback before
    // it returns and doesn't keep it.
    WorkspaceState::the().change(request.workspace_id(), [&](WorkspaceState::Row& row) {
      row.plan_id = request.plan_id();
      // The request carries only the plan's id, so the name shown in the list is worked out here:
      // "p2" becomes "Pro", and any other id becomes "Start".
      row.plan_name = request.plan_id() == "p2" ? "Pro" : "Start";
    });
    return test::ok(quenlo::PlanChangeResponse());
  });
  // The request isn't read: whichever invoice is paid, w1 moves to Pro. This gives the payment a
  // visible result in the list, the same one the plan change case looks for.
  s.respond(billing("PayInvoice"), [](const test::CapturedCall&) {
    WorkspaceState::the().change("w1", [](WorkspaceState::Row& row) {
      row.plan_id = "p2";
      row.plan_name = "Pro";
    });
    quenlo::InvoiceResponse paid;
    paid.mutable_invoice()->set_id("inv1");
    paid.mutable_invoice()->set_status("paid");
    return test::ok(paid);
  });
  // Only the e-mail changes, and row.owner keeps the old id. The list's owner column is checked by
  // e-mail, so that is enough for the case, but a check on the owner's id would still find u1.
  s.respond(workspaces("TransferOwnership"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::TransferOwnershipRequest>();
    WorkspaceState::the().change(request.workspace_id(), [&](WorkspaceState::Row& row) {
      row.owner_email = request.new_owner_email();
    });
    return test::ok(quenlo::MessageResponse());
  });
  // Adds one to the count of the workspace named in the request, taking w1 from 3 to 4. The e-mail
  // and roles are not kept.
  s.respond(workspaces("AddMemberByEmail"), [](const test::CapturedCall& call) {
    WorkspaceState::the().change(call.request<quenlo::AddMemberByEmailRequest>().workspace_id(),
                                 [](WorkspaceState::Row& row) { ++row.members; });
    return test::ok(quenlo::MessageResponse());
  });
  // The counterpart of the reply above, taking w1 from 3 to 2.
  s.respond(workspaces("RemoveMember"), [](const test::CapturedCall& call) {
    WorkspaceState::the().change(call.request<quenlo::RemoveMemberRequest>().workspace_id(),
                                 [](WorkspaceState::Row& row) { --row.members; });
    return test::ok(quenlo::MessageResponse());
  });
  // The new row takes its name from the request and defaults for the rest: not blocked, no plan, 3
  // members. The fixed id w5 is the one the create case looks for. The reply itself carries only a
  // token pair, so the list learns of the workspace from its next fetch.
  s.respond(workspaces("CreateAndConnect"), [](const test::CapturedCall& call) {
    WorkspaceState::the().add({"w5", call.request<quenlo::CreateWorkspaceRequest>().name(), "u1"});
    quenlo::TokenPairResponse pair;
    pair.set_access_token("ws-access");
    pair.set_refresh_token("ws-refresh");
    return test::ok(pair);
  });
}

// --- what the list shows of an answered change ------------------------------------

// The workspace `id` as the list on screen shows it: its row among the
// controller's and in the grid (either may be missing).
struct ShownWorkspace {
  // A borrowed pointer, while the grid row beside it is a copy. The checks read both straight away
  // and keep neither.
  const app::WorkspaceDetail* detail = nullptr;
  std::optional<app::TableRow> row;
};
// Collects both views of one workspace. No value at all means the list can't be judged yet; a
// value with empty parts means the list has loaded and the workspace is missing from it.
std::optional<ShownWorkspace> shown_workspace(Gtk::Widget& screen, const std::string& id) {
  auto* list = dynamic_cast<app::WorkspaceListScreen*>(&screen);
  // This distinction matters most to workspace_gone: without it, a list still loading, and so
  // empty, would pass as proof that the workspace was deleted. The pointer cast lets another
  // screen give "not shown" instead of throwing.
  if (!list || list->controller().loading()) return std::nullopt;
  ShownWorkspace out;
  for (const app::WorkspaceDetail& d : list->controller().visible_workspaces())
    if (d.workspace.id == id) out.detail = &d;
  // The grid's rows are matched by key, which is the workspace's id. Reading the grid as well as
  // the controller catches a change that reached the data but not the table.
  const auto& grid = list->page().table_box().table().model().grid();
  for (std::size_t i = 0; i < grid.row_count(); ++i)
    if (grid.row(i).key == id) out.row = grid.row(i);
  return out;
}

const std::string kListNotLoaded = "the list is loading or not shown; ";

// The controller's name must match exactly, while the cell only has to begin with it. For "Site
// 8", a cell reading "Site 8" plus a number passes and "Site 7" fails. A cell shorter than the
// name fails too, as substr stops at its end.
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_named(std::string id, std::string name) {
  return [id, name](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_workspace(s, id);
    if (!shown) return kListNotLoaded;
    if (!shown->detail || !shown->row) return id + " is not listed; ";
    // The row's name may carry the workspace's public number after it.
    if (shown->detail->workspace.name != name || shown->row->text("name").substr(0, name.size()) != name)
      return id + " keeps its old name, not " + name + "; ";
    return "";
  };
}

// The workspace `id` shown blocked (deleted, restorable), or not.
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_blocked(std::string id, bool blocked) {
  // The flag in the data and the mark in the status cell must both equal what is expected, so a
  // row whose flag changed but whose cell was not redrawn still gives a complaint. The same check
  // serves blocking (true) and restoring (false).
  return [id, blocked](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_workspace(s, id);
    if (!shown) return kListNotLoaded;
    if (!shown->detail || !shown->row) return id + " is not listed; ";
    // The cell counts as marked if "deleted" occurs anywhere in its text, so other words around it
    // do no harm.
    const bool marked = shown->row->text("status").find("deleted") != std::string_view::npos;
    if (shown->detail->workspace.is_delete != blocked || marked != blocked)
      return id + (blocked ? " is not shown blocked; " : " is still shown blocked; ");
    return "";
  };
}

// The workspace `id`'s row as the list shows it, the cell `field` reading
// `text` both in the controller's row (`of`) and on the grid.
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_shows(
    std::string id, std::string field, std::string text,
    std::function<std::string(const app::WorkspaceDetail&)> of) {
  // Everything is captured by value, as the check outlives the call that made it. Both sides are
  // compared with the exact text, unlike the prefix match for names. The complaint quotes the
  // grid's cell, not the controller's value.
  return [id, field, text, of](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_workspace(s, id);
    if (!shown) return kListNotLoaded;
    if (!shown->detail || !shown->row) return id + " is not listed; ";
    if (of(*shown->detail) != text || shown->row->text(field) != text)
      return id + "'s " + field + " shows " + std::string(shown->row->text(field)) + ", not " + text + "; ";
    return "";
  };
}

// A workspace without a plan reads as "-" on the controller's side, so checking for no plan would
// mean passing "-" as the name.
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_plan(std::string id, std::string name) {
  return workspace_shows(id, "tariff", name, [](const app::WorkspaceDetail& d) {
    return d.plan ? d.plan->name : std::string("-");
  });
}

std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_owner(std::string id, std::string email) {
  return workspace_shows(id, "owner_email", email,
                         [](const app::WorkspaceDetail& d) { return d.owner_email; });
}

// The count is compared as text, because that is what the cell holds: 4 becomes "4".
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_members(std::string id, int count) {
  return workspace_shows(id, "member_count", std::to_string(count),
                         [](const app::WorkspaceDetail& d) { return std::to_string(d.members_total); });
}

// The reverse of the other checks: being found in either place is a failure, so a row left on the
// grid after the controller dropped it is reported.
std::function<std::string(DialogSweep&, Gtk::Widget&)> workspace_gone(std::string id) {
  return [id](DialogSweep&, Gtk::Widget& s) -> std::string {
    auto shown = shown_workspace(s, id);
    if (!shown) return kListNotLoaded;
    if (shown->detail || shown->row) return "the deleted " + id + " is still listed; ";
    return "";
  };
}

// The journal's row counts its entry's documents; their names show only in
// the documents dialog.
constexpr const char* kDocumentNamesOnlyInTheirDialog =
    "a document's name shows only in its entry's documents dialog, closed with it (the journal's row "
    "counts the documents, naming none)";

// Adds nothing to DialogSweep except the parameter, a SweepPass, which gtest hands to each run of
// a test.
class WorkspaceDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

// The table of cases, built on first use and then shared. Each entry is positional: title, the
// screen's route, a second route, the calls it makes, the script, the step that opens the dialog,
// the step that submits it and the busy check. showing() adds a check of the screen afterwards;
// showing_nothing() gives the reason there is none.
const test::SweepCases& cases() {
  static const test::SweepCases all = {
      showing({"Workspace card: save",
               kList,
               kConverter,
               {workspaces("Update")},
               script_workspace_list,
               open_card,
               save_card,
               list_busy},
              workspace_named("w1", "Site 8")),
      showing({"Workspace card: a plan change",
               kList,
               kConverter,
               {billing("ChangePlan")},
               script_workspace_list,
               open_card,
               change_plan,
               list_busy},
              workspace_plan("w1", "Pro")),
      showing({"Workspace card: ownership transfer",
               kList,
               kConverter,
               {workspaces("TransferOwnership")},
               script_workspace_list,
               open_card,
               transfer,
               list_busy},
              workspace_owner("w1", "boris@mail.ru")),
      showing({"Workspace card: add a member",
               kList,
               kConverter,
               {workspaces("AddMemberByEmail")},
               script_workspace_list,
               [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_members_btn"); },
               add_member,
               list_busy},
              workspace_members("w1", 4)),
      showing_nothing({"Workspace card: a member's roles",
                       kList,
                       kConverter,
                       {workspaces("UpdateMemberACL")},
                       script_workspaces,
                       open_member,
                       member_owner,
                       list_busy},
                      "a member's roles show only in the card's member list, closed with the card"),
      showing({"Workspace card: remove a member",
               kList,
               kConverter,
               {workspaces("RemoveMember")},
               script_workspace_list,
               open_member,
               remove_member,
               list_busy},
              workspace_members("w1", 2)),
      showing_nothing(
          {"Workspace card: an invitation",
           kList,
           kConverter,
           {workspaces("CreateInvite")},
           script_workspaces,
           [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invitations_btn"); },
           create_invite,
           list_busy},
          "the invitations show only in the card's invitation list, closed with the card"),
      showing_nothing(
          {"Workspace card: deactivate an invitation",
           kList,
           kConverter,
           {workspaces("DeactivateInvite")},
           script_workspaces,
           [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invitations_btn"); },
           deactivate_invite,
           list_busy},
          "the invitations show only in the card's invitation list, closed with the card"),
      showing({"Workspace card: pay an invoice",
               kList,
               kConverter,
               {billing("PayInvoice")},
               script_workspace_list,
               [](DialogSweep& t, Gtk::Widget& s) { return open_from_card(t, s, "workspace_invoices_btn"); },
               pay_invoice,
               list_busy},
              workspace_plan("w1", "Pro")),
      showing({"Workspaces: block",
               kList,
               kConverter,
               {workspaces("SetDelete")},
               script_workspace_list,
               [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w1", "workspace_block_title"); },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               list_busy},
              workspace_blocked("w1", true)),
      showing(
          {"Workspaces: restore",
           kList,
           kConverter,
           {workspaces("UnDelete")},
           script_workspace_list,
           [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w4", "workspace_unblock_title"); },
           [](DialogSweep& t) { return reason(t, "Paid up", "workspace_unblock_btn"); },
           list_busy},
          workspace_blocked("w4", false)),
      showing({"Workspaces: delete",
               kList,
               kConverter,
               {workspaces("Delete")},
               script_workspace_list,
               [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w1", "workspace_delete_title"); },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               list_busy},
              workspace_gone("w1")),
      showing({"Workspaces: create",
               kList,
               kConverter,
               {workspaces("CreateAndConnect")},
               script_workspace_list,
               [](DialogSweep& t, Gtk::Widget& s) { return open_fab(t, s, true); },
               [](DialogSweep& t) {
                 // The name typed here travels in the request to WorkspaceState::add() and back
                 // through the list, so it must equal the one given to workspace_named for w5.
                 auto entries = t.dialog_entries();
                 if (entries.empty()) return false;
                 entries.front()->set_text("Bridge 12");
                 return t.press(DialogSweep::text("save"));
               },
               list_busy},
              workspace_named("w5", "Bridge 12")),
      showing_nothing(
          {"Workspaces: join by an invitation",
           kList,
           kConverter,
           {workspaces("ConnectByInvite")},
           script_workspaces,
           [](DialogSweep& t, Gtk::Widget& s) { return open_fab(t, s, false); },
           [](DialogSweep& t) { return reason(t, "tok-0123456789abcdefghij", "workspace_join_btn"); },
           list_busy},
          "the invitation has expired, so the answered join is refused and changes nothing (a joined "
          "workspace would take the user off the list, into its warehouses)"),
      showing(
          {"Units: create",
           kUnits,
           kOrgs,
           {ws_units("Create")},
           script_reference,
           [](DialogSweep& t, Gtk::Widget& s) { return units_menu(t, s, &app::UnitListPage::manual_button); },
           [](DialogSweep& t) { return fill_unit(t, "Литр", "л"); },
           units_busy},
          [](DialogSweep&, Gtk::Widget& s) { return units_show(s, 3, "Литр"); }),
      showing({"Units: a copy from the catalogue",
               kUnits,
               kReports,
               {ws_units("Create")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Opening takes two dialogs in this case: the catalogue picker comes first, and
                 // choosing from it leads to the unit's own dialog, which the next step saves. The
                 // picker must have loaded and hold exactly one item before index 0 can be picked.
                 if (!units_menu(t, s, &app::UnitListPage::copy_button)) return false;
                 app::WsCopyUnitPicker* picker = on_top<app::WsCopyUnitPicker>(t);
                 if (!picker ||
                     !test::run_until([&] { return picker->loaded_once() && picker->items().size() == 1u; },
                                      test::kComesWithin))
                   return false;
                 picker->pick(0);
                 // Waits for the picker to leave the top, so that the "save" of the next step
                 // isn't sought in the picker.
                 return test::run_until([&] { return top_of<app::WsCopyUnitPicker>(t) == nullptr; },
                                        test::kComesWithin);
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("save")); },
               units_busy},
              [](DialogSweep&, Gtk::Widget& s) {
                // Named as its dialog offered it: the copy's prefix, then the catalogue's name.
                const std::string copy = DialogSweep::text("admin_unit_copy_prefix") + " Тонна";
                // The copy is looked for under id 3, like the unit from the create case. The
                // string is kept in a local variable so that the pointer from c_str() stays valid
                // throughout the call.
                return units_show(s, 3, copy.c_str());
              }),
      test::signing_out(showing({"Units: edit",
               kUnits,
               kOrgs,
               {ws_units("Update")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Edits whichever unit is listed first, while the check looks at id 1, so the
                 // scripted list has to begin with that unit. This is the one case wrapped in
                 // signing_out.
                 return press_first_row(t, s, units_page(s).table_box().table(), "admin_action_edit");
               },
               [](DialogSweep& t) { return fill_unit(t, "Килограммы", nullptr); },
               units_busy},
              [](DialogSweep&, Gtk::Widget& s) { return units_show(s, 1, "Килограммы"); })),
      showing({"Units: delete",
               kUnits,
               kOrgs,
               {ws_units("Delete")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Also acts on the first row and checks id 1. A null name asks units_show for the
                 // unit's absence, where the edit case passes the name it expects.
                 return press_first_row(t, s, units_page(s).table_box().table(), "admin_action_delete");
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               units_busy},
              [](DialogSweep&, Gtk::Widget& s) { return units_show(s, 1, nullptr); }),
      showing({"Units: delete the selection",
               kUnits,
               kOrgs,
               {ws_units("DeleteBatch")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Two units are selected because the case waits for the batch call. The check
                 // looks at id 2, the second of them, so removing only the first would not pass.
                 return delete_selection(t, s, units_page(s), std::vector<std::int32_t>{1, 2});
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               units_busy},
              [](DialogSweep&, Gtk::Widget& s) { return units_show(s, 2, nullptr); }),
      showing({"Organisations: a copy by taxpayer number",
               kOrgs,
               kUnits,
               {ws_orgs("CopyGlobal")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // Adding needs no row, so this step settles the screen itself before it clicks.
                 // It returns true without confirming that a dialog opened; copy_org is the step
                 // that then works in it.
                 t.settled(s);
                 test::click_button(orgs_page(s).add_button());
                 return true;
               },
               copy_org,
               orgs_busy},
              [](DialogSweep&, Gtk::Widget& s) { return orgs_show(s, "7736050003", "Gazprom"); }),
      showing({"Organisations: edit",
               kOrgs,
               kUnits,
               {ws_orgs("Update")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // As with units, the first row is edited and the check names a fixed taxpayer
                 // number, so that organisation must come first in the scripted list.
                 return press_first_row(t, s, orgs_page(s).table_box().table(), "admin_action_edit");
               },
               edit_org,
               orgs_busy},
              [](DialogSweep&, Gtk::Widget& s) { return orgs_show(s, "7707083893", "Sberbank PJSC"); }),
      showing({"Organisations: delete",
               kOrgs,
               kReports,
               {ws_orgs("Delete")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // The check passes a null name for the same organisation the edit case uses,
                 // meaning that it should no longer be listed.
                 return press_first_row(t, s, orgs_page(s).table_box().table(), "admin_action_delete");
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               orgs_busy},
              [](DialogSweep&, Gtk::Widget& s) { return orgs_show(s, "7707083893", nullptr); }),
      showing({"Organisations: delete the selection",
               kOrgs,
               kUnits,
               {ws_orgs("DeleteBatch")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // One organisation goes as a single delete, two as a batch.
                 return delete_selection(t, s, orgs_page(s),
                                         std::vector<std::string>{"7707083893", "7710140679"});
               },
               [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
               orgs_busy},
              [](DialogSweep&, Gtk::Widget& s) { return orgs_show(s, "7710140679", nullptr); }),
      showing(
          changing({"Organisations: add a phone",
                    kOrgs,
                    kUnits,
                    {ws_orgs("CreatePhone")},
                    script_reference,
                    [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_contacts"); },
                    [](DialogSweep& t) { return fill_and_save(t, {"+7 900 123-45-67"}); },
                    orgs_busy},
                   "change_org_phone_save"),
          org_shows(
              "7707083893", "phones", app::PhoneUtils::to_display_format("+7 900 123-45-67"),
              [](const app::Org& o) { return app::PhoneUtils::to_display_format(first_of(o.phones)); })),
      showing(changing({"Organisations: add an e-mail",
                        kOrgs,
                        kUnits,
                        {ws_orgs("CreateEmail")},
                        script_reference,
                        [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_emails"); },
                        [](DialogSweep& t) { return fill_and_save(t, {"office@sber.ru"}); },
                        orgs_busy},
                       "change_org_email_save"),
              org_shows("7707083893", "emails", "office@sber.ru",
                        [](const app::Org& o) { return first_of(o.emails); })),
      showing({"Organisations: add a branch",
               kOrgs,
               kUnits,
               {ws_orgs("CreateBranch")},
               script_reference,
               [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_branches"); },
               [](DialogSweep& t) { return fill_and_save(t, {"770701001"}); },
               orgs_busy},
              org_shows("7707083893", "branches", "1",
                        [](const app::Org& o) { return std::to_string(o.branch_count.value_or(0)); })),
      showing_nothing(
          {"Organisations: add a bank account",
           kOrgs,
           kUnits,
           {ws_orgs("CreateBankAccount")},
           script_reference,
           [](DialogSweep& t, Gtk::Widget& s) { return org_add_form(t, s, "admin_org_bank_accounts"); },
           [](DialogSweep& t) { return fill_and_save(t, {"40702810900000000001"}); },
           orgs_busy},
          "an organisation's bank accounts show only in its bank-account list, closed with its card"),
      showing_nothing(reading({"Reports: a launch over a period",
                               kReports,
                               kUnits,
                               {"/quenlo.WsReportsService/GetUserActivity"},
                               script_reference,
                               [](DialogSweep& t, Gtk::Widget& s) {
                                 // Launches one report by its title key, and apply_period then
                                 // submits its dialog. The call only reads, hence the reading()
                                 // wrapper and no check of the screen behind.
                                 return launch_report(t, s, "rpt_item_user_activity_title");
                               },
                               apply_period,
                               reports_busy}),
                      "a report changes nothing: its figures show only in its own dialog"),
      showing_nothing(
          {"Documents of a journal entry: rename",
           kJournal,
           kUnits,
           {documents("UpdateFilename")},
           script_documents,
           [](DialogSweep& t, Gtk::Widget& s) { return press_tile(t, s, &app::DocumentTileButtons::rename); },
           [](DialogSweep& t) {
             // Only the request and the busy mark are exercised here, since the new name can't be
             // seen on the journal screen. The name field must be the first entry of the dialog.
             auto entries = t.dialog_entries();
             if (entries.empty()) return false;
             entries.front()->set_text("Invoice 2");
             return t.press(DialogSweep::text("save"));
           },
           journal_busy},
          kDocumentNamesOnlyInTheirDialog),
      showing(
          {"Documents of a journal entry: delete",
           kJournal,
           kOrgs,
           {documents("Delete")},
           script_documents,
           [](DialogSweep& t, Gtk::Widget& s) { return press_tile(t, s, &app::DocumentTileButtons::remove); },
           [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
           journal_busy},
          documents_counted(0)),
      showing({"Documents of a journal entry: attach",
               kJournal,
               kReports,
               {documents("Upload")},
               script_documents,
               [](DialogSweep& t, Gtk::Widget& s) { return open_documents(t, s) != nullptr; },
               attach_file,
               journal_busy},
              documents_counted(2)),
  };
  return all;
}

// Nothing else in this file calls cases(), so its name and return type should be kept when the
// table is changed. Both sweeps are set up on the one fixture and belong after it and the table.
QUENLO_DIALOG_SWEEP(WorkspaceDialogs);
QUENLO_TAB_SWEEP(WorkspaceDialogs)

}  // namespace
