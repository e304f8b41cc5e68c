// The sweep's dialogs of the service administrators' screens
// (tests/ui/lifetimes/dialog_sweep.h).
#include <gtest/gtest.h>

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
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/widgets/select_field_choice.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;

std::string orgs(const char* name) {
  return std::string("/quenlo.OrgsService/") + name;
}
std::string root(const char* name) {
  return std::string("/quenlo.RootService/") + name;
}
std::string units(const char* name) {
  return std::string("/quenlo.UnitsService/") + name;
}
std::string notices(const char* name) {
  return std::string("/quenlo.NotificationsService/") + name;
}
std::string legal(const char* name) {
  return std::string("/quenlo.LegalService/") + name;
}
std::string billing(const char* name) {
  return std::string("/quenlo.BillingService/") + name;
}
// A request of the plain HTTPS side, as the sweep holds it.
std::string rest(const char* method, const std::string& path) {
  return std::string(method) + " " + path;
}
constexpr const char* kPromo = "/api/v1/billing/promo";
constexpr const char* kCookies = "/api/v1/root/cookie-consents";
std::string workspaces(const char* name) {
  return std::string("/quenlo.WorkspaceService/") + name;
}

template <typename T>
T* in_dialog(DialogSweep& t) {
  Gtk::Widget* card = t.dialog_card();
  if (!card) return nullptr;
  auto found = test::find_all<T>(*card);
  return found.empty() ? nullptr : found.front();
}

// The text fields of the topmost dialog, in order.
std::vector<app::QuenloTextField*> fields(DialogSweep& t) {
  Gtk::Widget* card = t.dialog_card();
  return card ? test::find_all<app::QuenloTextField>(*card) : std::vector<app::QuenloTextField*>{};
}

// The first of the topmost dialog's entries set to `text`, then `label` pressed.
bool fill_and_press(DialogSweep& t, const std::string& text, const std::string& label) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.front()->set_text(text);
  return t.press(label);
}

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
  if (!test::run_until([&] { return c.find(key) != nullptr && !c.loading(); }, 20s)) {
    ADD_FAILURE() << "no " << what << " " << key;
    return std::nullopt;
  }
  return *c.find(key);
}

// --- organisations ---------------------------------------------------------

quenlo::Org proto_org(const std::string& inn, const std::string& name) {
  quenlo::Org o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  o.set_short_name(name);
  o.set_source("db");
  return o;
}

void script_orgs(DialogSweep& t) {
  quenlo::OrgsListResponse list;
  *list.add_orgs() = proto_org("7707083893", "Sberbank");
  *list.add_orgs() = proto_org("7736050003", "Gazprom");
  list.set_total(2);
  list.set_page(1);
  list.set_limit(20);
  list.set_total_pages(1);
  t.grpc().reply(orgs("List"), list);
  quenlo::SearchOrgsResponse found;
  auto vtb = proto_org("7702070139", "VTB");
  vtb.clear_source();
  *found.add_orgs() = vtb;
  t.grpc().reply(orgs("Search"), found);
  quenlo::OrgResponse one;
  *one.mutable_org() = proto_org("7707083893", "Sberbank");
  t.grpc().reply(orgs("Get"), one);
  t.grpc().reply(orgs("GetPhones"), quenlo::GetPhonesResponse());
  t.grpc().reply(orgs("GetEmails"), quenlo::GetEmailsResponse());
  t.grpc().reply(orgs("ListBranches"), quenlo::ListBranchesResponse());
  t.grpc().reply(orgs("ListBankAccounts"), quenlo::ListBankAccountsResponse());
  t.grpc().reply(orgs("DeleteBatch"), quenlo::DeleteOrgBatchResponse());
  t.grpc().reply(orgs("FetchUpdateBatch"), quenlo::FetchUpdateBatchResponse());
  for (const char* m : {"FetchCreate", "FetchUpdate", "Update", "Delete", "CreatePhone", "CreateEmail",
                        "CreateBranch", "CreateBankAccount"})
    t.grpc().reply(orgs(m), quenlo::MessageResponse());
}

app::OrgListPage& org_page(Gtk::Widget& screen) {
  return dynamic_cast<app::OrgListScreen&>(screen).page();
}

std::optional<app::Org> listed_org(Gtk::Widget& screen, const std::string& inn) {
  return listed(org_page(screen).controller(), inn, "organisation");
}

bool edit_org(DialogSweep&, Gtk::Widget& screen) {
  auto org = listed_org(screen, "7707083893");
  if (!org) return false;
  org_page(screen).start_edit(*org);
  return true;
}

// The edit dialog, then one of its list dialogs, then that list's add form.
bool open_org_list_form(DialogSweep& t, Gtk::Widget& screen, const char* opener) {
  if (!edit_org(t, screen)) return false;
  Gtk::Widget* below = t.dialog_card();
  if (!below || !t.press(DialogSweep::text(opener))) return false;
  if (!test::run_until([&] { return t.dialog_card() != below && t.press(DialogSweep::text("add")); }, 10s)) {
    ADD_FAILURE() << "no add button in the list of " << opener;
    return false;
  }
  return true;
}

std::string org_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = org_page(screen);
  return catalogue_busy(page, page.add_button(), "the organisation list");
}

// --- users -----------------------------------------------------------------

quenlo::User proto_user(const std::string& id, const std::string& email) {
  quenlo::User u;
  u.set_id(id);
  u.set_email(email);
  u.set_name("User " + id);
  u.set_acl(8);
  return u;
}

