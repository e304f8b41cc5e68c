/*
 * Converts organisations, branches and bank accounts between wire models and entities, for both
 * the catalogue and the workspace. The templates at the top hold what the two families share, and
 * the overloads below add what differs, such as the source of a catalogue organisation or the
 * alias of a workspace one. Only catalogue types have to_model. Page records are filled by
 * position, and their field order is not the same everywhere.
 */
#include "app/data/mappers/org_mappers.h"

#include "app/data/mappers/common_mappers.h"

namespace app {
namespace {

// The fields the catalogue's and the workspace's records share, from
// "inn" to "emails" except the branches and bank accounts, plus the times.
template <typename From, typename To>
void copy_requisites(const From& f, To& t) {
  // This serves three conversions: OrgModel to Org, Org back to OrgModel, and WsOrgModel to WsOrg.
  // A field added here must therefore exist under the same name in all four types.
  t.inn = f.inn;
  t.ogrn = f.ogrn;
  t.kpp = f.kpp;
  t.full_name = f.full_name;
  t.short_name = f.short_name;
  t.management_full_name = f.management_full_name;
  t.management_short_name = f.management_short_name;
  t.management_post = f.management_post;
  t.registration_date = f.registration_date;
  t.ogrn_date = f.ogrn_date;
  t.address_full = f.address_full;
  t.actual_address = f.actual_address;
  t.okved = f.okved;
  t.okved_type = f.okved_type;
  t.okpo = f.okpo;
  t.okato = f.okato;
  t.oktmo = f.oktmo;
  t.okogu = f.okogu;
  t.okfs = f.okfs;
  t.branch_count = f.branch_count;
  t.phones = f.phones;
  t.emails = f.emails;
  t.created_at = f.created_at;
  t.updated_at = f.updated_at;
}

template <typename Model>
auto optional_list(const std::optional<std::vector<Model>>& models)
    -> std::optional<decltype(to_domain_list(*models))> {
  // Absent and empty stay distinct: no list gives none, while a present list of zero rows gives a
  // present, empty one.
  if (!models) return std::nullopt;
  return to_domain_list(*models);
}

template <typename To, typename From>
To copy_branch(const From& b) {
  // Filled by position, so both OrgBranch and WsOrgBranch must declare these fields in this order;
  // a swap of two fields of the same type would go unnoticed.
  return {b.kpp, b.address_full, b.created_at, b.updated_at};
}

template <typename To, typename From>
To copy_bank_account(const From& a) {
  // The same positional rule holds here for OrgBankAccount and WsOrgBankAccount.
  return {a.kpp,        a.settlement_account, a.bank_name, a.bik, a.correspondent_account,
          a.created_at, a.updated_at};
}

}  // namespace

OrgBranch to_domain(const OrgBranchModel& m) {
  return copy_branch<OrgBranch>(m);
}

OrgBankAccount to_domain(const OrgBankAccountModel& m) {
  return copy_bank_account<OrgBankAccount>(m);
}

Org to_domain(const OrgModel& m) {
  Org o;
  copy_requisites(m, o);
  o.branches = optional_list(m.branches);
  o.bank_accounts = optional_list(m.bank_accounts);
  o.source = m.source;
  return o;
}

PaginatedOrgs to_domain(const OrgsListPaginatedDto& dto) {
  return {to_domain_list(dto.orgs), dto.total, dto.page, dto.total_pages};
}

PaginatedBranches to_domain(const BranchesListPaginatedDto& dto) {
  return {to_domain_list(dto.branches), dto.total, dto.page, dto.total_pages};
}

PaginatedBankAccounts to_domain(const BankAccountsListPaginatedDto& dto) {
  return {to_domain_list(dto.bank_accounts), dto.total, dto.page, dto.total_pages};
}

SearchOrgsResult to_domain(const SearchOrgsResultDto& dto) {
  return {to_domain_list(dto.orgs)};
}

FetchUpdateBatchResult to_domain(const FetchUpdateBatchResultDto& dto) {
  return {dto.count, dto.errors};
}

OrgModel to_model(const Org& o) {
  OrgModel m;
  // This copies created_at and updated_at too, whereas the branch and bank account versions below
  // leave the times at their defaults.
  copy_requisites(o, m);
  m.source = o.source;
  return m;
}

OrgBranchModel to_model(const OrgBranch& b) {
  OrgBranchModel m;
  m.kpp = b.kpp;
  m.address_full = b.address_full;
  return m;
}

OrgBankAccountModel to_model(const OrgBankAccount& a) {
  OrgBankAccountModel m;
  m.kpp = a.kpp;
  m.settlement_account = a.settlement_account;
  m.bank_name = a.bank_name;
  m.bik = a.bik;
  m.correspondent_account = a.correspondent_account;
  return m;
}

WsOrgBranch to_domain(const WsOrgBranchModel& m) {
  return copy_branch<WsOrgBranch>(m);
}

WsOrgBankAccount to_domain(const WsOrgBankAccountModel& m) {
  return copy_bank_account<WsOrgBankAccount>(m);
}

WsOrg to_domain(const WsOrgModel& m) {
  WsOrg o;
  copy_requisites(m, o);
  o.branches = optional_list(m.branches);
  o.bank_accounts = optional_list(m.bank_accounts);
  // These three come on top of the shared requisites and the lists; unlike Org, no source is
  // copied.
  o.alias = m.alias;
  o.is_own = m.is_own;
  o.notes = m.notes;
  return o;
}

PaginatedWsOrgs to_domain(const ListWsOrgsResponseDto& dto) {
  return {to_domain_list(dto.orgs), dto.total, dto.page, dto.total_pages};
}

PaginatedWsBranches to_domain(const ListWsBranchesResponseDto& dto) {
  // The order here is page, limit, total, page count, not total, page, page count as for
  // PaginatedWsOrgs above. Copying one initialiser to the other would mix up the counters.
  return {to_domain_list(dto.branches), dto.page, dto.limit, dto.total, dto.total_pages};
}

PaginatedWsBankAccounts to_domain(const ListWsBankAccountsResponseDto& dto) {
  return {to_domain_list(dto.bank_accounts), dto.page, dto.limit, dto.total, dto.total_pages};
}

}  // namespace app
