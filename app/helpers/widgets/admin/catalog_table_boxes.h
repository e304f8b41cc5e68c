// The catalogue tables on the administrators' server-paged frame:
// AdminOrgsTableBox over an OrgListController ("admin_orgs_table_v4"),
// AdminUnitsTableBox over a UnitListController ("admin_units_table_v1"),
// AdminProductsTableBox over a ProductListController
// ("admin_products_table_v1") and PromosTableBox over a PromoListController
// ("promo_list_table_v1").
// Each is given its controller, the screen's filter text and its row
// actions; the screen calls rebuild() when the controller announces the
// table region. Both also serve the lists derived from their controllers
// (the workspace's organisations and units); a row action left empty has no
// button.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/controller/apps/admin/product_list_controller.h"
#include "app/controller/apps/admin/promo_list_controller.h"
#include "app/controller/apps/admin/unit_list_controller.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"

namespace app {

// The grid row of one organisation (key: the INN).
TableRow org_table_row(const Org& org, bool checked);
// The grid row of one unit (key: the id).
TableRow unit_table_row(const Unit& unit, bool checked);
// The grid row of one promo code (key: the id); the last valid day is shown.
TableRow promo_table_row(const PromoCode& promo, bool checked);
// "yyyy-MM-dd HH:mm:ss" in local time; "-" for none.
std::string unit_table_time(const std::optional<DateTime>& time);

struct OrgRowActions {
  std::function<void(Org)> edit;
  std::function<void(Org)> remove;
  std::function<void(Org)> refresh;
};

class AdminOrgsTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "admin_orgs_table_v4";

  AdminOrgsTableBox(OrgListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                    OrgRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                    Clock& clock = Clock::system());

 private:
  static ServerPagedTableSetup setup(OrgListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     OrgRowActions actions);
};

struct UnitRowActions {
  std::function<void(Unit)> edit;
  std::function<void(Unit)> save_to_file;
  std::function<void(Unit)> remove;
};

class AdminUnitsTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "admin_units_table_v1";

  // `table_id`: where the column widths are kept.
  AdminUnitsTableBox(UnitListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                     UnitRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                     Clock& clock = Clock::system(), std::string table_id = kTableId);

 private:
  static ServerPagedTableSetup setup(UnitListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     UnitRowActions actions, std::string table_id);
};

struct PromoRowActions {
  std::function<void(PromoCode)> edit;
  std::function<void(PromoCode)> activate;
  std::function<void(PromoCode)> deactivate;
  std::function<void(PromoCode)> remove;
};

// The promo codes over a PromoListController; check-all takes the loaded
// rows.
class PromosTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "promo_list_table_v1";

  PromosTableBox(PromoListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                 PromoRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                 Clock& clock = Clock::system());

 private:
  static ServerPagedTableSetup setup(PromoListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     PromoRowActions actions);
};

// The grid row of one product (key: the id).
TableRow product_table_row(const Product& product, bool checked);

// A missing action offers no button (analogs and the journal belong to a
// workspace); `journal` runs on a click in a data cell.
struct ProductRowActions {
  std::function<void(Product)> edit;
  std::function<void(Product)> save_to_file;
  std::function<void(Product)> remove;
  std::function<void(Product)> toggle_active;
  std::function<void(Product)> analogs;
  std::function<void(Product)> journal;
};

class AdminProductsTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "admin_products_table_v1";

  AdminProductsTableBox(ProductListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                        ProductRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                        Clock& clock = Clock::system());

 private:
  static ServerPagedTableSetup setup(ProductListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     ProductRowActions actions);
};

}  // namespace app