void script_users(DialogSweep& t) {
  quenlo::AclInfoResponse roles;
  for (auto [name, bit] : {std::pair{"root", 1}, {"admin", 2}, {"user", 3}}) {
    auto* r = roles.add_roles();
    r->set_name(name);
    r->set_bit(bit);
  }
  t.grpc().reply("/quenlo.InfoService/GetAclInfo", roles);
  quenlo::UsersListResponse list;
  *list.add_users() = proto_user("a1", "boris@mail.ru");
  *list.add_users() = proto_user("a2", "vera@mail.ru");
  list.set_total(2);
  list.set_page(1);
  list.set_limit(20);
  list.set_total_pages(1);
  t.grpc().reply(root("ListUsers"), list);
  quenlo::UserResponse one;
  *one.mutable_user() = proto_user("a2", "vera@mail.ru");
  t.grpc().reply(root("GetUser"), one);
  quenlo::UserIdResponse id;
  id.set_id("a2");
  for (const char* m : {"CreateUser", "UpdateUser", "DeleteUser", "EraseUser", "BlockUser", "UnblockUser"})
    t.grpc().reply(root(m), id);
  for (const char* m : {"ChangePasswordAdmin", "EraseUsersArray", "BlockUsersArray", "UnblockUsersArray"})
    t.grpc().reply(root(m), quenlo::MessageResponse());
}

app::MemberListPage& member_page(Gtk::Widget& screen) {
  return dynamic_cast<app::MemberListScreen&>(screen).page();
}

std::optional<app::User> listed_user(Gtk::Widget& screen, const std::string& id) {
  return listed(member_page(screen).controller(), id, "user");
}

bool edit_user(DialogSweep&, Gtk::Widget& screen) {
  auto user = listed_user(screen, "a2");
  if (!user) return false;
  member_page(screen).start_edit(*user);
  return true;
}

bool save_user_named(DialogSweep& t, const char* name, const char* email) {
  auto* form = in_dialog<app::UserFormContent>(t);
  if (!form) return false;
  form->name_field().entry().set_text(name);
  form->email_field().entry().set_text(email);
  if (auto* user = form->roles().check_of(3)) user->set_active(true);
  test::click_button(form->save_button());
  return true;
}

// The reason a removal asks for, then its button.
bool give_reason(DialogSweep& t, const char* label) {
  return fill_and_press(t, "left the company", DialogSweep::text(label));
}

std::string member_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = member_page(screen);
  std::string out = catalogue_busy(page, page.create_button(), "the user list");
  if (page.preparing_create()) out += "the create dialog is still being prepared; ";
  return out;
}

// --- units -----------------------------------------------------------------

void script_units(DialogSweep& t) {
  quenlo::UnitsListResponse list;
  auto* kg = list.add_units();
  kg->set_id(1);
  kg->set_name("Килограмм");
  kg->mutable_units()->mutable_base()->set_name("кг");
  kg->mutable_units()->mutable_base()->set_full_name("килограмм");
  kg->mutable_units()->set_precision(3);
  list.set_total(1);
  list.set_page(1);
  list.set_limit(20);
  list.set_total_pages(1);
  t.grpc().reply(units("List"), list);
  quenlo::UnitResponse created;
  *created.mutable_unit() = list.units(0);
  created.mutable_unit()->set_id(2);
  t.grpc().reply(units("Create"), created);
  t.grpc().reply(units("Update"), quenlo::MessageResponse());
  t.grpc().reply(units("Delete"), quenlo::MessageResponse());
  t.grpc().reply(units("DeleteBatch"), quenlo::DeleteUnitBatchResponse());
}

app::UnitListPage& unit_page(Gtk::Widget& screen) {
  return dynamic_cast<app::UnitListScreen&>(screen).page();
}

std::optional<app::Unit> listed_unit(Gtk::Widget& screen) {
  return listed(unit_page(screen).controller(), std::int32_t{1}, "unit");
}

bool fill_unit(DialogSweep& t, const char* name) {
  auto entries = t.dialog_entries();
  if (entries.size() < 4) return false;
  entries[0]->set_text(name);
  entries[1]->set_text("л");
  entries[2]->set_text("литр");
  entries[3]->set_text("2");
  return t.press(DialogSweep::text("save"));
}

std::string unit_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = unit_page(screen);
  std::string out = catalogue_busy(page, page.menu_button(), "the unit list");
  if (!page.manual_button().get_sensitive()) out += "its create entry is off; ";
  return out;
}

// --- broadcasts, templates and the inbox -----------------------------------

