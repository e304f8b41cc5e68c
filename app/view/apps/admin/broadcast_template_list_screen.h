// The administrators' broadcast templates at
// "/app/admin/broadcast-templates": the header with its refresh button, the
// selection bar with the batch delete, the templates table and a floating
// button that opens the template dialog for a new template. A row reads its
// template afresh and opens the same dialog for editing.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/broadcast_template_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/controller_fed_table_box.h"
#include "app/view/apps/admin/catalog_page.h"
#include "app/view/apps/admin/controller_fed_screen.h"

namespace app {

class LocalStorage;
class ThemeCustomizer;

class BroadcastTemplateListPage : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "admin_broadcast_templates_table_v3";

  BroadcastTemplateListPage(BroadcastTemplateListController& controller, ThemeCustomizer* customizer,
                            LocalStorage* storage);
  ~BroadcastTemplateListPage() override;

  CatalogListPage& page() noexcept { return *page_; }
  ControllerFedTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& add_button() noexcept { return add_; }

  void start_create();
  void start_edit(std::string id);

 private:
  static Task<void> create(BroadcastTemplateListPage* self);
  static Task<void> edit(BroadcastTemplateListPage* self, std::string id);
  static Task<void> delete_selected(BroadcastTemplateListPage* self);
  void update_toolbar();

  BroadcastTemplateListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<ControllerFedTableBox> table_box_;
  Gtk::Button add_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route; the registry removes the controller with the
// route.
class AdminBroadcastTemplateListScreen
    : public ControllerFedScreen<BroadcastTemplateListController, BroadcastTemplateListPage> {
 public:
  explicit AdminBroadcastTemplateListScreen(FrameContext& frame);
};

}  // namespace app
