// WorkspaceSessionService: entering (role table, the member's role bits
// across pages), leaving (always ends on the workspace list) and the write
// gates.
#include <gtest/gtest.h>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/main_loop.h"
#include "tests/unit/session/session_fixture.h"

namespace {

using app::WorkspaceSessionService;
using test::run_task;

// Members spread over pages; "me" sits on `my_page` (0: nowhere).
class PagedMembers final : public app::WorkspaceSessionGateway {
 public:
  int pages = 3;
  int my_page = 3;
  // Makes disconnect() throw. The call is still counted, because the count goes up before the
  // throw.
  bool disconnect_fails = false;
  int disconnects = 0;
  std::vector<int> pages_read;

  app::Task<void> disconnect() override {
    ++disconnects;
    if (disconnect_fails) throw test::unreachable();
    co_return;
  }
  app::Task<app::WorkspaceMemberPage> list_members(std::string workspace_id, int page,
                                                   int page_size) override {
    // EXPECT and not ASSERT: a failing ASSERT leaves the function with a plain return, which a
    // coroutine may not contain.
    EXPECT_EQ(workspace_id, "ws-1");
    EXPECT_EQ(page_size, 100);
    pages_read.push_back(page);
    app::WorkspaceMemberPage reply;
    reply.page = page;
    reply.total_pages = pages;
    // The other member holds 1, so rights taken from the wrong row would read 1 instead of 4.
    reply.members.push_back({"other-" + std::to_string(page), 1});
    // 1 << 2 is 4, so only bit 2 is set. Pages are counted from 1, so a my_page of 0 matches none
    // of them.
    if (page == my_page) reply.members.push_back({"me", 1 << 2});
    co_return reply;
  }
};

class WorkspaceSessionTest : public test::SessionTest {
 protected:
  WorkspaceSessionTest() {
    // The lookup finds the member by this id. The account's own rights, 8, differ from the
    // member's 4, so mixing the two up would show.
    user_repo->current = user("me", 8);
    // gateway already exists here although it is declared below: member initialisers run before
    // the constructor body.
    locator().register_instance<app::WorkspaceSessionGateway>(gateway);
  }
  WorkspaceSessionService& session() { return WorkspaceSessionService::instance(); }