quenlo::Broadcast proto_broadcast(const char* id, const char* status) {
  quenlo::Broadcast b;
  b.set_id(id);
  (*b.mutable_title())["en"] = std::string("Release ") + id;
  (*b.mutable_body())["en"] = "**New** reports";
  b.set_target("all");
  b.set_status(status);
  b.set_created_by_email("anna@mail.ru");
  b.set_recipient_count(1);
  b.mutable_send_at()->set_seconds(1'760'000'000);
  return b;
}

void script_broadcasts(DialogSweep& t) {
  t.grpc().respond(notices("ListBroadcasts"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListBroadcastsRequest>();
    quenlo::BroadcastsListResponse answer;
    for (const auto& b : {proto_broadcast("b-new", "pending"), proto_broadcast("b-sent", "sent")})
      if (request.status().empty() || b.status() == request.status()) *answer.add_broadcasts() = b;
    answer.set_total(answer.broadcasts_size());
    answer.set_page(1);
    answer.set_total_pages(1);
    return test::ok(answer);
  });
  quenlo::BroadcastTemplatesListResponse templates;
  *templates.add_templates() = test::maintenance_template();
  templates.set_total(1);
  templates.set_page(1);
  templates.set_total_pages(1);
  t.grpc().reply(notices("ListBroadcastTemplates"), templates);
  quenlo::BroadcastTemplateResponse one;
  *one.mutable_template_() = test::maintenance_template();
  t.grpc().reply(notices("GetBroadcastTemplate"), one);
  t.grpc().reply(notices("CreateBroadcastTemplate"), one);
  t.grpc().reply(notices("UpdateBroadcastTemplate"), one);
  quenlo::BroadcastRecipientsListResponse recipients;
  auto* r = recipients.add_users();
  r->set_user_id("u7");
  r->set_email("boris@example.org");
  recipients.set_total(1);
  recipients.set_total_pages(1);
  t.grpc().reply(notices("ListBroadcastRecipients"), recipients);
  quenlo::BroadcastResponse created;
  *created.mutable_broadcast() = proto_broadcast("b-2", "pending");
  t.grpc().reply(notices("CreateBroadcast"), created);
  quenlo::BroadcastResponse canceled;
  *canceled.mutable_broadcast() = proto_broadcast("b-new", "canceled");
  t.grpc().reply(notices("CancelBroadcast"), canceled);
  t.grpc().reply(notices("CancelBroadcastsBatch"), quenlo::BroadcastBatchCanceledResponse());
  quenlo::BroadcastBatchDeletedResponse deleted;
  deleted.set_deleted(1);
  for (const char* m : {"DeleteBroadcastsBatch", "DeleteBroadcastTemplatesBatch",
                        "PurgeBroadcastRecipientsBatch", "AdminPurgeRecipientsBatch"})
    t.grpc().reply(notices(m), deleted);
  quenlo::NotificationsListResponse inbox;
  auto* n = inbox.add_notifications();
  n->set_id("n1");
  n->set_type("admin_broadcast");
  n->set_entity_type("notification_broadcast");
  n->set_entity_id("b-sent");
  n->set_title("Release 2.4");
  n->set_recipient_user_id("u7");
  n->set_recipient_email("boris@example.org");
  n->mutable_created_at()->set_seconds(1'760'000'000);
  inbox.set_total(1);
  inbox.set_page(1);
  inbox.set_total_pages(1);
  t.grpc().reply(notices("AdminListNotifications"), inbox);
}

app::AdminBroadcastListScreen& broadcast_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminBroadcastListScreen&>(screen);
}

// The item `key` of a list its controller holds whole, once loaded and idle.
template <typename Controller>
auto fed_listed(Controller& c, const std::string& key, const char* what)
    -> std::optional<std::remove_cvref_t<decltype(*c.find_by_key(key))>> {
  if (!test::run_until([&] { return c.find_by_key(key) != nullptr && !c.any_flag(); }, 20s)) {
    ADD_FAILURE() << "no " << what << " " << key;
    return std::nullopt;
  }
  return *c.find_by_key(key);
}

std::optional<app::NotificationBroadcast> listed_broadcast(Gtk::Widget& screen, const std::string& id) {
  return fed_listed(broadcast_screen(screen).controller(), id, "broadcast");
}

// The sent ones are listed with the scheduled ones.
bool show_sent(Gtk::Widget& screen) {
  auto& s = broadcast_screen(screen);
  if (!test::run_until([&] { return !s.controller().any_flag(); }, 20s)) return false;
  if (!s.controller().status_filter().count("sent")) s.page().status_chip(1).tap();
  return true;
}

bool view_broadcast(Gtk::Widget& screen, const std::string& id) {
  if (!show_sent(screen)) return false;
  auto b = listed_broadcast(screen, id);
  if (!b) return false;
  broadcast_screen(screen).page().start_view(*b);
  return true;
}

template <typename Screen>
std::string fed_busy(Screen& s, Gtk::Widget* add, const char* what) {
  std::string out;
  if (s.controller().any_flag()) out += std::string(what) + " is busy or loading; ";
  if (!s.page().page().reload_button().get_sensitive()) out += "its reload button is off; ";
  if (add && !add->get_sensitive()) out += "its add button is off; ";
  return out;
}

std::string broadcast_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = broadcast_screen(screen);
  return fed_busy(s, &s.page().add_button(), "the broadcast list");
}

app::AdminBroadcastTemplateListScreen& template_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminBroadcastTemplateListScreen&>(screen);
}

bool templates_listed(Gtk::Widget& screen) {
  return fed_listed(template_screen(screen).controller(), "t1", "template").has_value();
}

std::string template_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = template_screen(screen);
  return fed_busy(s, &s.page().add_button(), "the template list");
}

app::AdminInboxListScreen& inbox_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminInboxListScreen&>(screen);
}

std::string inbox_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = inbox_screen(screen);
  return fed_busy(s, &s.page().users_button(), "the inbox");
}

// --- legal documents -------------------------------------------------------

quenlo::LegalDocumentItem legal_item(const char* id, const char* kind, const char* status, bool file) {
  quenlo::LegalDocumentItem d;
  d.set_id(id);
  d.set_kind(kind);
  d.set_status(status);
  d.set_title(std::string("Public ") + kind);
  d.set_version("2026.1");
  d.set_has_file(file);
  d.set_has_signature(file);
  return d;
}

void script_legal(DialogSweep& t) {
  quenlo::ListLegalDocumentsResponse list;
  *list.add_items() = legal_item("d-offer", "offer", "current", true);
  *list.add_items() = legal_item("offer-draft", "offer", "draft", false);
  t.grpc().reply(legal("ListLegalDocuments"), list);
  t.grpc().reply(legal("UploadLegalDocument"), legal_item("pdn-draft", "pdn", "draft", false));
  t.grpc().reply(legal("DeleteLegalDocument"), quenlo::DeleteLegalDocumentResponse());
  quenlo::LegalFileResponse source;
  source.set_filename("source.md");
  source.set_data("# Offer\n\nThe old text.");
  t.grpc().reply(legal("DownloadLegalDocument"), source);
}

app::LegalBundleListScreen& legal_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::LegalBundleListScreen&>(screen);
}

std::optional<app::LegalDocument> listed_document(Gtk::Widget& screen, const std::string& id) {
  auto& s = legal_screen(screen);
  const app::LegalDocument* found = nullptr;
  if (!test::run_until(
          [&] {
            found = nullptr;
            for (const auto& d : s.shown())
              if (d.id == id) found = &d;
            return found && !s.controller().busy();
          },
          20s)) {
    ADD_FAILURE() << "no legal document " << id;
    return std::nullopt;
  }
  return *found;
}

std::string legal_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = legal_screen(screen);
  std::string out;
  if (s.controller().busy()) out += "the legal documents are busy; ";
  if (!s.refresh_button().get_sensitive()) out += "their refresh button is off; ";
  if (!s.create_button().get_sensitive()) out += "their create button is off; ";
  return out;
}

// --- the administrators' workspaces ----------------------------------------

void script_admin_workspaces(DialogSweep& t) {
  quenlo::ListWorkspacesDetailResponse list;
  *list.add_workspaces() = test::road_workspace("w1", "Site 7", "u1");
  *list.add_workspaces() = test::road_workspace("w2", "Depot North", "u2");
  list.mutable_workspaces(1)->mutable_workspace()->set_is_active(false);
  list.set_total(2);
  list.set_page(1);
  list.set_total_pages(1);
  t.grpc().reply(workspaces("ListPaginatedRoot"), list);
  for (const char* m : {"Activate", "DeActivate"}) t.grpc().reply(workspaces(m), quenlo::MessageResponse());
}

