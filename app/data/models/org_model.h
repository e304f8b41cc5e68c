// Organisations of the service-wide catalogue as the wire carries them. An
// optional text is none when the protocol sends "" (inn, ogrn and full name
// stay as sent), a branch count of 0 and an empty list are none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/counted_batch_dto.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class Org;
class OrgBranch;
class OrgBankAccount;
class OrgsListResponse;
class ListBranchesResponse;
class ListBankAccountsResponse;
class SearchOrgsResponse;
}  // namespace quenlo

namespace app {

struct OrgBranchModel {
  std::optional<std::string> kpp;
  std::optional<std::string> address_full;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static OrgBranchModel from_proto(const quenlo::OrgBranch& branch);
  // {"kpp"?, "address_full"?, "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const OrgBranchModel&) const = default;
};

struct OrgBankAccountModel {
  std::optional<std::string> kpp;
  std::optional<std::string> settlement_account;
  std::optional<std::string> bank_name;
  std::optional<std::string> bik;
  std::optional<std::string> correspondent_account;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static OrgBankAccountModel from_proto(const quenlo::OrgBankAccount& account);
  // {"kpp"?, "settlement_account"?, "bank_name"?, "bik"?,
  // "correspondent_account"?, "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const OrgBankAccountModel&) const = default;
};

struct OrgModel {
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
  std::optional<std::vector<OrgBranchModel>> branches;
  std::optional<std::vector<OrgBankAccountModel>> bank_accounts;
  std::optional<std::vector<std::string>> phones;
  std::optional<std::vector<std::string>> emails;
  std::optional<std::string> source;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static OrgModel from_proto(const quenlo::Org& org);
  // Keys in field order, snake_case; absent values left out; "inn", "ogrn"
  // and "full_name" always written.
  WireJson to_json() const;
  bool operator==(const OrgModel&) const = default;
};

struct OrgsListPaginatedDto {
  std::vector<OrgModel> orgs;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static OrgsListPaginatedDto from_proto(const quenlo::OrgsListResponse& reply);
  // {"orgs", "page", "limit", "total", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const OrgsListPaginatedDto&) const = default;
};

struct BranchesListPaginatedDto {
  std::vector<OrgBranchModel> branches;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static BranchesListPaginatedDto from_proto(const quenlo::ListBranchesResponse& reply);
  // {"branches", "page", "limit", "total", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const BranchesListPaginatedDto&) const = default;
};

struct BankAccountsListPaginatedDto {
  std::vector<OrgBankAccountModel> bank_accounts;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static BankAccountsListPaginatedDto from_proto(const quenlo::ListBankAccountsResponse& reply);
  // {"bank_accounts", "page", "limit", "total", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const BankAccountsListPaginatedDto&) const = default;
};

// Matches of the catalogue (db_count) and of the outside company register
// (dadata_count), with the reply's counters as sent.
struct SearchOrgsResultDto {
  std::vector<OrgModel> orgs;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;
  std::int64_t db_count = 0;
  std::int64_t dadata_count = 0;

  static SearchOrgsResultDto from_proto(const quenlo::SearchOrgsResponse& reply);
  // {"orgs", "total", "page", "limit", "total_pages", "db_count",
  // "dadata_count"}.
  WireJson to_json() const;
  bool operator==(const SearchOrgsResultDto&) const = default;
};

// {"deleted", "errors"} and {"updated", "errors"}.
using DeleteOrgBatchResultDto = DeletedBatchDto;
using FetchUpdateBatchResultDto = CountedBatchDto<kUpdatedCountKey>;

}  // namespace app