  std::shared_ptr<PagedMembers> gateway = std::make_shared<PagedMembers>();
};

TEST_F(WorkspaceSessionTest, EnteringFindsTheMembersRoleBitsOnALaterPage) {
  run_task(session().load_acl_ws_info("ws-1"));
  session().set_connected("Site 3");
  EXPECT_EQ(session().workspace_id(), "ws-1");
  EXPECT_EQ(session().workspace_name(), "Site 3");
  EXPECT_TRUE(session().connected());
  EXPECT_EQ(session().member_acl(), 1 << 2);
  EXPECT_EQ(gateway->pages_read, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(locator().get<app::WsAclInfoService>().acl_ws_list(), info_repo->ws_roles);
  // The list holds bit numbers, not values: 4 has bit 2 and lacks bits 1 and 3.
  EXPECT_TRUE(session().has_ws_permissions_any_sync({2}));
  EXPECT_FALSE(session().has_ws_permissions_any_sync({1, 3}));
}

TEST_F(WorkspaceSessionTest, AUserOnNoPageOrAFailingStepKeepsNoRoleBits) {
  gateway->my_page = 0;
  run_task(session().load_acl_ws_info("ws-1"));
  // All three pages are read before the lookup gives up.
  EXPECT_EQ(gateway->pages_read, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(session().member_acl());
  EXPECT_FALSE(session().has_ws_permissions_any_sync({1}));
  EXPECT_TRUE(session().has_ws_permissions_any_sync({})) << "an empty list asks nothing";

  // The role table failing does not stop the member lookup; the user
  // failing ends it silently.
  gateway->my_page = 1;
  gateway->pages_read.clear();
  info_repo->fails = true;
  run_task(session().load_acl_ws_info("ws-1"));
  EXPECT_EQ(session().member_acl(), 1 << 2);
  user_repo->user_fails = true;
  session().set_disconnected();
  run_task(session().load_acl_ws_info("ws-1"));
  EXPECT_FALSE(session().member_acl());
}

// There is no set_disconnected() between the two entries, so the second load itself has to drop
// the old rights.
TEST_F(WorkspaceSessionTest, EnteringAnotherWorkspaceNeverKeepsThePreviousRights) {
  run_task(session().load_acl_ws_info("ws-1"));
  ASSERT_EQ(session().member_acl(), 1 << 2);
  // Without these two preconditions the empty results at the end would prove nothing.
  ASSERT_FALSE(locator().get<app::WsAclInfoService>().acl_ws_list().empty());
  // The next entry fails to read the member and the role table.
  user_repo->user_fails = true;
  info_repo->fails = true;
  run_task(session().load_acl_ws_info("ws-1"));
  EXPECT_FALSE(session().member_acl());
  EXPECT_TRUE(locator().get<app::WsAclInfoService>().acl_ws_list().empty());
}

// No page limit: the lookup goes on while the page read is lower than the
// page count.
TEST_F(WorkspaceSessionTest, TheMemberLookupReadsEveryPage) {
  // The member sits on the very last page, so a lookup that stopped at page 59 or earlier would
  // find no role bits.
  gateway->pages = 60;
  gateway->my_page = 60;
  run_task(session().load_acl_ws_info("ws-1"));
  EXPECT_EQ(gateway->pages_read.size(), 60u);
  EXPECT_EQ(session().member_acl(), 1 << 2);
}

TEST_F(WorkspaceSessionTest, LeavingAlwaysEndsDisconnectedOnTheWorkspaceList) {
  open("/app/ws/warehouses");
  run_task(session().load_acl_ws_info("ws-1"));
  session().set_connected("Site 3");
  // A copy taken before leaving: the version must rise by exactly one even though the gateway's
  // call fails.
  const auto version = session().session_version().value();
  gateway->disconnect_fails = true;

  run_task(session().disconnect());
  // The move to the list is deferred to an idle callback, so the history is checked only after
  // that has run.
  settle();

  EXPECT_EQ(gateway->disconnects, 1);
  EXPECT_FALSE(session().connected());
  EXPECT_EQ(session().workspace_id(), "");
  EXPECT_EQ(session().workspace_name(), "");
  EXPECT_FALSE(session().member_acl());
  EXPECT_TRUE(locator().get<app::WsAclInfoService>().acl_ws_list().empty());
  EXPECT_EQ(session().session_version().value(), version + 1);
  // Exactly one entry: the warehouse page opened above is replaced, so there is no way back into
  // the workspace that was left.
  EXPECT_EQ(navigator->history(), (std::vector<std::string>{"/app/workspace/list"}));
  const auto& notice = locator().get<app::SnackBarQueue>().current();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->message, "You have left the workspace");
  EXPECT_EQ(notice->style, app::SnackBarStyle::info);
}

// Registers no gateway, unlike WorkspaceSessionTest, so the service has nobody to ask for members
// or for a disconnect.
class WithoutWorkspaceFamily : public test::SessionTest {};

TEST_F(WithoutWorkspaceFamily, RoleTableLoadsAndLeavingIsLocal) {
  auto& session = WorkspaceSessionService::instance();
  run_task(session.load_acl_ws_info("ws-1"));
  EXPECT_EQ(locator().get<app::WsAclInfoService>().acl_ws_list(), info_repo->ws_roles);
  EXPECT_FALSE(session.member_acl());
  session.set_connected("Site 3");
  run_task(session.disconnect());
  settle();
  EXPECT_FALSE(session.connected());
  EXPECT_EQ(route(), "/app/workspace/list");
}

}  // namespace
