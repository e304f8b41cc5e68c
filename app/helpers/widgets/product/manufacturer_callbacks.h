// The product form's manufacturer bundle bound to the catalogue's
// organisation controller (ProductListController::orgs, never shown as a
// list): its register search (active organisations), its refresh, save and
// contact and requisite operations. Each change runs as the catalogue's
// own too, so the catalogue's screen leaving does not cut it short.
#pragma once

#include "app/controller/apps/admin/product_list_controller.h"
#include "app/helpers/widgets/product/product_form_dialog.h"

namespace app {

ManufacturerCallbacks manufacturer_callbacks(ProductListController& catalogue);

}  // namespace app
