#include "tests/ui/lifetimes/billing_sweep_parts.h"

#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"
#include "quenlo/common.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace test::billing_sweep {

using namespace std::chrono_literals;
using admin_sweep::billing;
using admin_sweep::catalogue_busy;
using admin_sweep::listed;
using admin_sweep::workspaces;
using reference_sweep::action_column;
using reference_sweep::click_text;
using reference_sweep::on_top;
using reference_sweep::top_of;

// --- the user's workspace list and its card --------------------------------

quenlo::BillingPlan plan(const std::string& id, const std::string& name) {
  // Only the id and name vary; price, period and the two flags are the same for the plans built
  // here, so tests tell them apart by id or name.
  quenlo::BillingPlan p;
  p.set_id(id);
  p.set_name(name);
  p.set_price("990.00");
  p.set_period_days(30);
  p.set_is_active(true);
  p.set_purchasable(true);
  return p;
}

// The reply carries an error status and no message body, so the caller sees a failed call with
// this text.
test::ScriptedReply refused(const char* message) {
  test::ScriptedReply reply;
  reply.code = grpc::StatusCode::FAILED_PRECONDITION;
  reply.message = message;
  return reply;
}

// The number is derived from the id, so "inv1" is shown as "INV-inv1". The invoice belongs to w1
// and to plan p2, which are the ids script_workspaces lists.
quenlo::Invoice open_invoice(const std::string& id) {
  quenlo::Invoice invoice;
  invoice.set_id(id);
  invoice.set_number("INV-" + id);
  invoice.set_workspace_id("w1");
  invoice.set_plan_id("p2");
  invoice.set_plan_name("Pro");
  invoice.set_amount("990.00");
  invoice.set_status("issued");
  return invoice;
}

// The payment's answer carries the same id as the listed invoice but only the new status besides
// it. Nothing here moves ListInvoices on after a payment: it answers with the invoice as it was
// passed in.
void script_invoice(DialogSweep& t, const quenlo::Invoice& open) {
  quenlo::ListInvoicesResponse invoices;
  *invoices.add_invoices() = open;
  t.grpc().reply(billing("ListInvoices"), invoices);
  quenlo::InvoiceResponse paid;
  paid.mutable_invoice()->set_id(open.id());
  paid.mutable_invoice()->set_status("paid");
  t.grpc().reply(billing("PayInvoice"), paid);
}

// Sets up three workspaces with different standing: w1 is owned by u1 and has a plan, w2 belongs
// to u2, and w4 is u1's but marked deleted. The ids, e-mails and plan names are relied on by the
// drivers below, so a change here must be carried over to them.
void script_workspaces(DialogSweep& t) {
  auto& s = t.grpc();
  s.respond(workspaces("ListPaginated"), [](const test::CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse list;
    auto* own = list.add_workspaces();
    *own = test::road_workspace("w1", "Site 7", "u1");
    // The access value is a mask while a role's bit is a position: 1 << 3 is 8, which matches the
    // "owner" role scripted below with bit 3.
    own->set_caller_acl(std::int64_t{1} << 3);
    *own->mutable_plan() = plan("p1", "Start");
    *list.add_workspaces() = test::road_workspace("w2", "Depot North", "u2");
    auto* gone = list.add_workspaces();
    *gone = test::road_workspace("w4", "Old Yard", "u1");
    // The deleted workspace stays in the list, so its row can still be acted on, and list_busy
    // looks at w4 by name for that reason.
    gone->mutable_workspace()->set_is_delete(true);
    list.set_total(list.workspaces_size());
    list.set_page(1);
    list.set_total_pages(1);
    return test::ok(list);
  });
  quenlo::AclInfoResponse roles;
  // These positions must agree with the masks given to the members: anna's 1 << 3 is the owner,
  // boris's 1 << 1 (2) the editor.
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
  script_invoice(t, open_invoice("inv1"));
  s.reply(billing("MyBillingNumbers"), quenlo::MyBillingNumbersResponse());
  quenlo::ListMembersResponse members;
  auto* me = members.add_members();
  me->set_user_id("u1");
  me->set_email("anna@mail.ru");
  me->set_acl(std::int64_t{1} << 3);
  // boris is the member that transfer names as the new owner, so his e-mail here and the text
  // typed there must stay the same.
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
  // These changes share one empty success reply, and the workspace list above is not altered by
  // them: a reload shows the same three rows.
  for (const char* m : {"Update", "SetDelete", "UnDelete", "Delete", "TransferOwnership", "AddMemberByEmail",
                        "CreateInvite", "UpdateMemberACL", "RemoveMember", "DeactivateInvite"})
    s.reply(workspaces(m), quenlo::MessageResponse());
  // A joined workspace would leave the list for its warehouses: the
  // invitation has expired, so both passes come back to the list.
  s.respond(workspaces("ConnectByInvite"),
            [](const test::CapturedCall&) { return refused("The invitation has expired"); });
}

