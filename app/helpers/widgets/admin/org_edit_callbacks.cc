/*
 * Connects the organisation edit dialogs to an OrgListController. Reads go straight to the
 * controller, while changes pass through the OrgChangeRunner if there is one. The runner takes
 * changes that answer a bool, so the bank account and branch changes, which answer nothing, are
 * wrapped on the way in and unwrapped on the way out. The lambdas hold the controller by
 * reference, so it has to outlive the callbacks, and those that make changes hold their own copy
 * of the runner.
 */
#include "app/helpers/widgets/admin/org_edit_callbacks.h"

#include "app/helpers/widgets/admin/org_contact_dialogs.h"
#include "app/helpers/widgets/admin/org_requisite_dialogs.h"

namespace app {
namespace {

// `change` as `run` runs it (none: as it is).
Task<bool> ran(const OrgChangeRunner& run, Work<bool> change) {
  if (run) return run(std::move(change));
  // Without a runner the Work converts to the Task the callbacks return.
  return change;
}

// A record's change, which answers nothing and fails by throwing, as a
// change `run` can run.
Work<bool> answered(OrgListController&, Work<void> change) {
  co_await std::move(change);
  // Reached only when the change did not throw, so true stands for success.
  co_return true;
}
// Drops the runner's bool, because the record callbacks return a task without a value.
Task<void> awaited(Task<bool> running) {
  co_await std::move(running);
}
// With a runner the change goes from void to true in answered(), through run, and back to void in
// awaited(). This is a plain function, not a coroutine, so the reference to run is used only
// during the call.
Task<void> ran_record(const OrgChangeRunner& run, OrgListController& c, Work<void> change) {
  if (!run) return change;
  return awaited(run(answered(c, std::move(change))));
}

// run is copied into the lambdas because they are called long after this function has returned.
// Loading skips it, since it changes nothing.
OrgContactCallbacks phone_callbacks(OrgListController& c, const OrgChangeRunner& run) {
  OrgContactCallbacks cb;
  cb.load = [&c](std::string inn) { return c.get_phones(std::move(inn)); };
  cb.create = [&c, run](std::string inn, std::string v) {
    return ran(run, c.create_phone(std::move(inn), std::move(v)));
  };
  // Both values are strings, so the order matters: the old one first, then the new one.
  cb.update = [&c, run](std::string inn, std::string o, std::string n) {
    return ran(run, c.update_phone(std::move(inn), std::move(o), std::move(n)));
  };
  cb.remove = [&c, run](std::string inn, std::string v) {
    return ran(run, c.delete_phone(std::move(inn), std::move(v)));
  };
  return cb;
}

// The same wiring as phone_callbacks() for the e-mail calls; a change to how one is run belongs in
// both.
OrgContactCallbacks email_callbacks(OrgListController& c, const OrgChangeRunner& run) {
  OrgContactCallbacks cb;
  cb.load = [&c](std::string inn) { return c.get_emails(std::move(inn)); };
  cb.create = [&c, run](std::string inn, std::string v) {
    return ran(run, c.create_email(std::move(inn), std::move(v)));
  };
  cb.update = [&c, run](std::string inn, std::string o, std::string n) {
    return ran(run, c.update_email(std::move(inn), std::move(o), std::move(n)));
  };
  cb.remove = [&c, run](std::string inn, std::string v) {
    return ran(run, c.delete_email(std::move(inn), std::move(v)));
  };
  return cb;
}

}  // namespace

OrgEditCallbacks org_edit_callbacks(OrgListController& c, OrgChangeRunner run) {
  OrgEditCallbacks cb;
  cb.fetch = [&c](std::string inn) { return c.fetch_org_data(std::move(inn)); };
  cb.save = [&c, run](Org org) { return ran(run, c.update_org(std::move(org))); };
  // The contact callbacks are built anew at each opening and handed over by value, so the dialog
  // does not depend on this lambda staying alive.
  cb.phones = [&c, run](Gtk::Widget& context, Org org) {
    return show_org_phones_dialog(context, std::move(org), phone_callbacks(c, run));
  };
  cb.emails = [&c, run](Gtk::Widget& context, Org org) {
    return show_org_emails_dialog(context, std::move(org), email_callbacks(c, run));
  };
  cb.bank_accounts = [&c, run](Gtk::Widget& context, std::string inn, std::int64_t count) {
    // The inner lambdas refer to the controller itself, not to the outer lambda, and copy run once
    // more, so they remain usable after this call returns.
    BankAccountCallbacks bank;
    bank.list = [&c](std::string i, PageQuery q) { return c.list_bank_accounts(std::move(i), std::move(q)); };
    bank.create = [&c, run](std::string i, OrgBankAccount a) {
      return ran_record(run, c, c.create_bank_account(std::move(i), std::move(a)));
    };
    bank.update = [&c, run](std::string i, OrgBankAccount a) {
      return ran_record(run, c, c.update_bank_account(std::move(i), std::move(a)));
    };
    // Removal needs just the record's key, where create and update send the whole record.
    bank.remove = [&c, run](std::string i, std::string key) {
      return ran_record(run, c, c.delete_bank_account(std::move(i), std::move(key)));
    };
    return show_org_bank_accounts_dialog(context, std::move(inn), count, std::move(bank));
  };
  // Built like the bank accounts above: list goes directly to the controller, the three changes
  // through ran_record().
  cb.branches = [&c, run](Gtk::Widget& context, std::string inn, std::int64_t count) {
    BranchCallbacks branches;
    branches.list = [&c](std::string i, PageQuery q) { return c.list_branches(std::move(i), std::move(q)); };
    branches.create = [&c, run](std::string i, OrgBranch b) {
      return ran_record(run, c, c.create_branch(std::move(i), std::move(b)));
    };
    branches.update = [&c, run](std::string i, OrgBranch b) {
      return ran_record(run, c, c.update_branch(std::move(i), std::move(b)));
    };
    branches.remove = [&c, run](std::string i, std::string key) {
      return ran_record(run, c, c.delete_branch(std::move(i), std::move(key)));
    };
    return show_org_branches_dialog(context, std::move(inn), count, std::move(branches));
  };
  return cb;
}

}  // namespace app
