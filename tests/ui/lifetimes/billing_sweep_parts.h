// The money screens as the sweep's cases reach them
// (tests/ui/lifetimes/dialog_sweep.h): the replies of the user's workspace
// list and its card, the ways to the rows and dialogs of that list, of the
// administrators' workspace list, promo codes and tariffs, and what each may
// leave busy. The administrators' screens answer with
// test::admin_sweep::script_admin.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/view/apps/admin/promo_list_screen.h"
#include "app/view/apps/admin/tariff_list_screen.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "quenlo/billing.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"

namespace test::billing_sweep {

// --- the user's workspace list and its card --------------------------------

// An active plan of 990.00 for 30 days, on sale.
quenlo::BillingPlan plan(const std::string& id, const std::string& name);
// A refusal the server gives for a reason of its own.
ScriptedReply refused(const char* message);
// An invoice of "Site 7" (w1) for "Pro", 990.00, awaiting payment.
quenlo::Invoice open_invoice(const std::string& id);
// `open` the one invoice listed; its payment answered.
void script_invoice(DialogSweep& t, const quenlo::Invoice& open);
// The user's list: "Site 7" (w1, the user's own, on the plan "Start"),
// "Depot North" (w2, another owner's) and "Old Yard" (w4, the user's own,
// deleted); the plans, the refund statement (not required), the card's
// lists and every change answered.
void script_workspaces(DialogSweep& t);
app::WorkspaceListScreen& list_screen(Gtk::Widget& screen);
// Presses the row button of workspace `id` whose tooltip reads `tooltip_key`.
bool press_row(DialogSweep& t, Gtk::Widget& screen, const char* id, const char* tooltip_key);
// The card of "Site 7".
bool open_card(DialogSweep& t, Gtk::Widget& screen);
// One of the list dialogs of the workspace card on top (the user's or the
// administrators'), by its button `key`.
bool open_from_card(DialogSweep& t, const char* key);
// "Pro" picked on the card on top, then its save.
bool change_plan(DialogSweep& t);
// The card's ownership given to "boris@mail.ru".
bool transfer(DialogSweep& t);
// The payment dialog on top paid, its payment confirmed.
bool pay_shown_invoice(DialogSweep& t);
// The first invoice of the invoice list on top paid.
bool pay_invoice(DialogSweep& t);
// What the list's busy marks and buttons still say of the call.
std::string list_busy(DialogSweep&, Gtk::Widget& screen);

// --- the administrators' screens ---------------------------------------------

// The plain HTTPS requests a case sent from its start on, in a pass that
// answers them as scripted (none in the pass that refuses them): a list the
// stand-in answers with `StandInHttpsServer::respond` applies them, as
// admin_sweep::CaseCalls does for the gRPC side.
class CaseRequests {
 public:
  explicit CaseRequests(DialogSweep& t);
  std::vector<test::CapturedHttpRequest> answered() const;

 private:
  const StandInHttpsServer* server_;
  std::size_t from_;
  bool answered_;
};

app::AdminWorkspaceListScreen& admin_workspaces(Gtk::Widget& screen);
std::string admin_workspaces_busy(DialogSweep&, Gtk::Widget& screen);
// The promo code list answers `start` (promo codes as the server sends
// them) as the case's answered changes left it: created ones (as p-new),
// edited, switched on and off, deleted.
void keep_promos(DialogSweep& t, std::vector<nlohmann::json> start);
app::PromoListPage& promo_page(Gtk::Widget& screen);
app::GenericTable& promo_table(Gtk::Widget& screen);
// The promo code `id` on screen shows as switched `on`.
std::function<std::string(DialogSweep&, Gtk::Widget&)> promo_shows(std::string id, bool on);
// The promo code "SPRING25" (p1) once listed.
std::optional<app::PromoCode> listed_promo(Gtk::Widget& screen);
std::string promo_busy(DialogSweep&, Gtk::Widget& screen);
// Ticks the promo code `id` alone and presses the selection toolbar's action
// `index`.
bool promo_selection_action(Gtk::Widget& screen, const std::string& id, std::size_t index);
app::TariffListPage& tariff_page(Gtk::Widget& screen);
app::GenericTable& tariff_table(Gtk::Widget& screen);
// The plan `id` once listed with the billing policy read.
std::optional<app::BillingPlan> listed_plan(Gtk::Widget& screen, const std::string& id);
// Ticks `id` and presses the selection toolbar's action `index`.
bool tariff_selection_action(Gtk::Widget& screen, const std::string& id, std::size_t index);
std::string tariff_busy(DialogSweep&, Gtk::Widget& screen);
// The plan `id` shows as `status` ("active", "inactive") in the tariff
// table on screen; with `status` empty, it is gone from it.
std::function<std::string(DialogSweep&, Gtk::Widget&)> plan_shows(std::string id, std::string status);
// The tariff list on screen marks the plan `id` as the default.
std::function<std::string(DialogSweep&, Gtk::Widget&)> default_plan_shows(std::string id);

}  // namespace test::billing_sweep