// The cast is to a reference, so a screen of another type throws std::bad_cast here instead of
// yielding null.
app::WorkspaceListScreen& list_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::WorkspaceListScreen&>(screen);
}

namespace {

// Returns the row count when no row has the key, so callers test for "less than row_count" to
// learn whether it is listed. The index holds only until the rows change, which is why press_row
// asks for it again on each try.
std::size_t row_of(app::GenericTable& table, const std::string& key) {
  const auto& grid = table.model().grid();
  for (std::size_t i = 0; i < grid.row_count(); ++i)
    if (grid.row(i).key == key) return i;
  return grid.row_count();
}

}  // namespace

// Goes in three steps: wait for the row, select w2 and let the screen settle, then try the click
// until it lands. The click is itself the wait's condition, so the first one that succeeds ends
// the wait and the button is pressed once.
bool press_row(DialogSweep& t, Gtk::Widget& screen, const char* id, const char* tooltip_key) {
  app::WorkspaceListScreen& list = list_screen(screen);
  app::GenericTable& table = list.page().table_box().table();
  if (!test::run_until([&] { return row_of(table, id) < table.model().grid().row_count(); },
                       test::kComesWithin)) {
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
          test::kComesWithin)) {
    ADD_FAILURE() << "workspace " << id << " offers no " << tooltip;
    return false;
  }
  return true;
}

namespace {

// The workspace card holding `b`, if any.
app::WorkspaceEditCard* card_of(Gtk::Widget& b) {
  // The walk starts at the parent and goes up to the root, so the nearest enclosing card wins; a
  // button outside a card gives null.
  for (Gtk::Widget* w = b.get_parent(); w; w = w->get_parent())
    if (auto* card = dynamic_cast<app::WorkspaceEditCard*>(w)) return card;
  return nullptr;
}

// Presses the button of the workspace card on top that `which` names once it
// takes the pointer (looked up through the card that holds it: a reload of
// the card replaces its buttons); the card pressed on, or null with a failure
// naming `what`.
app::WorkspaceEditCard* press_on_card(DialogSweep& t,
                                      const std::function<Gtk::Button*(app::WorkspaceEditCard&)>& which,
                                      const std::string& what) {
  // With no card on top this returns null before a button is looked for, and adds no failure of
  // its own.
  if (!on_top<app::WorkspaceEditCard>(t)) return nullptr;
  // A button qualifies only if it sits in a card and is the very one that card names at this
  // moment. When `which` returns null, no button can match, and the failure below tells what was
  // on top instead.
  Gtk::Button* button = t.top_clickable([&](Gtk::Button& b) {
    app::WorkspaceEditCard* card = card_of(b);
    return card && which(*card) == &b;
  });
  if (!button) {
    ADD_FAILURE() << "the card offers no " << what << " to press; " << t.top_shown();
    return nullptr;
  }
  // The card is taken before the press, because the press may start a reload that replaces the
  // button it is found through.
  app::WorkspaceEditCard* card = card_of(*button);
  test::click_button(*button);
  return card;
}

}  // namespace

bool open_card(DialogSweep& t, Gtk::Widget& screen) {
  return press_row(t, screen, "w1", "workspace_edit_title") && on_top<app::WorkspaceEditCard>(t);
}

