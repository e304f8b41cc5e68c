/*
 * Reads workspace organisations, their branches and bank accounts from messages, and writes the
 * JSON of organisations and list pages. The requisites go through the shared helpers
 * read_requisites and put_requisites, which are given the model itself; the code here adds the
 * workspace's own data around them. A list page reads its rows through the row type's from_proto.
 */
#include "app/data/models/ws_org_model.h"

#include "app/data/models/org_requisites.h"
#include "quenlo/ws_orgs.pb.h"

namespace app {

using namespace org_wire;

WsOrgBranchModel WsOrgBranchModel::from_proto(const quenlo::WsOrgBranchMessage& branch) {
  // The template argument makes the shared reader answer with the workspace type instead of its
  // base, OrgBranchModel.
  return read_branch<WsOrgBranchModel>(branch);
}

WsOrgBankAccountModel WsOrgBankAccountModel::from_proto(const quenlo::WsOrgBankAccountMessage& account) {
  return read_bank_account<WsOrgBankAccountModel>(account);
}

WsOrgModel WsOrgModel::from_proto(const quenlo::WsOrg& org) {
  WsOrgModel m;
  m.id = org.id();
  m.workspace_id = org.workspace_id();
  read_requisites(org, m);
  // These two are optional lists of the workspace types, unlike the plain vectors in the list
  // replies below.
  m.branches = non_empty_models<WsOrgBranchModel>(org.branches());
  m.bank_accounts = non_empty_models<WsOrgBankAccountModel>(org.bank_accounts());
  m.alias = non_empty(org.alias());
  m.is_own = org.is_own();
  m.notes = non_empty(org.notes());
  m.created_at = ts_to_date(org.created_at());
  m.updated_at = ts_to_date(org.updated_at());
  return m;
}

WireJson WsOrgModel::to_json() const {
  WireJson j = {{"id", id}, {"workspace_id", workspace_id}};
  // Called at this point so that the requisites land between workspace_id and alias: WireJson
  // keeps the order in which keys are first added.
  put_requisites(j, *this);
  put_optional(j, "alias", alias);
  // A plain bool, so false is written too; the optional members around it are left out when empty.
  j["is_own"] = is_own;
  put_optional(j, "notes", notes);
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

ListWsOrgsResponseDto ListWsOrgsResponseDto::from_proto(const quenlo::ListWsOrgsResponse& reply) {
  ListWsOrgsResponseDto dto;
  for (const auto& org : reply.orgs()) dto.orgs.push_back(WsOrgModel::from_proto(org));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListWsOrgsResponseDto::to_json() const {
  return {{"orgs", model_list(orgs)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

ListWsBranchesResponseDto ListWsBranchesResponseDto::from_proto(const quenlo::ListWsBranchesResponse& reply) {
  ListWsBranchesResponseDto dto;
  // Rows keep the reply's order, and an empty page leaves an empty vector; the counters are copied
  // as sent.
  for (const auto& branch : reply.branches()) dto.branches.push_back(WsOrgBranchModel::from_proto(branch));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListWsBranchesResponseDto::to_json() const {
  return {{"branches", model_list(branches)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

ListWsBankAccountsResponseDto ListWsBankAccountsResponseDto::from_proto(
    const quenlo::ListWsBankAccountsResponse& reply) {
  ListWsBankAccountsResponseDto dto;
  for (const auto& account : reply.bank_accounts())
    dto.bank_accounts.push_back(WsOrgBankAccountModel::from_proto(account));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListWsBankAccountsResponseDto::to_json() const {
  return {{"bank_accounts", model_list(bank_accounts)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

}  // namespace app