app::AdminWorkspaceListScreen& admin_workspaces(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminWorkspaceListScreen&>(screen);
}

// Presses the button whose tooltip is `tooltip_key` on the row `key` (on
// any row when `key` is empty), as the pointer would.
bool press_row(app::GenericTable& table, const std::string& key, const char* tooltip_key) {
  const std::string tooltip = DialogSweep::text(tooltip_key);
  bool pressed = false;
  test::run_until(
      [&] {
        const auto& grid = table.model().grid();
        const auto& columns = table.model().columns();
        for (std::size_t row = 0; row < grid.row_count() && !pressed; ++row) {
          if (!key.empty() && grid.row(row).key != key) continue;
          for (std::size_t c = 0; c < columns.size() && !pressed; ++c)
            pressed = table.grid_view().get_mapped() && test::click_cell_button(table, row, c, tooltip);
        }
        return pressed;
      },
      20s);
  if (!pressed) ADD_FAILURE() << "no row " << key << " offers " << tooltip;
  return pressed;
}

bool press_workspace_row(Gtk::Widget& screen, const char* tooltip_key) {
  return press_row(admin_workspaces(screen).page().table_box().table(), "", tooltip_key);
}

std::string admin_workspaces_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = admin_workspaces(screen);
  std::string out;
  if (s.controller().has_busy()) out += "the workspace list holds a busy mark; ";
  if (s.controller().loading()) out += "the workspace list is still loading; ";
  if (!s.page().refresh_button().get_sensitive()) out += "its refresh button is off; ";
  return out;
}

// --- promo codes, tariffs and cookie consents ------------------------------

nlohmann::json promo_json() {
  return {{"id", "p1"},
          {"code", "SPRING25"},
          {"source", "mail"},
          {"discount_percent", 15},
          {"is_active", true},
          {"redemption_count", 3},
          {"valid_from", "2026-03-01T00:00:00"},
          {"valid_until", "2026-04-01T00:00:00"}};
}

nlohmann::json cookie_json(const std::string& id, const std::string& action) {
  return {{"consent_id", id},
          {"action", action},
          {"ip", "203.0.113.7"},
          {"user_agent", "Firefox"},
          {"page_url", "https://quenlo.example/"},
          {"created_at", "2026-03-01T09:30:00Z"}};
}

void script_billing(DialogSweep& t) {
  const nlohmann::json ok = {{"message", "ok"}};
  t.rest().reply_json("GET", kPromo, 200,
                      {{"items", {promo_json()}}, {"total", 1}, {"page", 1}, {"total_pages", 1}});
  t.rest().reply_json("POST", kPromo, 200, promo_json());
  t.rest().reply_json("PUT", std::string(kPromo) + "/p1", 200, promo_json());
  t.rest().reply_json("DELETE", std::string(kPromo) + "/delete/p1", 200, ok);
  t.rest().reply_json("DELETE", std::string(kPromo) + "/delete/batch", 200, {{"deleted", 1}});
  t.rest().reply_json("PUT", std::string(kPromo) + "/deactivate/batch", 200, {{"updated", 1}});
  quenlo::ListPlansResponse plans;
  *plans.add_plans() = test::billing_plan("p1", "Basic", "490.00");
  *plans.add_plans() = test::billing_plan("p2", "Pro", "990.00");
  plans.set_total(2);
  plans.set_page(1);
  plans.set_limit(20);
  plans.set_total_pages(1);
  t.grpc().reply(billing("ListPlans"), plans);
  quenlo::BillingPolicyResponse policy;
  policy.mutable_policy()->set_default_plan_id("p1");
  t.grpc().reply(billing("GetBillingPolicy"), policy);
  t.grpc().reply(billing("SaveBillingPolicy"), policy);
  for (const char* m : {"DeletePlanBatch", "DeActivatePlanBatch", "ActivatePlanBatch"})
    t.grpc().reply(billing(m), quenlo::BatchResponse());
  for (const char* m : {"DeletePlan", "DeActivatePlan", "ActivatePlan"})
    t.grpc().reply(billing(m), quenlo::MessageResponse());
  t.rest().reply_json("POST", "/api/v1/billing/plans/create", 200, {{"message", "created"}});
  t.rest().reply_json("PUT", "/api/v1/billing/plans/update/p2", 200, {{"message", "updated"}});
  t.rest().reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200,
                      {{"items",
                        {{{"id", "r1"},
                          {"price", "990.00"},
                          {"period_days", 30},
                          {"effective_at", "2026-01-01T00:00:00Z"},
                          {"created_at", "2026-01-01T00:00:00Z"}}}}});
  t.rest().reply_json(
      "GET", kCookies, 200,
      {{"items", {cookie_json("visitor-AB-1", "granted"), cookie_json("visitor-cd-2", "withdrawn")}}});
  t.rest().reply_json("POST", std::string(kCookies) + "/visitor-AB-1/withdraw", 200, ok);
  t.rest().reply_json("DELETE", std::string(kCookies) + "/visitor-cd-2", 200, ok);
}

app::PromoListPage& promo_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminPromoListScreen&>(screen).page();
}

std::optional<app::PromoCode> listed_promo(Gtk::Widget& screen) {
  return listed(promo_page(screen).controller(), std::string("p1"), "promo code");
}

std::string promo_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = promo_page(screen);
  return catalogue_busy(page, page.create_button(), "the promo codes");
}

app::TariffListPage& tariff_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminTariffListScreen&>(screen).page();
}

std::optional<app::BillingPlan> listed_plan(Gtk::Widget& screen, const std::string& id) {
  app::TariffListController& c = tariff_page(screen).controller();
  if (!test::run_until([&] { return c.policy().has_value(); }, 20s)) ADD_FAILURE() << "no billing policy";
  return listed(c, id, "plan");
}

