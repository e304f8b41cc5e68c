// The sweep's dialogs over the records the administrators keep
// (tests/ui/lifetimes/dialog_sweep.h): an organisation's phones, e-mails,
// branches and bank accounts changed and deleted; a user's avatar and
// blocking, and the same user list at its workspace address; a sent broadcast
// repeated; the ticked issues purged from a picked user's inbox; and a draft
// of a legal document signed and published from its card.
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/view/apps/admin/broadcast_create_dialog.h"
#include "app/view/apps/admin/broadcast_view_dialog.h"
#include "app/view/apps/admin/legal_document_dialogs.h"
#include "app/view/apps/admin/user_dialogs.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "quenlo/common.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/camera_photo.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/issue_sweep_parts.h"

namespace {

using namespace std::chrono_literals;
using namespace test::admin_sweep;
using namespace test::issue_sweep;
using test::DialogSweep;
using test::SubmittingDialog;
using test::SweepPass;

constexpr const char* kOrgs = "/app/contact/org_list";
constexpr const char* kUsers = "/app/contact/member_list";
constexpr const char* kWsUsers = "/app/ws/admin/users";
constexpr const char* kLegal = "/app/admin/legal-bundles";
constexpr const char* kUnits = "/app/admin/unit_list";
constexpr const char* kInbox = "/app/admin/inbox";
constexpr const char* kBroadcasts = "/app/admin/broadcasts";
constexpr const char* kIssues = "/app/admin/issues";

// --- the replies ---------------------------------------------------------------

// Sberbank's two branches and two bank accounts, on one page.
quenlo::ListBranchesResponse sberbank_branches() {
  quenlo::ListBranchesResponse branches;
  for (auto [kpp, address] :
       {std::pair{"770701001", "Moscow, Vavilova 19"}, {"770701002", "Moscow, Tverskaya 1"}}) {
    auto* branch = branches.add_branches();
    branch->set_kpp(kpp);
    branch->set_address_full(address);
  }
  branches.set_total(2);
  branches.set_page(1);
  branches.set_total_pages(1);
  return branches;
}

quenlo::ListBankAccountsResponse sberbank_accounts() {
  quenlo::ListBankAccountsResponse accounts;
  for (auto [number, bank] :
       {std::pair{"40702810900000000001", "Sberbank"}, {"40702810900000000002", "VTB"}}) {
    auto* account = accounts.add_bank_accounts();
    account->set_settlement_account(number);
    account->set_bank_name(bank);
    account->set_bik("044525225");
    account->set_correspondent_account("30101810400000000225");
  }
  accounts.set_total(2);
  accounts.set_page(1);
  accounts.set_total_pages(1);
  return accounts;
}

constexpr const char* kSberbank = "7707083893";

// Sberbank's phones and e-mails as the stand-in keeps them through one case:
// a change or deletion applies when its answer is made (a refused one never
// does).
struct KeptContacts {
  std::mutex mutex;
  std::vector<std::string> phones{"+79991234567", "+79997654321"};
  std::vector<std::string> emails{"office@bank.ru"};
};

// Replaces `old` in `list` by `replacement`, or drops it when that is empty.
void change_contact(std::vector<std::string>& list, const std::string& old, const std::string& replacement) {
  auto found = std::find(list.begin(), list.end(), old);
  if (found == list.end()) return;
  if (replacement.empty()) {
    list.erase(found);
  } else {
    *found = replacement;
  }
}

// Sberbank (with its kept phones and e-mails) and Gazprom, as the
// organisation list reads them.
void script_org_list(DialogSweep& t, std::shared_ptr<KeptContacts> kept) {
  t.grpc().respond(orgs("List"), [kept](const test::CapturedCall&) {
    quenlo::OrgsListResponse list;
    for (auto [inn, name] : {std::pair{kSberbank, "Sberbank"}, {"7736050003", "Gazprom"}}) {
      quenlo::Org& org = *list.add_orgs();
      org.set_inn(inn);
      org.set_ogrn(std::string("10") + inn);
      org.set_full_name(name);
      org.set_short_name(name);
      org.set_source("db");
    }
    std::lock_guard lock(kept->mutex);
    for (const std::string& phone : kept->phones) list.mutable_orgs(0)->add_phones(phone);
    for (const std::string& email : kept->emails) list.mutable_orgs(0)->add_emails(email);
    list.set_total(list.orgs_size());
    list.set_page(1);
    list.set_limit(20);
    list.set_total_pages(1);
    return test::ok(list);
  });
}

// Sberbank's phones, e-mails, branches and bank accounts, each changed or
// deleted as asked.
void script_org_records(DialogSweep& t) {
  auto kept = std::make_shared<KeptContacts>();
  script_org_list(t, kept);
  t.grpc().respond(orgs("GetPhones"), [kept](const test::CapturedCall&) {
    quenlo::GetPhonesResponse phones;
    std::lock_guard lock(kept->mutex);
    for (const std::string& phone : kept->phones) phones.add_phones(phone);
    return test::ok(phones);
  });
  t.grpc().respond(orgs("GetEmails"), [kept](const test::CapturedCall&) {
    quenlo::GetEmailsResponse emails;
    std::lock_guard lock(kept->mutex);
    for (const std::string& email : kept->emails) emails.add_emails(email);
    return test::ok(emails);
  });
  const auto changing = [&t, kept](const char* method, auto change) {
    t.grpc().respond(orgs(method), [kept, change](const test::CapturedCall& call) {
      std::lock_guard lock(kept->mutex);
      change(*kept, call);
      return test::ok(quenlo::MessageResponse());
    });
  };
  changing("UpdatePhone", [](KeptContacts& k, const test::CapturedCall& call) {
    const auto r = call.request<quenlo::UpdatePhoneRequest>();
    change_contact(k.phones, r.old_phone(), r.new_phone());
  });
  changing("DeletePhone", [](KeptContacts& k, const test::CapturedCall& call) {
    change_contact(k.phones, call.request<quenlo::DeletePhoneRequest>().phone(), "");
  });
  changing("UpdateEmail", [](KeptContacts& k, const test::CapturedCall& call) {
    const auto r = call.request<quenlo::UpdateEmailRequest>();
    change_contact(k.emails, r.old_email(), r.new_email());
  });
  changing("DeleteEmail", [](KeptContacts& k, const test::CapturedCall& call) {
    change_contact(k.emails, call.request<quenlo::DeleteEmailRequest>().email(), "");
  });
  t.grpc().reply(orgs("ListBranches"), sberbank_branches());
  t.grpc().reply(orgs("ListBankAccounts"), sberbank_accounts());
  for (const char* m : {"UpdateBranch", "DeleteBranch", "UpdateBankAccount", "DeleteBankAccount"})
    t.grpc().reply(orgs(m), quenlo::MessageResponse());
}

// A third user, a3, blocked and with an avatar; the avatar's changes
// answered.
void script_user_records(DialogSweep& t) {
  quenlo::User blocked = proto_user("a3", "gleb@mail.ru");
  blocked.set_blocked(true);
  blocked.set_avatar_id(std::string(64, 'a'));
  keep_users(t, {proto_user("a1", "boris@mail.ru"), proto_user("a2", "vera@mail.ru"), blocked});
  quenlo::AvatarContentResponse picture;
  const auto jpeg = test::camera_photo_jpeg(48, 48);
  picture.set_content_type("image/jpeg");
  picture.set_data(std::string(jpeg.begin(), jpeg.end()));
  t.grpc().reply("/quenlo.UserService/DownloadAvatar", picture);
  quenlo::AvatarResponse uploaded;
  uploaded.set_id(std::string(64, 'b'));
  uploaded.set_filename("photo.jpg");
  t.grpc().reply(root("UploadUserAvatar"), uploaded);
  t.grpc().reply(root("DeleteUserAvatar"), quenlo::MessageResponse());
}

// Every screen a case opens or leaves for.
void script_records(DialogSweep& t) {
  script_orgs(t);
  script_org_records(t);
  script_users(t);
  script_user_records(t);
  script_units(t);
  script_broadcasts(t);
  script_legal(t);
  script_issues(t);
  t.grpc().reply(notices("PurgeIssueInboxBatch"), quenlo::BroadcastBatchDeletedResponse());
}

// --- the organisations' records ------------------------------------------------

// The first record of the list dialog on top, once listed, opened in its
// form over the list.
bool open_first_record(DialogSweep& t) {
  Gtk::Widget* list = t.dialog_card();
  Gtk::Button* row = nullptr;
  test::run_until(
      [&] {
        row = nullptr;
        auto areas =
            list ? test::find_all<app::CatalogListArea>(*list) : std::vector<app::CatalogListArea*>{};
        if (areas.empty()) return false;
        for (Gtk::Widget* child : areas.front()->rows().get_children()) {
          auto* button = dynamic_cast<Gtk::Button*>(child);
          if (button && button->get_mapped() && button->is_sensitive()) row = button;
        }
        return row != nullptr;
      },
      test::kComesWithin);
  if (!row) {
    ADD_FAILURE() << "the list dialog shows no record";
    return false;
  }
  test::click_button(*row);
  if (!test::run_until([&] { return t.dialog_card() != list; }, test::kComesWithin)) {
    ADD_FAILURE() << "the record's form did not open";
    return false;
  }
  return true;
}

// The edit dialog's list of `opener`, then its first record's form: over the
// list when that is open already.
auto record_form(const char* opener) {
  return [opener](DialogSweep& t, Gtk::Widget& s) {
    if (in_dialog<app::CatalogListArea>(t)) return open_first_record(t);
    return open_org_list(t, s, opener) && open_first_record(t);
  };
}

// The list of `opener` shown again from the organisation list, once the
// user is back.
auto reopen_list(const char* opener) {
  return [opener](DialogSweep& t) {
    Gtk::Widget* screen = t.current_screen();
    return screen && open_org_list(t, *screen, opener);
  };
}

// What a record list (on a dialog card) and the organisation list beneath
// leave busy.
std::string records_busy(DialogSweep& t, Gtk::Widget& host) {
  std::string out;
  if (Gtk::Widget* screen = t.current_screen()) out += org_busy(t, *screen);
  auto lists = test::find_all<app::CatalogListArea>(host);
  if (lists.empty()) return out;
  if (!lists.front()->rows().get_sensitive()) out += "the records' rows are off; ";
  for (app::FormPrimaryButton* add : test::find_all<app::FormPrimaryButton>(host))
    if (add->get_mapped() && !add->accepts_press()) out += "the records' add button refuses; ";
  return out;
}

// A kind of an organisation's records as a server keeps them: listed by
// `list` less every record a deletion sent to `remove` named, once the pass
// answers deletions as scripted (a refused one leaves its record). `items`
// are a list answer's records; `key` is the key of a record or of a
// deletion, `title` the line a record is listed by.
template <typename Request, typename Response, typename Items, typename Key, typename Title>
struct KeptRecords {
  std::string list;
  std::string remove;
  Response (*all)();
  Items items;
  Key key;
  Title title;

