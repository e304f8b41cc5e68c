// The screens of a workspace's reference data, each inside the frame and
// each on its controller, registered under its own type on the first build
// and left to the route's clean-up:
//  - "/app/ws/units": the units page of the catalogue on a
//    WsUnitListController (its own table layout "ws_units_table_v1", and
//    copying from the catalogue in the floating menu);
//  - "/app/ws/orgs": the organisations page of the catalogue on a
//    WsOrgListController (title "ws_nav_orgs", no register refresh, the
//    create search may pick organisations already in the catalogue);
//  - "/app/ws/users": the members page (WsMembersPage).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/workspace/reference/ws_members_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/page_gap.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/apps/workspace/reference/ws_member_card_dialog.h"
#include "app/view/apps/workspace/reference/ws_members_table_box.h"

namespace app {

struct FrameContext;
class Layout;

class WsUnitListScreen : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "ws_units_table_v1";

  explicit WsUnitListScreen(FrameContext& frame);
  ~WsUnitListScreen() override;

  UnitListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<UnitListPage> page_;
  std::unique_ptr<Layout> layout_;
};

// The options of the organisations page for a workspace's copies.
OrgListPageOptions ws_org_page_options();

class WsOrgListScreen : public Gtk::Box {
 public:
  explicit WsOrgListScreen(FrameContext& frame);
  ~WsOrgListScreen() override;

  OrgListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<OrgListPage> page_;
  std::unique_ptr<Layout> layout_;
};

// The members page without the frame: the header with its refresh button
// and the members table; a click on a row opens the member's card.
class WsMembersPage : public Gtk::Box {
 public:
  WsMembersPage(WsMembersController& controller, AppearanceNotifier* appearance, LocalStorage* storage,
                MemberAvatarLoader avatars = {});
  ~WsMembersPage() override;

  WsMembersController& controller() noexcept { return controller_; }
  WsMembersTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }

  void open_card(WorkspaceMember member);

 private:
  void update_toolbar();

  WsMembersController& controller_;
  MemberAvatarLoader avatars_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  Gtk::Button refresh_;
  std::unique_ptr<WsMembersTableBox> table_box_;
  std::unique_ptr<PageGapFollower> gap_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

class WsMembersScreen : public Gtk::Box {
 public:
  explicit WsMembersScreen(FrameContext& frame);
  ~WsMembersScreen() override;

  WsMembersPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<WsMembersPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
