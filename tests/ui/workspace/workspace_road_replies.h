// The stand-in server's replies on the road into a workspace: the
// workspace list ("Site 7" of the signed-in user u1, "Depot North", and
// "Bridge 12" once an invitation was used), entering, creating and joining
// with a workspace pair of tokens, and the member list of the entered
// workspace.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "quenlo/auth.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/stand_in_grpc_server.h"

namespace test {

inline quenlo::WorkspaceDetail road_workspace(const std::string& id, const std::string& name,
                                              const std::string& owner) {
  quenlo::WorkspaceDetail d;
  d.mutable_workspace()->set_id(id);
  d.mutable_workspace()->set_name(name);
  d.mutable_workspace()->set_owner_id(owner);
  d.mutable_workspace()->set_is_active(true);
  d.mutable_workspace()->mutable_created_at()->set_seconds(1741327500);
  d.set_owner_email(owner + "@quenlo.test");
  d.set_members_total(3);
  return d;
}

// `joined` turns true once the invitation was used.
inline void script_workspace_replies(StandInGrpcServer& server, std::shared_ptr<std::atomic<bool>> joined) {
  quenlo::TokenPairResponse ws_pair;
  ws_pair.set_access_token("ws-access");
  ws_pair.set_refresh_token("ws-refresh");
  for (const char* path : {"/quenlo.WorkspaceService/Connect", "/quenlo.WorkspaceService/CreateAndConnect"}) {
    server.reply(path, ws_pair);
  }
  server.respond("/quenlo.WorkspaceService/ConnectByInvite", [joined, ws_pair](const CapturedCall&) {
    *joined = true;
    return ok(ws_pair);
  });
  quenlo::ListMembersResponse members;
  auto* me = members.add_members();
  me->set_user_id("u1");
  me->set_acl(std::int64_t{1} << 3);
  members.set_page(1);
  members.set_total_pages(1);
  server.reply("/quenlo.WorkspaceService/ListMembers", members);
  server.respond("/quenlo.WorkspaceService/ListPaginated", [joined](const CapturedCall&) {
    quenlo::ListWorkspacesDetailResponse list;
    *list.add_workspaces() = road_workspace("w1", "Site 7", "u1");
    *list.add_workspaces() = road_workspace("w2", "Depot North", "u2");
    if (*joined) *list.add_workspaces() = road_workspace("w3", "Bridge 12", "u3");
    list.set_total(list.workspaces_size());
    list.set_page(1);
    list.set_total_pages(1);
    return ok(list);
  });
  server.respond("/quenlo.WorkspaceService/ListAllIDs", [joined](const CapturedCall&) {
    quenlo::UUIDArrayResponse ids;
    ids.add_ids("w1");
    ids.add_ids("w2");
    if (*joined) ids.add_ids("w3");
    return ok(ids);
  });
}

}  // namespace test
