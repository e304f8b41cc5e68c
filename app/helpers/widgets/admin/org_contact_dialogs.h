// The phone and e-mail dialogs of an organisation: a list of its entries,
// an add button, and a small form that adds, changes or deletes one entry.
// Every change goes through the caller's callbacks, which report their own
// failures and answer false; the dialog patches its own list from their
// answers and shows the success notices. One implementation serves both
// kinds; the catalogue screen and the workspace screens open them as they
// are:
//
//   co_await show_org_phones_dialog(widget, org, callbacks);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/contact_entry.h"
#include "app/core/async/task.h"
#include "app/domain/entities/org.h"

namespace Gtk {
class Widget;
}

namespace app {

struct OrgContactCallbacks {
  std::function<Task<std::vector<std::string>>(std::string inn)> load;
  std::function<Task<bool>(std::string inn, std::string value)> create;
  std::function<Task<bool>(std::string inn, std::string old_value, std::string new_value)> update;
  std::function<Task<bool>(std::string inn, std::string value)> remove;
};

// The answer of the form: the entered value (phones in their stored form),
// or a deletion.
struct ContactEditResult {
  std::optional<std::string> value;
  bool deleted = false;
};

// Completes when the dialog has closed.
Task<void> show_org_contacts_dialog(Gtk::Widget& context, OrgContactKind kind, Org org,
                                    OrgContactCallbacks callbacks);
inline Task<void> show_org_phones_dialog(Gtk::Widget& context, Org org, OrgContactCallbacks callbacks) {
  return show_org_contacts_dialog(context, OrgContactKind::phone, std::move(org), std::move(callbacks));
}
inline Task<void> show_org_emails_dialog(Gtk::Widget& context, Org org, OrgContactCallbacks callbacks) {
  return show_org_contacts_dialog(context, OrgContactKind::email, std::move(org), std::move(callbacks));
}

// The form alone: edit mode with `initial`; the delete button only then and
// with `on_delete`. None when cancelled or closed.
Task<std::optional<ContactEditResult>> show_contact_form_dialog(Gtk::Widget& context, OrgContactKind kind,
                                                                std::optional<std::string> initial,
                                                                std::function<Task<bool>()> on_delete);

}  // namespace app
