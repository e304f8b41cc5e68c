// The administrators' broadcasts at "/app/admin/broadcasts": the header
// with its refresh button, the selection bar (cancel the selected pending
// broadcasts, delete the selected ones for root), the status chips, the
// broadcasts table and a floating button that opens the create dialog. A
// row opens the view dialog, from which a broadcast is cancelled, purged
// from chosen recipients' inboxes or repeated.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/controller/apps/admin/broadcast_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/controller_fed_table_box.h"
#include "app/view/apps/admin/catalog_page.h"
#include "app/view/apps/admin/controller_fed_screen.h"

namespace app {

class LocalStorage;
class ThemeCustomizer;
class BroadcastLabeledCheckbox;

// The broadcasts table over the controller's filtered rows.
ControllerFedTableSetup broadcasts_table_setup(BroadcastListController& controller,
                                               Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               std::function<void(const std::string& id)> open);

class BroadcastListPage : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "admin_broadcasts_table_v2";

  BroadcastListPage(BroadcastListController& controller, ThemeCustomizer* customizer, LocalStorage* storage);
  ~BroadcastListPage() override;

  CatalogListPage& page() noexcept { return *page_; }
  ControllerFedTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& add_button() noexcept { return add_; }
  // In the order "pending", "sent", "canceled".
  BroadcastLabeledCheckbox& status_chip(std::size_t index) { return *chips_.at(index); }

  void start_create(std::optional<CreateBroadcastInput> draft = std::nullopt);
  void start_view(NotificationBroadcast broadcast);

 private:
  static Task<void> create(BroadcastListPage* self, std::optional<CreateBroadcastInput> draft);
  static Task<void> view(BroadcastListPage* self, NotificationBroadcast broadcast);
  static Task<bool> purge(BroadcastListPage* self, std::string id);
  static Task<void> cancel_selected(BroadcastListPage* self);
  static Task<void> delete_selected(BroadcastListPage* self);
  void update_toolbar();

  BroadcastListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  Gtk::Box chips_box_{Gtk::ORIENTATION_HORIZONTAL, 16};
  std::vector<BroadcastLabeledCheckbox*> chips_;
  std::unique_ptr<ControllerFedTableBox> table_box_;
  Gtk::Button add_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route: the controller (created and registered on the
// first build; the registry removes it with the route) and the page inside
// the frame.
class AdminBroadcastListScreen : public ControllerFedScreen<BroadcastListController, BroadcastListPage> {
 public:
  explicit AdminBroadcastListScreen(FrameContext& frame);
};

}  // namespace app
