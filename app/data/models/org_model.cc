/*
 * Reads organisations, branches and bank accounts from protobuf messages into models, and writes
 * the models as JSON. The field-by-field work is left to shared helpers such as read_requisites
 * and put_requisites; an organisation adds its nested lists, source and times around them. Each
 * paged reply converts its rows one by one, copies the server's counters and can write both as one
 * JSON object.
 */
#include "app/data/models/org_model.h"

#include "app/data/models/org_requisites.h"
#include "quenlo/orgs.pb.h"

namespace app {

using namespace org_wire;

OrgBranchModel OrgBranchModel::from_proto(const quenlo::OrgBranch& branch) {
  // The model type is named explicitly, since the message alone doesn't say which model to build.
  return read_branch<OrgBranchModel>(branch);
}

WireJson OrgBranchModel::to_json() const {
  return branch_json(*this);
}

OrgBankAccountModel OrgBankAccountModel::from_proto(const quenlo::OrgBankAccount& account) {
  return read_bank_account<OrgBankAccountModel>(account);
}

WireJson OrgBankAccountModel::to_json() const {
  return bank_account_json(*this);
}

OrgModel OrgModel::from_proto(const quenlo::Org& org) {
  OrgModel m;
  // Fills the model in place; the nested lists, the source and the two times are set separately
  // below.
  read_requisites(org, m);
  // None and an empty list are different values to operator==, so both lists must keep going
  // through the same helper for equal organisations to compare equal.
  m.branches = non_empty_models<OrgBranchModel>(org.branches());
  m.bank_accounts = non_empty_models<OrgBankAccountModel>(org.bank_accounts());
  m.source = non_empty(org.source());
  m.created_at = ts_to_date(org.created_at());
  m.updated_at = ts_to_date(org.updated_at());
  return m;
}

WireJson OrgModel::to_json() const {
  WireJson j = WireJson::object();
  // Comes first, with the source and the times after it, to keep the keys in the field order that
  // the header promises.
  put_requisites(j, *this);
  put_optional(j, "source", source);
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

OrgsListPaginatedDto OrgsListPaginatedDto::from_proto(const quenlo::OrgsListResponse& reply) {
  OrgsListPaginatedDto dto;
  // Rows are taken as sent and none is skipped, so orgs has the length and order of the reply's
  // list.
  for (const auto& org : reply.orgs()) dto.orgs.push_back(OrgModel::from_proto(org));
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson OrgsListPaginatedDto::to_json() const {
  return {{"orgs", model_list(orgs)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

BranchesListPaginatedDto BranchesListPaginatedDto::from_proto(const quenlo::ListBranchesResponse& reply) {
  BranchesListPaginatedDto dto;
  // The same model that OrgModel nests, so a change to OrgBranchModel affects both this page and
  // the organisations' own branches.
  for (const auto& branch : reply.branches()) dto.branches.push_back(OrgBranchModel::from_proto(branch));
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson BranchesListPaginatedDto::to_json() const {
  return {{"branches", model_list(branches)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

BankAccountsListPaginatedDto BankAccountsListPaginatedDto::from_proto(
    const quenlo::ListBankAccountsResponse& reply) {
  BankAccountsListPaginatedDto dto;
  for (const auto& account : reply.bank_accounts())
    dto.bank_accounts.push_back(OrgBankAccountModel::from_proto(account));
  // The counters are copied without being checked against the number of rows.
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson BankAccountsListPaginatedDto::to_json() const {
  return {{"bank_accounts", model_list(bank_accounts)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

SearchOrgsResultDto SearchOrgsResultDto::from_proto(const quenlo::SearchOrgsResponse& reply) {
  SearchOrgsResultDto dto;
  // Matches from both origins arrive in one list and stay in the order sent; the conversion
  // doesn't split them.
  for (const auto& org : reply.orgs()) dto.orgs.push_back(OrgModel::from_proto(org));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  // Nothing here checks that db_count and dadata_count add up to total.
  dto.db_count = reply.db_count();
  dto.dadata_count = reply.dadata_count();
  return dto;
}

WireJson SearchOrgsResultDto::to_json() const {
  // Here total comes before page and limit, following this struct's field order; the other three
  // paged objects write it after them.
  return {{"orgs", model_list(orgs)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages},
          {"db_count", db_count},
          {"dadata_count", dadata_count}};
}

}  // namespace app
