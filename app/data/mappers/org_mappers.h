// Organisations of the catalogue and of the workspace: wire models to
// entities and, for the catalogue's writes, entities back. Every field is
// copied; absent lists stay absent. Page records keep the counters their
// callers read.
#pragma once

#include "app/data/mappers/batch_mappers.h"
#include "app/data/models/org_model.h"
#include "app/data/models/ws_org_model.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/ws_org.h"

namespace app {

OrgBranch to_domain(const OrgBranchModel& model);
OrgBankAccount to_domain(const OrgBankAccountModel& model);
Org to_domain(const OrgModel& model);
// The reply's limit is not kept.
PaginatedOrgs to_domain(const OrgsListPaginatedDto& dto);
PaginatedBranches to_domain(const BranchesListPaginatedDto& dto);
PaginatedBankAccounts to_domain(const BankAccountsListPaginatedDto& dto);
// The organisations only; the counters stay in the dto.
SearchOrgsResult to_domain(const SearchOrgsResultDto& dto);
FetchUpdateBatchResult to_domain(const FetchUpdateBatchResultDto& dto);

// Without the branches and bank accounts, which change only through their
// own operations.
OrgModel to_model(const Org& org);
// The texts only: times are never sent.
OrgBranchModel to_model(const OrgBranch& branch);
OrgBankAccountModel to_model(const OrgBankAccount& account);

WsOrgBranch to_domain(const WsOrgBranchModel& model);
WsOrgBankAccount to_domain(const WsOrgBankAccountModel& model);
// Without the copy's id, workspace, alias, own flag and notes.
WsOrg to_domain(const WsOrgModel& model);
// The reply's limit is not kept.
PaginatedWsOrgs to_domain(const ListWsOrgsResponseDto& dto);
PaginatedWsBranches to_domain(const ListWsBranchesResponseDto& dto);
PaginatedWsBankAccounts to_domain(const ListWsBankAccountsResponseDto& dto);

}  // namespace app
