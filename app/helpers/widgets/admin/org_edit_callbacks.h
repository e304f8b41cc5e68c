// The organisation edit dialog and its contact and requisite dialogs bound
// to an organisation catalogue controller: the catalogue screen binds them
// to its own list, and the product form's manufacturer section to an
// OrgListController that the product screens keep for organisation work.
#pragma once

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/helpers/widgets/admin/org_edit_dialog.h"

namespace app {

OrgEditCallbacks org_edit_callbacks(OrgListController& controller);

}  // namespace app
