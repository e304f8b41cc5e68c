// The sweep's dialogs over the records inside a workspace
// (tests/ui/lifetimes/dialog_sweep.h): an organisation's existing phones,
// e-mails, branches and bank accounts (changed and deleted); the product
// form's unit change and a manufacturer made from it; a product created from
// the product search of a receipt and of a plan position; the units' JSON
// import; documents attached in the stock dialogs and the plan position's;
// and a support issue written from the account panel.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/logs/support_log.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "quenlo/check.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/ui/lifetimes/account_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/documents_sweep_parts.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"

namespace {

using namespace std::chrono_literals;
using test::changing;
using test::DialogSweep;
using test::reading;
using test::showing;
using test::showing_nothing;
using test::SubmittingDialog;
using test::SweepPass;
namespace goods = test::goods_sweep;
namespace reference = test::reference_sweep;

// Routes used below in two places: as the screen a dialog is opened on and as the other screen its
// case names as `elsewhere`. No case gives the same route for both. kJournal and kReports serve
// only as `elsewhere`.
constexpr const char* kWarehouses = "/app/ws/warehouses";
constexpr const char* kSupply = "/app/ws/supply-plans";
constexpr const char* kJournal = "/app/ws/journal";
constexpr const char* kProducts = "/app/ws/products";
constexpr const char* kUnits = "/app/ws/units";
constexpr const char* kOrgs = "/app/ws/orgs";
constexpr const char* kReports = "/app/ws/reports";

// The SweepPass parameter comes from WithParamInterface, so the same fixture runs under the
// different passes. GoogleTest builds a new fixture object for each test and calls its constructor
// before SetUp, so the log writer set there exists before a test body starts and is not shared
// between tests.
class WorkspaceRecordDialogs : public DialogSweep, public ::testing::WithParamInterface<SweepPass> {
 public:
  // A real support log in the test's own folder: the issue dialog builds its
  // archive from it.
  WorkspaceRecordDialogs() { log_sink = std::make_shared<app::SupportLogWriter>(dir / "support-logs"); }
};

// --- an organisation's records ---------------------------------------------------------

constexpr const char* kPhone = "+79001234567";
// Besides filling the scripted reply, this text is the row label that click_text looks for in the
// list of e-mails. kBranchAddress and kBankName play the same double part, so the replies and the
// cases must go on using the same constants.
constexpr const char* kEmail = "office@sber.ru";
constexpr const char* kBranchAddress = "Moscow, Vavilova 19";
constexpr const char* kBankName = "Sberbank PJSC";

// The organisation's key on the shelf: script_org_records changes the record under it and the
// org_shows checks look it up again. script_made_products writes the same number out as the
// manufacturer's, so the two have to be kept equal by hand.
constexpr const char* kSberbank = "7707083893";
// Must differ from kPhone, as kNewEmail must from kEmail: the cases tell a saved change from the
// old record only by the new value in the organisations list.
constexpr const char* kNewPhone = "+79007654321";
constexpr const char* kNewEmail = "info@sber.ru";

// The workspace's reference replies, and Sberbank with one phone, one
// e-mail, one branch and one bank account, each change of them answered;
// its phones, e-mails and branch count follow the answered changes.
void script_org_records(DialogSweep& t) {
  // The reference replies come first because change_org needs the organisation already on the
  // shelf. The shelf then holds what the later updates alter, while the contact, branch and
  // account lists set below are fixed replies.
  auto shelf = reference::script_reference(t);
  shelf->change_org(kSberbank, [](quenlo::WsOrg& o) {
    o.add_phones(kPhone);
    o.add_emails(kEmail);
    // Agrees with the single branch that ListBranches gives below. DeleteBranch takes this count
    // from 1 to 0, and "0" is the text the case of the deleted branch expects.
    o.set_branch_count(1);
  });
  // Runs `change` on Sberbank as the shelf keeps it.
  const auto on_sberbank = [shelf](const std::function<void(quenlo::WsOrg&)>& change) {
    // The change is handed on as a std::function, so callers can pass lambdas that borrow their
    // own locals. That holds only as long as change_org runs the change before it returns.
    shelf->change_org(kSberbank, change);
  };
  // `list` with `value` replaced by `replacement` (none: dropped).
  const auto replaced = [](google::protobuf::RepeatedPtrField<std::string>& list, const std::string& value,
                           const std::string* replacement) {
    // Only the first match is touched, and the loop leaves at once, because a deletion shifts the
    // later indices. With the list holding just kPhone, a replacement of kNewPhone leaves one
    // entry, kNewPhone, and a null replacement leaves an empty list. A value that is not in the
    // list changes nothing.
    for (int i = 0; i < list.size(); ++i) {
      if (list.Get(i) != value) continue;
      if (replacement) {
        *list.Mutable(i) = *replacement;
      } else {
        // Removes one element starting at `i` and moves the later ones down, so the order of the
        // rest is kept. For the only phone the list becomes empty, which the case of the deleted
        // phone reads as "-".
        list.DeleteSubrange(i, 1);
      }
      return;
    }
  };
  auto& s = t.grpc();
  // This reply goes on giving kPhone even after UpdatePhone or DeletePhone has been answered; only
  // the organisation on the shelf follows them. The same is true of GetEmails below, so a check of
  // the outcome has to look at the organisation, not at these lists.
  quenlo::GetWsPhonesResponse phones;
  phones.add_phones(kPhone);
  s.reply(reference::ws_orgs("GetPhones"), phones);
  quenlo::GetWsEmailsResponse emails;
  emails.add_emails(kEmail);
  s.reply(reference::ws_orgs("GetEmails"), emails);
  quenlo::ListWsBranchesResponse branches;
  auto* branch = branches.add_branches();
  branch->set_kpp("770701001");
  branch->set_address_full(kBranchAddress);
  // The three page fields describe a complete answer: one record, on page 1 of 1. They have to
  // match the number of branches added above, or the dialog would be told of records the reply
  // does not hold.
  branches.set_total(1);
  branches.set_page(1);
  branches.set_total_pages(1);
  s.reply(reference::ws_orgs("ListBranches"), branches);
  quenlo::ListWsBankAccountsResponse accounts;
  auto* account = accounts.add_bank_accounts();
  account->set_settlement_account("40702810900000000001");
  // The text by which the bank account cases find the row to click; the account number and the
  // bank code are only carried along with it.
  account->set_bank_name(kBankName);
  account->set_bik("044525225");
  accounts.set_total(1);
  accounts.set_page(1);
  accounts.set_total_pages(1);
  s.reply(reference::ws_orgs("ListBankAccounts"), accounts);
  // The handler outlives this function, so `[=]` copies both helper lambdas into it, and with them
  // the captured shelf. Capturing by reference here would leave the handler with dangling locals
  // by the time the dialog sends its call.
  s.respond(reference::ws_orgs("UpdatePhone"), [=](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::UpdateWsPhoneRequest>();
    // The old number picks the entry and the new one takes its place: a request from kPhone to
    // kNewPhone turns a list of kPhone into a list of kNewPhone. The request must name the number
    // exactly as the shelf stores it, otherwise nothing is replaced and the call is still answered
    // as a success.
    on_sberbank(
        [&](quenlo::WsOrg& o) { replaced(*o.mutable_phones(), asked.old_phone(), &asked.new_phone()); });
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(reference::ws_orgs("DeletePhone"), [=](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::DeleteWsPhoneRequest>();
    // The null replacement is what makes `replaced` drop the entry rather than overwrite it.
    on_sberbank([&](quenlo::WsOrg& o) { replaced(*o.mutable_phones(), asked.phone(), nullptr); });
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(reference::ws_orgs("UpdateEmail"), [=](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::UpdateWsEmailRequest>();
    on_sberbank(
        [&](quenlo::WsOrg& o) { replaced(*o.mutable_emails(), asked.old_email(), &asked.new_email()); });
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(reference::ws_orgs("DeleteEmail"), [=](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::DeleteWsEmailRequest>();
    on_sberbank([&](quenlo::WsOrg& o) { replaced(*o.mutable_emails(), asked.email(), nullptr); });
    return test::ok(quenlo::MessageResponse());
  });
  s.respond(reference::ws_orgs("DeleteBranch"), [=](const test::CapturedCall&) {
    // The request is not looked at, since the shelf keeps a number of branches and not the
    // branches themselves. One call takes 1 to 0.
    on_sberbank([](quenlo::WsOrg& o) { o.set_branch_count(o.branch_count() - 1); });
    return test::ok(quenlo::MessageResponse());
  });
  // These three are answered without changing the shelf: the organisations list shows neither a
  // branch's address nor the bank accounts, so there is no later state for a check to compare.
  for (const char* m : {"UpdateBranch", "UpdateBankAccount", "DeleteBankAccount"})
    s.reply(reference::ws_orgs(m), quenlo::MessageResponse());
}

// The form of the record shown as `row` in the organisation's list `opener_key`.
bool open_record(DialogSweep& t, Gtk::Widget& screen, const char* opener_key, const std::string& row) {
  // The row is clicked only if the list dialog has opened; otherwise the false result ends the
  // step, and the form is not looked for.
  return reference::org_list_dialog(t, screen, opener_key) && reference::click_text(t, row);
}

// The form's delete, then its confirmation.
bool delete_record(DialogSweep& t) {
  // Counted before the first press, so that the confirmation is recognised by the number of
  // dialogs growing. Both buttons carry the same "delete" text: without the wait, the second press
  // could land on the form's own button while the confirmation is still to come.
  const std::size_t open = t.dialogs().size();
  if (!t.press(DialogSweep::text("delete"))) return false;
  return test::run_until([&] { return t.dialogs().size() > open; }, test::kComesWithin) &&
         t.press(DialogSweep::text("delete"));
}

// The list shows numbers in display format while the shelf and the replies hold the plain one, so
// the row has to be looked up by the formatted text.
std::string phone_row() {
  return app::PhoneUtils::to_display_format(kPhone);
}

// The edit dialog's re-reading of the organisation.
bool reread(DialogSweep& t) {
  return t.press_tooltip("admin_org_refresh");
}

// --- the product form --------------------------------------------------------------------

// The goods, the workspace's organisations (a manufacturer is copied into
// them) and a register organisation the catalogue does not hold yet; a CSV
// file's products are added to the catalogue.
void script_products(DialogSweep& t) {
  // The goods shelf is kept because the CreateCSV handler adds to it. The shelf that
  // script_reference returns is dropped here, as only its scripted replies are needed.
  auto shelf = goods::script_goods(t);
  reference::script_reference(t);
  quenlo::SearchOrgsResponse found;
  auto* maker = found.add_orgs();
  maker->set_inn("7736050003");
  maker->set_full_name("Gazprom");
  maker->set_source("dadata");
  // The same single organisation is returned whatever is typed into the search.
  // save_with_new_manufacturer waits for exactly one result, so adding a second organisation here
  // would make that wait run out.
  t.grpc().reply("/quenlo.OrgsService/Search", found);
  t.grpc().reply("/quenlo.OrgsService/Create", quenlo::MessageResponse());
  t.grpc().reply(goods::products("UpdateUnits"), quenlo::MessageResponse());
  t.grpc().respond(goods::products("CreateCSV"), [shelf](const test::CapturedCall&) {
    // The shelf is shared with the replies script_goods has set up, so the list is changed only
    // under its lock.
    std::lock_guard held(shelf->lock);
    // The handler does not read the file it was sent: the name repeats the row written by
    // next_products_file, and the id is the one the CSV case looks up. If one of the two places
    // changes, the other has to follow.
    shelf->products.push_back(goods::product("p3", "Washer 12"));
    return test::ok(quenlo::ProductBatchResponse());
  });
}

// As script_products, "Bolt M8" made by Sberbank, whose save is answered.
void script_made_products(DialogSweep& t) {
  // Called first, so that this function only adds to or replaces what the plain product script has
  // set, including the list of the catalogue.
  script_products(t);
  quenlo::ListProductsResponse catalogue;
  quenlo::WsProduct bolt = goods::product("p1", "Bolt M8");
  bolt.mutable_manufacturer()->set_inn("7707083893");
  bolt.mutable_manufacturer()->set_full_name("Sberbank");
  // The catalogue names the manufacturer by this short name. The case that edits the requisites
  // relies on the edit leaving it alone, which is why that case has no visible change to check.
  bolt.mutable_manufacturer()->set_short_name("Sber");
  bolt.mutable_manufacturer()->set_ogrn("1027700132195");
  *catalogue.add_products() = bolt;
  catalogue.set_total(1);
  catalogue.set_page(1);
  catalogue.set_total_pages(1);
  // A fixed reply, not read from the goods shelf: it holds "Bolt M8" alone and stays the same
  // after a save. The cases built on it therefore check no new product in the catalogue.
  t.grpc().reply(goods::products("List"), catalogue);
  // A save sends the organisation's contacts as they are.
  t.grpc().reply("/quenlo.OrgsService/GetPhones", quenlo::GetPhonesResponse());
  t.grpc().reply("/quenlo.OrgsService/GetEmails", quenlo::GetEmailsResponse());
  t.grpc().reply("/quenlo.OrgsService/Update", quenlo::MessageResponse());
  t.grpc().reply("/quenlo.OrgsService/ListBranches", quenlo::ListBranchesResponse());
  // The calls sent by the two manufacturer_record cases, one adding a phone and the other a branch
  // from the product's form.
  for (const char* m : {"CreatePhone", "CreateBranch"})
    t.grpc().reply(std::string("/quenlo.OrgsService/") + m, quenlo::MessageResponse());
}

// The catalogue's marks and the organisations' behind its manufacturers.
std::string makers_busy(DialogSweep& t, Gtk::Widget& screen) {
  // Saving a manufacturer marks the organisations' controller behind the catalogue, not the
  // product itself. The text from products_busy is therefore extended with that second mark, and a
  // failure can tell which of the two is still set.
  std::string out = goods::products_busy(t, screen);
  if (goods::catalogue(screen).controller().orgs().any_busy()) out += "a manufacturer is busy; ";
  return out;
}

// The product form on top.
app::ProductFormContent* product_form(DialogSweep& t) {
  return reference::on_top<app::ProductFormContent>(t);
}

// The catalogue's floating button, then its manual entry: the form in create mode.
bool create_manually(DialogSweep&, Gtk::Widget& screen) {
  auto& fab = goods::catalogue(screen).fab();
  // Nothing is pressed until the catalogue has given a product, so the button is not used on a
  // list that has not loaded.
  if (!goods::catalogue_product(screen)) return false;
  test::click_button(fab.main_button());
  // The entry is part of the floating button's menu and becomes mapped only after the main button
  // opens it, so the click waits for that instead of following at once. A menu that does not open
  // in time makes the step return false.
  if (!test::run_until([&] { return fab.manual_button().get_mapped(); }, test::kComesWithin)) return false;
  test::click_button(fab.manual_button());
  return true;
}

// A manufacturer found in the register, then the form's save.
bool save_with_new_manufacturer(DialogSweep& t) {
  app::ProductFormContent* form = product_form(t);
  // Both pointers can be null: the form may not be on top, and the manufacturer section may have
  // no add button. The function gives up before touching either.
  if (!form || !form->manufacturer().add_button()) return false;
  form->name().set_text("Valve DN50");
  test::click_button(*form->manufacturer().add_button());
  auto* search = reference::on_top<app::OrgSearchContent>(t);
  if (!search) return false;
  // The beginning of the scripted organisation's number, 7736050003. Waiting for `searching` to
  // end as well as for one result keeps the pick from acting on a list that is still being
  // refreshed.
  search->query().set_text("7736");
  if (!test::run_until([&] { return search->results().size() == 1u && !search->searching(); },
                       test::kComesWithin)) {
    // ADD_FAILURE records the reason and lets the function go on, so the false return is still
    // needed to stop the steps that follow.
    ADD_FAILURE() << "the register search found nothing";
    return false;
  }
  // Index 0 is valid because the wait above has just seen exactly one result.
  search->pick(0);
  // Compares addresses on purpose: the same form has to be on top again once the search closes.
  // `form` was taken before the search opened, and this check comes before the pointer is used to
  // read the manufacturer and press save.
  if (!test::run_until([&] { return reference::top_of<app::ProductFormContent>(t) == form; },
                       test::kComesWithin) ||
      !form->manufacturer().value()) {
    ADD_FAILURE() << "the picked manufacturer is not on the form";
    return false;
  }
  test::click_button(form->buttons().save());
  return true;
}

// The edit button of the form's section (its unit or its manufacturer);
// true once that section's dialog is on top.
template <typename Section>
bool edit_section(DialogSweep& t, Section& (app::ProductFormContent::*section)()) {
  // `section` is a pointer to a member function, so one body serves both parts of the form: unit()
  // and manufacturer() return different types, and Section is deduced from the argument. Each of
  // those types needs an edit_button() that returns a pointer, null when there is nothing to edit.
  app::ProductFormContent* form = product_form(t);
  if (!form || !(form->*section)().edit_button()) {
    ADD_FAILURE() << "the form's section cannot be edited";
    return false;
  }
  // Taken before the click, for the same reason as in delete_record: the new dialog is recognised
  // by the count rising, for example from 1 to 2 over a lone product form. Callers press buttons
  // right afterwards and need that dialog on top.
  const std::size_t open = t.dialogs().size();
  test::click_button(*(form->*section)().edit_button());
  return test::run_until([&] { return t.dialogs().size() > open; }, test::kComesWithin);
}

// The product's units: the unit dialog over the edit form, saved as it is.
bool save_units(DialogSweep& t) {
  return edit_section(t, &app::ProductFormContent::unit) && t.press(DialogSweep::text("save"));
}

// The manufacturer's edit dialog over the product's form, saved renamed.
bool save_manufacturer(DialogSweep& t) {
  return edit_section(t, &app::ProductFormContent::manufacturer) && reference::edit_org(t);
}

bool edit_first_product(DialogSweep&, Gtk::Widget& s) {
  auto p = goods::catalogue_product(s);
  // Only starts the edit and does not wait for the form; the submit step finds the form later
  // through product_form. An empty optional means the catalogue gave no product, and nothing is
  // opened.
  if (p) goods::catalogue(s).start_edit(*p);
  return p.has_value();
}

// The edit form of "Bolt M8" once the catalogue shows its manufacturer.
bool edit_made_product(DialogSweep& t, Gtk::Widget& s) {
  auto& c = goods::catalogue(s).controller();
  // The product's presence is not enough: a form opened before its manufacturer is known would
  // have no manufacturer to edit, and edit_section would then fail. The wait therefore asks for
  // "p1" and for its manufacturer together.
  if (!test::run_until([&] { return c.find("p1") && c.find("p1")->manufacturer; }, test::kComesWithin)) {
    ADD_FAILURE() << "the catalogue shows no manufacturer of Bolt M8";
    return false;
  }
  return edit_first_product(t, s);
}

// The manufacturer's list `opener_key` over its edit dialog over the
// product's form, and that list's add form.
bool manufacturer_add_form(DialogSweep& t, Gtk::Widget& s, const char* opener_key) {
  // The order of the operands is the order in which the dialogs are stacked: product form,
  // manufacturer's edit dialog, the list, the add form. Each step works on the dialog the one
  // before it opened, and the first false stops the chain.
  return edit_made_product(t, s) && edit_section(t, &app::ProductFormContent::manufacturer) &&
         t.press(DialogSweep::text(opener_key)) && t.press(DialogSweep::text("add"));
}

// The CSV file of products the next pick gives (seven columns, one row).
void next_products_file(DialogSweep& t) {
  namespace e = quenlo::embedding;
  std::string text;
  // Joins the header names with semicolons, putting none before the first. The names come from the
  // application's own column set, so the file keeps its headers if they are renamed.
  for (const auto& name : app::CsvHeaderController::seven_columns().english_headers())
    text += (text.empty() ? "" : ";") + name;
  // Six semicolons make seven fields, one for each header: "Washer 12", empty, "W12", "A-12",
  // empty, empty, "pcs". A column added to seven_columns would need a field here too.
  text += "\nWasher 12;;W12;A-12;;;pcs\n";
  t.files().picks.push_back({e::PickedFile{"products.csv", "file:///tmp/products.csv", ""}});
  // The content is stored under the same address the pick above returns; with a different one the
  // picked file would have no content to read.
  t.files().reads["file:///tmp/products.csv"].push_back(
      e::ReadResult{{text.begin(), text.end()}, std::nullopt});
}

// The catalogue's floating button, then its file entry.
bool import_products(DialogSweep& t, Gtk::Widget& screen) {
  auto& fab = goods::catalogue(screen).fab();
  if (!goods::catalogue_product(screen)) return false;
  // Queued before the menu is opened, since pressing the file entry starts the pick that takes
  // this file.
  next_products_file(t);
  test::click_button(fab.main_button());
  if (!test::run_until([&] { return fab.file_button().get_mapped(); }, test::kComesWithin)) return false;
  test::click_button(fab.file_button());
  return true;
}

// "Bolt M8" ticked, then the selection's action `index`.
bool selection_action(Gtk::Widget& screen, std::size_t index) {
  if (!goods::catalogue_product(screen)) return false;
  // Ticks the product through the controller rather than by clicking its row, so no row has to be
  // found on screen.
  goods::catalogue(screen).controller().set_selected("p1", true);
  auto& button = goods::catalogue(screen).page().action(index);
  // The action is enabled only once the selection has reached the page. GTK does not activate an
  // insensitive button, so an early click would be lost.
  if (!test::run_until([&] { return button.get_sensitive(); }, test::kComesWithin)) return false;
  test::click_button(button);
  return true;
}

// The product search's "add", then a name and the form's save.
bool create_from_search(DialogSweep& t) {
  auto* search = reference::on_top<app::ProductSearchContent>(t);
  // The search must have loaded once and be idle before its add button is used, so that a late
  // answer does not change the dialog under the new form.
  if (!search || !search->add_button() ||
      !test::run_until([&] { return search->loaded_once() && !search->loading(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the product search offers no add";
    return false;
  }
  test::click_button(*search->add_button());
  app::ProductFormContent* form = product_form(t);
  if (!form) return false;
  // Only the name is filled in before saving; the other fields stay as the form opened with them.
  form->name().set_text("Washer 10");
  test::click_button(form->buttons().save());
  return true;
}

// --- documents in the stock dialogs -------------------------------------------------------

// The goods, and a document's upload answered.
void script_stock_documents(DialogSweep& t) {
  goods::script_goods(t);
  test::documents_sweep::script_document_replies(t);
}

// Attaches a file through the documents button of the dialog on top.
bool attach_through(DialogSweep& t, app::OperationNoteWithDocuments* note) {
  // A null note is reported here, so callers can pass on what their dialog returns without
  // checking it first.
  if (!note) {
    ADD_FAILURE() << "the dialog offers no documents";
    return false;
  }
  t.dialog_card();  // painted
  test::click_button(note->attach_button().button());
  return reference::attach_file(t);
}

// The picked product's receipt dialog, and its documents.
bool attach_in_receipt(DialogSweep& t) {
  if (!goods::pick_product(t)) return false;
  // Set inside the polled lambda, so it keeps what the last poll found, and the result of
  // run_until is not needed. If no receipt dialog came up it is null and the step returns false;
  // if the dialog has no note, attach_through reports that.
  app::AddProductToStockContent* add = nullptr;
  test::run_until(
      [&] {
        add = reference::top_of<app::AddProductToStockContent>(t);
        return add && add->note() && add->note()->get_mapped();
      },
      test::kComesWithin);
  return add && attach_through(t, add->note());
}

bool attach_in_quantities(DialogSweep& t) {
  // The transfer and the inventory use the same quantities dialog, which lets one step serve both
  // document cases.
  auto* grid = reference::on_top<app::StockQuantityContent>(t);
  return grid && attach_through(t, grid->note());
}

// A stock's balances with "Bolt M8" ticked, then the panel's operation
// `index`. The screen shown again keeps the ticks of its controller: the
// row is ticked only when it is not yet.
bool ticked_operation(Gtk::Widget& screen, std::size_t index) {
  // A cast to a reference throws std::bad_cast when the screen is of another type, so a case with
  // the wrong route stops here instead of pressing something else.
  auto& shown = dynamic_cast<app::WsStockListScreen&>(screen);
  auto& page = shown.page();
  if (!goods::select(screen, "s2")) return false;
  // Waits for the stock's balances and for a pending rebuild of the page to finish. A rebuild
  // replaces rows, so a tick made before it could go to a row about to disappear.
  if (!test::run_until([&] { return shown.controller().balances_stock() && !page.rebuild_pending(); },
                       test::kComesWithin))
    return false;
  // The check names "p1" but the tick goes to the first row, so "Bolt M8" has to come first among
  // the balances of "s2".
  if (!shown.controller().ticked_products().count("p1") && !goods::tick_first_row(page, page.products()))
    return false;
  // The index follows the order of the panel's buttons and is not checked against their number.
  // The cases use 1 for the transfer and 2 for the inventory; the receipt uses 0, and the two CSV
  // operations use 4 and 5.
  return goods::press_when_enabled(*page.products().operation_buttons()[index]);
}

// Unlike the transfer and the inventory, this needs no ticked row: the product is chosen later in
// the receipt's own search.
bool receipt(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsStockListScreen&>(screen).page();
  return goods::select(screen, "s2") && goods::press_when_enabled(*page.products().operation_buttons()[0]);
}

bool plan_position(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(screen).page();
  return goods::select(screen, "s1") && goods::press_when_enabled(page.plans().add_button());
}

// The documents step of the CSV receipt (operation 4) or inventory
// (operation 5), the file picked first.
bool csv_operation(DialogSweep& t, Gtk::Widget& screen, std::size_t index) {
  // The file has to be waiting before the button is pressed, because the operation begins with the
  // pick.
  goods::next_csv(t);
  auto& page = dynamic_cast<app::WsStockListScreen&>(screen).page();
  return goods::select(screen, "s2") &&
         goods::press_when_enabled(*page.products().operation_buttons()[index]);
}

// The positions' CSV import: the providing stock, then its documents step.
bool csv_positions(DialogSweep& t, Gtk::Widget& screen) {
  goods::next_csv(t);
  auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(screen).page();
  // Stops at the choice of the stock. The case's submit step picks "s2" and then attaches the
  // document, so this function must not go further.
  return goods::select(screen, "s1") && goods::press_when_enabled(page.plans().import_button());
}

// --- the units' JSON import ---------------------------------------------------------------

// The imported file's unit is kept as the workspace's third.
void script_units_import(DialogSweep& t) {
  // The capture calls script_reference while the lambda is being built, that is, before `respond`
  // is entered. The reference replies are thus in place before this one is added to them, and the
  // shelf stays with the handler that needs it.
  t.grpc().respond(reference::ws_units("CreateJSON"),
                   [shelf = reference::script_reference(t)](const test::CapturedCall&) {
                     std::lock_guard held(shelf->lock);
                     // Does not parse the uploaded JSON: the number 3 and the name are what the
                     // case looks for, and the name repeats the one in next_units_file.
                     shelf->units.push_back(reference::ws_unit(3, "Литр", "л"));
                     return test::ok(quenlo::MessageResponse());
                   });
}

// The file the next pick gives: one unit as the units are saved.
void next_units_file(DialogSweep& t) {
  namespace e = quenlo::embedding;
  // The two raw literals join into one text: an array with a single unit, its base unit with a
  // short and a full name, precision 3 and no additional units.
  const std::string json =
      R"([{"name": "Литр", "units": {"base": {"name": "л", "full_name": "литр"}, "precision": 3, )"
      R"("additional": {}}}])";
  t.files().picks.push_back({e::PickedFile{"units.json", "file:///tmp/units.json", ""}});
  t.files().reads["file:///tmp/units.json"].push_back(
      e::ReadResult{{json.begin(), json.end()}, std::nullopt});
}

// --- a support issue ------------------------------------------------------------------------

void script_issue(DialogSweep& t) {
  // The issue is written from the account panel over the warehouses screen, which needs the goods'
  // replies for itself.
  goods::script_goods(t);
  quenlo::HealthResponse health;
  health.set_status("ok");
  health.set_version("2.4.1");
  t.grpc().reply("/quenlo.CheckService/Health", health);
  quenlo::IssueResponse made;
  made.mutable_issue()->set_id("f6ffffff-0006");
  made.mutable_issue()->set_summary("Totals are wrong");
  made.mutable_issue()->set_status("open");
  t.grpc().reply("/quenlo.IssuesService/CreateIssue", made);
}

bool write_issue(DialogSweep& t) {
  auto* issue = reference::on_top<app::CreateIssueDialogContent>(t);
  if (!issue) return false;
  issue->summary_field().entry().set_text("Totals are wrong");
  // Consent is given before the wait, since the send button is waited for until it has an action.
  // The failure text also tells whether the log archive failed; that archive is built from the log
  // writer set in the fixture's constructor.
  issue->consent_box().set_active(true);
  if (!test::run_until([&] { return issue->send_button().has_action(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the issue cannot be sent (its log archive: "
                  << (issue->controller().archive_failed() ? "failed" : "none") << ")";
    return false;
  }
  test::click_button(issue->send_button());
  return true;
}

// --- the cases ---------------------------------------------------------------------------------

// An existing record of the organisation's list `opener_key`, shown as
// `row`, its form submitted by `submit` (`method` of the workspace's
// organisations).
SubmittingDialog org_record(const char* name, const char* opener_key, std::string row, const char* method,
                            std::function<bool(DialogSweep&)> submit, const char* elsewhere) {
  // Filled by position: name, route, the other screen, awaited calls, script, open, submit, busy
  // marks. The opener key is captured as a bare pointer and so must be a string literal or other
  // lasting text, while `row` is copied into the lambda.
  SubmittingDialog c{
      name,
      kOrgs,
      elsewhere,
      {reference::ws_orgs(method)},
      script_org_records,
      [opener_key, row](DialogSweep& t, Gtk::Widget& s) { return open_record(t, s, opener_key, row); },
      std::move(submit),
      reference::orgs_busy};
  // The contacts' changes are marked here; the branches' and bank
  // accounts' by their calls, which only their marked changes send.
  const std::string sent = method;
  // `sent` is a std::string so that == compares the characters; two const char pointers would
  // compare addresses. A method outside these four, such as "UpdateBranch", leaves `change` at its
  // default.
  if (sent == "UpdatePhone") c.change = "change_org_phone_save";
  if (sent == "DeletePhone") c.change = "change_org_phone_delete";
  if (sent == "UpdateEmail") c.change = "change_org_email_save";
  if (sent == "DeleteEmail") c.change = "change_org_email_delete";
  return c;
}

// The form saved with its fields set to `values` (none: as it is).
std::function<bool(DialogSweep&)> saved_as(std::vector<std::string> values) {
  // The values are copied into the returned function, which runs long after the argument is gone.
  // An empty list presses save on the form as it opened, as the branch and bank account cases do;
  // {kNewEmail} fills one field first.
  return [values](DialogSweep& t) {
    return values.empty() ? t.press(DialogSweep::text("save")) : reference::fill_and_save(t, values);
  };
}

// A document attached in a dialog of the warehouses or the supply plans,
// opened on the screen by `open` and reached by `attach`.
SubmittingDialog document_of(const char* name, const char* route, const char* elsewhere,
                             std::function<bool(DialogSweep&, Gtk::Widget&)> open,
                             std::function<bool(DialogSweep&)> attach) {
  // Compared as strings, not as pointers. A route other than the warehouses gets the plans' busy
  // marks, so a document case for a third screen would need its own choice here.
  const bool warehouses = std::string(route) == kWarehouses;
  return showing_nothing({name,
                          route,
                          elsewhere,
                          {reference::documents("Upload")},
                          script_stock_documents,
                          std::move(open),
                          std::move(attach),
                          warehouses ? goods::balances_busy : goods::plans_busy},
                         "the document belongs to the operation whose dialog was closed unsaved; the "
                         "balances and the positions list no documents");
}

// An action of the catalogue that sends at once (`method` of the products
// service), started by `open`.
SubmittingDialog product_action(const char* name, const char* elsewhere, const char* method,
                                std::function<bool(DialogSweep&, Gtk::Widget&)> open) {
  // There is no submit step because `open` already sends the call, hence the null in its place.
  // The closing `true` goes with that null: the units' JSON case, which also sends from its
  // opening step, is filled in the same way.
  return {name,
          kProducts,
          elsewhere,
          {goods::products(method)},
          script_products,
          std::move(open),
          nullptr,
          goods::products_busy,
          nullptr,
          true};
}

// A record added to the list `opener_key` of the product's manufacturer
// (`method` of the organisations service), its form given `value`.
SubmittingDialog manufacturer_record(const char* name, const char* elsewhere, const char* method,
                                     const char* opener_key, std::string value) {
  // Uses makers_busy instead of products_busy because the new record belongs to the manufacturer,
  // whose controller carries the mark.
  return {name,
          kProducts,
          elsewhere,
          {std::string("/quenlo.OrgsService/") + method},
          script_made_products,
          [opener_key](DialogSweep& t, Gtk::Widget& s) { return manufacturer_add_form(t, s, opener_key); },
          [value](DialogSweep& t) { return reference::fill_and_save(t, {value}); },
          makers_busy};
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// `showing` pairs a case with a check of what the screen must show after the change;
// `showing_nothing` pairs it with a sentence saying why there is nothing to see. A new case needs
// one or the other.
const test::SweepCases& cases() {
  static const test::SweepCases all = {
      showing(org_record("Organisations: change a phone", "admin_org_contacts", phone_row(), "UpdatePhone",
                         saved_as({"+7 900 765-43-21"}), kUnits),
              reference::org_shows(kSberbank, "phones", app::PhoneUtils::to_display_format(kNewPhone),
                                   [](const app::Org& o) {
                                     // Both sides go through to_display_format, so the comparison
                                     // does not depend on how the number is stored. The number
                                     // typed by saved_as and kNewPhone are the same digits written
                                     // differently and must stay so.
                                     return app::PhoneUtils::to_display_format(reference::first_of(o.phones));
                                   })),
      showing(org_record("Organisations: delete a phone", "admin_org_contacts", phone_row(), "DeletePhone",
                         delete_record, kReports),
              reference::org_shows(kSberbank, "phones", "-",
                                   [](const app::Org& o) { return reference::first_of(o.phones); })),
      showing(org_record("Organisations: change an e-mail", "admin_org_emails", kEmail, "UpdateEmail",
                         saved_as({kNewEmail}), kUnits),
              reference::org_shows(kSberbank, "emails", kNewEmail,
                                   [](const app::Org& o) { return reference::first_of(o.emails); })),
      showing(org_record("Organisations: delete an e-mail", "admin_org_emails", kEmail, "DeleteEmail",
                         delete_record, kReports),
              reference::org_shows(kSberbank, "emails", "-",
                                   [](const app::Org& o) { return reference::first_of(o.emails); })),
      showing_nothing(org_record("Organisations: change a branch", "admin_org_branches", kBranchAddress,
                                 "UpdateBranch", saved_as({}), kUnits),
                      "the list shows how many branches an organisation has, not their addresses: a branch "
                      "shows only in its organisation's dialog, which was closed"),
      showing(
          org_record("Organisations: delete a branch", "admin_org_branches", kBranchAddress, "DeleteBranch",
                     delete_record, kReports),
          reference::org_shows(kSberbank, "branches", "0",
                               [](const app::Org& o) { return std::to_string(o.branch_count.value_or(0)); })),
      showing_nothing(org_record("Organisations: change a bank account", "admin_org_bank_accounts", kBankName,
                                 "UpdateBankAccount", saved_as({}), kUnits),
                      "the list has no bank accounts: they show only in their organisation's dialog, which "
                      "was closed"),
      showing_nothing(org_record("Organisations: delete a bank account", "admin_org_bank_accounts", kBankName,
                                 "DeleteBankAccount", delete_record, kReports),
                      "the list has no bank accounts: they show only in their organisation's dialog, which "
                      "was closed"),
      showing_nothing(reading({"Organisations: re-read in the edit dialog",
                               kOrgs,
                               kUnits,
                               {reference::ws_orgs("Get")},
                               script_org_records,
                               [](DialogSweep& t, Gtk::Widget& s) {
                                 // Opens the edit dialog straight from the row, without going on
                                 // to one of its lists, because the refresh button pressed next is
                                 // in that dialog.
                                 return reference::press_first_row(
                                     t, s, reference::orgs_page(s).table_box().table(), "admin_action_edit");
                               },
                               reread,
                               reference::orgs_busy}),
                      "a re-read changes nothing on the server: the list shows the organisation as it was"),
      showing(changing({"Products: a manufacturer from the register",
                        kProducts,
                        kWarehouses,
                        {"/quenlo.OrgsService/Create"},
                        script_products,
                        create_manually,
                        save_with_new_manufacturer,
                        goods::products_busy},
                       "change_product_create"),
              [](DialogSweep&, Gtk::Widget& s) { return goods::catalogue_shows(s, "p3", "Valve DN50"); }),
      showing_nothing({"Products: a product's units",
                       kProducts,
                       kJournal,
                       {goods::products("UpdateUnits")},
                       script_products,
                       edit_first_product,
                       save_units,
                       goods::products_busy},
                      "the units are saved as they were, and the catalogue's rows show no units"),
      showing_nothing(
          changing({"Products: a manufacturer's requisites from the product's form",
                    kProducts,
                    kSupply,
                    {"/quenlo.OrgsService/Update"},
                    script_made_products,
                    edit_made_product,
                    save_manufacturer,
                    makers_busy},
                   "change_org_save"),
          "the catalogue names a manufacturer by its short name, which the edit leaves as it was: "
          "the full name shows only in the manufacturer's dialog, which was closed"),
      showing(changing(product_action("Products: deactivate a product", kWarehouses, "SetActive",
                                      [](DialogSweep&, Gtk::Widget& s) {
                                        // toggle_active flips the current state, so the check for
                                        // an inactive "p1" holds only if catalogue_product returns
                                        // that product and it starts active.
                                        auto p = goods::catalogue_product(s);
                                        if (p) goods::catalogue(s).toggle_active(*p);
                                        return p.has_value();
                                      }),
                       "change_product_deactivate"),
              [](DialogSweep&, Gtk::Widget& s) { return goods::catalogue_shows_active(s, "p1", false); }),
      showing(changing(product_action("Products: deactivate the selection", kJournal, "SetActiveBatch",
                                      [](DialogSweep&, Gtk::Widget& s) { return selection_action(s, 1); }),
                       "change_product_deactivate"),
              [](DialogSweep&, Gtk::Widget& s) { return goods::catalogue_shows_active(s, "p1", false); }),
      showing(product_action("Products: a CSV file", kSupply, "CreateCSV", import_products),
              [](DialogSweep&, Gtk::Widget& s) { return goods::catalogue_shows(s, "p3", "Washer 12"); }),
      showing_nothing(
          changing(manufacturer_record("Products: a manufacturer's phone from the product's form",
                                       kWarehouses, "CreatePhone", "admin_org_contacts", "+7 900 123-45-67"),
                   "change_org_phone_save"),
          "the catalogue shows no manufacturer's phones: they show only in the manufacturer's "
          "dialog, which was closed"),
      showing_nothing(
          changing(manufacturer_record("Products: a manufacturer's branch from the product's form", kJournal,
                                       "CreateBranch", "admin_org_branches", "770701001"),
                   "change_org_branch_save"),
          "the catalogue shows no manufacturer's branches: they show only in the manufacturer's "
          "dialog, which was closed"),
      showing_nothing(
          {"Warehouses: a product created in the receipt's search",
           kWarehouses,
           kProducts,
           {goods::products("Create")},
           script_products,
           receipt,
           create_from_search,
           goods::balances_busy},
          "the warehouses list no catalogue: a product created for a receipt left unsaved holds no "
          "balance there"),
      showing_nothing({"Supply plans: a product created in the position's search",
                       kSupply,
                       kJournal,
                       {goods::products("Create")},
                       script_products,
                       plan_position,
                       [](DialogSweep& t) { return goods::pick_stock(t, "s2") && create_from_search(t); },
                       goods::plans_busy},
                      "the plans list positions, not products: a product created for a position left unsaved "
                      "is in no plan"),
      showing({"Units: a JSON file",
               kUnits,
               kOrgs,
               {reference::ws_units("CreateJSON")},
               script_units_import,
               [](DialogSweep& t, Gtk::Widget& s) {
                 // The pick is queued before the menu's file entry is pressed, as in
                 // import_products. That press is also what sends the file, so this case has no
                 // submit step.
                 next_units_file(t);
                 return reference::units_menu(t, s, &app::UnitListPage::file_button);
               },
               nullptr,
               reference::units_busy,
               nullptr,
               true},
              [](DialogSweep&, Gtk::Widget& s) { return reference::units_show(s, 3, "Литр"); }),
      document_of("Warehouses: a document of a receipt", kWarehouses, kJournal, receipt, attach_in_receipt),
      document_of(
          "Warehouses: a document of a transfer", kWarehouses, kProducts,
          [](DialogSweep&, Gtk::Widget& s) { return ticked_operation(s, 1); }, attach_in_quantities),
      document_of(
          "Warehouses: a document of an inventory", kWarehouses, kSupply,
          [](DialogSweep&, Gtk::Widget& s) { return ticked_operation(s, 2); }, attach_in_quantities),
      document_of("Supply plans: a document of a new position", kSupply, kWarehouses, plan_position,
                  [](DialogSweep& t) { return goods::pick_stock(t, "s2") && attach_in_receipt(t); }),
      document_of(
          "Warehouses: a document of a receipt from a CSV file", kWarehouses, kReports,
          [](DialogSweep& t, Gtk::Widget& s) { return csv_operation(t, s, 4); }, reference::attach_file),
      document_of(
          "Warehouses: a document of an inventory from a CSV file", kWarehouses, kUnits,
          [](DialogSweep& t, Gtk::Widget& s) { return csv_operation(t, s, 5); }, reference::attach_file),
      document_of("Supply plans: a document of positions from a CSV file", kSupply, kReports, csv_positions,
                  [](DialogSweep& t) { return goods::pick_stock(t, "s2") && reference::attach_file(t); }),
      showing_nothing({"Support: an issue written inside the workspace",
                       kWarehouses,
                       kJournal,
                       {"/quenlo.IssuesService/CreateIssue"},
                       script_issue,
                       [](DialogSweep& t, Gtk::Widget&) {
                         // The screen argument is unused: the entry is reached through the account
                         // panel, which does not depend on the screen beneath it.
                         return test::account_sweep::choose_account_entry(
                             t, test::account_sweep::AccountEntry::support_request);
                       },
                       write_issue,
                       goods::tree_busy},
                      "the warehouses list no issues: the written issue shows in the support screens"),
  };
  return all;
}

// Stands below cases() and inside the same unnamed namespace, so that both the fixture and the
// table of cases are visible where the macro expands.
QUENLO_DIALOG_SWEEP(WorkspaceRecordDialogs);

}  // namespace