// Success means only that the pressed card is no longer what top_of finds. Which dialog came up is
// not checked here, so the caller has to look for the one it expects.
bool open_from_card(DialogSweep& t, const char* key) {
  app::WorkspaceEditCard* card = press_on_card(
      t, [key](app::WorkspaceEditCard& c) { return c.action_button(key); }, key);
  if (!card) return false;
  if (!test::run_until([&] { return top_of<app::WorkspaceEditCard>(t) != card; }, test::kComesWithin)) {
    ADD_FAILURE() << "the card's " << key << " opened nothing over it; " << t.top_shown();
    return false;
  }
  return true;
}

// Gathers what is still busy into one text, empty when the list is idle. Refresh counts as stuck
// only when the list is not loading, and the selection's refresh only while something is selected,
// which press_row sees to by selecting w2.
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

// The chooser must be gone before saving: the wait ends once the same card is on top again and
// shows "Pro" in place of "Start". Saving earlier could press on the wrong dialog or keep the old
// plan. The card is read only after it is found on top, so the order of the two conditions
// matters.
bool change_plan(DialogSweep& t) {
  app::WorkspaceEditCard* card = press_on_card(
      t, [](app::WorkspaceEditCard& c) { return c.plan_edit_button(); }, "plan change");
  if (!card) return false;
  if (!click_text(t, "Pro")) return false;
  if (!test::run_until(
          [&] { return top_of<app::WorkspaceEditCard>(t) == card && card->plan_name_shown() == "Pro"; },
          test::kComesWithin))
    return false;
  return t.press(DialogSweep::text("save"));
}

bool transfer(DialogSweep& t) {
  app::WorkspaceEditCard* card = press_on_card(
      t, [](app::WorkspaceEditCard& c) { return c.owner_edit_button(); }, "ownership transfer");
  if (!card) return false;
  // Until another dialog covers the card, the entries read next would be those of the card itself.
  if (!test::run_until([&] { return top_of<app::WorkspaceEditCard>(t) != card; }, test::kComesWithin))
    return false;
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  // The e-mail goes into the last entry of the dialog, so a field added after it would receive the
  // text instead.
  entries.back()->set_text("boris@mail.ru");
  return t.press(DialogSweep::text("save"));
}

// Paying takes two dialogs in a row: the pay button of the first brings up the second, whose OK
// button finishes it. False means one of them did not appear.
bool pay_shown_invoice(DialogSweep& t) {
  app::InvoicePayBody* pay = on_top<app::InvoicePayBody>(t);
  if (!pay) return false;
  test::click_button(pay->pay_button());
  app::PaymentStubBody* stub = on_top<app::PaymentStubBody>(t);
  if (!stub) return false;
  test::click_button(stub->ok_button());
  return true;
}

// Pays the first line that offers payment; a list without such a line returns false, with nothing
// pressed.
bool pay_invoice(DialogSweep& t) {
  app::InvoiceListBody* list = on_top<app::InvoiceListBody>(t);
  if (!list || list->pay_lines().empty()) return false;
  test::click_button(*list->pay_lines().front());
  return pay_shown_invoice(t);
}

// --- the administrators' screens ---------------------------------------------

CaseRequests::CaseRequests(DialogSweep& t)
    : server_(&t.rest()),
      from_(t.rest().requests().size()),
      answered_(t.pass() != SweepPass::another_screen) {}

// With five requests logged and from_ at 3, the fourth and fifth are taken; if the fifth is still
// held, only the fourth remains. A pass whose changes are refused gives an empty list, and so does
// a log no longer than from_, which also keeps the start iterator within the range.
std::vector<test::CapturedHttpRequest> CaseRequests::answered() const {
  const std::vector<test::CapturedHttpRequest>& all = server_->requests();
  if (!answered_ || all.size() <= from_) return {};
  std::vector<test::CapturedHttpRequest> out(all.begin() + static_cast<std::ptrdiff_t>(from_), all.end());
  admin_sweep::drop_held(
      out,
      [](const test::CapturedHttpRequest& r) {
        // Held requests are counted per method and path, so a held PUT does not hide a DELETE of
        // the same path.
        return std::pair{r.method, r.path};
      },
      [this](const std::pair<std::string, std::string>& key) {
        return server_->held(key.first, key.second);
      });
  return out;
}

