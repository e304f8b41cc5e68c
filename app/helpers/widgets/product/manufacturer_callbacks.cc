/*
 * Binds the manufacturer bundle to live controllers: its callbacks hold references to the
 * catalogue and its organisation controller, not copies, so both must outlive any call made
 * through the bundle.
 */
#include "app/helpers/widgets/product/manufacturer_callbacks.h"

#include "app/helpers/widgets/admin/org_edit_callbacks.h"

namespace app {

ManufacturerCallbacks manufacturer_callbacks(ProductListController& catalogue) {
  OrgListController& orgs = catalogue.orgs();
  ManufacturerCallbacks callbacks;
  callbacks.edit = org_edit_callbacks(
      orgs, [&catalogue](Work<bool> change) { return catalogue.manufacturer_change(std::move(change)); });
  callbacks.search_orgs = [&orgs](std::string query) { return orgs.search_orgs_for_add(std::move(query)); };
  return callbacks;
}

}  // namespace app
