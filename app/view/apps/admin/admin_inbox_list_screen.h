// The administrators' inbox at "/app/admin/inbox" (root only): the inbox
// entries of every recipient with the selection counter, the purge of the
// selected recipients' entries, the user filter, the unread-only switch and
// the refresh button. A row opens the entry's delivery dialog, from which
// its broadcast or issue opens.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/admin_inbox_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/controller_fed_table_box.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/admin/catalog_page.h"
#include "app/view/apps/admin/controller_fed_screen.h"

namespace app {

class LocalStorage;
class ThemeCustomizer;
class UnreadFilterChip;

class AdminInboxListPage : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "admin_inbox_list_table_v1";

  AdminInboxListPage(AdminInboxListController& controller, ThemeCustomizer* customizer,
                     LocalStorage* storage);
  ~AdminInboxListPage() override;

  CatalogListPage& page() noexcept { return *page_; }
  ControllerFedTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& purge_button() { return page_->action(0); }
  Gtk::Button& users_button() { return page_->action(1); }
  const MyText& users_label() const noexcept { return users_label_; }
  UnreadFilterChip& unread_chip() noexcept { return *unread_; }

  void start_open(AppNotification item);

 private:
  static Task<void> pick_users(AdminInboxListPage* self);
  static Task<void> purge(AdminInboxListPage* self);
  static Task<void> open(AdminInboxListPage* self, AppNotification item);
  static Task<void> open_content(AdminInboxListPage* self, AppNotification item);
  void update_toolbar();

  AdminInboxListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  MyText users_label_;
  std::unique_ptr<UnreadFilterChip> unread_;
  std::unique_ptr<ControllerFedTableBox> table_box_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the route: a fresh controller on every visit from another
// route, which the registry drops with the route (the user filter and the
// search start empty; the unread-only switch is stored).
class AdminInboxListScreen : public ControllerFedScreen<AdminInboxListController, AdminInboxListPage> {
 public:
  explicit AdminInboxListScreen(FrameContext& frame);
};

}  // namespace app
