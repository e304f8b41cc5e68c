// The organisation edit dialog: every requisite of one organisation, a
// button that fills the form anew from the register by its INN, the four
// buttons that open its phones, e-mails, branches and bank accounts, and
// Save. It calls no server itself: the caller's callbacks do, and report
// their own failures. Opened by the catalogue screen and by every screen
// that edits organisations:
//
//   co_await show_org_edit_dialog(widget, org, callbacks);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"

namespace Gtk {
class Widget;
}

namespace app {

struct OrgEditCallbacks {
  // The organisation as now known by that INN, or none.
  std::function<Task<std::optional<Org>>(std::string inn)> fetch;
  // true when saved; the dialog then closes.
  std::function<Task<bool>(Org org)> save;
  // The requisite dialogs, opened over the edit dialog (`context`) for the
  // organisation the dialog was opened with.
  std::function<Task<void>(Gtk::Widget& context, std::string inn, std::int64_t count)> bank_accounts;
  std::function<Task<void>(Gtk::Widget& context, std::string inn, std::int64_t count)> branches;
  std::function<Task<void>(Gtk::Widget& context, Org org)> emails;
  std::function<Task<void>(Gtk::Widget& context, Org org)> phones;
};

// Completes when the dialog has closed.
Task<void> show_org_edit_dialog(Gtk::Widget& context, Org org, OrgEditCallbacks callbacks);

}  // namespace app
