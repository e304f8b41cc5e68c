// The sweep's money dialogs (tests/ui/lifetimes/dialog_sweep.h): the
// administrators' workspace card (a plan set, an invoice paid, the billing
// hold, the refund of the frozen amount and the release), the promo codes
// switched one by one or as a selection, the tariffs activated and their
// changes deleted or edited, a plan deleted or deactivated through its card;
// on the user's own list the payment of the invoice a plan change produced,
// and the refund statement confirmed before a plan change, an ownership
// transfer and a block.
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>

#include "app/helpers/widgets/broadcast_form_look.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/billing_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using namespace test::admin_sweep;
using namespace test::billing_sweep;
using test::changing;
using test::DialogSweep;
using test::showing;
using test::showing_nothing;
using test::SubmittingDialog;
using test::SweepPass;
using test::admin_sweep::CaseCalls;
using test::admin_sweep::row_text;
using test::reference_sweep::on_top;
using test::reference_sweep::top_of;

// Runs the money dialogs through a table of cases. A case names its routes, the calls it expects,
// a script that sets the server's replies, a step that opens the dialog, a step that submits it
// where one is needed, and a probe for leftover busy state. The scripted workspace and plan lists
// are recomputed on each request from the calls the case has had answered, so a row check reads
// the effect of the dialog's own request. Cases whose result no list shows carry a sentence giving
// the reason instead of a row check.
constexpr const char* kAdminList = "/app/admin/workspace_list";
constexpr const char* kPromos = "/app/admin/promo";
constexpr const char* kTariffs = "/app/admin/tariffs";
constexpr const char* kUserList = "/app/workspace/list";
constexpr const char* kConverter = "/app/tools/ombrel-converter";

// --- the administrators' workspace card --------------------------------------

quenlo::AdminBillingCard billing_card() {
  // These values tie several steps together: "w1" is the row that open_admin_card presses, and 101
  // is the number that MyBillingNumbers returns for it and that open_billing_hold types into the
  // lookup. Change one of them and the others must follow.
  quenlo::AdminBillingCard card;
  card.set_user_public_no(7);
  card.set_workspace_public_no(101);
  card.set_workspace_id("w1");
  card.set_workspace_name("Site 7");
  card.set_owner_email("anna@mail.ru");
  return card;
}

// The administrators' list: "Site 7" (w1) and "Depot North" (w2, inactive),
// on the plan the case's answered assignment set.
void keep_admin_list(DialogSweep& t) {
  // The responder is registered once but its body runs on every list request. A list read before
  // AdminSetPlan is answered shows the plan road_workspace gives; one read afterwards shows "Pro".
  t.grpc().respond(workspaces("ListPaginatedRoot"), [calls = CaseCalls(t)](const test::CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse list;
    *list.add_workspaces() = test::road_workspace("w1", "Site 7", "u1");
    *list.add_workspaces() = test::road_workspace("w2", "Depot North", "u2");
    // Index 1 is the second workspace added, w2, so this has to come after both additions.
    list.mutable_workspaces(1)->mutable_workspace()->set_is_active(false);
    // Replays the answered calls over the fresh list. The row is matched by the id in the request,
    // but the plan written is always p2 "Pro", whichever plan the request names. A case that
    // assigns a different plan needs this changed as well.
    for (const test::CapturedCall& call : calls.answered())
      if (call.path == billing("AdminSetPlan"))
        for (auto& w : *list.mutable_workspaces())
          if (w.workspace().id() == call.request<quenlo::AdminSetPlanRequest>().workspace_id())
            *w.mutable_plan() = test::billing_plan("p2", "Pro", "990.00");
    // The paging fields are derived from the rows, so they must be set after the last row is
    // added: two rows give a total of 2 on a single page.
    list.set_total(list.workspaces_size());
    list.set_page(1);
    list.set_total_pages(1);
    return test::ok(list);
  });
}

