// WsMembersTableBox: the members grid on the server-paged table frame
// ("ws_members_table"): avatar and name, e-mail, workspace role and the online mark,
// read only, no check boxes. A click on a row opens the member's card
// through `on_open`. The screen calls rebuild() when the controller
// announces the table region; a refresh of the controller starts the grid
// again from page 1.
#pragma once

#include <functional>
#include <memory>

#include "app/controller/apps/workspace/reference/ws_members_controller.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"
#include "app/helpers/widgets/admin/table_avatars.h"

namespace app {

// The grid row of one member (key: the user id).
TableRow ws_member_row(const WorkspaceMember& member);

class WsMembersTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "ws_members_table";

  WsMembersTableBox(WsMembersController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                    std::function<void(WorkspaceMember)> on_open, AppearanceNotifier* appearance,
                    LocalStorage* storage, Clock& clock = Clock::system());
  ~WsMembersTableBox() override;

 private:
  WsMembersTableBox(WsMembersController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                    std::function<void(WorkspaceMember)> on_open, AppearanceNotifier* appearance,
                    LocalStorage* storage, Clock& clock, std::shared_ptr<TableAvatars> avatars);
  static ServerPagedTableSetup setup(WsMembersController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     std::function<void(WorkspaceMember)> on_open,
                                     std::shared_ptr<TableAvatars> avatars);

  std::shared_ptr<TableAvatars> avatars_;
};

}  // namespace app
