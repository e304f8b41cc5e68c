// InfoService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using InfoStub = quenlo::InfoService::Stub;

// Both operations below map their reply with this, which works because the two RPCs answer with
// the same message type. The roles keep the reply's order, and a reply without roles gives an
// empty vector.
std::vector<AclRoleModel> roles_of(quenlo::AclInfoResponse reply) {
  std::vector<AclRoleModel> roles;
  roles.reserve(static_cast<std::size_t>(reply.roles_size()));
  for (const auto& role : reply.roles()) roles.push_back(AclRoleModel::from_proto(role));
  return roles;
}

}  // namespace

// No token is taken or sent. A status other than OK throws in await_call, so roles_of only sees
// the reply of a call that succeeded.
Task<std::vector<AclRoleModel>> GrpcApiClient::get_acl_info() {
  return map_reply(
      call_rpc<InfoStub>("InfoService.GetAclInfo", quenlo::GetAclInfoRequest{}, CallOptionsSpec::none(),
                         stubs().info.get(), &InfoStub::PrepareAsyncGetAclInfo),
      &roles_of);
}

Task<std::vector<AclRoleModel>> GrpcApiClient::get_acl_ws_info() {
  return map_reply(
      call_rpc<InfoStub>("InfoService.GetAclWsInfo", quenlo::GetAclWsInfoRequest{}, CallOptionsSpec::none(),
                         stubs().info.get(), &InfoStub::PrepareAsyncGetAclWsInfo),
      &roles_of);
}

}  // namespace app
