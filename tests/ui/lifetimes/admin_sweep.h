// The administrators' screens in the sweep (tests/ui/lifetimes/dialog_sweep.h)
// that more than one of its files drives: the replies every one of them loads
// with (script_admin), and the ways to the rows and dialogs of the
// organisations, users, broadcasts and legal documents and to what they left
// busy.
#pragma once

#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/apps/admin/admin_inbox_list_screen.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "app/view/apps/admin/broadcast_list_screen.h"
#include "app/view/apps/admin/broadcast_template_list_screen.h"
#include "app/view/apps/admin/legal_bundle_list_screen.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/legal.pb.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/lifetimes/dialog_sweep.h"

namespace app {
class GenericTable;
}

namespace test::admin_sweep {

// The method paths of the services, as the sweep holds them.
std::string orgs(const char* name);
std::string root(const char* name);
std::string units(const char* name);
std::string notices(const char* name);
std::string legal(const char* name);
std::string billing(const char* name);
std::string workspaces(const char* name);
// A request of the plain HTTPS side, as the sweep holds it.
std::string rest(const char* method, const std::string& path);
inline constexpr const char* kPromo = "/api/v1/billing/promo";
inline constexpr const char* kCookies = "/api/v1/root/cookie-consents";

// Every administrators' screen answers: the one a case leaves for loads too.
void script_admin(DialogSweep& t);

// --- what the stand-in keeps -----------------------------------------------------

// `out` (the calls or requests a case sent, in order) less the last ones of
// each key that are still held, `held_now(key)` of them: a held call is not
// answered, its change is kept once it is released.
template <typename Call, typename KeyOf, typename HeldNow>
void drop_held(std::vector<Call>& out, KeyOf key_of, HeldNow held_now) {
  std::map<decltype(key_of(out.front())), std::size_t> held;
  for (auto it = out.rbegin(); it != out.rend();) {
    auto [at, fresh] = held.try_emplace(key_of(*it), 0);
    if (fresh) at->second = held_now(at->first);
    if (at->second > 0) {
      --at->second;
      it = std::make_reverse_iterator(out.erase(std::next(it).base()));
    } else {
      ++it;
    }
  }
}

// The server as a case left it: the calls it sent from its start on, in a
// pass that answers them as scripted (none in the pass that refuses them,
// whose changes the server never made). The lists the stand-in answers
// apply them, so a screen that reads its list again after a change shows
// what the server holds; each case starts from the scripted lists.
class CaseCalls {
 public:
  explicit CaseCalls(DialogSweep& t);
  std::vector<test::CapturedCall> answered() const;