  std::set<std::string> deleted(const test::StandInGrpcServer& server, SweepPass pass) const {
    std::set<std::string> gone;
    if (pass == SweepPass::another_screen) return gone;  // refused there
    for (const test::CapturedCall& call : server.calls())
      if (call.path == remove) gone.insert(key(call.request<Request>()));
    return gone;
  }

  // Answers the list with what is kept (on a gRPC thread).
  void serve(DialogSweep& t) const {
    const test::StandInGrpcServer& server = t.grpc();
    t.grpc().respond(list, [this, &server, pass = t.pass()](const test::CapturedCall&) {
      const std::set<std::string> gone = deleted(server, pass);
      Response kept = all();
      auto& records = *items(kept);
      for (int i = records.size() - 1; i >= 0; --i)
        if (gone.count(key(records.Get(i)))) records.DeleteSubrange(i, 1);
      kept.set_total(records.size());
      return test::ok(kept);
    });
  }

  // A deletion case's replies and its check of the list (this lives on).
  std::function<void(DialogSweep&)> script() const {
    return [this](DialogSweep& t) {
      script_records(t);
      serve(t);
    };
  }
};

template <typename Request, typename Response, typename Items, typename Key, typename Title>
KeptRecords<Request, Response, Items, Key, Title> kept_records(const char* list, const char* remove,
                                                               Response (*all)(), Items items, Key key,
                                                               Title title) {
  return {orgs(list), orgs(remove), all, items, key, title};
}

const auto& kept_branches() {
  static const auto kept = kept_records<quenlo::DeleteBranchRequest>(
      "ListBranches", "DeleteBranch", sberbank_branches,
      [](quenlo::ListBranchesResponse& r) { return r.mutable_branches(); },
      [](const auto& m) { return m.kpp(); }, [](const quenlo::OrgBranch& b) { return b.address_full(); });
  return kept;
}

const auto& kept_accounts() {
  static const auto kept = kept_records<quenlo::DeleteBankAccountRequest>(
      "ListBankAccounts", "DeleteBankAccount", sberbank_accounts,
      [](quenlo::ListBankAccountsResponse& r) { return r.mutable_bank_accounts(); },
      [](const auto& m) { return m.settlement_account(); },
      [](const quenlo::OrgBankAccount& a) { return a.bank_name(); });
  return kept;
}

// The form's delete, then the confirmation's.
bool delete_record(DialogSweep& t) {
  Gtk::Widget* form = t.dialog_card();
  if (!form || !t.press(DialogSweep::text("delete"))) return false;
  if (!test::run_until([&] { return t.dialog_card() != form; }, test::kComesWithin)) {
    ADD_FAILURE() << "no confirmation of the deletion";
    return false;
  }
  return t.press(DialogSweep::text("delete"));
}

// Sberbank's phones (or e-mails) as the organisation list on screen holds
// them once the last call to `method` is answered: `sent` reads the value it
// changed and its replacement (empty for a deletion) from its request.
using ContactSent = std::pair<std::string, std::string> (*)(const test::CapturedCall&);
Shown contacts_shown(const char* method, bool phones, ContactSent sent) {
  return [method, phones, sent](DialogSweep& t, Gtk::Widget& screen) -> std::string {
    std::optional<std::pair<std::string, std::string>> change;
    for (const test::CapturedCall& call : t.grpc().calls())
      if (call.path == orgs(method)) change = sent(call);
    if (!change) return std::string("nothing was sent to ") + method;
    const app::Org* org = org_page(screen).controller().find(kSberbank);
    if (!org) return "Sberbank is not listed";
    const std::vector<std::string> held =
        (phones ? org->phones : org->emails).value_or(std::vector<std::string>{});
    const auto has = [&held](const std::string& v) {
      return std::find(held.begin(), held.end(), v) != held.end();
    };
    std::string out;
    if (change->first != change->second && has(change->first))
      out += "Sberbank still lists " + change->first + "; ";
    if (!change->second.empty() && !has(change->second))
      out += "Sberbank does not list " + change->second + "; ";
    return out;
  };
}

std::pair<std::string, std::string> phone_updated(const test::CapturedCall& call) {
  const auto r = call.request<quenlo::UpdatePhoneRequest>();
  return {r.old_phone(), r.new_phone()};
}
std::pair<std::string, std::string> phone_deleted(const test::CapturedCall& call) {
  return {call.request<quenlo::DeletePhoneRequest>().phone(), ""};
}
std::pair<std::string, std::string> email_updated(const test::CapturedCall& call) {
  const auto r = call.request<quenlo::UpdateEmailRequest>();
  return {r.old_email(), r.new_email()};
}
std::pair<std::string, std::string> email_deleted(const test::CapturedCall& call) {
  return {call.request<quenlo::DeleteEmailRequest>().email(), ""};
}

// The text field `index` of the form on top set to `text`, then saved.
auto save_field(std::size_t index, const char* text) {
  return [index, text](DialogSweep& t) {
    auto f = fields(t);
    if (f.size() <= index) return false;
    f[index]->entry().set_text(text);
    return t.press(DialogSweep::text("save"));
  };
}

// --- users -----------------------------------------------------------------------

// a3's (or a2's) edit dialog, its avatar shown.
app::UserFormContent* user_form(DialogSweep& t) {
  app::UserFormContent* form = nullptr;
  test::run_until([&] { return (form = in_dialog<app::UserFormContent>(t)) != nullptr; }, test::kComesWithin);
  if (!form) ADD_FAILURE() << "no user form on top";
  return form;
}

bool edit_user_of(Gtk::Widget& screen, const char* id) {
  auto user = listed_user(screen, id);
  if (!user) return false;
  member_page(screen).start_edit(*user);
  return true;
}

// Presses an avatar button of the form once the avatar is shown and the
// button takes presses.
bool press_avatar(DialogSweep& t, app::RoundIconChip* (app::UserFormContent::*button)()) {
  app::UserFormContent* form = user_form(t);
  if (!form) return false;
  app::RoundIconChip* b = nullptr;
  if (!test::run_until(
          [&] {
            b = (form->*button)();
            return b && b->get_mapped() && b->is_sensitive() && t.turning_spinners(*form).empty();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the avatar button stays off";
    return false;
  }
  test::click_button(*b);
  return true;
}

// The user `id` of the list on screen holds the picture `avatar` (none when
// empty), as the list's avatar cells read it.
Shown avatar_of(std::string id, std::string avatar) {
  return [id, avatar](DialogSweep&, Gtk::Widget& screen) -> std::string {
    const app::User* user = member_page(screen).controller().find(id);
    if (!user) return id + " is not listed";
    if (user->avatar_id.value_or("") == avatar) return "";
    return avatar.empty() ? id + " keeps its deleted picture" : id + " does not show the uploaded picture";
  };
}

bool tick_and_press(Gtk::Widget& screen, const char* id, std::size_t action) {
  if (!listed_user(screen, id)) return false;
  auto& page = member_page(screen);
  page.controller().clear_selection();
  page.controller().set_selected(id, true);
  Gtk::Button& button = page.page().action(action);
  if (!test::run_until([&] { return button.get_sensitive(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the selection's action " << action << " stays off";
    return false;
  }
  test::click_button(button);
  return true;
}

// The administrators' user list of the workspace has no menu entry nor link:
// it is shown by its address.
bool reach_workspace_users(DialogSweep&) {
  return app::Application::current()->root()->navigator().off(kWsUsers);
}

// --- legal documents ---------------------------------------------------------------

bool sign_and_publish(DialogSweep& t) {
  auto* details = in_dialog<app::LegalDocumentDetailsContent>(t);
  if (!details || !details->publish_button()) return false;
  // The draft's source comes first.
  if (!test::run_until([&] { return !details->busy() && !details->source().text().empty(); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the draft's source was not read";
    return false;
  }
  details->set_effective_at(
      app::DateTime::from_time_point(std::chrono::system_clock::now() + std::chrono::hours(24 * 30)));
  test::click_button(*details->publish_button());
  return true;
}

// The draft of the offer as the legal list on screen lists it: its new
// version, saved before the signing.
std::string draft_saved(DialogSweep&, Gtk::Widget& screen) {
  auto* card = legal_screen(screen).card("offer-draft");
  if (!card) return "the offer's draft is not listed";
  std::string meta;
  for (const auto* item : card->meta_items()) meta += item->get_text() + " ";
  return meta.find("2026.2") != std::string::npos ? std::string() : "the offer's draft is listed as " + meta;
}

// --- the issues' inboxes ---------------------------------------------------------

// The first user of the picker on top, then the confirmation of the purge.
bool purge_first_user(DialogSweep& t) {
  app::BroadcastUserPickerContent* picker = nullptr;
  if (!test::run_until(
          [&] { return (picker = in_dialog<app::BroadcastUserPickerContent>(t)) && !picker->rows().empty(); },
          test::kComesWithin)) {
    ADD_FAILURE() << "the user picker lists no one";
    return false;
  }
  picker->rows()[0]->tap();
  test::click_button(picker->ok_button());
  if (!test::run_until([&] { return in_dialog<app::BroadcastUserPickerContent>(t) == nullptr; },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the user picker stayed open";
    return false;
  }
  return t.press(DialogSweep::text("delete"));
}

// --- broadcasts ------------------------------------------------------------------

// The sent broadcast's view dialog, closed by its repeat: the create dialog
// then opens with its texts.
bool repeat_sent(DialogSweep& t, Gtk::Widget& screen) {
  if (!view_broadcast(screen, "b-sent")) return false;
  app::BroadcastViewDialogContent* view = nullptr;
  if (!test::run_until([&] { return (view = in_dialog<app::BroadcastViewDialogContent>(t)) != nullptr; },
                       test::kComesWithin))
    return false;
  test::click_button(view->repeat_button());
  return test::run_until([&] { return in_dialog<app::BroadcastCreateDialogContent>(t) != nullptr; },
                         test::kComesWithin);
}

bool save_repeat(DialogSweep& t) {
  auto* create = in_dialog<app::BroadcastCreateDialogContent>(t);
  if (!create ||
      !test::run_until([&] { return create->title_en().text() == "Release b-sent"; }, test::kComesWithin)) {
    ADD_FAILURE() << "the create dialog does not hold the repeated texts";
    return false;
  }
  test::click_button(create->save_button());
  return true;
}

// --- the table -------------------------------------------------------------------

const test::SweepCases& cases() {
  static const test::SweepCases all = {
      // An organisation's records, from its edit dialog.
      {.name = "Organisations: change a phone",
       .route = kOrgs,
       .elsewhere = kUsers,
       .held = {orgs("UpdatePhone")},
       .script = script_records,
       .open = record_form("admin_org_contacts"),
       .submit = [](DialogSweep& t) { return fill_and_press(t, "9997654321", DialogSweep::text("save")); },
       .busy = org_busy,
       .shown = contacts_shown("UpdatePhone", true, phone_updated),
       .change = "change_org_phone_save"},
      // The form waits for its deletion over the list: closed alone, the
      // list beneath must not stay busy.
      {.name = "Organisations: delete a phone",
       .route = kOrgs,
       .elsewhere = kUnits,
       .held = {orgs("DeletePhone")},
       .script = script_records,
       .open = record_form("admin_org_contacts"),
       .submit = delete_record,
       .busy = records_busy,
       .reopen = reopen_list("admin_org_contacts"),
       .shown = contacts_shown("DeletePhone", true, phone_deleted),
       .change = "change_org_phone_delete"},
      {.name = "Organisations: change an e-mail",
       .route = kOrgs,
       .elsewhere = kLegal,
       .held = {orgs("UpdateEmail")},
       .script = script_records,
       .open = record_form("admin_org_emails"),
       .submit = [](DialogSweep& t) { return fill_and_press(t, "desk@bank.ru", DialogSweep::text("save")); },
       .busy = org_busy,
       .shown = contacts_shown("UpdateEmail", false, email_updated),
       .change = "change_org_email_save"},
      {.name = "Organisations: delete an e-mail",
       .route = kOrgs,
       .elsewhere = kBroadcasts,
       .held = {orgs("DeleteEmail")},
       .script = script_records,
       .open = record_form("admin_org_emails"),
       .submit = delete_record,
       .busy = org_busy,
       .shown = contacts_shown("DeleteEmail", false, email_deleted),
       .change = "change_org_email_delete"},
      {.name = "Organisations: change a branch",
       .route = kOrgs,
       .elsewhere = kInbox,
       .held = {orgs("UpdateBranch")},
       .script = script_records,
       .open = record_form("admin_org_branches"),
       .submit = save_field(1, "Moscow, Tverskaya 1"),
       .busy = records_busy,
       .reopen = reopen_list("admin_org_branches"),
       .change = "change_org_branch_save",
       .shows_nothing = "the organisation list shows no branch's address; a form closed during its save "
                        "answers nothing, so the branch list beneath is not read again until reopened"},
      // The form closed during its deletion answers nothing, so the list
      // beneath keeps its rows until it is read again (reopened).
      {.name = "Organisations: delete a branch",
       .route = kOrgs,
       .elsewhere = kUsers,
       .held = {orgs("DeleteBranch")},
       .script = kept_branches().script(),
       .open = record_form("admin_org_branches"),
       .submit = delete_record,
       .busy = records_busy,
       .reopen = reopen_list("admin_org_branches"),
       .change = "change_org_branch_delete",
       .shows_nothing = "the organisation list shows the branch count its record states, not the branches; "
                        "the branch list, reopened, reads them afresh"},
      {.name = "Organisations: change a bank account",
       .route = kOrgs,
       .elsewhere = kUnits,
       .held = {orgs("UpdateBankAccount")},
       .script = script_records,
       .open = record_form("admin_org_bank_accounts"),
       .submit = save_field(1, "Sberbank PAO"),
       .busy = records_busy,
       .reopen = reopen_list("admin_org_bank_accounts"),
       .change = "change_org_bank_account_save",
       .shows_nothing = "the organisation list shows no bank accounts; a form closed during its save answers "
                        "nothing, so their list beneath is not read again until reopened"},
      {.name = "Organisations: delete a bank account",
       .route = kOrgs,
       .elsewhere = kLegal,
       .held = {orgs("DeleteBankAccount")},
       .script = kept_accounts().script(),
       .open = record_form("admin_org_bank_accounts"),
       .submit = delete_record,
       .busy = records_busy,
       .reopen = reopen_list("admin_org_bank_accounts"),
       .change = "change_org_bank_account_delete",
       .shows_nothing = "the organisation list shows no bank accounts; their list, reopened, reads them "
                        "afresh"},

      // Users.
      {.name = "Users: delete the avatar",
       .route = kUsers,
       .elsewhere = kOrgs,
       .held = {root("DeleteUserAvatar")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return edit_user_of(s, "a3"); },
       .submit = [](DialogSweep& t) { return press_avatar(t, &app::UserFormContent::avatar_delete_button); },
       .busy = member_busy,
       .shown = avatar_of("a3", ""),
       .change = "change_user_avatar_delete"},
      {.name = "Users: upload an avatar",
       .route = kUsers,
       .elsewhere = kBroadcasts,
       .held = {root("UploadUserAvatar")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return edit_user_of(s, "a2"); },
       .submit =
           [](DialogSweep& t) {
             const auto jpeg = test::camera_photo_jpeg(64, 64);
             t.files().picks.push_back(
                 {quenlo::embedding::PickedFile{"photo.jpg", "file:///tmp/photo.jpg", ""}});
             t.files().reads["file:///tmp/photo.jpg"].push_back(
                 quenlo::embedding::ReadResult{{jpeg.begin(), jpeg.end()}, std::nullopt});
             return press_avatar(t, &app::UserFormContent::avatar_upload_button);
           },
       .busy = member_busy,
       .shown = avatar_of("a2", std::string(64, 'b')),
       .change = "change_user_avatar_upload"},
      {.name = "Users: unblock one",
       .route = kUsers,
       .elsewhere = kLegal,
       .held = {root("UnblockUser")},
       .script = script_records,
       .open =
           [](DialogSweep&, Gtk::Widget& s) {
             return listed_user(s, "a3") &&
                    press_row(member_page(s).table_box().table(), "a3", "admin_action_unblock");
           },
       .busy = member_busy,
       .direct = true,
       .shown = row_shows(user_table, "a3", "status", "admin_status_active"),
       .change = "change_user_unblock"},
      {.name = "Users: unblock the selection",
       .route = kUsers,
       .elsewhere = kInbox,
       .held = {root("UnblockUsersArray")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return tick_and_press(s, "a3", 1); },
       .busy = member_busy,
       .direct = true,
       .shown = row_shows(user_table, "a3", "status", "admin_status_active"),
       .change = "change_users_unblock"},

      // The same list at the workspace's address.
      {.name = "Users (in a workspace): edit",
       .route = kWsUsers,
       .elsewhere = "/app/ws/users",
       .held = {root("UpdateUser")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return edit_user_of(s, "a2"); },
       .submit =
           [](DialogSweep& t) {
             app::UserFormContent* form = user_form(t);
             if (!form) return false;
             form->name_field().entry().set_text("Vera Orlova");
             test::click_button(form->save_button());
             return true;
           },
       .busy = member_busy,
       .reach = reach_workspace_users,
       .shown = lists(user_table, "Vera Orlova", "the new name Vera Orlova"),
       .change = "change_user_save"},
      {.name = "Users (in a workspace): block the selection",
       .route = kWsUsers,
       .elsewhere = "/app/ws/users",
       .held = {root("BlockUsersArray")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return tick_and_press(s, "a1", 0); },
       .busy = member_busy,
       .direct = true,
       .reach = reach_workspace_users,
       .shown = row_shows(user_table, "a1", "status", "admin_status_blocked"),
       .change = "change_users_block"},

      // Broadcasts.
      {.name = "Broadcasts: repeat a sent one",
       .route = kBroadcasts,
       .elsewhere = kLegal,
       .held = {notices("CreateBroadcast")},
       .script = script_records,
       .open = repeat_sent,
       .submit = save_repeat,
       .busy = broadcast_busy,
       .shown = row_listed(broadcast_table, "b-2", "the repeated notification b-2"),
       .change = "change_broadcast_create"},

      // The support issues' inboxes.
      {.name = "Issues: purge the ticked from a picked user's inbox",
       .route = kIssues,
       .elsewhere = kUsers,
       .held = {notices("PurgeIssueInboxBatch")},
       .script = script_records,
       .open = [](DialogSweep& t,
                  Gtk::Widget& s) { return bulk(t, s, "a1aaaaaa-0001", "issue_inbox_purge"); },
       .submit = purge_first_user,
       .busy = issues_busy,
       .change = "change_issues_inbox_purge",
       .shows_nothing = "a purge empties a user's inbox, which the issue list does not show"},

      // Legal documents.
      {.name = "Legal documents: sign and publish a draft from its card",
       .route = kLegal,
       .elsewhere = kOrgs,
       .held = {legal("UploadLegalDocument")},
       .script = script_records,
       .open = [](DialogSweep&, Gtk::Widget& s) { return tap_card(s, "offer-draft"); },
       .submit = sign_and_publish,
       .busy = legal_busy,
       .shown = draft_saved,
       .change = "change_legal_draft"},
  };
  return all;
}

class AdminRecordDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {};

QUENLO_DIALOG_SWEEP(AdminRecordDialogs);

}  // namespace
