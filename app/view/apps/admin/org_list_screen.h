// The administrators' organisation catalogue at "/app/contact/org_list":
// the page with its reload button and selection toolbar, the organisations
// table, a floating add button that creates an organisation from the
// register through the search dialog, the delete confirmations and the
// edit dialog with its phone, e-mail, branch and bank-account dialogs.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/org_edit_callbacks.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// What a list derived from the catalogue's controller shows differently.
struct OrgListPageOptions {
  const char* title_key = "admin_orgs";
  // The register's refresh of a row and of the selection.
  bool refresh_actions = true;
  // Whether the create search lets organisations already in the service's
  // catalogue be picked.
  bool pick_existing = false;
  const char* delete_warning_key = "admin_delete_org_warning";
};

// The page without the frame, on the screen's controller.
class OrgListPage : public Gtk::Box {
 public:
  OrgListPage(OrgListController& controller, AppearanceNotifier* appearance, LocalStorage* storage,
              OrgListPageOptions options = {});
  ~OrgListPage() override;

  OrgListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  AdminOrgsTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& add_button() noexcept { return add_; }

  void start_create();
  void start_edit(Org org);
  void start_delete(Org org);
  void start_delete_selected();

 private:
  static Task<void> create(OrgListPage* self);
  static Work<void> delete_and_close(OrgListController* controller, Org org, DialogCloser closer);
  static Work<void> delete_selected_and_close(OrgListController* controller, DialogCloser closer);
  void update_toolbar();

  OrgListController& controller_;
  OrgListPageOptions options_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<AdminOrgsTableBox> table_box_;
  Gtk::Button add_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route: the controller (created and registered on the
// first build, removed with the screen) and the page inside the frame, with
// the add button as the frame's floating button.
class OrgListScreen : public Gtk::Box {
 public:
  explicit OrgListScreen(FrameContext& frame);
  ~OrgListScreen() override;

  OrgListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<OrgListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
