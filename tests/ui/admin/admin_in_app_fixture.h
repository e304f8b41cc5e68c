// The running application signed in as a root administrator (root, admin
// and user bits), with the rest of the signed-in frame answered quietly, and
// what the administrators' screen tests look for: the topmost dialog's
// content once drawn, a text action of it, a table row by key and a notice.
#pragma once

#include <string>

#include "app/helpers/widgets/form_buttons.h"
#include "quenlo/consent.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/ombrel.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/ui/app_road_fixture.h"

namespace test {

class AdminInAppTest : public AppRoadTest {
 protected:
  AdminInAppTest() : AppRoadTest((std::int64_t{1} << 1) | (std::int64_t{1} << 2) | (std::int64_t{1} << 3)) {
    server.reply("/quenlo.NotificationsService/ListNotifications", quenlo::NotificationsListResponse());
    server.reply("/quenlo.NotificationsService/GetUnreadCount", quenlo::UnreadCountResponse());
    server.reply("/quenlo.NotificationsService/RegisterPushDevice", quenlo::MessageResponse());
    server.reply("/quenlo.WorkspaceService/ListPaginated", quenlo::ListWorkspacesDetailResponse());
    server.reply("/quenlo.IssuesService/ListIssues", quenlo::IssuesListResponse());
    server.reply("/quenlo.ConsentService/ListUserConsents", quenlo::ConsentsListResponse());
    // The first loads of the screens a test passes through on its way
    // elsewhere: the converter's list and the user audit, both empty.
    server.reply("/quenlo.OmbrelService/ListConversions", quenlo::OmbrelConversionsListResponse());
    server.reply("/quenlo.RootService/ListDeletedUsers", quenlo::DeletedUsersListResponse());
  }

  template <typename T>
  T* top_dialog() {
    T* found = nullptr;
    run_until([&] {
      found = on_top<T>();
      return found && found->get_mapped();
    });
    if (found) painted_twice();
    return found;
  }
  bool dialog_closed() {
    return run_until([&] { return layer().empty(); });
  }
  // The text action of the topmost dialog that reads `label`, other than
  // `not_this` (a button of the dialog below that reads the same).
  app::FormTextActionButton* top_action(const std::string& label,
                                        app::FormTextActionButton* not_this = nullptr) {
    app::FormTextActionButton* found = nullptr;
    run_until([&] {
      if (layer().empty()) return false;
      for (auto* b : find_all<app::FormTextActionButton>(*layer().card(layer().top())))
        if (b != not_this && b->label() && b->label()->get_text() == label && b->get_mapped()) found = b;
      return found != nullptr;
    });
    if (found) painted_twice();
    return found;
  }
  app::FormButtonBase* top_button(const std::string& label) {
    app::FormButtonBase* found = nullptr;
    run_until([&] {
      if (layer().empty()) return false;
      for (auto* b : find_all<app::FormButtonBase>(*layer().card(layer().top())))
        if (b->label() && b->label()->get_text() == label && b->get_mapped()) found = b;
      return found != nullptr;
    });
    if (found) painted_twice();
    return found;
  }
  std::size_t row_of(app::GenericTable& table, const std::string& key) {
    const auto& grid = table.model().grid();
    for (std::size_t i = 0; i < grid.row_count(); ++i)
      if (grid.row(i).key == key) return i;
    return grid.row_count();
  }
  bool shows_notice(const std::string& text) {
    return run_until([&] { return notices().current() && notices().current()->message == text; });
  }
};

}  // namespace test
