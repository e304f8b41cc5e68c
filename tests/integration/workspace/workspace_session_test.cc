// The workspace session over the process's registrations, against the
// stand-in server: entering finds the signed-in member's role bits page by
// page through the workspace family, and leaving reaches the server with
// the workspace token and drops the workspace pair.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "app/di/family_registrar.h"
#include "app/di/setup_locator.h"
#include "app/di/shell_services.h"
#include "app/di/workspace_session_gateway.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "quenlo/user.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"

namespace {

using app::ServiceLocator;
using test::run_task;

// The lowest 64-bit integer has only its top bit set. Joined with 4 it gives -9223372036854775804,
// which a narrower or floating-point step on the way would damage.
constexpr std::int64_t kBit63 = std::numeric_limits<std::int64_t>::min();
constexpr const char* kListMembers = "/quenlo.WorkspaceService/ListMembers";
constexpr const char* kDisconnect = "/quenlo.WorkspaceService/Disconnect";

class SilentSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

// Members over `pages` pages; "me" on `my_page`. When `echo_page` is false
// every reply claims to be page 1.
struct MemberPages {
  int pages = 3;
  int my_page = 3;
  // Changes only the page number in the reply. The total number of pages stays true either way.
  bool echo_page = true;
};

// Each page holds another member with different role bits, so no page is empty and taking the
// wrong row shows. Pages count from 1, so a my_page of 0 puts "me" on none of them.
test::ScriptedReply members_reply(const MemberPages& script, const quenlo::ListMembersRequest& request) {
  quenlo::ListMembersResponse reply;
  auto* other = reply.add_members();
  other->set_user_id("other-" + std::to_string(request.page()));
  other->set_acl(1);
  if (request.page() == script.my_page) {
    auto* me = reply.add_members();
    me->set_user_id("me");
    me->set_acl(kBit63 | 4);
  }
  reply.set_page(script.echo_page ? request.page() : 1);
  reply.set_limit(request.limit());
  reply.set_total_pages(script.pages);
  test::ScriptedReply r;
  r.reply_bytes = reply.SerializeAsString();
  return r;
}

// The server, the directory and the clock are members, so they exist before the constructor body
// runs and outlive the destructor body, which resets the locator and the services that use them.
class WorkspaceSession : public ::testing::Test {
 protected:
  WorkspaceSession() {
    test::point_client_at(server.endpoint(), dir);
    auto& l = locator();
    // The locator is one per process, so whatever is still registered is dropped before this test
    // registers its own services.
    l.reset();
    app::ShellEnvironment env;
    env.data_dir = test::source_dir();
    env.secrets = std::make_shared<app::InMemorySecretStore>();
    env.preferences_file = dir / "preferences.json";
    env.log_sink = std::make_shared<SilentSink>();
    // A plain pointer to the fixture's clock, which therefore has to outlive the registered
    // services.
    env.clock = &clock;
    app::register_shell_services(l, env);
    app::setup_locator(l);
    run_task(l.get<app::LocalStorage>().init());
    l.get<app::CurrentTranslator>();
    run_task(l.get<app::ThemeCustomizer>().change_language(app::Language::from_code("en")));

    quenlo::UserResponse user;
    // The same id that members_reply gives to the signed-in member; without the match no row would
    // be recognised as their own.
    user.mutable_user()->set_id("me");
    server.reply("/quenlo.UserService/GetCurrentUser", user);
    // The account and the workspace get different tokens, so a captured call shows which of the
    // two it was sent with.
    run_task(l.get<app::AuthTokenManager>().save({"account-1", "refresh-1"}));
    l.get<app::WsTokenManager>().save({"workspace-1", "ws-refresh-1"});
  }
  ~WorkspaceSession() override { locator().reset(); }

