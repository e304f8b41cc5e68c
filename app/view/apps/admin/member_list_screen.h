// The service administrators' user list at "/app/contact/member_list" and
// "/app/ws/admin/users": the page with its reload button and the selection
// toolbar (block, unblock, erase), the users table with its row actions,
// and a floating button that creates a user. The account dialogs are in
// user_dialogs.h; every operation is the MemberListController's.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/member_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/core/navigation/controller_registry.h"
#include "app/helpers/widgets/admin/admin_users_table_box.h"
#include "app/helpers/widgets/floating_action_menu.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The page without the frame, over a registered controller (the
// confirmations find it in `registry`).
class MemberListPage : public Gtk::Box {
 public:
  MemberListPage(MemberListController& controller, ControllerRegistry& registry,
                 AppearanceNotifier* appearance, LocalStorage* storage);
  ~MemberListPage() override;

  MemberListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  AdminUsersTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& create_button() noexcept { return fab_.main_button(); }
  // The floating button, placed by the frame.
  FloatingActionMenu& floating() noexcept { return fab_; }
  bool preparing_create() const noexcept { return preparing_create_; }

  void start_create();
  void start_edit(User user);
  void start_erase(User user);
  void start_hard_delete(User user);
  void start_erase_selected();

 private:
  static Task<void> prepare_and_create(MemberListPage* self);
  void start_removal(User user, bool hard);
  void update_toolbar();

  MemberListController& controller_;
  ControllerRegistry& registry_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::Adjustment> roles_scroll_ = Gtk::Adjustment::create(0, 0, 0);
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<AdminUsersTableBox> table_box_;
  FloatingActionMenu fab_{
      "admin_create_user_fab", UiText::key("admin_create_user_title"), {}, [this] { start_create(); }};
  bool preparing_create_ = false;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The screen of the two routes: the controller (created and registered on
// the first build; the route's clean-up removes it) and the page in the frame.
class MemberListScreen : public Gtk::Box {
 public:
  explicit MemberListScreen(FrameContext& frame);
  ~MemberListScreen() override;

  MemberListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<MemberListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