app::AdminWorkspaceListScreen& admin_workspaces(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminWorkspaceListScreen&>(screen);
}

// Unlike list_busy, a refresh button that is off is reported here even while the list is loading.
std::string admin_workspaces_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = admin_workspaces(screen);
  std::string out;
  if (s.controller().has_busy()) out += "the workspace list holds a busy mark; ";
  if (s.controller().loading()) out += "the workspace list is still loading; ";
  if (!s.page().refresh_button().get_sensitive()) out += "its refresh button is off; ";
  return out;
}

// Each GET replays the case's answered requests over a fresh copy of `start`, so no change is
// applied twice and a held one appears only after its release. CaseRequests marks its starting
// point when this is called, so call it before the case sends its changes.
void keep_promos(DialogSweep& t, std::vector<nlohmann::json> start) {
  t.rest().respond(
      "GET", admin_sweep::kPromo, [calls = CaseRequests(t), start](const test::CapturedHttpRequest&) {
        std::vector<nlohmann::json> kept = start;
        // An id that is not in the list changes nothing.
        const auto with = [&kept](const std::string& id, const auto& change) {
          for (nlohmann::json& p : kept)
            if (p.at("id") == id) change(p);
        };
        const auto ids_of = [](const test::CapturedHttpRequest& r) {
          return nlohmann::json::parse(r.body).at("ids").get<std::vector<std::string>>();
        };
        // The trailing slash keeps the collection's own path out: a creation's POST is handled
        // first and then skipped by the prefix test.
        const std::string prefix = std::string(admin_sweep::kPromo) + "/";
        for (const test::CapturedHttpRequest& r : calls.answered()) {
          if (r.method == "POST" && r.path == admin_sweep::kPromo) {
            // The new code takes its fields from the request body, and the ones a server would
            // assign are filled in here. The id is fixed, so tests can look for "p-new"; two
            // creations in one case would share it.
            nlohmann::json created = nlohmann::json::parse(r.body);
            created["id"] = "p-new";
            created["is_active"] = true;
            created["redemption_count"] = 0;
            kept.push_back(std::move(created));
          }
          if (r.path.rfind(prefix, 0) != 0) continue;
          const std::string rest = r.path.substr(prefix.size());
          // For a rest of "activate/p1", the head "activate/" gives "p1"; a rest that does not
          // start with the head gives none.
          const auto after = [&rest](const std::string& head) {
            return rest.rfind(head, 0) == 0 ? std::optional<std::string>(rest.substr(head.size()))
                                            : std::nullopt;
          };
          if (r.method == "DELETE") {
            const std::string id = after("delete/").value_or("");
            // "delete/p1" removes p1 alone, while "delete/batch" takes its ids from the body's
            // "ids" array.
            const std::vector<std::string> gone = id == "batch" ? ids_of(r) : std::vector<std::string>{id};
            for (const std::string& g : gone)
              std::erase_if(kept, [&g](const nlohmann::json& p) { return p.at("id") == g; });
            continue;
          }
          if (r.method != "PUT") continue;
          // The head must match from the first character, so "deactivate/p1" is not mistaken for
          // "activate/" and only one of the two applies.
          for (const auto& [head, on] : {std::pair{"activate/", true}, std::pair{"deactivate/", false}}) {
            const std::optional<std::string> id = after(head);
            if (!id) continue;
            for (const std::string& switched : *id == "batch" ? ids_of(r) : std::vector<std::string>{*id})
              with(switched, [on](nlohmann::json& p) { p["is_active"] = on; });
          }
          // A rest without a slash is a bare id, hence an edit. The body is merged over the kept
          // code: fields it names are replaced, the others, such as the redemption count, stay.
          if (rest.find('/') == std::string::npos)
            with(rest, [&r](nlohmann::json& p) { p.update(nlohmann::json::parse(r.body)); });
        }
        const nlohmann::json list = {
            {"items", kept}, {"total", kept.size()}, {"page", 1}, {"total_pages", 1}};
        return test::ScriptedHttpReply{200, list.dump(), "application/json"};
      });
}