// Every administrators' screen answers; the card saves, assigns a plan, and
// looks up, holds, refunds and releases the billing of "Site 7" (number 101).
void script_admin_card(DialogSweep& t) {
  script_admin(t);
  auto& s = t.grpc();
  s.reply(workspaces("Update"), quenlo::MessageResponse());
  s.reply(billing("AdminSetPlan"), quenlo::AdminPlanChangeResponse());
  quenlo::PlanResponse pro;
  *pro.mutable_plan() = test::billing_plan("p2", "Pro", "990.00");
  // The reply is fixed, so "Pro" is returned whatever plan id is asked for.
  s.reply(billing("GetPlan"), pro);
  quenlo::MyBillingNumbersResponse numbers;
  auto* number = numbers.add_workspaces();
  number->set_id("w1");
  number->set_public_no(101);
  s.reply(billing("MyBillingNumbers"), numbers);
  quenlo::LookupAdminBillingResponse found;
  *found.add_cards() = billing_card();
  // Exactly one card is returned because open_billing_hold waits for a card count of 1. A second
  // card here would make that wait run out and the hold, refund and release cases fail while
  // opening.
  s.reply(billing("LookupAdminBilling"), found);
  quenlo::AdminBillingCardResponse one;
  *one.mutable_card() = billing_card();
  script_invoice(t, open_invoice("inv7"));
  // All three actions answer with the same unmodified card, so the reply itself shows no
  // difference between a held, refunded or released workspace. The cases that use them are
  // therefore declared with kBillingCardOnly and check no row.
  for (const char* m : {"AdminHoldWorkspace", "AdminRefundFrozen", "AdminReleaseHold"})
    s.reply(billing(m), one);
  keep_admin_list(t);
}

// The row of workspace `id` on the list on screen shows `text` in `field`.
template <typename Screen>
test::admin_sweep::Shown workspace_shows(std::string id, const char* field, std::string text) {
  // The check outlives this call, so the id and the text are captured as string copies. The field
  // stays a bare pointer and must be a string literal or otherwise live as long as the check. An
  // empty result means the check passed; anything else is the failure message.
  return [id, field, text](DialogSweep&, Gtk::Widget& screen) -> std::string {
    // The cast is to a reference, so a screen of another type throws std::bad_cast instead of
    // giving a message. The Screen argument has to match the route the case returns to.
    const auto shown = row_text(dynamic_cast<Screen&>(screen).page().table_box().table(), id, field);
    if (!shown) return "workspace " + id + " is not listed";
    // The text only has to occur somewhere in the cell: "Pro" would match a cell reading "Pro,
    // 990.00". An empty text would match any listed row, so it cannot serve as a check that a cell
    // is blank.
    return shown->find(text) != std::string::npos
               ? ""
               : "workspace " + id + " shows " + field + " \"" + *shown + "\", not \"" + text + "\"";
  };
}

bool open_admin_card(DialogSweep& t, Gtk::Widget& screen) {
  // Pressing the row is not enough for success: the dialog on top must also be a
  // WorkspaceEditCard. If the press fails, the dialog is not looked for.
  return press_row(admin_workspaces(screen).page().table_box().table(), "w1", "workspace_edit_title") &&
         on_top<app::WorkspaceEditCard>(t) != nullptr;
}

// One of the card's list dialogs, by its button `key`.
bool open_from_admin_card(DialogSweep& t, Gtk::Widget& screen, const char* key) {
  // The edit card must be up first, since the button named by the key sits on it. The short
  // circuit stops the second step from running against a bare list.
  return open_admin_card(t, screen) && open_from_card(t, key);
}

