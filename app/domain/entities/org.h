// Organisations of the service-wide catalogue: counterparties keyed by their
// taxpayer number (INN), with their state-register requisites, branches,
// bank accounts, phones and e-mails. Distinct from the protocol messages
// quenlo::Org, quenlo::OrgBranch and quenlo::OrgBankAccount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"

namespace app {

// A branch, identified within its organisation by its KPP.
struct OrgBranch {
  std::optional<std::string> kpp;
  std::optional<std::string> address_full;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const OrgBranch&) const = default;
};

// A bank account, identified within its organisation by its settlement
// account.
struct OrgBankAccount {
  std::optional<std::string> kpp;
  std::optional<std::string> settlement_account;
  std::optional<std::string> bank_name;
  std::optional<std::string> bik;
  std::optional<std::string> correspondent_account;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const OrgBankAccount&) const = default;
};

// What Org::copy_with replaces; a field left empty keeps the current value.
struct OrgChanges {
  std::optional<std::vector<std::string>> emails;
  std::optional<std::string> full_name;
  std::optional<std::string> inn;
  std::optional<std::string> ogrn;
  std::optional<std::vector<std::string>> phones;
};

// The source of a record that is stored in the service's own catalogue.
inline constexpr const char* kOrgSourceDb = "db";

struct Org {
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
  std::optional<std::vector<OrgBranch>> branches;
  std::optional<std::vector<OrgBankAccount>> bank_accounts;
  std::optional<std::vector<std::string>> phones;
  std::optional<std::vector<std::string>> emails;
  // "db" for a record of the service's catalogue; another value for a match
  // of the outside company register that is not stored yet.
  std::optional<std::string> source;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  Org copy_with(const OrgChanges& changes) const {
    Org out = *this;
    if (changes.emails) out.emails = changes.emails;
    if (changes.full_name) out.full_name = *changes.full_name;
    if (changes.inn) out.inn = *changes.inn;
    if (changes.ogrn) out.ogrn = *changes.ogrn;
    if (changes.phones) out.phones = changes.phones;
    return out;
  }

  bool operator==(const Org&) const = default;
};

using PaginatedOrgs = Paginated<Org>;
using PaginatedBranches = Paginated<OrgBranch>;
using PaginatedBankAccounts = Paginated<OrgBankAccount>;

// The matches of a search, from the catalogue and the outside register, in
// the server's order.
struct SearchOrgsResult {
  std::vector<Org> items;
  bool operator==(const SearchOrgsResult&) const = default;
};

// The server's deleted count and one error text per INN it kept.
using DeleteOrgBatchResult = BatchResult;

// The organisations refreshed from the outside register and one error text
// per INN that failed, in the server's order.
struct FetchUpdateBatchResult {
  std::int64_t updated = 0;
  std::vector<std::string> errors;
  bool operator==(const FetchUpdateBatchResult&) const = default;
};

}  // namespace app