 private:
  const StandInGrpcServer* server_;
  std::size_t from_;
  bool answered_;
};

// Whether a row of `table` has a cell reading `text`, as the table shows it.
bool table_lists(app::GenericTable& table, const std::string& text);

// The text the row `key` of `table` shows in `field`; none when it lists
// no such row.
std::optional<std::string> row_text(app::GenericTable& table, const std::string& key, const char* field);

// What a case's answered change shows (SubmittingDialog::shown).
using Shown = std::function<std::string(DialogSweep&, Gtk::Widget&)>;
// The table a screen shows its rows in.
using TableOf = app::GenericTable& (*)(Gtk::Widget& screen);
// The screen's table lists `text` (`what` names it when it does not).
Shown lists(TableOf table, std::string text, std::string what);
// The screen's table no longer lists `text`, deleted.
Shown no_longer_lists(TableOf table, std::string text, std::string what);
// The screen's table lists a row keyed `key`, or (deleted) no longer does.
Shown row_listed(TableOf table, std::string key, std::string what);
Shown row_gone(TableOf table, std::string key, std::string what);
// The row `key` of the screen's table shows `field` as the text of `key_of_text`.
Shown row_shows(TableOf table, std::string key, const char* field, const char* key_of_text);
// The row `key` of the screen's table shows `field` as `text`, server data
// as it stands.
Shown row_reads(TableOf table, std::string key, const char* field, std::string text);

app::GenericTable& org_table(Gtk::Widget& screen);
app::GenericTable& user_table(Gtk::Widget& screen);
app::GenericTable& broadcast_table(Gtk::Widget& screen);

// The topmost dialog's content of type T, if it shows one (none open is
// told at once, not waited on).
template <typename T>
T* in_dialog(DialogSweep& t) {
  if (t.dialogs().empty()) return nullptr;
  Gtk::Widget* card = t.dialog_card();
  if (!card) return nullptr;
  auto found = test::find_all<T>(*card);
  return found.empty() ? nullptr : found.front();
}

// The text fields of the topmost dialog, in order.
std::vector<app::QuenloTextField*> fields(DialogSweep& t);

// The first of the topmost dialog's entries set to `text`, then `label` pressed.
bool fill_and_press(DialogSweep& t, const std::string& text, const std::string& label);

// What a catalogue page leaves busy: its controller's marks, its reload
// button and the floating button a user presses next.
template <typename Page>
std::string catalogue_busy(Page& page, Gtk::Widget& fab, const char* what) {
  std::string out;
  auto& c = page.controller();
  if (c.any_busy()) out += std::string(what) + " holds a busy mark; ";
  if (c.loading()) out += std::string(what) + " is still loading; ";
  if (!page.page().reload_button().get_sensitive()) out += "its reload button is off; ";
  if (!fab.get_sensitive()) out += "its add button is off; ";
  return out;
}

// The row `key` of a server-paged catalogue once loaded (and the list idle),
// as the controller holds it.
template <typename Controller, typename Key>
auto listed(Controller& c, const Key& key, const char* what)
    -> std::optional<std::remove_cvref_t<decltype(*c.find(key))>> {
  if (!test::run_until([&] { return c.find(key) != nullptr && !c.loading(); }, test::kComesWithin)) {
    ADD_FAILURE() << "no " << what << " " << key;
    return std::nullopt;
  }
  return *c.find(key);
}

// Presses the button whose tooltip is `tooltip_key` on the row `key` (on
// any row when `key` is empty), as the pointer would.
bool press_row(app::GenericTable& table, const std::string& key, const char* tooltip_key);

// --- organisations ---------------------------------------------------------

// "Sberbank" (7707083893) and "Gazprom" (7736050003), "VTB" found in the
// register; no phones, e-mails, branches or bank accounts; every change
// answered.
void script_orgs(DialogSweep& t);
app::OrgListPage& org_page(Gtk::Widget& screen);
std::optional<app::Org> listed_org(Gtk::Widget& screen, const std::string& inn);
// Sberbank's edit dialog.
bool edit_org(DialogSweep&, Gtk::Widget& screen);

// The edit dialog, then one of its list dialogs (`opener`: its button's
// text key), shown.
bool open_org_list(DialogSweep& t, Gtk::Widget& screen, const char* opener);
// The same, then that list's add form.
bool open_org_list_form(DialogSweep& t, Gtk::Widget& screen, const char* opener);

std::string org_busy(DialogSweep&, Gtk::Widget& screen);

// --- users -------------------------------------------------------------------

quenlo::User proto_user(const std::string& id, const std::string& email);
// The user list and each user's card answer `users` as the case's answered
// changes left them (a created user is a4).
void keep_users(DialogSweep& t, std::vector<quenlo::User> users);
// The roles, and the users a1 (boris@mail.ru) and a2 (vera@mail.ru); every
// change answered.
void script_users(DialogSweep& t);
app::MemberListPage& member_page(Gtk::Widget& screen);
std::optional<app::User> listed_user(Gtk::Widget& screen, const std::string& id);
// a2's edit dialog.
bool edit_user(DialogSweep&, Gtk::Widget& screen);
std::string member_busy(DialogSweep&, Gtk::Widget& screen);

// --- units, broadcasts and the inbox -------------------------------------------

// The unit "Килограмм" (1); every change answered.
void script_units(DialogSweep& t);
// A scheduled (b-new) and a sent (b-sent) broadcast, the template t1, the
// inbox entry n1 of u7; every change answered.
void script_broadcasts(DialogSweep& t);

// The item `key` of a list its controller holds whole, once loaded and idle.
template <typename Controller>
auto fed_listed(Controller& c, const std::string& key, const char* what)
    -> std::optional<std::remove_cvref_t<decltype(*c.find_by_key(key))>> {
  if (!test::run_until([&] { return c.find_by_key(key) != nullptr && !c.any_flag(); }, test::kComesWithin)) {
    ADD_FAILURE() << "no " << what << " " << key;
    return std::nullopt;
  }
  return *c.find_by_key(key);
}

// What a list fed by its controller leaves busy: its controller's marks, its
// reload button and its add button (when it has one).
template <typename Screen>
std::string fed_busy(Screen& s, Gtk::Widget* add, const char* what) {
  std::string out;
  if (s.controller().any_flag()) out += std::string(what) + " is busy or loading; ";
  if (!s.page().page().reload_button().get_sensitive()) out += "its reload button is off; ";
  if (add && !add->get_sensitive()) out += "its add button is off; ";
  return out;
}

app::AdminBroadcastListScreen& broadcast_screen(Gtk::Widget& screen);
std::optional<app::NotificationBroadcast> listed_broadcast(Gtk::Widget& screen, const std::string& id);
// The sent ones are listed with the scheduled ones.
bool show_sent(Gtk::Widget& screen);
// The view dialog of the broadcast `id`, the sent ones listed.
bool view_broadcast(Gtk::Widget& screen, const std::string& id);
std::string broadcast_busy(DialogSweep&, Gtk::Widget& screen);
app::AdminBroadcastTemplateListScreen& template_screen(Gtk::Widget& screen);
// The template t1 is listed.
bool templates_listed(Gtk::Widget& screen);
app::AdminInboxListScreen& inbox_screen(Gtk::Widget& screen);
// Selects only the sent broadcast b-sent, the template t1 or the inbox entry
// n1|u7 once listed, and presses the selection's delete or purge.
bool delete_sent_broadcast(Gtk::Widget& screen);
bool delete_template(Gtk::Widget& screen);
bool purge_inbox_entry(Gtk::Widget& screen);

// --- legal documents -----------------------------------------------------------

quenlo::LegalDocumentItem legal_item(const char* id, const char* kind, const char* status, bool file);
// The offer in force (d-offer, with its file) and its draft (offer-draft);
// uploads, deletions and the draft's source answered.
void script_legal(DialogSweep& t);
app::LegalBundleListScreen& legal_screen(Gtk::Widget& screen);
std::optional<app::LegalDocument> listed_document(Gtk::Widget& screen, const std::string& id);
std::string legal_busy(DialogSweep&, Gtk::Widget& screen);
// The card of the document `id` once it is listed, shown and the list idle.
app::LegalDocumentCard* listed_card(Gtk::Widget& screen, const std::string& id);
// A tap on that card, where its heading stands.
bool tap_card(Gtk::Widget& screen, const std::string& id);

// --- the money screens -----------------------------------------------------------

app::AnonymousCookieListPage& cookie_page(Gtk::Widget& screen);
// Presses the card's withdraw (or delete) button of the consent `id`, as
// the pointer would, once the card offers it.
bool confirm_cookie(Gtk::Widget& screen, const std::string& id, bool withdrawal);

// "Site 7" (w1) and "Depot North" (w2, its billing off); their billing
// switches answered.
void script_admin_workspaces(DialogSweep& t);
// The promo code "SPRING25" (p1), the plans "Basic" (p1, the default) and
// "Pro" (p2, with one change in effect), two cookie consents; every change
// answered.
void script_billing(DialogSweep& t);

}  // namespace test::admin_sweep
