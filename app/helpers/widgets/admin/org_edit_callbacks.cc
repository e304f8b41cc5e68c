#include "app/helpers/widgets/admin/org_edit_callbacks.h"

#include "app/helpers/widgets/admin/org_contact_dialogs.h"
#include "app/helpers/widgets/admin/org_requisite_dialogs.h"

namespace app {
namespace {

OrgContactCallbacks phone_callbacks(OrgListController& c) {
  OrgContactCallbacks cb;
  cb.load = [&c](std::string inn) { return c.get_phones(std::move(inn)); };
  cb.create = [&c](std::string inn, std::string v) { return c.create_phone(std::move(inn), std::move(v)); };
  cb.update = [&c](std::string inn, std::string o, std::string n) {
    return c.update_phone(std::move(inn), std::move(o), std::move(n));
  };
  cb.remove = [&c](std::string inn, std::string v) { return c.delete_phone(std::move(inn), std::move(v)); };
  return cb;
}

OrgContactCallbacks email_callbacks(OrgListController& c) {
  OrgContactCallbacks cb;
  cb.load = [&c](std::string inn) { return c.get_emails(std::move(inn)); };
  cb.create = [&c](std::string inn, std::string v) { return c.create_email(std::move(inn), std::move(v)); };
  cb.update = [&c](std::string inn, std::string o, std::string n) {
    return c.update_email(std::move(inn), std::move(o), std::move(n));
  };
  cb.remove = [&c](std::string inn, std::string v) { return c.delete_email(std::move(inn), std::move(v)); };
  return cb;
}

}  // namespace

OrgEditCallbacks org_edit_callbacks(OrgListController& c) {
  OrgEditCallbacks cb;
  cb.fetch = [&c](std::string inn) { return c.fetch_org_data(std::move(inn)); };
  cb.save = [&c](Org org) { return c.update_org(std::move(org)); };
  cb.phones = [&c](Gtk::Widget& context, Org org) {
    return show_org_phones_dialog(context, std::move(org), phone_callbacks(c));
  };
  cb.emails = [&c](Gtk::Widget& context, Org org) {
    return show_org_emails_dialog(context, std::move(org), email_callbacks(c));
  };
  cb.bank_accounts = [&c](Gtk::Widget& context, std::string inn, std::int64_t count) {
    BankAccountCallbacks bank;
    bank.list = [&c](std::string i, PageQuery q) { return c.list_bank_accounts(std::move(i), std::move(q)); };
    bank.create = [&c](std::string i, OrgBankAccount a) {
      return c.create_bank_account(std::move(i), std::move(a));
    };
    bank.update = [&c](std::string i, OrgBankAccount a) {
      return c.update_bank_account(std::move(i), std::move(a));
    };
    bank.remove = [&c](std::string i, std::string key) {
      return c.delete_bank_account(std::move(i), std::move(key));
    };
    return show_org_bank_accounts_dialog(context, std::move(inn), count, std::move(bank));
  };
  cb.branches = [&c](Gtk::Widget& context, std::string inn, std::int64_t count) {
    BranchCallbacks branches;
    branches.list = [&c](std::string i, PageQuery q) { return c.list_branches(std::move(i), std::move(q)); };
    branches.create = [&c](std::string i, OrgBranch b) {
      return c.create_branch(std::move(i), std::move(b));
    };
    branches.update = [&c](std::string i, OrgBranch b) {
      return c.update_branch(std::move(i), std::move(b));
    };
    branches.remove = [&c](std::string i, std::string key) {
      return c.delete_branch(std::move(i), std::move(key));
    };
    return show_org_branches_dialog(context, std::move(inn), count, std::move(branches));
  };
  return cb;
}

}  // namespace app
