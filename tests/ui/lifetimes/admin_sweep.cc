#include "tests/ui/lifetimes/admin_sweep.h"

#include <iterator>
#include <map>

#include "app/view/notifications/broadcast_form_fields.h"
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
#include "tests/ui/lifetimes/billing_sweep_parts.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace test::admin_sweep {

using namespace std::chrono_literals;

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
std::string workspaces(const char* name) {
  return std::string("/quenlo.WorkspaceService/") + name;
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

// --- what the stand-in keeps -----------------------------------------------------

namespace {

// The items of a request's repeated field, kept beyond the request.
template <typename Repeated>
auto copied(const Repeated& items) {
  return std::vector<std::decay_t<decltype(*items.begin())>>(items.begin(), items.end());
}

// A list answer holding its `count` items on its one page.
template <typename Response>
void one_page(Response& list, int count) {
  list.set_total(count);
  list.set_page(1);
  list.set_limit(20);
  list.set_total_pages(1);
}

}  // namespace

CaseCalls::CaseCalls(DialogSweep& t)
    : server_(&t.grpc()), from_(t.grpc().call_count()), answered_(t.pass() != SweepPass::another_screen) {}

std::vector<test::CapturedCall> CaseCalls::answered() const {
  std::vector<test::CapturedCall> calls = server_->calls();
  if (!answered_ || calls.size() <= from_) return {};
  std::vector<test::CapturedCall> out(calls.begin() + static_cast<std::ptrdiff_t>(from_), calls.end());
  drop_held(
      out, [](const test::CapturedCall& c) { return c.path; },
      [this](const std::string& path) { return server_->held(path); });
  return out;
}

bool table_lists(app::GenericTable& table, const std::string& text) {
  if (!test::table_shows_rows(table)) return false;
  const auto& grid = table.model().grid();
  for (std::size_t row = 0; row < grid.row_count(); ++row) {
    const app::TableRow& r = grid.row(row);
    for (std::size_t cell = 0; cell < r.cell_count(); ++cell)
      if (r.value_at(cell).value_or("").find(text) != std::string_view::npos) return true;
  }
  return false;
}

std::optional<std::string> row_text(app::GenericTable& table, const std::string& key, const char* field) {
  return test::table_cell(table, key, field);
}

Shown lists(TableOf table, std::string text, std::string what) {
  return [table, text, what](DialogSweep&, Gtk::Widget& screen) {
    return table_lists(table(screen), text) ? std::string() : what + " is not listed";
  };
}

Shown no_longer_lists(TableOf table, std::string text, std::string what) {
  return [table, text, what](DialogSweep&, Gtk::Widget& screen) {
    return table_lists(table(screen), text) ? "the deleted " + what + " is still listed" : std::string();
  };
}

Shown row_listed(TableOf table, std::string key, std::string what) {
  return [table, key, what](DialogSweep&, Gtk::Widget& screen) {
    return row_text(table(screen), key, "check") ? std::string() : what + " is not listed";
  };
}

Shown row_gone(TableOf table, std::string key, std::string what) {
  return [table, key, what](DialogSweep&, Gtk::Widget& screen) {
    return row_text(table(screen), key, "check") ? "the deleted " + what + " is still listed" : std::string();
  };
}

namespace {

// What is missing when the row `key` of `table` does not show `field` as `wanted`.
std::string row_missing(app::GenericTable& table, const std::string& key, const char* field,
                        const std::string& wanted) {
  const std::optional<std::string> shown = row_text(table, key, field);
  if (!shown) return key + " is not listed";
  return *shown == wanted ? std::string()
                          : key + " shows " + field + " \"" + *shown + "\", not \"" + wanted + "\"";
}

}  // namespace

Shown row_shows(TableOf table, std::string key, const char* field, const char* key_of_text) {
  return [table, key, field, key_of_text](DialogSweep&, Gtk::Widget& screen) {
    return row_missing(table(screen), key, field, DialogSweep::text(key_of_text));
  };
}

Shown row_reads(TableOf table, std::string key, const char* field, std::string text) {
  return [table, key, field, text](DialogSweep&, Gtk::Widget& screen) {
    return row_missing(table(screen), key, field, text);
  };
}

// --- organisations ---------------------------------------------------------

namespace {

quenlo::Org proto_org(const std::string& inn, const std::string& name) {
  quenlo::Org o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  o.set_short_name(name);
  o.set_source("db");
  return o;
}

}  // namespace

void script_orgs(DialogSweep& t) {
  // Sberbank and Gazprom, VTB once created from the register, the saved
  // ones as saved, the refreshed ones under the register's full name
  // ("PJSC <name>"), each added phone, e-mail and branch, less the deleted
  // ones.
  t.grpc().respond(orgs("List"), [calls = CaseCalls(t)](const test::CapturedCall&) {
    std::vector<quenlo::Org> kept{proto_org("7707083893", "Sberbank"), proto_org("7736050003", "Gazprom")};
    const auto drop = [&kept](const std::string& inn) {
      std::erase_if(kept, [&inn](const quenlo::Org& o) { return o.inn() == inn; });
    };
    const auto with = [&kept](const std::string& inn, const auto& change) {
      for (quenlo::Org& o : kept)
        if (o.inn() == inn) change(o);
    };
    const auto refreshed = [](quenlo::Org& o) { o.set_full_name("PJSC " + o.short_name()); };
    for (const test::CapturedCall& call : calls.answered()) {
      if (call.path == orgs("FetchCreate") &&
          call.request<quenlo::FetchCreateRequest>().inn() == "7702070139")
        kept.push_back(proto_org("7702070139", "VTB"));
      if (call.path == orgs("Delete")) drop(call.request<quenlo::DeleteOrgRequest>().inn());
      if (call.path == orgs("DeleteBatch"))
        for (const std::string& inn : copied(call.request<quenlo::DeleteOrgBatchRequest>().inns())) drop(inn);
      if (call.path == orgs("Update")) {
        const auto r = call.request<quenlo::UpdateOrgRequest>();
        with(r.inn(), [&r](quenlo::Org& o) {
          o.set_full_name(r.full_name());
          o.set_short_name(r.short_name());
        });
      }
      if (call.path == orgs("FetchUpdate")) with(call.request<quenlo::FetchUpdateRequest>().inn(), refreshed);
      if (call.path == orgs("FetchUpdateBatch"))
        for (const std::string& inn : copied(call.request<quenlo::FetchUpdateBatchRequest>().inns()))
          with(inn, refreshed);
      if (call.path == orgs("CreatePhone")) {
        const auto r = call.request<quenlo::CreatePhoneRequest>();
        with(r.inn(), [&r](quenlo::Org& o) { o.add_phones(r.phone()); });
      }
      if (call.path == orgs("CreateEmail")) {
        const auto r = call.request<quenlo::CreateEmailRequest>();
        with(r.inn(), [&r](quenlo::Org& o) { o.add_emails(r.email()); });
      }
      if (call.path == orgs("CreateBranch"))
        with(call.request<quenlo::CreateBranchRequest>().inn(),
             [](quenlo::Org& o) { o.set_branch_count(o.branch_count() + 1); });
    }
    quenlo::OrgsListResponse list;
    for (const quenlo::Org& o : kept) *list.add_orgs() = o;
    one_page(list, list.orgs_size());
    return test::ok(list);
  });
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

bool open_org_list(DialogSweep& t, Gtk::Widget& screen, const char* opener) {
  if (!edit_org(t, screen)) return false;
  Gtk::Widget* below = t.dialog_card();
  if (!below || !t.press(DialogSweep::text(opener))) return false;
  if (!test::run_until([&] { return t.dialog_card() != below; }, test::kComesWithin)) {
    ADD_FAILURE() << "the list of " << opener << " did not open";
    return false;
  }
  return true;
}

bool open_org_list_form(DialogSweep& t, Gtk::Widget& screen, const char* opener) {
  if (!open_org_list(t, screen, opener)) return false;
  if (!test::run_until([&] { return t.press(DialogSweep::text("add")); }, test::kComesWithin)) {
    ADD_FAILURE() << "no add button in the list of " << opener;
    return false;
  }
  return true;
}

app::GenericTable& org_table(Gtk::Widget& screen) {
  return org_page(screen).table_box().table();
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

namespace {

// `users` as the case's answered changes left them: created (as a4),
// edited, erased or deleted, blocked or unblocked, their pictures changed.
std::vector<quenlo::User> kept_users(const CaseCalls& calls, std::vector<quenlo::User> users) {
  const auto user = [&users](const std::string& id) -> quenlo::User* {
    for (quenlo::User& u : users)
      if (u.id() == id) return &u;
    return nullptr;
  };
  const auto drop = [&users](const std::string& id) {
    std::erase_if(users, [&id](const quenlo::User& u) { return u.id() == id; });
  };
  const auto block = [&user](const std::string& id, bool blocked) {
    if (quenlo::User* u = user(id)) u->set_blocked(blocked);
  };
  for (const test::CapturedCall& call : calls.answered()) {
    const std::string& m = call.path;
    if (m == root("CreateUser")) {
      const auto r = call.request<quenlo::CreateUserRequest>();
      quenlo::User created = proto_user("a4", r.email());
      created.set_name(r.name());
      created.set_acl(r.acl());
      users.push_back(created);
    } else if (m == root("UpdateUser")) {
      const auto r = call.request<quenlo::UpdateUserRequest>();
      if (quenlo::User* u = user(r.id())) {
        u->set_email(r.email());
        u->set_name(r.name());
        u->set_acl(r.acl());
      }
    } else if (m == root("EraseUser")) {
      drop(call.request<quenlo::EraseUserRequest>().id());
    } else if (m == root("DeleteUser")) {
      drop(call.request<quenlo::DeleteUserRequest>().id());
    } else if (m == root("EraseUsersArray")) {
      for (const std::string& id : copied(call.request<quenlo::EraseUsersArrayRequest>().ids())) drop(id);
    } else if (m == root("BlockUser") || m == root("UnblockUser")) {
      block(call.request<quenlo::BlockUserRequest>().id(), m == root("BlockUser"));
    } else if (m == root("BlockUsersArray") || m == root("UnblockUsersArray")) {
      for (const std::string& id : copied(call.request<quenlo::UUIDArrayRequest>().ids()))
        block(id, m == root("BlockUsersArray"));
    } else if (m == root("UploadUserAvatar")) {
      if (quenlo::User* u = user(call.request<quenlo::UploadUserAvatarRequest>().id()))
        u->set_avatar_id(std::string(64, 'b'));
    } else if (m == root("DeleteUserAvatar")) {
      if (quenlo::User* u = user(call.request<quenlo::DeleteUserAvatarRequest>().id())) u->clear_avatar_id();
    }
  }
  return users;
}

}  // namespace

void keep_users(DialogSweep& t, std::vector<quenlo::User> users) {
  const CaseCalls calls(t);
  t.grpc().respond(root("ListUsers"), [calls, users](const test::CapturedCall&) {
    quenlo::UsersListResponse list;
    for (const quenlo::User& u : kept_users(calls, users)) *list.add_users() = u;
    one_page(list, list.users_size());
    return test::ok(list);
  });
  t.grpc().respond(root("GetUser"), [calls, users](const test::CapturedCall& call) {
    const std::string id = call.request<quenlo::GetUserRequest>().id();
    quenlo::UserResponse one;
    for (const quenlo::User& u : kept_users(calls, users))
      if (u.id() == id) *one.mutable_user() = u;
    return test::ok(one);
  });
}

void script_users(DialogSweep& t) {
  quenlo::AclInfoResponse roles;
  for (auto [name, bit] : {std::pair{"root", 1}, {"admin", 2}, {"user", 3}}) {
    auto* r = roles.add_roles();
    r->set_name(name);
    r->set_bit(bit);
  }
  t.grpc().reply("/quenlo.InfoService/GetAclInfo", roles);
  keep_users(t, {proto_user("a1", "boris@mail.ru"), proto_user("a2", "vera@mail.ru")});
  quenlo::UserIdResponse created;
  created.set_id("a4");
  t.grpc().reply(root("CreateUser"), created);
  quenlo::UserIdResponse id;
  id.set_id("a2");
  for (const char* m : {"UpdateUser", "DeleteUser", "EraseUser", "BlockUser", "UnblockUser"})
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

app::GenericTable& user_table(Gtk::Widget& screen) {
  return member_page(screen).table_box().table();
}

std::string member_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = member_page(screen);
  std::string out = catalogue_busy(page, page.create_button(), "the user list");
  if (page.preparing_create()) out += "the create dialog is still being prepared; ";
  return out;
}

// --- units -----------------------------------------------------------------

void script_units(DialogSweep& t) {
  const quenlo::Unit kg = test::kilogram_unit();
  // Килограмм, the created ones (as 2) and the edited ones as saved, less
  // the deleted ones.
  t.grpc().respond(units("List"), [calls = CaseCalls(t), kg](const test::CapturedCall&) {
    std::vector<quenlo::Unit> kept{kg};
    const auto drop = [&kept](std::int32_t id) {
      std::erase_if(kept, [id](const quenlo::Unit& u) { return u.id() == id; });
    };
    for (const test::CapturedCall& call : calls.answered()) {
      if (call.path == units("Create")) {
        const auto r = call.request<quenlo::CreateUnitRequest>();
        quenlo::Unit& u = kept.emplace_back();
        u.set_id(2);
        u.set_name(r.name());
        *u.mutable_units() = r.units();
      }
      if (call.path == units("Update")) {
        const auto r = call.request<quenlo::UpdateUnitRequest>();
        for (quenlo::Unit& u : kept)
          if (u.id() == r.id()) {
            u.set_name(r.name());
            *u.mutable_units() = r.units();
          }
      }
      if (call.path == units("Delete")) drop(call.request<quenlo::DeleteUnitRequest>().id());
      if (call.path == units("DeleteBatch"))
        for (std::int32_t id : copied(call.request<quenlo::DeleteUnitBatchRequest>().ids())) drop(id);
    }
    quenlo::UnitsListResponse list;
    for (const quenlo::Unit& u : kept) *list.add_units() = u;
    one_page(list, list.units_size());
    return test::ok(list);
  });
  quenlo::UnitResponse created;
  *created.mutable_unit() = kg;
  created.mutable_unit()->set_id(2);
  t.grpc().reply(units("Create"), created);
  t.grpc().reply(units("Update"), quenlo::MessageResponse());
  t.grpc().reply(units("Delete"), quenlo::MessageResponse());
  t.grpc().reply(units("DeleteBatch"), quenlo::DeleteUnitBatchResponse());
}

// --- broadcasts, templates and the inbox -----------------------------------

namespace {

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

}  // namespace

void script_broadcasts(DialogSweep& t) {
  // b-new and b-sent, the created ones (as b-2), the cancelled ones
  // cancelled, less the deleted ones.
  t.grpc().respond(notices("ListBroadcasts"), [calls = CaseCalls(t)](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListBroadcastsRequest>();
    std::vector<quenlo::Broadcast> kept{proto_broadcast("b-new", "pending"),
                                        proto_broadcast("b-sent", "sent")};
    const auto cancel = [&kept](const std::string& id) {
      for (quenlo::Broadcast& b : kept)
        if (b.id() == id) b.set_status("canceled");
    };
    for (const test::CapturedCall& change : calls.answered()) {
      if (change.path == notices("CreateBroadcast")) kept.push_back(proto_broadcast("b-2", "pending"));
      if (change.path == notices("CancelBroadcast"))
        cancel(change.request<quenlo::GetBroadcastRequest>().id());
      if (change.path == notices("CancelBroadcastsBatch"))
        for (const std::string& id : copied(change.request<quenlo::BroadcastBatchIDsRequest>().ids()))
          cancel(id);
      if (change.path == notices("DeleteBroadcastsBatch"))
        for (const std::string& id : copied(change.request<quenlo::BroadcastBatchIDsRequest>().ids()))
          std::erase_if(kept, [&id](const quenlo::Broadcast& b) { return b.id() == id; });
    }
    quenlo::BroadcastsListResponse answer;
    for (const auto& b : kept)
      if (request.status().empty() || b.status() == request.status()) *answer.add_broadcasts() = b;
    answer.set_total(answer.broadcasts_size());
    answer.set_page(1);
    answer.set_total_pages(1);
    return test::ok(answer);
  });
  // t1, the created ones (as t2) and the edited ones renamed, less the
  // deleted ones.
  t.grpc().respond(notices("ListBroadcastTemplates"), [calls = CaseCalls(t)](const test::CapturedCall&) {
    std::vector<quenlo::BroadcastTemplate> kept{test::maintenance_template()};
    for (const test::CapturedCall& change : calls.answered()) {
      if (change.path == notices("CreateBroadcastTemplate")) {
        quenlo::BroadcastTemplate& created = kept.emplace_back(test::maintenance_template());
        created.set_id("t2");
        created.set_name(change.request<quenlo::CreateBroadcastTemplateRequest>().name());
      }
      if (change.path == notices("UpdateBroadcastTemplate")) {
        const auto r = change.request<quenlo::UpdateBroadcastTemplateRequest>();
        for (quenlo::BroadcastTemplate& kept_one : kept)
          if (kept_one.id() == r.id()) kept_one.set_name(r.name());
      }
      if (change.path == notices("DeleteBroadcastTemplatesBatch"))
        for (const std::string& id : copied(change.request<quenlo::BroadcastBatchIDsRequest>().ids()))
          std::erase_if(kept, [&id](const quenlo::BroadcastTemplate& b) { return b.id() == id; });
    }
    quenlo::BroadcastTemplatesListResponse templates;
    for (const auto& kept_one : kept) *templates.add_templates() = kept_one;
    templates.set_total(templates.templates_size());
    templates.set_page(1);
    templates.set_total_pages(1);
    return test::ok(templates);
  });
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
  // n1 of u7, gone once a purge is answered.
  t.grpc().respond(notices("AdminListNotifications"),
                   [calls = CaseCalls(t), inbox](const test::CapturedCall&) {
                     for (const test::CapturedCall& change : calls.answered())
                       if (change.path == notices("AdminPurgeRecipientsBatch"))
                         return test::ok(quenlo::NotificationsListResponse());
                     return test::ok(inbox);
                   });
}

app::AdminBroadcastListScreen& broadcast_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminBroadcastListScreen&>(screen);
}

std::optional<app::NotificationBroadcast> listed_broadcast(Gtk::Widget& screen, const std::string& id) {
  return fed_listed(broadcast_screen(screen).controller(), id, "broadcast");
}

// The sent ones are listed with the scheduled ones.
bool show_sent(Gtk::Widget& screen) {
  auto& s = broadcast_screen(screen);
  if (!test::run_until([&] { return !s.controller().any_flag(); }, test::kComesWithin)) return false;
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

app::GenericTable& broadcast_table(Gtk::Widget& screen) {
  return broadcast_screen(screen).page().table_box().table();
}

std::string broadcast_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& s = broadcast_screen(screen);
  return fed_busy(s, &s.page().add_button(), "the broadcast list");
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
  // The offer and its draft, a draft of each kind uploaded (as
  // "<kind>-draft", replacing that kind's draft), less the deleted ones.
  t.grpc().respond(legal("ListLegalDocuments"), [calls = CaseCalls(t)](const test::CapturedCall&) {
    std::vector<quenlo::LegalDocumentItem> kept{legal_item("d-offer", "offer", "current", true),
                                                legal_item("offer-draft", "offer", "draft", false)};
    for (const test::CapturedCall& change : calls.answered()) {
      if (change.path == legal("UploadLegalDocument")) {
        const std::string kind = change.request<quenlo::UploadLegalDocumentRequest>().kind();
        const std::string id = kind + "-draft";
        std::erase_if(kept, [&id](const quenlo::LegalDocumentItem& d) { return d.id() == id; });
        kept.push_back(legal_item(id.c_str(), kind.c_str(), "draft", false));
        kept.back().set_version("2026.2");
      }
      if (change.path == legal("DeleteLegalDocument")) {
        const std::string id = change.request<quenlo::DeleteLegalDocumentRequest>().id();
        std::erase_if(kept, [&id](const quenlo::LegalDocumentItem& d) { return d.id() == id; });
      }
    }
    quenlo::ListLegalDocumentsResponse list;
    for (const auto& d : kept) *list.add_items() = d;
    return test::ok(list);
  });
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
          test::kComesWithin)) {
    ADD_FAILURE() << "no legal document " << id;
    return std::nullopt;
  }
  return *found;
}