// The card's billing dialog, its lookup by the workspace's number done.
bool open_billing_hold(DialogSweep& t, Gtk::Widget& screen) {
  // Opening includes the lookup because the hold, refund and release buttons belong to the card it
  // finds. The submit step of these cases, press_card, relies on that card being there already.
  if (!open_from_admin_card(t, screen, "workspace_admin_billing_btn")) return false;
  app::BillingHoldBody* hold = on_top<app::BillingHoldBody>(t);
  if (!hold) return false;
  // Both fields are filled before the click, which starts the lookup with whatever they hold at
  // that moment. The number must be the 101 that the script knows.
  hold->workspace_field().entry().set_text("101");
  hold->comment_field().entry().set_text("a disputed payment");
  test::click_button(hold->ok_button());
  // Waits for the card and for the dialog to stop being busy. The count alone could turn true
  // while the lookup is still finishing, and the next press would then meet a dialog that is still
  // working.
  if (!test::run_until([&] { return hold->cards().size() == 1u && !hold->busy(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the lookup found no billing card";
    return false;
  }
  return true;
}

// Presses the found card's button `key`.
std::function<bool(DialogSweep&)> press_card(const char* key) {
  // Returns a step for the table instead of pressing now. The press itself is the wait condition:
  // it is tried again until it succeeds, and the first success ends the wait, so the button is
  // pressed once. The key is kept as a pointer, which suits the literals passed here.
  return [key](DialogSweep& t) {
    return test::run_until([&] { return t.press(DialogSweep::text(key)); }, test::kComesWithin);
  };
}

std::string admin_card_busy(DialogSweep& t, Gtk::Widget& screen) {
  // Extends the shared probe with the state of the one workspace these cases act on. Each reason
  // ends in "; " so that several can stand in one string.
  std::string out = admin_workspaces_busy(t, screen);
  if (admin_workspaces(screen).controller().is_busy("w1")) out += "workspace w1 is busy; ";
  return out;
}

// --- promo codes ---------------------------------------------------------------

nlohmann::json promo(const char* id, const char* code, bool active) {
  // Only the id, the code and the active flag vary between codes. The nested pairs become a JSON
  // object because each inner list has two elements and starts with a string; an entry of another
  // shape would turn the whole value into an array.
  return {{"id", id},
          {"code", code},
          {"source", "newsletter"},
          {"discount_percent", 10},
          {"is_active", active},
          {"redemption_count", 0},
          {"valid_from", "2026-11-01T00:00:00"},
          {"valid_until", "2027-02-01T00:00:00"}};
}

// "WINTER10" (p1) on, "AUTUMN30" (p2) off; switching them answered.
void script_promos(DialogSweep& t) {
  script_admin(t);
  // The list as the case's answered switches left it.
  keep_promos(t, {promo("p1", "WINTER10", true), promo("p2", "AUTUMN30", false)});
  // Each code gets a reply only for the direction it can go: p2 starts off and is activated, p1
  // starts on and is deactivated. The batch reply reports 1 updated because the selection case
  // picks p2 alone. A case switching the other way needs its own reply.
  const nlohmann::json ok = {{"message", "ok"}};
  t.rest().reply_json("PUT", std::string(kPromo) + "/activate/p2", 200, ok);
  t.rest().reply_json("PUT", std::string(kPromo) + "/deactivate/p1", 200, ok);
  t.rest().reply_json("PUT", std::string(kPromo) + "/activate/batch", 200, {{"updated", 1}});
}

bool press_promo(Gtk::Widget& screen, const char* id, const char* tooltip_key) {
  // The press is attempted only once the code is found on the list. The button is identified by
  // the key of its tooltip, and the promo cases pass the tariff keys for it.
  return listed_promo(screen) && press_row(promo_page(screen).table_box().table(), id, tooltip_key);
}

bool confirm(DialogSweep& t, const char* key) {
  // Takes a message key, not the visible label; DialogSweep::text turns the key into the text that
  // is pressed.
  return t.press(DialogSweep::text(key));
}

// Confirms the refund statement once it is on top.
bool accept_statement(DialogSweep& t) {
  // The statement comes up only after the server's preview has been answered, so the press is
  // repeated until it lands or the time runs out. A false result means that the statement never
  // offered its button.
  return test::run_until([&] { return confirm(t, "refund_statement_confirm"); }, test::kComesWithin);
}

// --- tariffs -------------------------------------------------------------------

// "Basic" (p1, the default), "Pro" (p2, one change in effect and one
// scheduled) and "Team" (p3, inactive); every change answered.
void script_tariffs(DialogSweep& t) {
  script_admin(t);
  // The plans as the case's answered changes left them: Pro's scheduled
  // change (r2) awaits until deleted.
  const auto kept = [](const CaseCalls& calls) {
    // Rebuilds the plans from their starting state on every call, so nothing carries over between
    // requests. The lambda captures nothing and takes the calls as a parameter, which lets the
    // ListPlans and GetPlan responders each hold a copy after script_tariffs has returned and
    // still agree on the result.
    std::vector<quenlo::BillingPlan> plans;
    for (const auto& [id, name, active] :
         {std::tuple{"p1", "Basic", true}, std::tuple{"p2", "Pro", true}, std::tuple{"p3", "Team", false}}) {
      plans.push_back(test::billing_plan(id, name, "490.00"));
      plans.back().set_is_active(active);
    }
    // Index 1 is p2 in the order of the table above. The flag is set before the replay because a
    // DeletePlan there may shift the indexes and a DeletePlanRevision has to be able to clear it.
    plans[1].set_awaiting_effective(true);
    // An id that matches no plan changes nothing, so activating a plan deleted earlier in the
    // replay does not bring it back. The lambda refers to the local vector and must not leave this
    // function.
    const auto set_active = [&plans](const std::string& id, bool on) {
      for (quenlo::BillingPlan& p : plans)
        if (p.id() == id) p.set_is_active(on);
    };
    // The calls are applied in the order they come, so the later of two opposite changes wins. For
    // example, p3 starts inactive; one answered ActivatePlan for p3 makes it active, which is what
    // the row activation case then looks for.
    for (const test::CapturedCall& call : calls.answered()) {
      const std::string& m = call.path;
      if (m == billing("ActivatePlan")) set_active(call.request<quenlo::ActivatePlanRequest>().id(), true);
      if (m == billing("DeActivatePlan"))
        set_active(call.request<quenlo::DeActivatePlanRequest>().id(), false);
      if (m == billing("ActivatePlanBatch")) {
        // The message is kept in a local because ids() refers into it. Written straight into the
        // loop header, a temporary message could be destroyed before the first id is read.
        const auto batch = call.request<quenlo::UUIDArrayRequest>();
        for (const std::string& id : batch.ids()) set_active(id, true);
      }
      if (m == billing("DeletePlan")) {
        const std::string id = call.request<quenlo::DeletePlanRequest>().id();
        // Removes the plan entirely instead of marking it. Deleting p2 leaves p1 and p3, the list
        // total drops from 3 to 2, and GetPlan for p2 answers without a plan.
        std::erase_if(plans, [&id](const quenlo::BillingPlan& p) { return p.id() == id; });
      }
      // Only the flag for a waiting change is cleared, found through the plan id; the id of the
      // revision is not compared. That is enough while Pro has a single scheduled change.
      if (m == billing("DeletePlanRevision"))
        for (quenlo::BillingPlan& p : plans)
          if (p.id() == call.request<quenlo::DeletePlanRevisionRequest>().plan_id())
            p.set_awaiting_effective(false);
    }
    return plans;
  };
  t.grpc().respond(billing("ListPlans"), [calls = CaseCalls(t), kept](const test::CapturedCall&) {
    quenlo::ListPlansResponse plans;
    for (const quenlo::BillingPlan& p : kept(calls)) *plans.add_plans() = p;
    plans.set_total(plans.plans_size());
    plans.set_page(1);
    plans.set_limit(20);
    plans.set_total_pages(1);
    return test::ok(plans);
  });
  // Answers from the same replay as the list, so a card opened after a change agrees with its row.
  // An id that is not among the plans gives a response with no plan set.
  t.grpc().respond(billing("GetPlan"), [calls = CaseCalls(t), kept](const test::CapturedCall& call) {
    quenlo::PlanResponse one;
    for (const quenlo::BillingPlan& p : kept(calls))
      if (p.id() == call.request<quenlo::GetPlanRequest>().id()) *one.mutable_plan() = p;
    return test::ok(one);
  });
  // An answered UpdatePlanRevision is not replayed into the plans, so the list looks the same
  // after it. The case that edits a scheduled change accordingly checks no row.
  for (const char* m : {"DeletePlanRevision", "UpdatePlanRevision"})
    t.grpc().reply(billing(m), quenlo::MessageResponse());
  nlohmann::json changes = nlohmann::json::array();
  // With these dates r1 counts as in effect and r2 as scheduled only while the clock stands
  // between 2026-01-01 and 2030-01-01. The cases that delete or edit a scheduled change depend on
  // r2 still lying ahead.
  for (const auto& [id, price, at] : {std::tuple{"r1", "990.00", "2026-01-01T00:00:00Z"},
                                      std::tuple{"r2", "1090.00", "2030-01-01T00:00:00Z"}})
    changes.push_back({{"id", id},
                       {"price", price},
                       {"period_days", 30},
                       {"effective_at", at},
                       {"created_at", "2025-12-01T00:00:00Z"}});
  // This reply is fixed and covers p2 only: it lists both changes even after one has been deleted.
  // The deletion is recorded solely by the flag in the replayed plans.
  t.rest().reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, {{"items", changes}});
}

// The card of "Pro" (its changes are listed once read).
bool open_plan_card(DialogSweep& t, Gtk::Widget& screen) {
  // The plan is read from the list first and must be there before it is dereferenced. The card is
  // then opened through the page's own method, not by pressing a row button, and success means
  // that a dialog is up.
  auto plan = listed_plan(screen, "p2");
  if (!plan) return false;
  tariff_page(screen).start_info(*plan);
  return t.dialog_card() != nullptr;
}

// The card's "active" unticked, then its save.
bool deactivate_on_card(DialogSweep& t) {
  const std::string label = DialogSweep::text("admin_tariff_status_active");
  app::BroadcastLabeledCheckbox* active = nullptr;
  // Without a dialog the pointer stays null and the check below reports it. Checkboxes that are
  // not mapped are skipped so that a hidden one with the same label is not picked; among several
  // visible matches the last one is used.
  if (Gtk::Widget* card = t.dialog_card())
    for (app::BroadcastLabeledCheckbox* c : test::find_all<app::BroadcastLabeledCheckbox>(*card))
      if (c->get_mapped() && c->label_text() == label) active = c;
  // The box must be ticked beforehand because tapping toggles it: on an inactive plan the same tap
  // would activate it. The script starts p2 as active for this reason.
  if (!active || !active->value()) {
    ADD_FAILURE() << "the plan card offers no ticked " << label;
    return false;
  }
  active->tap();
  return confirm(t, "save");
}

// Presses `label` on the dialog on top, then the confirmation's `confirm_key`.
bool press_then_confirm(DialogSweep& t, const char* label, const char* confirm_key) {
  // Remembers the card so the wait can tell when another dialog has come on top. This matters when
  // both keys are the same: in the plan deletion the card and the confirmation both use "delete",
  // and without the comparison the second press could land on the card again. The pointer is only
  // compared, never followed.
  Gtk::Widget* card = t.dialog_card();
  if (!t.press(DialogSweep::text(label))) return false;
  return test::run_until([&] { return t.dialog_card() != card && confirm(t, confirm_key); },
                         test::kComesWithin);
}

// --- the user's card -----------------------------------------------------------------

// The user's list as the case's answered plan change, transfer or block
// left "Site 7" (w1).
void keep_user_list(DialogSweep& t) {
  t.grpc().respond(workspaces("ListPaginated"), [calls = CaseCalls(t)](const test::CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse list;
    // The pointer is kept while more rows are added and is used again in the replay. That works
    // because a repeated message field holds its elements by pointer, so growing the list does not
    // move them.
    auto* own = list.add_workspaces();
    *own = test::road_workspace("w1", "Site 7", "u1");
    // Set after the row has been copied from road_workspace, since that assignment replaces the
    // whole message. The value is 8, a single bit.
    own->set_caller_acl(std::int64_t{1} << 3);
    *own->mutable_plan() = plan("p1", "Start");
    *list.add_workspaces() = test::road_workspace("w2", "Depot North", "u2");
    // This row is deleted from the start, so the list has a deleted workspace before any block is
    // answered.
    auto* gone = list.add_workspaces();
    *gone = test::road_workspace("w4", "Old Yard", "u1");
    gone->mutable_workspace()->set_is_delete(true);
    // The changes go to w1 without looking at the workspace the request names, so cases using this
    // list must act on w1. The new owner is taken from the request, which makes the owner check
    // prove that the dialog sent the address typed into it.
    for (const test::CapturedCall& call : calls.answered()) {
      if (call.path == billing("ChangePlan")) *own->mutable_plan() = plan("p2", "Pro");
      if (call.path == workspaces("TransferOwnership"))
        own->set_owner_email(call.request<quenlo::TransferOwnershipRequest>().new_owner_email());
      if (call.path == workspaces("SetDelete")) own->mutable_workspace()->set_is_delete(true);
    }
    // A block only marks the row as deleted, so the total stays 3 before and after it and the row
    // remains there to be checked for its status.
    list.set_total(list.workspaces_size());
    list.set_page(1);
    list.set_total_pages(1);
    return test::ok(list);
  });
}

// The plan change produces an invoice of its own to pay.
void script_invoice_of_change(DialogSweep& t) {
  // The list is not replayed from the plan change here: the case goes on to pay the invoice and
  // checks no row.
  script_workspaces(t);
  quenlo::PlanChangeResponse change;
  change.set_kind("upgrade");
  *change.mutable_invoice() = open_invoice("inv2");
  t.grpc().reply(billing("ChangePlan"), change);
}

// The change returns part of a paid period: the user confirms the statement.
void script_statement(DialogSweep& t) {
  script_workspaces(t);
  quenlo::RefundStatementPreviewResponse preview;
  // Requiring the statement is what puts it between the user's action and the real call. One
  // preview reply serves the plan change, the transfer and the block, each of which then goes
  // through accept_statement.
  preview.set_required(true);
  preview.set_text("Неиспользованные дни тарифа «Start» возвращаются.");
  preview.set_expected_amount("330.00");
  t.grpc().reply(billing("PreviewRefundStatement"), preview);
  keep_user_list(t);
}

// --- the table -----------------------------------------------------------------------

// The hold, its refund and its release show on the billing card of the
// dialog the user closed; the workspace list keeps its rows as read.
constexpr const char* kBillingCardOnly =
    "the billing hold shows only on the billing card of the closed dialog: the workspace list shows no hold";

const test::SweepCases& cases() {
  // Built on the first call and shared by reference afterwards. The entries are positional, so a
  // new field in the middle of the case type would shift the steps of every case here.
  static const test::SweepCases all = {
      // The administrators' workspace card.
      showing({"Workspaces (administrators): the card sets a plan",
               kAdminList,
               kTariffs,
               {billing("AdminSetPlan")},
               script_admin_card,
               open_admin_card,
               change_plan,
               admin_card_busy},
              workspace_shows<app::AdminWorkspaceListScreen>("w1", "tariff", "Pro")),
      showing_nothing({"Workspaces (administrators): pay an invoice from the card",
                       kAdminList,
                       "/app/admin/inbox",
                       {billing("PayInvoice")},
                       script_admin_card,
                       [](DialogSweep& t, Gtk::Widget& s) {
                         return open_from_admin_card(t, s, "workspace_invoices_btn");
                       },
                       pay_invoice,
                       admin_card_busy},
                      "a paid invoice shows only on the invoice list of the closed card: the workspace list "
                      "lists no invoices"),
      showing_nothing({"Workspaces (administrators): hold the billing",
                       kAdminList,
                       kPromos,
                       {billing("AdminHoldWorkspace")},
                       script_admin_card,
                       open_billing_hold,
                       press_card("workspace_admin_hold_btn"),
                       admin_card_busy},
                      kBillingCardOnly),
      showing_nothing({"Workspaces (administrators): refund the frozen amount",
                       kAdminList,
                       "/app/admin/site-cookies",
                       {billing("AdminRefundFrozen")},
                       script_admin_card,
                       open_billing_hold,
                       press_card("workspace_admin_refund_btn"),
                       admin_card_busy},
                      kBillingCardOnly),
      showing_nothing({"Workspaces (administrators): release the hold",
                       kAdminList,
                       "/app/contact/org_list",
                       {billing("AdminReleaseHold")},
                       script_admin_card,
                       open_billing_hold,
                       press_card("workspace_admin_release_btn"),
                       admin_card_busy},
                      kBillingCardOnly),

      // Promo codes: switched at once, without a dialog.
      showing(changing(
                  {"Promo codes: activate one from its row",
                   kPromos,
                   kTariffs,
                   {rest("PUT", std::string(kPromo) + "/activate/p2")},
                   script_promos,
                   [](DialogSweep&, Gtk::Widget& s) { return press_promo(s, "p2", "admin_tariff_activate"); },
                   nullptr,
                   promo_busy,
                   nullptr,
                   true},
                  "change_promo_activate"),
              promo_shows("p2", true)),
      showing(changing({"Promo codes: deactivate one from its row",
                        kPromos,
                        kAdminList,
                        {rest("PUT", std::string(kPromo) + "/deactivate/p1")},
                        script_promos,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // p1 is the code that starts on, so its row is the one to deactivate.
                          // This press already sends the request, which is why the case has no
                          // submit step.
                          return press_promo(s, "p1", "admin_tariff_deactivate");
                        },
                        nullptr,
                        promo_busy,
                        nullptr,
                        true},
                       "change_promo_deactivate"),
              promo_shows("p1", false)),
      showing(changing({"Promo codes: activate the selection",
                        kPromos,
                        "/app/admin/unit_list",
                        {rest("PUT", std::string(kPromo) + "/activate/batch")},
                        script_promos,
                        [](DialogSweep&, Gtk::Widget& s) { return promo_selection_action(s, "p2", 0); },
                        nullptr,
                        promo_busy,
                        nullptr,
                        true},
                       "change_promo_activate"),
              promo_shows("p2", true)),

      // Tariffs.
      showing(changing({"Tariffs: activate one from its row",
                        kTariffs,
                        kPromos,
                        {billing("ActivatePlan")},
                        script_tariffs,
                        [](DialogSweep&, Gtk::Widget& s) {
                          // p3 is the only plan that starts inactive, which is why both activation
                          // cases use it. The press here only brings up the confirmation; the
                          // request follows from the next step.
                          return listed_plan(s, "p3") &&
                                 press_row(tariff_page(s).table_box().table(), "p3", "admin_tariff_activate");
                        },
                        [](DialogSweep& t) { return confirm(t, "admin_tariff_activate"); },
                        tariff_busy},
                       "change_tariff_activate"),
              plan_shows("p3", "active")),
      showing(changing({"Tariffs: activate the selection",
                        kTariffs,
                        kAdminList,
                        {billing("ActivatePlanBatch")},
                        script_tariffs,
                        [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p3", 1); },
                        [](DialogSweep& t) { return confirm(t, "admin_bulk_activate"); },
                        tariff_busy},
                       "change_tariff_activate"),
              plan_shows("p3", "active")),
      showing(changing({"Tariffs: delete a change from its row",
                        kTariffs,
                        "/app/admin/broadcasts",
                        {billing("DeletePlanRevision")},
                        script_tariffs,
                        [](DialogSweep&, Gtk::Widget& s) {
                          if (!listed_plan(s, "p2")) return false;
                          app::TariffListController& c = tariff_page(s).controller();
                          // Toggling a plan that is already unfolded would fold it and hide the
                          // row this case needs, so the state is checked first.
                          if (!c.is_expanded("p2")) {
                            auto unfold = c.toggle_revisions("p2");
                            (void)unfold;  // it runs in the controller
                          }
                          // The row of the change exists only once the revisions have been read,
                          // so the press has to wait until they are cached and no read is running.
                          if (!test::run_until(
                                  [&] { return c.cached_revisions("p2") && !c.revisions_loading("p2"); },
                                  test::kComesWithin)) {
                            ADD_FAILURE() << "the changes of Pro were not listed";
                            return false;
                          }
                          return press_row(tariff_page(s).table_box().table(), "",
                                           "admin_tariff_delete_change");
                        },
                        [](DialogSweep& t) { return confirm(t, "delete"); },
                        tariff_busy},
                       "change_tariff_revision_delete"),
              plan_shows("p2", "active")),
      showing(changing({"Tariffs: delete a change from the plan's card",
                        kTariffs,
                        "/app/contact/member_list",
                        {billing("DeletePlanRevision")},
                        script_tariffs,
                        [](DialogSweep& t, Gtk::Widget& s) {
                          if (!open_plan_card(t, s)) return false;
                          // The opening step ends only when the confirmation has replaced the card
                          // on top. The card has a "delete" button of its own, for the whole plan,
                          // so pressing "delete" too early could hit that one instead of
                          // confirming the removal of the change.
                          Gtk::Widget* card = t.dialog_card();
                          return t.press_tooltip("admin_tariff_delete_change") &&
                                 test::run_until([&] { return t.dialog_card() != card; }, test::kComesWithin);
                        },
                        [](DialogSweep& t) { return confirm(t, "delete"); },
                        tariff_busy},
                       "change_tariff_revision_delete"),
              plan_shows("p2", "active")),
      showing(changing({"Tariffs: delete a plan from its card",
                        kTariffs,
                        "/app/admin/inbox",
                        {billing("DeletePlan")},
                        script_tariffs,
                        open_plan_card,
                        [](DialogSweep& t) { return press_then_confirm(t, "delete", "delete"); },
                        tariff_busy},
                       "change_tariff_delete"),
              plan_shows("p2", "")),
      showing(changing({"Tariffs: deactivate a plan through its card",
                        kTariffs,
                        kAdminList,
                        {billing("DeActivatePlan")},
                        script_tariffs,
                        open_plan_card,
                        deactivate_on_card,
                        tariff_busy},
                       "change_billing_policy"),
              plan_shows("p2", "inactive")),
      showing_nothing(changing({"Tariffs: edit a scheduled change",
                                kTariffs,
                                "/app/admin/legal-bundles",
                                {billing("UpdatePlanRevision")},
                                script_tariffs,
                                [](DialogSweep&, Gtk::Widget& s) {
                                  auto plan = listed_plan(s, "p2");
                                  // Opens the change form directly for p2. No field is altered
                                  // afterwards: saving the form as it opened is what sends the
                                  // update. If the plan is not listed, the step returns false and
                                  // nothing is opened.
                                  if (plan) tariff_page(s).start_change(*plan);
                                  return plan.has_value();
                                },
                                [](DialogSweep& t) { return confirm(t, "save"); },
                                tariff_busy},
                               "change_tariff_revision_save"),
                      "the plan's changes are folded on the list come back to: the edited change shows only "
                      "once the user unfolds them"),

      // The user's own card.
      showing_nothing({"Workspace card: pay the invoice of a plan change",
                       kUserList,
                       kConverter,
                       {billing("PayInvoice")},
                       script_invoice_of_change,
                       open_card,
                       [](DialogSweep& t) { return change_plan(t) && pay_shown_invoice(t); },
                       list_busy},
                      "a paid invoice shows only in the closed payment dialog: the list lists no invoices"),
      showing({"Workspace card: a plan change after the refund statement",
               kUserList,
               kConverter,
               {billing("ChangePlan")},
               script_statement,
               open_card,
               [](DialogSweep& t) { return change_plan(t) && accept_statement(t); },
               list_busy},
              workspace_shows<app::WorkspaceListScreen>("w1", "tariff", "Pro")),
      showing({"Workspace card: ownership transfer after the refund statement",
               kUserList,
               kConverter,
               {workspaces("TransferOwnership")},
               script_statement,
               open_card,
               [](DialogSweep& t) { return transfer(t) && accept_statement(t); },
               list_busy},
              workspace_shows<app::WorkspaceListScreen>("w1", "owner_email", "boris@mail.ru")),
      showing({"Workspaces: block after the refund statement",
               kUserList,
               kConverter,
               {workspaces("SetDelete")},
               script_statement,
               [](DialogSweep& t, Gtk::Widget& s) { return press_row(t, s, "w1", "workspace_block_title"); },
               [](DialogSweep& t) { return confirm(t, "delete") && accept_statement(t); },
               list_busy},
              workspace_shows<app::WorkspaceListScreen>("w1", "status", "deleted")),
  };
  return all;
}

// Adds nothing of its own: it joins the sweep's fixture with a SweepPass parameter, so that a
// parameterized test on it can run once for each pass it is given.
class AdminBillingDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

QUENLO_DIALOG_SWEEP(AdminBillingDialogs);
QUENLO_TAB_SWEEP(AdminBillingDialogs)

}  // namespace