// Ticks `id` and presses the selection toolbar's action `index`.
bool tariff_selection_action(Gtk::Widget& screen, const std::string& id, std::size_t index) {
  if (!listed_plan(screen, id)) return false;
  auto& page = tariff_page(screen);
  page.controller().clear_selection();
  page.controller().set_selected(id, true);
  Gtk::Button& action = page.page().action(index);
  if (!test::run_until([&] { return action.get_sensitive(); }, 10s)) {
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

app::AnonymousCookieListPage& cookie_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AnonymousCookieListScreen&>(screen).page();
}

bool confirm_cookie(Gtk::Widget& screen, const std::string& id, bool withdrawal) {
  auto& page = cookie_page(screen);
  const app::AnonymousCookieConsent* found = nullptr;
  if (!test::run_until(
          [&] {
            found = nullptr;
            for (const auto& c : page.shown())
              if (c.consent_id == id) found = &c;
            return found && !page.controller().busy();
          },
          20s)) {
    ADD_FAILURE() << "no cookie consent " << id;
    return false;
  }
  const app::AnonymousCookieConsent consent = *found;
  if (withdrawal) {
    page.withdraw(consent);
  } else {
    page.remove(consent);
  }
  return true;
}

std::string cookie_busy(DialogSweep&, Gtk::Widget& screen) {
  return cookie_page(screen).controller().busy() ? "the cookie consents are busy; " : "";
}

// Every screen of the sweep answers: the one a case leaves for loads too.
void script_admin(DialogSweep& t) {
  script_orgs(t);
  script_users(t);
  script_units(t);
  script_broadcasts(t);
  script_legal(t);
  script_admin_workspaces(t);
  script_billing(t);
}

// --- the table -------------------------------------------------------------

const test::SweepCases& cases() {
  static const test::SweepCases all = {
      // Organisations.
      {"Organisations: create from the register",
       "/app/contact/org_list",
       "/app/admin/unit_list",
       {orgs("FetchCreate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_org(s, "7707083893")) return false;
         test::click_button(org_page(s).add_button());
         return true;
       },
       [](DialogSweep& t) {
         auto* search = in_dialog<app::OrgSearchContent>(t);
         if (!search) return false;
         search->query().set_text("7702");
         if (!test::run_until([&] { return search->results().size() == 1u && !search->searching(); }, 10s))
           return false;
         search->pick(0);
         return true;
       },
       org_busy},
      {"Organisations: edit the requisites",
       "/app/contact/org_list",
       "/app/contact/member_list",
       {orgs("Update")},
       script_admin,
       edit_org,
       [](DialogSweep& t) {
         auto entries = t.dialog_entries();
         return !entries.empty() && t.press(DialogSweep::text("save"));
       },
       org_busy},
      {"Organisations: refresh from the register in the edit dialog",
       "/app/contact/org_list",
       "/app/admin/tariffs",
       {orgs("FetchUpdate"), orgs("Get")},
       script_admin,
       edit_org,
       [](DialogSweep& t) {
         Gtk::Widget* card = t.dialog_card();
         if (!card) return false;
         for (Gtk::Button* b : test::find_all<Gtk::Button>(*card)) {
           if (b->get_mapped() && b->get_tooltip_text() == DialogSweep::text("admin_org_refresh")) {
             test::click_button(*b);
             return true;
           }
         }
         return false;
       },
       org_busy},
      {"Organisations: delete one",
       "/app/contact/org_list",
       "/app/admin/broadcasts",
       {orgs("Delete")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto org = listed_org(s, "7736050003");
         if (!org) return false;
         org_page(s).start_delete(*org);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       org_busy},
      {"Organisations: delete the selection",
       "/app/contact/org_list",
       "/app/admin/unit_list",
       {orgs("DeleteBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_org(s, "7736050003")) return false;
         org_page(s).controller().clear_selection();
         org_page(s).controller().set_selected("7736050003", true);
         org_page(s).start_delete_selected();
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       org_busy},
      {"Organisations: add a phone",
       "/app/contact/org_list",
       "/app/admin/workspace_list",
       {orgs("CreatePhone")},
       script_admin,
       [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_contacts"); },
       [](DialogSweep& t) { return fill_and_press(t, "9991234567", DialogSweep::text("save")); },
       org_busy},
      {"Organisations: add an e-mail",
       "/app/contact/org_list",
       "/app/admin/site-cookies",
       {orgs("CreateEmail")},
       script_admin,
       [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_emails"); },
       [](DialogSweep& t) { return fill_and_press(t, "office@bank.ru", DialogSweep::text("save")); },
       org_busy},

      // Users.
      {"Users: create",
       "/app/contact/member_list",
       "/app/contact/org_list",
       {root("CreateUser")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_user(s, "a1")) return false;
         test::click_button(member_page(s).create_button());
         return true;
       },
       [](DialogSweep& t) { return save_user_named(t, "Galina", "galina@mail.ru"); },
       member_busy},
      {"Users: edit",
       "/app/contact/member_list",
       "/app/admin/unit_list",
       {root("UpdateUser")},
       script_admin,
       edit_user,
       [](DialogSweep& t) { return save_user_named(t, "Vera Orlova", "vera@mail.ru"); },
       member_busy},
      {"Users: a new password",
       "/app/contact/member_list",
       "/app/admin/promo",
       {root("ChangePasswordAdmin")},
       script_admin,
       [](DialogSweep& t, Gtk::Widget& s) {
         if (!edit_user(t, s)) return false;
         auto* form = in_dialog<app::UserFormContent>(t);
         if (!form || !form->password_button()) return false;
         test::click_button(*form->password_button());
         return true;
       },
       [](DialogSweep& t) {
         if (!test::run_until([&] { return in_dialog<app::UserFormContent>(t) == nullptr; }, 10s))
           return false;
         return fill_and_press(t, "Correct-horse-7", DialogSweep::text("ok"));
       },
       member_busy},
      {"Users: clean up one",
       "/app/contact/member_list",
       "/app/admin/inbox",
       {root("EraseUser")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto user = listed_user(s, "a2");
         if (!user) return false;
         member_page(s).start_erase(*user);
         return true;
       },
       [](DialogSweep& t) { return give_reason(t, "admin_cleanup"); },
       member_busy},
      {"Users: delete one for good",
       "/app/contact/member_list",
       "/app/admin/user-audit",
       {root("DeleteUser")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto user = listed_user(s, "a2");
         if (!user) return false;
         member_page(s).start_hard_delete(*user);
         return true;
       },
       [](DialogSweep& t) { return give_reason(t, "delete"); },
       member_busy},
      {"Users: clean up the selection",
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

      // Units.
      {"Units: create",
       "/app/admin/unit_list",
       "/app/contact/org_list",
       {units("Create")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_unit(s)) return false;
         unit_page(s).start_create();
         return true;
       },
       [](DialogSweep& t) { return fill_unit(t, "Литр"); },
       unit_busy},
      {"Units: edit",
       "/app/admin/unit_list",
       "/app/admin/broadcast-templates",
       {units("Update")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto unit = listed_unit(s);
         if (!unit) return false;
         unit_page(s).start_edit(*unit);
         return true;
       },
       [](DialogSweep& t) { return fill_unit(t, "Килограмм нетто"); },
       unit_busy},
      {"Units: delete one",
       "/app/admin/unit_list",
       "/app/contact/member_list",
       {units("Delete")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto unit = listed_unit(s);
         if (!unit) return false;
         unit_page(s).start_delete(*unit);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       unit_busy},
      {"Units: delete the selection",
       "/app/admin/unit_list",
       "/app/admin/tariffs",
       {units("DeleteBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_unit(s)) return false;
         unit_page(s).controller().clear_selection();
         unit_page(s).controller().set_selected(1, true);
         unit_page(s).start_delete_selected();
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       unit_busy},

      // Broadcasts.
      {"Broadcasts: create from a template",
       "/app/admin/broadcasts",
       "/app/admin/broadcast-templates",
       {notices("CreateBroadcast")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!show_sent(s)) return false;
         test::click_button(broadcast_screen(s).page().add_button());
         return true;
       },
       [](DialogSweep& t) {
         auto* create = in_dialog<app::BroadcastCreateDialogContent>(t);
         if (!create || !test::choose(create->template_field(), "t1")) return false;
         if (!test::run_until([&] { return create->title_en().text() == "Maintenance window"; }, 10s))
           return false;
         test::click_button(create->save_button());
         return true;
       },
       broadcast_busy},
      {"Broadcasts: cancel one from its card",
       "/app/admin/broadcasts",
       "/app/contact/org_list",
       {notices("CancelBroadcast")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return view_broadcast(s, "b-new"); },
       [](DialogSweep& t) {
         auto* view = in_dialog<app::BroadcastViewDialogContent>(t);
         if (!view || !view->cancel_button()) return false;
         Gtk::Widget* card = t.dialog_card();
         test::click_button(*view->cancel_button());
         return test::run_until([&] { return t.dialog_card() != card; }, 10s) &&
                t.press(DialogSweep::text("admin_broadcast_cancel"));
       },
       broadcast_busy},
      {"Broadcasts: purge a recipient's inbox",
       "/app/admin/broadcasts",
       "/app/admin/inbox",
       {notices("PurgeBroadcastRecipientsBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return view_broadcast(s, "b-sent"); },
       [](DialogSweep& t) {
         auto* view = in_dialog<app::BroadcastViewDialogContent>(t);
         if (!view || !view->purge_button()) return false;
         test::click_button(*view->purge_button());
         app::BroadcastUserPickerContent* picker = nullptr;
         if (!test::run_until(
                 [&] {
                   return (picker = in_dialog<app::BroadcastUserPickerContent>(t)) &&
                          picker->rows().size() == 1u;
                 },
                 10s))
           return false;
         picker->rows()[0]->tap();
         test::click_button(picker->ok_button());
         return test::run_until([&] { return in_dialog<app::BroadcastUserPickerContent>(t) == nullptr; },
                                10s) &&
                t.press(DialogSweep::text("delete"));
       },
       broadcast_busy},
      {"Broadcasts: cancel the selection",
       "/app/admin/broadcasts",
       "/app/contact/member_list",
       {notices("CancelBroadcastsBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_broadcast(s, "b-new")) return false;
         auto& screen = broadcast_screen(s);
         screen.controller().deselect_all_filtered();
         screen.controller().set_selected("b-new", true);
         test::click_button(screen.page().page().first_action());
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("admin_broadcast_cancel")); },
       broadcast_busy},
      {"Broadcasts: delete the selection",
       "/app/admin/broadcasts",
       "/app/admin/unit_list",
       {notices("DeleteBroadcastsBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!show_sent(s) || !listed_broadcast(s, "b-sent")) return false;
         auto& screen = broadcast_screen(s);
         screen.controller().deselect_all_filtered();
         screen.controller().set_selected("b-sent", true);
         test::click_button(screen.page().page().second_action());
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       broadcast_busy},

      // Broadcast templates.
      {"Templates: create",
       "/app/admin/broadcast-templates",
       "/app/admin/broadcasts",
       {notices("CreateBroadcastTemplate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!templates_listed(s)) return false;
         test::click_button(template_screen(s).page().add_button());
         return true;
       },
       [](DialogSweep& t) {
         auto* create = in_dialog<app::BroadcastTemplateEditDialogContent>(t);
         if (!create) return false;
         create->name().set_text("Greeting");
         create->fields().title_en().set_text("Welcome");
         create->fields().body_en().set_text("Hello **there**");
         if (!test::choose(create->fields().target_field(), "admins")) return false;
         create->fields().platforms_field().chip(3).tap();
         create->fields().version().set_text("1.6.0");
         test::click_button(create->save_button());
         return true;
       },
       template_busy},
      {"Templates: edit",
       "/app/admin/broadcast-templates",
       "/app/contact/org_list",
       {notices("UpdateBroadcastTemplate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!templates_listed(s)) return false;
         template_screen(s).page().start_edit("t1");
         return true;
       },
       [](DialogSweep& t) {
         auto* edit = in_dialog<app::BroadcastTemplateEditDialogContent>(t);
         if (!edit ||
             !test::run_until([&] { return edit->name().text() == "Maintenance <b>night</b>"; }, 10s))
           return false;
         edit->name().set_text("Maintenance at night");
         test::click_button(edit->save_button());
         return true;
       },
       template_busy},
      {"Templates: delete the selection",
       "/app/admin/broadcast-templates",
       "/app/admin/legal-bundles",
       {notices("DeleteBroadcastTemplatesBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!templates_listed(s)) return false;
         auto& screen = template_screen(s);
         screen.controller().deselect_all_filtered();
         screen.controller().set_selected("t1", true);
         test::click_button(screen.page().page().first_action());
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       template_busy},

      // The inbox.
      {"Inbox: purge the selection",
       "/app/admin/inbox",
       "/app/admin/broadcasts",
       {notices("AdminPurgeRecipientsBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto& screen = inbox_screen(s);
         if (!fed_listed(screen.controller(), "n1|u7", "inbox entry")) return false;
         screen.controller().deselect_all_filtered();
         screen.controller().set_selected("n1|u7", true);
         test::click_button(screen.page().purge_button());
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       inbox_busy},

      // Legal documents.
      {"Legal documents: a new draft",
       "/app/admin/legal-bundles",
       "/app/admin/user-audit",
       {legal("UploadLegalDocument")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_document(s, "d-offer")) return false;
         test::click_button(legal_screen(s).create_button());
         return true;
       },
       [](DialogSweep& t) {
         auto* upload = in_dialog<app::LegalDocumentUploadContent>(t);
         if (!upload) return false;
         upload->source().set_text("# Personal data\n");
         test::click_button(upload->save_button());
         return true;
       },
       legal_busy},
      {"Legal documents: delete a draft from its row",
       "/app/admin/legal-bundles",
       "/app/admin/inbox",
       {legal("DeleteLegalDocument")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto draft = listed_document(s, "offer-draft");
         if (!draft) return false;
         legal_screen(s).remove(*draft);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       legal_busy},
      {"Legal documents: delete a draft from its card",
       "/app/admin/legal-bundles",
       "/app/contact/member_list",
       {legal("DeleteLegalDocument")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto draft = listed_document(s, "offer-draft");
         if (!draft) return false;
         legal_screen(s).open(*draft);
         return true;
       },
       [](DialogSweep& t) {
         auto* details = in_dialog<app::LegalDocumentDetailsContent>(t);
         if (!details || !test::run_until([&] { return !details->busy(); }, 10s)) return false;
         Gtk::Widget* card = t.dialog_card();
         test::click_button(details->delete_button());
         return test::run_until([&] { return t.dialog_card() != card; }, 10s) &&
                t.press(DialogSweep::text("delete"));
       },
       legal_busy},

      // The administrators' workspaces (the card is the workspace list's).
      {"Workspaces (administrators): block billing",
       "/app/admin/workspace_list",
       "/app/admin/unit_list",
       {workspaces("DeActivate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return press_workspace_row(s, "workspace_billing_block_title"); },
       [](DialogSweep& t) {
         return fill_and_press(t, "unpaid invoices", DialogSweep::text("workspace_billing_block_btn"));
       },
       admin_workspaces_busy},
      {"Workspaces (administrators): activate billing",
       "/app/admin/workspace_list",
       "/app/contact/org_list",
       {workspaces("Activate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return press_workspace_row(s, "workspace_billing_activate_title");
       },
       [](DialogSweep& t) {
         return fill_and_press(t, "paid in full", DialogSweep::text("workspace_billing_activate_btn"));
       },
       admin_workspaces_busy},

      // Promo codes.
      {"Promo codes: create",
       "/app/admin/promo",
       "/app/admin/tariffs",
       {rest("POST", kPromo)},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_promo(s)) return false;
         test::click_button(promo_page(s).create_button());
         return true;
       },
       [](DialogSweep& t) {
         auto f = fields(t);
         if (f.size() < 3) return false;
         f[0]->entry().set_text("AUTUMN30");
         f[1]->entry().set_text("mail");
         f[2]->entry().set_text("30");
         return t.press(DialogSweep::text("save"));
       },
       promo_busy},
      {"Promo codes: edit",
       "/app/admin/promo",
       "/app/admin/site-cookies",
       {rest("PUT", std::string(kPromo) + "/p1")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto promo = listed_promo(s);
         if (!promo) return false;
         promo_page(s).start_edit(*promo);
         return true;
       },
       [](DialogSweep& t) {
         auto f = fields(t);
         if (f.size() < 3) return false;
         f[1]->entry().set_text("newsletter");
         return t.press(DialogSweep::text("save"));
       },
       promo_busy},
      {"Promo codes: delete one",
       "/app/admin/promo",
       "/app/contact/org_list",
       {rest("DELETE", std::string(kPromo) + "/delete/p1")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto promo = listed_promo(s);
         if (!promo) return false;
         promo_page(s).start_delete(*promo);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       promo_busy},
      {"Promo codes: delete the selection",
       "/app/admin/promo",
       "/app/admin/unit_list",
       {rest("DELETE", std::string(kPromo) + "/delete/batch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_promo(s)) return false;
         promo_page(s).controller().clear_selection();
         promo_page(s).controller().set_selected("p1", true);
         promo_page(s).start_delete_selected();
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       promo_busy},

      // Tariffs.
      {"Tariffs: create",
       "/app/admin/tariffs",
       "/app/admin/promo",
       {rest("POST", "/api/v1/billing/plans/create")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_plan(s, "p1")) return false;
         test::click_button(tariff_page(s).create_button());
         return true;
       },
       [](DialogSweep& t) {
         auto f = fields(t);
         if (f.size() < 5) return false;
         f[0]->entry().set_text("Team");
         f[2]->entry().set_text("1990.50");
         f[3]->entry().set_text("30");
         f[4]->entry().set_text("10");
         return t.press(DialogSweep::text("save"));
       },
       tariff_busy},
      {"Tariffs: a change of a plan",
       "/app/admin/tariffs",
       "/app/contact/member_list",
       {rest("PUT", "/api/v1/billing/plans/update/p2")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto plan = listed_plan(s, "p2");
         if (!plan) return false;
         tariff_page(s).start_change(*plan);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("save")); },
       tariff_busy},
      {"Tariffs: save a plan's card",
       "/app/admin/tariffs",
       "/app/admin/broadcasts",
       {billing("SaveBillingPolicy")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto plan = listed_plan(s, "p2");
         if (!plan) return false;
         tariff_page(s).start_info(*plan);
         return true;
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("save")); },
       tariff_busy},
      {"Tariffs: deactivate the selection",
       "/app/admin/tariffs",
       "/app/admin/inbox",
       {billing("DeActivatePlanBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 2); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("admin_bulk_deactivate")); },
       tariff_busy},
      {"Tariffs: delete the selection",
       "/app/admin/tariffs",
       "/app/admin/legal-bundles",
       {billing("DeletePlanBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 3); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       tariff_busy},

      // Cookie consents.
      {"Cookie consents: withdraw one",
       "/app/admin/site-cookies",
       "/app/admin/promo",
       {rest("POST", std::string(kCookies) + "/visitor-AB-1/withdraw")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return confirm_cookie(s, "visitor-AB-1", true); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("admin_anonymous_cookie_withdraw")); },
       cookie_busy},
      {"Cookie consents: delete a withdrawn one",
       "/app/admin/site-cookies",
       "/app/contact/org_list",
       {rest("DELETE", std::string(kCookies) + "/visitor-cd-2")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return confirm_cookie(s, "visitor-cd-2", false); },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       cookie_busy},

      // The direct actions beside the dialogs.
      {"Organisations: refresh one from the register",
       "/app/contact/org_list",
       "/app/admin/promo",
       {orgs("FetchUpdate")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_org(s, "7707083893") &&
                press_row(org_page(s).table_box().table(), "7707083893", "refresh");
       },
       nullptr,
       org_busy,
       nullptr,
       true},
      {"Organisations: refresh the selection from the register",
       "/app/contact/org_list",
       "/app/admin/inbox",
       {orgs("FetchUpdateBatch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_org(s, "7736050003")) return false;
         org_page(s).controller().clear_selection();
         org_page(s).controller().set_selected("7736050003", true);
         test::click_button(org_page(s).page().first_action());
         return true;
       },
       nullptr,
       org_busy,
       nullptr,
       true},
      {"Organisations: add a branch",
       "/app/contact/org_list",
       "/app/admin/tariffs",
       {orgs("CreateBranch")},
       script_admin,
       [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_branches"); },
       [](DialogSweep& t) { return fill_and_press(t, "770701001", DialogSweep::text("save")); },
       org_busy},
      {"Organisations: add a bank account",
       "/app/contact/org_list",
       "/app/admin/unit_list",
       {orgs("CreateBankAccount")},
       script_admin,
       [](DialogSweep& t, Gtk::Widget& s) { return open_org_list_form(t, s, "admin_org_bank_accounts"); },
       [](DialogSweep& t) { return fill_and_press(t, "40702810900000000001", DialogSweep::text("save")); },
       org_busy},
      {"Users: block one",
       "/app/contact/member_list",
       "/app/admin/broadcasts",
       {root("BlockUser")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_user(s, "a1") &&
                press_row(member_page(s).table_box().table(), "a1", "admin_action_block");
       },
       nullptr,
       member_busy,
       nullptr,
       true},
      {"Users: block the selection",
       "/app/contact/member_list",
       "/app/admin/site-cookies",
       {root("BlockUsersArray")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_user(s, "a1")) return false;
         member_page(s).controller().clear_selection();
         member_page(s).controller().set_selected("a1", true);
         test::click_button(member_page(s).page().first_action());
         return true;
       },
       nullptr,
       member_busy,
       nullptr,
       true},
      {"Promo codes: deactivate the selection",
       "/app/admin/promo",
       "/app/admin/broadcast-templates",
       {rest("PUT", std::string(kPromo) + "/deactivate/batch")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         if (!listed_promo(s)) return false;
         promo_page(s).controller().clear_selection();
         promo_page(s).controller().set_selected("p1", true);
         test::click_button(promo_page(s).page().second_action());
         return true;
       },
       nullptr,
       promo_busy,
       nullptr,
       true},
      {"Tariffs: delete one from its row",
       "/app/admin/tariffs",
       "/app/contact/org_list",
       {billing("DeletePlan")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_plan(s, "p2") && press_row(tariff_page(s).table_box().table(), "p2", "delete");
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("delete")); },
       tariff_busy},
      {"Tariffs: deactivate one from its row",
       "/app/admin/tariffs",
       "/app/admin/unit_list",
       {billing("DeActivatePlan")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_plan(s, "p2") &&
                press_row(tariff_page(s).table_box().table(), "p2", "admin_tariff_deactivate");
       },
       [](DialogSweep& t) { return t.press(DialogSweep::text("admin_tariff_deactivate")); },
       tariff_busy},
      {"Tariffs: make the ticked plan the default",
       "/app/admin/tariffs",
       "/app/contact/member_list",
       {billing("SaveBillingPolicy")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 0); },
       nullptr,
       tariff_busy,
       nullptr,
       true},
      {"Legal documents: the next version from a row",
       "/app/admin/legal-bundles",
       "/app/admin/broadcasts",
       {legal("UploadLegalDocument")},
       script_admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_document(s, "d-offer") &&
                press_row(legal_screen(s).table(), "d-offer", "admin_legal_copy");
       },
       nullptr,
       legal_busy,
       nullptr,
       true},
  };
  return all;
}

class AdminDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

TEST_P(AdminDialogs, EveryDialogsCallEndsInItsControllerAndLeavesTheScreenIdle) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  for (const SubmittingDialog& dialog : cases()) run(dialog, GetParam());
  EXPECT_EQ(dialogs_run(), cases().size());
}

INSTANTIATE_TEST_SUITE_P(Passes, AdminDialogs,
                         ::testing::Values(SweepPass::same_screen_again, SweepPass::another_screen),
                         [](const auto& info) {
                           return info.param == SweepPass::same_screen_again ? std::string("same_screen")
                                                                             : std::string("elsewhere");
                         });

}  // namespace