  ServiceLocator& locator() const { return ServiceLocator::instance(); }
  app::WorkspaceSessionService& session() { return app::WorkspaceSessionService::instance(); }
  void serve_members(MemberPages script) {
    // The script is captured by value, because the handler runs after this function and its
    // parameter are gone.
    server.respond(kListMembers, [script](const test::CapturedCall& call) {
      return members_reply(script, call.request<quenlo::ListMembersRequest>());
    });
  }
  // Collects the member list requests in the order sent and checks that each carries the account
  // token, although a workspace pair is stored as well.
  std::vector<quenlo::ListMembersRequest> member_requests() const {
    std::vector<quenlo::ListMembersRequest> out;
    for (const auto& call : server.calls()) {
      if (call.path != kListMembers) continue;
      EXPECT_EQ(call.authorization(), "Bearer account-1");
      out.push_back(call.request<quenlo::ListMembersRequest>());
    }
    return out;
  }

  test::StandInGrpcServer server;
  test::TempDir dir;
  test::FakeClock clock;
};

TEST_F(WorkspaceSession, TheWorkspaceFamilyIsTheSessionsGateway) {
  // A cast of the pointer yields null for another type, where a cast of the reference would throw.
  EXPECT_TRUE(dynamic_cast<app::WorkspaceUseCasesGateway*>(&locator().get<app::WorkspaceSessionGateway>()));
}

TEST_F(WorkspaceSession, EnteringFindsTheMembersRoleBitsPageByPage) {
  // The defaults: three pages with "me" on the last, so stopping early would miss the role bits.
  serve_members({});
  run_task(session().load_acl_ws_info("ws-1"));
  EXPECT_EQ(session().member_acl(), kBit63 | 4);
  const auto requests = member_requests();
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].page(), static_cast<int>(i + 1));
    EXPECT_EQ(requests[i].limit(), 100);
    EXPECT_EQ(requests[i].workspace_id(), "ws-1");
    // No search text is used: the member is found by reading the pages in turn.
    EXPECT_EQ(requests[i].search(), "");
  }
}

TEST_F(WorkspaceSession, AServerRepeatingItsPageNumberIsReadToItsLastPage) {
  // Every reply says page 1. A client that took its next page from the reply would ask for page 2
  // for ever, while one that keeps its own count stops after the third.
  serve_members({.pages = 3, .my_page = 0, .echo_page = false});
  run_task(session().load_acl_ws_info("ws-1"));
  // A member who is not found leaves no role bits at all, which is not the same as a value of 0.
  EXPECT_FALSE(session().member_acl());
  EXPECT_EQ(member_requests().size(), 3u);
}

TEST_F(WorkspaceSession, LeavingReachesTheServerWithTheWorkspaceToken) {
  serve_members({.pages = 1, .my_page = 1});
  run_task(session().load_acl_ws_info("ws-1"));
  session().set_connected("Site 3");

  quenlo::MessageResponse left;
  left.set_message("bye");
  server.reply(kDisconnect, left);
  run_task(session().disconnect());
  EXPECT_FALSE(session().connected());
  // Fatal, because the token check below only means something if the last call is the one that
  // leaves the workspace.
  ASSERT_EQ(server.last_call().path, kDisconnect);
  EXPECT_EQ(server.last_call().authorization(), "Bearer workspace-1");
  EXPECT_FALSE(locator().get<app::WsTokenManager>().cached()) << "dropped once the server answered";
}

TEST_F(WorkspaceSession, LeavingRefusedByTheServerStillDropsTheWorkspacePair) {
  serve_members({.pages = 1, .my_page = 1});
  run_task(session().load_acl_ws_info("ws-1"));
  session().set_connected("Site 3");
  // Makes sure the pair is there beforehand, so its absence at the end is the work of
  // disconnect().
  ASSERT_TRUE(locator().get<app::WsTokenManager>().cached());

  server.fail(kDisconnect, grpc::StatusCode::UNAVAILABLE, "down");
  run_task(session().disconnect());
  EXPECT_FALSE(session().connected());
  EXPECT_FALSE(locator().get<app::WsTokenManager>().cached())
      << "no stale workspace token may go out with later active-token calls";
}

}  // namespace
