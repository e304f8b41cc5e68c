// The product form's manufacturer bundle bound to an organisation catalogue
// controller: its register search (active organisations), its refresh,
// save and contact and requisite operations. The product screens keep an
// OrgListController for this work (it is never shown as a list).
#pragma once

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/helpers/widgets/product/product_form_dialog.h"

namespace app {

ManufacturerCallbacks manufacturer_callbacks(OrgListController& orgs);

}  // namespace app
