// Workspace organisations as the wire carries them: the catalogue's
// requisites (read by the same rules) plus the copy's own id, workspace,
// alias, own-organisation flag and notes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/counted_batch_dto.h"
#include "app/data/models/org_model.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class WsOrg;
class WsOrgBranchMessage;
class WsOrgBankAccountMessage;
class ListWsOrgsResponse;
class ListWsBranchesResponse;
class ListWsBankAccountsResponse;
}  // namespace quenlo

namespace app {

// The JSON forms are those of the catalogue's branch and bank account.
struct WsOrgBranchModel : OrgBranchModel {
  static WsOrgBranchModel from_proto(const quenlo::WsOrgBranchMessage& branch);
  bool operator==(const WsOrgBranchModel&) const = default;
};

struct WsOrgBankAccountModel : OrgBankAccountModel {
  static WsOrgBankAccountModel from_proto(const quenlo::WsOrgBankAccountMessage& account);
  bool operator==(const WsOrgBankAccountModel&) const = default;
};

struct WsOrgModel {
  std::string id;
  std::string workspace_id;
  std::string inn;
  std::string ogrn;
  std::optional<std::string> kpp;
  std::string full_name;
  std::optional<std::string> short_name;
  std::optional<std::string> management_full_name;
  std::optional<std::string> management_short_name;
  std::optional<std::string> management_post;
  std::optional<DateTime> registration_date;
  std::optional<DateTime> ogrn_date;
  std::optional<std::string> address_full;
  std::optional<std::string> actual_address;
  std::optional<std::string> okved;
  std::optional<std::string> okved_type;
  std::optional<std::string> okpo;
  std::optional<std::string> okato;
  std::optional<std::string> oktmo;
  std::optional<std::string> okogu;
  std::optional<std::string> okfs;
  std::optional<std::int32_t> branch_count;
  std::optional<std::vector<WsOrgBranchModel>> branches;
  std::optional<std::vector<WsOrgBankAccountModel>> bank_accounts;
  std::optional<std::vector<std::string>> phones;
  std::optional<std::vector<std::string>> emails;
  std::optional<std::string> alias;
  bool is_own = false;
  std::optional<std::string> notes;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static WsOrgModel from_proto(const quenlo::WsOrg& org);
  // {"id", "workspace_id", the requisites as OrgModel writes them, "alias"?,
  // "is_own" (always), "notes"?, "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const WsOrgModel&) const = default;
};

struct ListWsOrgsResponseDto {
  std::vector<WsOrgModel> orgs;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListWsOrgsResponseDto from_proto(const quenlo::ListWsOrgsResponse& reply);
  // {"orgs", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListWsOrgsResponseDto&) const = default;
};

struct ListWsBranchesResponseDto {
  std::vector<WsOrgBranchModel> branches;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListWsBranchesResponseDto from_proto(const quenlo::ListWsBranchesResponse& reply);
  // {"branches", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListWsBranchesResponseDto&) const = default;
};

struct ListWsBankAccountsResponseDto {
  std::vector<WsOrgBankAccountModel> bank_accounts;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListWsBankAccountsResponseDto from_proto(const quenlo::ListWsBankAccountsResponse& reply);
  // {"bank_accounts", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListWsBankAccountsResponseDto&) const = default;
};

// {"deleted", "errors"}.
using DeleteWsOrgBatchResultDto = DeletedBatchDto;

}  // namespace app
