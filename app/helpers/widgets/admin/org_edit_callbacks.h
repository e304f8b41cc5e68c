// The organisation edit dialog and its contact and requisite dialogs bound
// to an organisation catalogue controller: the catalogue screen binds them
// to its own list, and the product form's manufacturer section to an
// OrgListController that the product screens keep for organisation work.
#pragma once

#include <functional>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/helpers/widgets/admin/org_edit_dialog.h"

namespace app {

// Runs one of the controller's changes (a save, a contact's or a record's
// change or delete) on behalf of another owner, which then keeps it going.
using OrgChangeRunner = std::function<Task<bool>(Work<bool> change)>;

// `run`, when given, runs each change the dialogs send.
OrgEditCallbacks org_edit_callbacks(OrgListController& controller, OrgChangeRunner run = {});

}  // namespace app
