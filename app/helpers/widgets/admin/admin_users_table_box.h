// AdminUsersTableBox: the administrators' users table ("admin_users_table")
// on the server-paged frame, over a MemberListController: ticks, the
// filter, the account's columns (avatar and name, verified mark and
// e-mail), and per row edit, block or unblock, erase
// and (for holders of the root role) hard delete; a click on a row opens
// the edit dialog. Deleted accounts get no buttons.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/admin/member_list_controller.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"
#include "app/helpers/widgets/admin/table_avatars.h"

namespace app {

struct UserRowActions {
  std::function<void(User)> edit;
  std::function<void(User)> erase;
  std::function<void(User)> hard_delete;
  // The signed-in administrator holds the root role (asked at every build).
  std::function<bool()> is_root;
};

// The grid row of one account (key: the id).
TableRow user_table_row(const MemberListController& controller, const User& user);
// "dd.MM.yyyy HH:mm" in local time; "-" for none.
std::string user_table_time(const std::optional<DateTime>& time);

class AdminUsersTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "admin_users_table";

  AdminUsersTableBox(MemberListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                     UserRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                     Clock& clock = Clock::system());
  ~AdminUsersTableBox() override;

  TableAvatars& avatars() noexcept { return *avatars_; }

 private:
  AdminUsersTableBox(MemberListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                     UserRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                     Clock& clock, std::shared_ptr<TableAvatars> avatars);
  static ServerPagedTableSetup setup(MemberListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     UserRowActions actions, std::shared_ptr<TableAvatars> avatars);

  std::shared_ptr<TableAvatars> avatars_;
};

}  // namespace app