app::PromoListPage& promo_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminPromoListScreen&>(screen).page();
}

app::GenericTable& promo_table(Gtk::Widget& screen) {
  return promo_page(screen).table_box().table();
}

// Returns an empty text when the code is listed with the expected state. It reads the controller's
// item, not the table's cell.
std::function<std::string(DialogSweep&, Gtk::Widget&)> promo_shows(std::string id, bool on) {
  return [id, on](DialogSweep&, Gtk::Widget& screen) -> std::string {
    const app::PromoCode* code = promo_page(screen).controller().find(id);
    if (!code) return "the promo code " + id + " is not listed";
    return code->is_active == on ? "" : "the promo code " + id + (on ? " shows as off" : " shows as on");
  };
}

std::optional<app::PromoCode> listed_promo(Gtk::Widget& screen) {
  return listed(promo_page(screen).controller(), std::string("p1"), "promo code");
}

bool promo_selection_action(Gtk::Widget& screen, const std::string& id, std::size_t index) {
  if (!listed_promo(screen)) return false;
  // Clearing first makes `id` the whole selection, so the action cannot reach rows an earlier step
  // left selected.
  promo_page(screen).controller().clear_selection();
  promo_page(screen).controller().set_selected(id, true);
  test::click_button(promo_page(screen).page().action(index));
  return true;
}

std::string promo_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = promo_page(screen);
  return catalogue_busy(page, page.create_button(), "the promo codes");
}

app::TariffListPage& tariff_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminTariffListScreen&>(screen).page();
}

app::GenericTable& tariff_table(Gtk::Widget& screen) {
  return tariff_page(screen).table_box().table();
}

// A billing policy that never comes is recorded as a failure but does not stop the search, so a
// plan may still be returned.
std::optional<app::BillingPlan> listed_plan(Gtk::Widget& screen, const std::string& id) {
  app::TariffListController& c = tariff_page(screen).controller();
  if (!test::run_until([&] { return c.policy().has_value(); }, test::kComesWithin))
    ADD_FAILURE() << "no billing policy";
  return listed(c, id, "plan");
}

bool tariff_selection_action(Gtk::Widget& screen, const std::string& id, std::size_t index) {
  if (!listed_plan(screen, id)) return false;
  auto& page = tariff_page(screen);
  page.controller().clear_selection();
  page.controller().set_selected(id, true);
  Gtk::Button& action = page.page().action(index);
  // The action may become available only some time after the selection, so the press waits for it;
  // one that stays off fails with its index.
  if (!test::run_until([&] { return action.get_sensitive(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the selection's action " << index << " stays off";
    return false;
  }
  test::click_button(action);
  return true;
}

std::string tariff_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = tariff_page(screen);
  return catalogue_busy(page, page.create_button(), "the tariff list");
}

// An empty `status` turns the check round: the plan must then be gone from the table. Otherwise
// the row's status text has to equal `status` exactly, and the message names both when they
// differ.
std::function<std::string(DialogSweep&, Gtk::Widget&)> plan_shows(std::string id, std::string status) {
  return [id, status](DialogSweep&, Gtk::Widget& screen) -> std::string {
    const std::optional<std::string> shown = admin_sweep::row_text(tariff_table(screen), id, "status");
    if (status.empty()) return shown ? "the deleted plan " + id + " is still listed" : "";
    if (!shown) return "the plan " + id + " is not listed";
    return *shown == status ? "" : "the plan " + id + " shows as " + *shown + ", not " + status;
  };
}

std::function<std::string(DialogSweep&, Gtk::Widget&)> default_plan_shows(std::string id) {
  return [id](DialogSweep&, Gtk::Widget& screen) -> std::string {
    // The row is looked for first, so a plan that is missing is told apart from one that is listed
    // but not the default.
    if (!admin_sweep::row_text(tariff_table(screen), id, "status"))
      return "the plan " + id + " is not listed";
    return tariff_page(screen).controller().is_default_plan(id)
               ? ""
               : "the plan " + id + " is not marked the default";
  };
}

}  // namespace test::billing_sweep