app::LegalDocumentCard* listed_card(Gtk::Widget& screen, const std::string& id) {
  if (!listed_document(screen, id)) return nullptr;
  auto& s = legal_screen(screen);
  app::LegalDocumentCard* card = nullptr;
  if (!test::run_until([&] { return (card = s.card(id)) && card->get_mapped(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the card of " << id << " is not shown";
    return nullptr;
  }
  return card;
}

bool tap_card(Gtk::Widget& screen, const std::string& id) {
  auto* card = listed_card(screen, id);
  if (!card) return false;
  test::click_center(card->heading());
  return true;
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
  // Each workspace's billing switched on and off as the case's answered
  // changes did.
  t.grpc().respond(workspaces("ListPaginatedRoot"), [calls = CaseCalls(t), list](const test::CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse kept = list;
    const auto set_active = [&kept](const std::string& id, bool on) {
      for (auto& w : *kept.mutable_workspaces())
        if (w.workspace().id() == id) w.mutable_workspace()->set_is_active(on);
    };
    for (const test::CapturedCall& change : calls.answered()) {
      if (change.path == workspaces("Activate"))
        set_active(change.request<quenlo::ActivateWorkspaceRequest>().workspace_id(), true);
      if (change.path == workspaces("DeActivate"))
        set_active(change.request<quenlo::DeActivateWorkspaceRequest>().workspace_id(), false);
    }
    return test::ok(kept);
  });
  for (const char* m : {"Activate", "DeActivate"}) t.grpc().reply(workspaces(m), quenlo::MessageResponse());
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
      test::kComesWithin);
  if (!pressed) ADD_FAILURE() << "no row " << key << " offers " << tooltip;
  return pressed;
}

// --- promo codes, tariffs and cookie consents ------------------------------

namespace {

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

}  // namespace

namespace {

nlohmann::json cookie_json(const std::string& id, const std::string& action) {
  return {{"consent_id", id},
          {"action", action},
          {"ip", "203.0.113.7"},
          {"user_agent", "Firefox"},
          {"page_url", "https://quenlo.example/"},
          {"created_at", "2026-03-01T09:30:00Z"}};
}

}  // namespace

void script_billing(DialogSweep& t) {
  const nlohmann::json ok = {{"message", "ok"}};
  billing_sweep::keep_promos(t, {promo_json()});
  t.rest().reply_json("POST", kPromo, 200, promo_json());
  t.rest().reply_json("PUT", std::string(kPromo) + "/p1", 200, promo_json());
  t.rest().reply_json("DELETE", std::string(kPromo) + "/delete/p1", 200, ok);
  t.rest().reply_json("DELETE", std::string(kPromo) + "/delete/batch", 200, {{"deleted", 1}});
  t.rest().reply_json("PUT", std::string(kPromo) + "/deactivate/batch", 200, {{"updated", 1}});
  // Basic and Pro, switched on and off and deleted as the case's answered
  // changes did, a created plan (as p3) and a plan's change in effect at once.
  t.grpc().respond(billing("ListPlans"), [calls = CaseCalls(t), requests = billing_sweep::CaseRequests(t)](
                                             const test::CapturedCall&) {
    std::vector<quenlo::BillingPlan> kept{test::billing_plan("p1", "Basic", "490.00"),
                                          test::billing_plan("p2", "Pro", "990.00")};
    const auto price_of = [](const nlohmann::json& terms) {
      const nlohmann::json& price = terms.at("price");
      return price.is_string() ? price.get<std::string>() : price.dump();
    };
    for (const test::CapturedHttpRequest& r : requests.answered()) {
      if (r.method == "POST" && r.path == "/api/v1/billing/plans/create") {
        const nlohmann::json terms = nlohmann::json::parse(r.body);
        kept.push_back(test::billing_plan("p3", terms.at("name").get<std::string>(), price_of(terms)));
      }
      const std::string updated = "/api/v1/billing/plans/update/";
      if (r.method == "PUT" && r.path.rfind(updated, 0) == 0)
        for (quenlo::BillingPlan& p : kept)
          if (p.id() == r.path.substr(updated.size())) p.set_price(price_of(nlohmann::json::parse(r.body)));
    }
    const auto set_active = [&kept](const std::string& id, bool on) {
      for (quenlo::BillingPlan& p : kept)
        if (p.id() == id) p.set_is_active(on);
    };
    const auto drop = [&kept](const std::string& id) {
      std::erase_if(kept, [&id](const quenlo::BillingPlan& p) { return p.id() == id; });
    };
    for (const test::CapturedCall& change : calls.answered()) {
      const std::string& m = change.path;
      if (m == billing("ActivatePlan")) set_active(change.request<quenlo::ActivatePlanRequest>().id(), true);
      if (m == billing("DeActivatePlan"))
        set_active(change.request<quenlo::DeActivatePlanRequest>().id(), false);
      if (m == billing("DeletePlan")) drop(change.request<quenlo::DeletePlanRequest>().id());
      if (m == billing("ActivatePlanBatch") || m == billing("DeActivatePlanBatch") ||
          m == billing("DeletePlanBatch"))
        for (const std::string& id : copied(change.request<quenlo::UUIDArrayRequest>().ids())) {
          if (m == billing("DeletePlanBatch")) {
            drop(id);
          } else {
            set_active(id, m == billing("ActivatePlanBatch"));
          }
        }
    }
    quenlo::ListPlansResponse plans;
    for (const quenlo::BillingPlan& p : kept) *plans.add_plans() = p;
    one_page(plans, plans.plans_size());
    return test::ok(plans);
  });
  // Basic the default plan, until a saved policy names another.
  const auto saved_policy = [](const test::CapturedCall& call) {
    const auto r = call.request<quenlo::SaveBillingPolicyRequest>();
    quenlo::BillingPolicyResponse policy;
    policy.mutable_policy()->set_default_plan_id(r.default_plan_id());
    policy.mutable_policy()->set_beta_enabled(r.beta_enabled());
    if (!r.beta_plan_id().empty()) policy.mutable_policy()->set_beta_plan_id(r.beta_plan_id());
    if (r.has_beta_period_days()) policy.mutable_policy()->set_beta_period_days(r.beta_period_days());
    return policy;
  };
  t.grpc().respond(billing("GetBillingPolicy"),
                   [calls = CaseCalls(t), saved_policy](const test::CapturedCall&) {
                     quenlo::BillingPolicyResponse policy;
                     policy.mutable_policy()->set_default_plan_id("p1");
                     for (const test::CapturedCall& change : calls.answered())
                       if (change.path == billing("SaveBillingPolicy")) policy = saved_policy(change);
                     return test::ok(policy);
                   });
  t.grpc().respond(billing("SaveBillingPolicy"),
                   [saved_policy](const test::CapturedCall& call) { return test::ok(saved_policy(call)); });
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
  // The two consents, withdrawn and deleted as the case's answered
  // requests did.
  t.rest().respond(
      "GET", kCookies, [requests = billing_sweep::CaseRequests(t)](const test::CapturedHttpRequest&) {
        std::vector<nlohmann::json> kept{cookie_json("visitor-AB-1", "granted"),
                                         cookie_json("visitor-cd-2", "withdrawn")};
        for (const test::CapturedHttpRequest& r : requests.answered())
          for (auto it = kept.begin(); it != kept.end(); ++it) {
            const std::string path = std::string(kCookies) + "/" + it->at("consent_id").get<std::string>();
            if (r.method == "POST" && r.path == path + "/withdraw") (*it)["action"] = "withdrawn";
            if (r.method == "DELETE" && r.path == path) {
              kept.erase(it);
              break;
            }
          }
        const nlohmann::json list = {{"items", kept}};
        return test::ScriptedHttpReply{200, list.dump(), "application/json"};
      });
  t.rest().reply_json("POST", std::string(kCookies) + "/visitor-AB-1/withdraw", 200, ok);
  t.rest().reply_json("DELETE", std::string(kCookies) + "/visitor-cd-2", 200, ok);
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

app::AdminBroadcastTemplateListScreen& template_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminBroadcastTemplateListScreen&>(screen);
}

bool templates_listed(Gtk::Widget& screen) {
  return fed_listed(template_screen(screen).controller(), "t1", "template").has_value();
}

app::AdminInboxListScreen& inbox_screen(Gtk::Widget& screen) {
  return dynamic_cast<app::AdminInboxListScreen&>(screen);
}

app::AnonymousCookieListPage& cookie_page(Gtk::Widget& screen) {
  return dynamic_cast<app::AnonymousCookieListScreen&>(screen).page();
}

bool confirm_cookie(Gtk::Widget& screen, const std::string& id, bool withdrawal) {
  auto& page = cookie_page(screen);
  const std::string tooltip = DialogSweep::text(withdrawal ? "admin_anonymous_cookie_withdraw" : "delete");
  Gtk::Button* action = nullptr;
  if (!test::run_until(
          [&] {
            action = nullptr;
            const auto& cards = page.cards();
            for (std::size_t i = 0; i < cards.size() && i < page.shown().size(); ++i)
              if (page.shown()[i].consent_id == id && cards[i]->action() &&
                  cards[i]->action()->get_tooltip_text() == tooltip)
                action = cards[i]->action();
            return action && test::clickable(*action);
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "no card with " << tooltip << " for the cookie consent " << id;
    return false;
  }
  test::click_button(*action);
  return true;
}

bool delete_sent_broadcast(Gtk::Widget& s) {
  if (!show_sent(s) || !listed_broadcast(s, "b-sent")) return false;
  auto& screen = broadcast_screen(s);
  screen.controller().deselect_all_filtered();
  screen.controller().set_selected("b-sent", true);
  test::click_button(screen.page().page().second_action());
  return true;
}

bool delete_template(Gtk::Widget& s) {
  if (!templates_listed(s)) return false;
  auto& screen = template_screen(s);
  screen.controller().deselect_all_filtered();
  screen.controller().set_selected("t1", true);
  test::click_button(screen.page().page().first_action());
  return true;
}

bool purge_inbox_entry(Gtk::Widget& s) {
  auto& screen = inbox_screen(s);
  if (!fed_listed(screen.controller(), "n1|u7", "inbox entry")) return false;
  screen.controller().deselect_all_filtered();
  screen.controller().set_selected("n1|u7", true);
  test::click_button(screen.page().purge_button());
  return true;
}

}  // namespace test::admin_sweep
