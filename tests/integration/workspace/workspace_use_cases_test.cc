// The workspace use cases over the repository and the refreshing client,
// against the stand-in server: every operation's method, token, request
// fields and mapped reply; entering (the new pair held, the previous
// session ended), leaving, and the invitation's optional fields.
#include "app/domain/usecases/workspace_use_cases.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <limits>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/workspace_repository_impl.h"
#include "app/data/tokens/session_state_error.h"
#include "quenlo/workspaces.pb.h"
#include "tests/integration/account/account_fixture.h"

namespace {

using namespace std::chrono_literals;
using app::TokenPair;
using test::run_task;

// The lowest int64 has just the top bit set, so kBit63 | 2 is the negative number
// -9223372036854775806. Rights sent with it show that the sign bit survives the way to the request
// and back from a reply.
constexpr std::int64_t kBit63 = std::numeric_limits<std::int64_t>::min();
// Spelled out in full because it belongs to AuthService, while path_of puts its methods under
// WorkspaceService.
constexpr const char* kLogoutWs = "/quenlo.AuthService/LogoutWs";

// Replies are scripted and calls looked up under this full gRPC path: "Connect" becomes
// "/quenlo.WorkspaceService/Connect".
std::string path_of(const std::string& method) {
  return "/quenlo.WorkspaceService/" + method;
}

// Seconds since the epoch of a local wall-clock time.
long long local_seconds(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // A negative value lets mktime work out whether summer time applies on that date. A fixed 0
  // would give a result an hour off for dates in summer time.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// Which of the two access tokens a call is expected to carry; bearer() turns it into the
// authorization header.
enum class Sent { account, workspace };

// Every test starts with an account pair held. Workspace calls go from the use cases through the
// real repository and refreshing client to the fixture's server, so the checks read what really
// crossed the wire.
class WorkspaceUseCasesTest : public test::AccountFixture {
 protected:
  // The body runs after the members below are initialised, so `account` already has its value
  // here.
  WorkspaceUseCasesTest() { sign_in({account, "refresh-1"}); }

  // Also puts back a known pair after a test step replaced or dropped it, so later comparisons can
  // name its exact tokens.
  void hold_workspace_pair() { ws_tokens.save({workspace, "ws-refresh"}); }
  std::string bearer(Sent sent) const { return "Bearer " + (sent == Sent::account ? account : workspace); }
  // The method's name is part of the text, so a reply taken from another method would fail the
  // comparison.
  void reply_message(const std::string& method) {
    quenlo::MessageResponse reply;
    reply.set_message("done: " + method);
    server.reply(path_of(method), reply);
  }
  // Scripts the answer of a method that enters a workspace; the same pair is then expected both as
  // the result and in ws_tokens.
  void reply_pair(const std::string& method, const TokenPair& pair) {
    quenlo::TokenPairResponse reply;
    reply.set_access_token(pair.access_token);
    reply.set_refresh_token(pair.refresh_token);
    server.reply(path_of(method), reply);
  }
  // The last call to `method` carried the `sent` token within the default
  // deadline.
  void expect_sent(const std::string& method, Sent sent) const {
    // A call without a deadline counts as 0 ms here and so fails the lower bound below.
    const auto call = last_call_to(path_of(method));
    EXPECT_EQ(call.authorization(), bearer(sent)) << method;
    // 20 s; gRPC rounds the timeout it sends up a little.
    EXPECT_GT(call.deadline_left.value_or(0ms), 15s) << method;
    EXPECT_LT(call.deadline_left.value_or(0ms), 25s) << method;
  }
  template <typename Request>
  Request request_of(const std::string& method) const {
    return last_call_to(path_of(method)).request<Request>();
  }
  // Checks the token and deadline before parsing. Both steps look at the last call to the method,
  // so run it right after the call under test.
  template <typename Request>
  Request sent_request(const std::string& method, Sent sent = Sent::account) const {
    expect_sent(method, sent);
    return request_of<Request>(method);
  }

  // The two tokens are made from different labels, so a call that picked the wrong one fails in
  // expect_sent. Both are made to expire in an hour, well beyond a test's run.
  const std::string account = token_expiring_in(3600, "account");
  const std::string workspace = token_expiring_in(3600, "workspace");
  // Members are constructed in the order declared, and each of these three is built from the ones
  // above it, so the order must stay.
  app::RefreshingApiClient authorized{api.client(), log, app::token_callbacks(tokens, &ws_tokens), clock};
  // The same client fills both client parameters, so which token a call carries does not come from
  // handing over two different clients.
  app::WorkspaceRepositoryImpl repository{authorized, authorized, tokens, ws_tokens};
  app::WorkspaceUseCases workspaces{repository};
};

// Each row names the gRPC method, starts the use case and checks the request fields. The account
// token is expected unless the row says otherwise; only AddMemberByEmail and Disconnect expect the
// workspace's.
TEST_F(WorkspaceUseCasesTest, OperationsAnsweringAMessageSendTheirFieldsWithTheirToken) {
  struct Case {
    std::string method;
    std::function<app::Task<std::string>()> run;
    std::function<void()> check;
    Sent sent = Sent::account;
  };
  auto& w = workspaces;
  const std::vector<Case> cases = {
      {"AddMemberByEmail", [&] { return w.add_member_by_email(kBit63 | 2, "ann@example.org", "ws-1"); },
       [&] {
         // Joining the fields with "|" checks both at once and catches swapped arguments: the
         // email is passed before the workspace id, yet each must land in its own field.
         const auto r = request_of<quenlo::AddMemberByEmailRequest>("AddMemberByEmail");
         EXPECT_EQ(r.workspace_id() + "|" + r.email(), "ws-1|ann@example.org");
         EXPECT_EQ(r.acl(), kBit63 | 2) << "the same 64 bits";
       },
       Sent::workspace},
      {"UpdateMemberACL", [&] { return w.update_member_acl("u2", 6, "ws-1"); },
       [&] {
         // The use case takes member, rights, workspace; had the ids been crossed, this would read
         // "u2|ws-1".
         const auto r = request_of<quenlo::UpdateMemberACLRequest>("UpdateMemberACL");
         EXPECT_EQ(r.workspace_id() + "|" + r.member_id(), "ws-1|u2");
         EXPECT_EQ(r.new_acl(), 6);
       }},
      {"TransferOwnership", [&] { return w.transfer_ownership("new@example.org", true, "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::TransferOwnershipRequest>("TransferOwnership");
         EXPECT_EQ(r.workspace_id() + "|" + r.new_owner_email(), "ws-1|new@example.org");
         // The bool argument is the acceptance of the refund statement, and it has to reach the
         // request unchanged.
         EXPECT_TRUE(r.refund_statement_accepted());
       }},
      {"RemoveMember", [&] { return w.remove_member("u2", "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::RemoveMemberRequest>("RemoveMember");
         EXPECT_EQ(r.workspace_id() + "|" + r.member_id(), "ws-1|u2");
       }},
      {"Update", [&] { return w.update_workspace("Roads", "Site 3", "ws-1"); },
       [&] {
         // The description is the first argument and the name the second, so "Roads" must arrive
         // as the description and "Site 3" as the name.
         const auto r = request_of<quenlo::UpdateWorkspaceRequest>("Update");
         EXPECT_EQ(r.workspace_id() + "|" + r.name() + "|" + r.description(), "ws-1|Site 3|Roads");
       }},
      {"Activate", [&] { return w.activate_workspace("paid", "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::ActivateWorkspaceRequest>("Activate");
         EXPECT_EQ(r.workspace_id() + "|" + r.reason(), "ws-1|paid");
       }},
      {"DeActivate", [&] { return w.de_activate_workspace("abuse", "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::DeActivateWorkspaceRequest>("DeActivate");
         EXPECT_EQ(r.workspace_id() + "|" + r.reason(), "ws-1|abuse");
       }},
      {"SetDelete", [&] { return w.set_delete_workspace(true, "ws-1"); },
       [&] {
         // The true passed in is sent as the acceptance of the refund statement; the other field
         // checked is the workspace id.
         const auto r = request_of<quenlo::SetDeleteWorkspaceRequest>("SetDelete");
         EXPECT_EQ(r.workspace_id(), "ws-1");
         EXPECT_TRUE(r.refund_statement_accepted());
       }},
      {"UnDelete", [&] { return w.un_delete_workspace("back", "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::UnDeleteWorkspaceRequest>("UnDelete");
         EXPECT_EQ(r.workspace_id() + "|" + r.reason(), "ws-1|back");
       }},
      {"Delete", [&] { return w.delete_workspace("ws-1"); },
       [&] { EXPECT_EQ(request_of<quenlo::DeleteWorkspaceRequest>("Delete").workspace_id(), "ws-1"); }},
      {"CreateInvite", [&] { return w.create_invite(kBit63 | 1, std::nullopt, 5, "ws-1"); },
       [&] {
         // The arguments are rights, expiry, limit of uses and workspace. The missing expiry must
         // leave its field unset, which differs from sending a zero time.
         const auto r = request_of<quenlo::CreateInviteRequest>("CreateInvite");
         EXPECT_EQ(r.workspace_id(), "ws-1");
         EXPECT_EQ(r.acl(), kBit63 | 1);
         EXPECT_EQ(r.max_uses(), 5);
         EXPECT_FALSE(r.has_expires_at());
       }},
      {"DeactivateInvite", [&] { return w.deactivate_invite("inv-1", "ws-1"); },
       [&] {
         const auto r = request_of<quenlo::DeactivateInviteRequest>("DeactivateInvite");
         EXPECT_EQ(r.workspace_id() + "|" + r.invite_id(), "ws-1|inv-1");
       }},
      // Inside a workspace the active token is the workspace's.
      {"Disconnect", [&] { return w.disconnect(); },
       [&] { EXPECT_TRUE(last_call_to(path_of("Disconnect")).request_bytes.empty()); }, Sent::workspace},
  };
  // Both pairs are held in every round, so a wrong choice of token shows as a wrong header and not
  // as a missing session.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    hold_workspace_pair();
    reply_message(c.method);
    // The reply has to be scripted before the task runs, since run_task hands back the finished
    // result.
    EXPECT_EQ(run_task(c.run()), "done: " + c.method);
    expect_sent(c.method, c.sent);
    c.check();
  }
}

// A scripted reply stays in place for later calls to its method, so one reply serves several
// requests here, and the requests are what differ.
TEST_F(WorkspaceUseCasesTest, ListsSendTheirPagingAndMapTheReplies) {
  quenlo::ListMembersResponse members;
  auto* m = members.add_members();
  m->set_user_id("u1");
  m->set_acl(kBit63);
  // The numbers fit together: 41 members at 20 a page make 3 pages, and the third holds the single
  // member added above.
  members.set_total(41);
  members.set_page(3);
  members.set_limit(20);
  members.set_total_pages(3);
  server.reply(path_of("ListMembers"), members);
  // The arguments are limit, workspace, page and search, so the 20 must not be mistaken for a
  // page.
  const app::PaginatedMembers page = run_task(workspaces.list_members(20, "ws-1", 3, "ann"));
  EXPECT_EQ(page.total, 41);
  EXPECT_EQ(page.page, 3);
  EXPECT_EQ(page.total_pages, 3);
  ASSERT_EQ(page.items.size(), 1u);
  EXPECT_EQ(page.items[0].acl, kBit63);
  auto r = sent_request<quenlo::ListMembersRequest>("ListMembers");
  // The two empty parts at the end are sort_by and sort_order, which go out empty when the caller
  // gives no sorting.
  EXPECT_EQ(r.workspace_id() + "|" + r.search() + "|" + r.sort_by() + "|" + r.sort_order(), "ws-1|ann||");
  EXPECT_EQ(r.page(), 3);
  EXPECT_EQ(r.limit(), 20);
  // Page and search are left out here. The limit of 200 must go through as given, without being
  // cut to a smaller page size.
  run_task(workspaces.list_members(200, "ws-1"));
  r = sent_request<quenlo::ListMembersRequest>("ListMembers");
  EXPECT_EQ(r.page(), 1) << "page 1 when none";
  EXPECT_EQ(r.limit(), 200);
  EXPECT_EQ(r.search(), "");

  quenlo::ListWorkspacesDetailResponse details;
  auto* d = details.add_workspaces();
  d->mutable_workspace()->set_id("ws-1");
  d->set_caller_acl(8);
  details.set_total(1);
  details.set_page(3);
  details.set_total_pages(3);
  // Both lists answer with the same message type, so one reply is scripted under the two paths.
  for (const std::string method : {"ListPaginated", "ListPaginatedRoot"}) {
    server.reply(path_of(method), details);
  }
  const auto mine = run_task(workspaces.list_workspaces_paginated(3));
  ASSERT_EQ(mine.items.size(), 1u);
  EXPECT_EQ(mine.items[0].workspace.id, "ws-1");
  EXPECT_EQ(mine.items[0].caller_acl, 8);
  EXPECT_EQ(mine.page, 3);
  auto list = sent_request<quenlo::ListWorkspacesRequest>("ListPaginated");
  EXPECT_EQ(list.page(), 3);
  // The caller gives only a page; the 20 is filled in below the use case's interface.
  EXPECT_EQ(list.limit(), 20);
  EXPECT_EQ(list.search(), "");
  run_task(workspaces.list_workspaces_paginated_root(1, "site"));
  list = sent_request<quenlo::ListWorkspacesRequest>("ListPaginatedRoot");
  EXPECT_EQ(list.page(), 1);
  EXPECT_EQ(list.limit(), 20);
  EXPECT_EQ(list.search(), "site");

  quenlo::UUIDArrayResponse ids;
  // The ids are deliberately out of order: the result must keep the server's order, not a sorted
  // one.
  for (const char* id : {"ws-3", "ws-1", "ws-2"}) ids.add_ids(id);
  server.reply(path_of("ListAllIDs"), ids);
  EXPECT_EQ(run_task(workspaces.list_all_workspace_ids()),
            (std::vector<std::string>{"ws-3", "ws-1", "ws-2"}));
  // A protobuf message with no fields set serialises to zero bytes, so empty bytes prove that
  // nothing was sent along.
  EXPECT_TRUE(last_call_to(path_of("ListAllIDs")).request_bytes.empty());
  // An empty reply must give an empty list, not an error.
  server.reply(path_of("ListAllIDs"), quenlo::UUIDArrayResponse{});
  EXPECT_TRUE(run_task(workspaces.list_all_workspace_ids()).empty());

  quenlo::ListInvitesResponse invites;
  invites.add_invites()->set_token("tok-1");
  server.reply(path_of("ListInvites"), invites);
  // A missing search and an empty one must give the same request, with page 1 and a limit of 100
  // that the caller does not pass.
  for (const std::optional<std::string>& search :
       {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    EXPECT_EQ(run_task(workspaces.list_invites(search, "ws-1")).items.at(0).token, "tok-1");
    const auto sent = sent_request<quenlo::ListInvitesRequest>("ListInvites");
    EXPECT_EQ(sent.workspace_id() + "|" + sent.search(), "ws-1|");
    EXPECT_EQ(sent.page(), 1);
    EXPECT_EQ(sent.limit(), 100);
  }

  quenlo::ListActivityJournalResponse journal;
  auto* e = journal.add_events();
  e->set_action("user_joined");
  e->set_user_email("ann@example.org");
  server.reply(path_of("ListActivityJournal"), journal);
  const auto events = run_task(workspaces.list_activity_journal("ws-1"));
  // Only the action and the email are set in the reply, so the remaining members of the mapped
  // event must stay empty.
  EXPECT_EQ(events, (std::vector<app::WorkspaceAuditEvent>{{"user_joined", {}, {}, "ann@example.org", {}}}));
  const auto sent = sent_request<quenlo::ListActivityJournalRequest>("ListActivityJournal");
  EXPECT_EQ(sent.workspace_id(), "ws-1");
  EXPECT_EQ(sent.page(), 1);
  EXPECT_EQ(sent.limit(), 100);
}

// Each way of entering is run three times: with nothing to end, with a session to end, and with
// the entry itself refused. The order matters, as each stage sets the pair the next checks compare
// with.
TEST_F(WorkspaceUseCasesTest, EnteringHoldsTheNewPairThenEndsThePreviousSession) {
  struct Entry {
    std::string method;
    std::function<app::Task<TokenPair>()> run;
    std::function<void()> check;
  };
  const std::vector<Entry> entries = {
      {"Connect", [&] { return workspaces.connect("ws-2"); },
       [&] { EXPECT_EQ(sent_request<quenlo::ConnectWorkspaceRequest>("Connect").workspace_id(), "ws-2"); }},
      {"CreateAndConnect", [&] { return workspaces.create_and_connect("Roads", "Site 4"); },
       [&] {
         const auto r = sent_request<quenlo::CreateWorkspaceRequest>("CreateAndConnect");
         EXPECT_EQ(r.name() + "|" + r.description(), "Site 4|Roads");
       }},
      {"ConnectByInvite", [&] { return workspaces.connect_by_invite("invite-token"); },
       [&] {
         EXPECT_EQ(sent_request<quenlo::ConnectByInviteRequest>("ConnectByInvite").invite_token(),
                   "invite-token");
       }},
  };
  // Differs from the pair of hold_workspace_pair in both tokens, so the checks can tell the new
  // session from the old one.
  const TokenPair fresh{"ws-new", "ws-new-refresh"};
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.method);
    reply_pair(entry.method, fresh);
    // The server's count runs on through the loop, so each entry compares with its own start: the
    // first begins at 0, the second at 1 and the third at 2.
    const std::size_t ended = calls_to(kLogoutWs);

    // No pair held, or one whose access token is blank: nothing to end.
    for (const std::optional<TokenPair>& held :
         {std::optional<TokenPair>{}, std::optional<TokenPair>{TokenPair{" \t", "r"}}}) {
      if (held) {
        ws_tokens.save(*held);
      } else {
        ws_tokens.clear();
      }
      EXPECT_EQ(run_task(entry.run()), fresh);
      entry.check();
      // The new pair must be held in both cases, so a blank pair is replaced as well.
      EXPECT_EQ(ws_tokens.cached(), fresh);
      EXPECT_EQ(calls_to(kLogoutWs), ended);
    }

    // A pair held: one sign-out of the workspace ends the previous session.
    // "authorizedClient" carries the account token on it; its failure
    // changes nothing.
    hold_workspace_pair();
    // Empty until the sign-out arrives, so the comparison below also fails if no sign-out was
    // made.
    std::optional<TokenPair> held_at_sign_out;
    // The responder looks at the store at the moment the sign-out reaches the server, which is
    // what proves the order of saving and ending. Its INTERNAL answer also shows that the entry
    // succeeds all the same.
    server.respond(kLogoutWs, [&](const test::CapturedCall&) {
      // The call was started after the new pair was saved, and the test
      // waits for its answer: nothing writes the pair meanwhile.
      held_at_sign_out = ws_tokens.cached();
      test::ScriptedReply failure;
      failure.code = grpc::StatusCode::INTERNAL;
      failure.message = "gone";
      return failure;
    });
    EXPECT_EQ(run_task(entry.run()), fresh);
    EXPECT_EQ(held_at_sign_out, fresh) << "the new pair is held before the old session ends";
    server.fail(kLogoutWs, grpc::StatusCode::INTERNAL, "gone");  // the responder's state ends here
    EXPECT_EQ(ws_tokens.cached(), fresh);
    // Exactly one more than at the start: the failed sign-out is not tried again.
    EXPECT_EQ(calls_to(kLogoutWs), ended + 1);
    // The store already holds the new pair by then, but the sign-out must go with the account's
    // token and not with the new workspace's.
    EXPECT_EQ(last_call_to(kLogoutWs).authorization(), bearer(Sent::account));

    // A failing entry keeps the held pair and ends nothing.
    hold_workspace_pair();
    // Replaces the reply scripted for this method. The next entry uses another method, so nothing
    // has to be put back.
    server.fail(path_of(entry.method), grpc::StatusCode::PERMISSION_DENIED, "no");
    EXPECT_THROW(run_task(entry.run()), app::ApiException);
    EXPECT_EQ(ws_tokens.cached(), (TokenPair{workspace, "ws-refresh"}));
    EXPECT_EQ(calls_to(kLogoutWs), ended + 1);
  }
}

TEST_F(WorkspaceUseCasesTest, WithoutAnAccountPairNothingIsSent) {
  hold_workspace_pair();
  run_task(tokens.clear());
  // Saved again after the account pair is cleared, so the checks start with a workspace pair held
  // whatever the clearing did to it.
  hold_workspace_pair();
  // Disconnecting and adding a member go out with the workspace token, yet a held workspace pair
  // is not enough for them: the account pair is needed too.
  const std::vector<std::function<app::Task<std::string>()>> calls = {
      [&] { return workspaces.disconnect(); },
      [&] { return workspaces.add_member_by_email(1, "a@b.c", "ws-1"); },
      [&] { return workspaces.delete_workspace("ws-1"); },
  };
  for (const auto& call : calls) {
    // Caught by hand because the text is checked as well as the type; another exception type would
    // escape and fail the test.
    try {
      run_task(call());
      ADD_FAILURE() << "no account pair";
    } catch (const app::SessionStateError& e) {
      EXPECT_STREQ(e.what(), "Необходима авторизация");
    }
  }
  // Kept apart from the table because connect gives a token pair and the table's calls give a
  // string.
  EXPECT_THROW(run_task(workspaces.connect("ws-2")), app::SessionStateError);
  // Counts every call since the fixture was built, so it also shows that no refresh was tried.
  EXPECT_EQ(server.call_count(), 0u);
  EXPECT_EQ(ws_tokens.cached(), (TokenPair{workspace, "ws-refresh"}));
}

TEST_F(WorkspaceUseCasesTest, LeavingDropsThePairOnlyOnceTheServerAnswered) {
  hold_workspace_pair();
  server.fail(path_of("Disconnect"), grpc::StatusCode::UNAVAILABLE, "down");
  EXPECT_THROW(run_task(workspaces.disconnect()), app::ApiException);
  // The failed call must leave the user inside the workspace, so that leaving can be tried again
  // with the same pair.
  EXPECT_EQ(ws_tokens.cached(), (TokenPair{workspace, "ws-refresh"}));

  reply_message("Disconnect");
  EXPECT_EQ(run_task(workspaces.disconnect()), "done: Disconnect");
  // An empty optional: the pair is gone altogether, not merely blanked.
  EXPECT_FALSE(ws_tokens.cached());

  // Outside a workspace the active token is the account's.
  EXPECT_EQ(run_task(workspaces.disconnect()), "done: Disconnect");
  // With the pair dropped by the call before, the same operation now falls back to the account's
  // token.
  sent_request<quenlo::DisconnectRequest>("Disconnect", Sent::account);

  // Adding a member needs the workspace pair.
  const auto sent = server.call_count();
  try {
    run_task(workspaces.add_member_by_email(1, "a@b.c", "ws-1"));
    ADD_FAILURE() << "no workspace pair";
  } catch (const app::SessionStateError& e) {
    EXPECT_STREQ(e.what(), "Требуется подключение к рабочему пространству");
  }
  // The refusal comes before anything is sent, so the count is the same as before the attempt.
  EXPECT_EQ(server.call_count(), sent);
}

TEST_F(WorkspaceUseCasesTest, AnInvitationsLimitAndExpiryAreSentOnlyWhenGiven) {
  reply_message("CreateInvite");
  run_task(workspaces.create_invite(4, std::nullopt, std::nullopt, "ws-1"));
  auto sent = sent_request<quenlo::CreateInviteRequest>("CreateInvite");
  EXPECT_FALSE(sent.has_max_uses());
  EXPECT_FALSE(sent.has_expires_at());
  // Comparing whole serialised messages also catches a field that nobody thought to check:
  // anything set beyond these two changes the bytes.
  quenlo::CreateInviteRequest only_two;
  only_two.set_workspace_id("ws-1");
  only_two.set_acl(4);
  EXPECT_EQ(sent.SerializeAsString(), only_two.SerializeAsString());

  // A time without a zone is read as local and a bare date as local midnight, while a trailing Z
  // means UTC. Only the last has a fixed number; the others depend on the time zone of the
  // machine.
  const std::vector<std::pair<std::string, long long>> expiries = {
      {"2026-12-13T18:30:00", local_seconds(2026, 12, 13, 18, 30)},
      {"2026-12-13", local_seconds(2026, 12, 13, 0, 0)},
      {"2026-12-13T18:30:00Z", 1797186600},
  };
  for (const auto& [text, seconds] : expiries) {
    run_task(workspaces.create_invite(4, text, 0, "ws-1"));
    sent = sent_request<quenlo::CreateInviteRequest>("CreateInvite");
    // The field tracks presence, so a limit of 0 has to be told apart from no limit at all, as in
    // the first call of this test.
    EXPECT_TRUE(sent.has_max_uses()) << "a limit of 0 is sent";
    EXPECT_EQ(sent.expires_at().seconds(), seconds) << text;
    EXPECT_EQ(sent.expires_at().nanos(), 0);
  }

  // The four invitations above were already counted, so the comparison needs this starting value.
  const auto before = server.call_count();
  EXPECT_THROW(run_task(workspaces.create_invite(4, std::string("next friday"), std::nullopt, "ws-1")),
               std::invalid_argument);
  EXPECT_EQ(server.call_count(), before);
}

}  // namespace
