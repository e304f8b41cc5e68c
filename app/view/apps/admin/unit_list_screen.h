// The administrators' units catalogue at "/app/admin/unit_list": the page
// with its reload button and selection toolbar (save the selection to one
// JSON file, delete it), the units table with its row actions (edit, save
// to a file, delete), and a floating button whose menu creates a unit by
// hand or imports a JSON file of units. The same page serves the lists
// derived from the catalogue's controller (a workspace's units); when that
// controller copies from the catalogue, the menu also offers copying.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/unit_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/unit_dialogs.h"
#include "app/helpers/widgets/floating_action_menu.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The page without the frame, on the screen's controller.
class UnitListPage : public Gtk::Box {
 public:
  // `table_id`: where the table keeps its column widths.
  UnitListPage(UnitListController& controller, AppearanceNotifier* appearance, LocalStorage* storage,
               const char* table_id = AdminUnitsTableBox::kTableId);
  ~UnitListPage() override;

  UnitListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  AdminUnitsTableBox& table_box() noexcept { return *table_box_; }
  // The floating button with its menu, placed by the frame.
  FloatingActionMenu& floating() noexcept { return *fab_; }
  Gtk::Button& menu_button() noexcept { return fab_->main_button(); }
  Gtk::Button& manual_button() noexcept { return fab_->action_button(fab_->action_count() - 1); }
  Gtk::Button& file_button() noexcept { return fab_->action_button(0); }
  // Only where the controller copies from the catalogue.
  Gtk::Button& copy_button() noexcept { return fab_->action_button(1); }
  bool menu_open() const noexcept { return fab_->open(); }

  void start_create(UnitFormValues initial = {});
  void start_edit(Unit unit);
  void start_delete(Unit unit);
  void start_delete_selected();
  void start_save_to_file(Unit unit);
  void start_save_selected();
  void start_import();
  // The catalogue's picker, then the create dialog filled from the pick.
  void start_copy_from_catalogue();

 private:
  static Task<void> save_units(UnitListPage* self, std::vector<Unit> units, bool single);
  static Task<void> save_selected(UnitListPage* self);
  static Task<void> import_file(UnitListPage* self);
  static Work<void> delete_and_close(UnitListController* controller, Unit unit, DialogCloser closer);
  static Work<void> delete_selected_and_close(UnitListController* controller, DialogCloser closer);
  void update_toolbar();

  UnitListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<AdminUnitsTableBox> table_box_;
  std::unique_ptr<FloatingActionMenu> fab_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route: the controller (created and registered on the
// first build, removed with the screen) and the page inside the frame.
class UnitListScreen : public Gtk::Box {
 public:
  explicit UnitListScreen(FrameContext& frame);
  ~UnitListScreen() override;

  UnitListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<UnitListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
