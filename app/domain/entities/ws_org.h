// Organisations of the current workspace: copies of catalogue organisations
// taken by INN and then edited in the workspace, with branches, bank
// accounts, phones and e-mails of their own. The workspace screens show
// them with the catalogue's tables and dialogs, through to_org.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/paging.h"

namespace app {

struct WsOrgBranch {
  std::optional<std::string> kpp;
  std::optional<std::string> address_full;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const WsOrgBranch&) const = default;
};

struct WsOrgBankAccount {
  std::optional<std::string> kpp;
  std::optional<std::string> settlement_account;
  std::optional<std::string> bank_name;
  std::optional<std::string> bik;
  std::optional<std::string> correspondent_account;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const WsOrgBankAccount&) const = default;
};

// The requisites of Org without a source, plus the workspace's own alias,
// own-organisation flag and notes (kept so that saving the requisites can
// send them back unchanged). The copy's own id and its workspace stay in
// the wire model.
struct WsOrg {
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
  std::optional<std::vector<WsOrgBranch>> branches;
  std::optional<std::vector<WsOrgBankAccount>> bank_accounts;
  std::optional<std::vector<std::string>> phones;
  std::optional<std::vector<std::string>> emails;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::optional<std::string> alias;
  bool is_own = false;
  std::optional<std::string> notes;
  bool operator==(const WsOrg&) const = default;
};

inline OrgBranch to_org_branch(const WsOrgBranch& b) {
  return {b.kpp, b.address_full, b.created_at, b.updated_at};
}

inline OrgBankAccount to_org_bank_account(const WsOrgBankAccount& a) {
  return {a.kpp,        a.settlement_account, a.bank_name, a.bik, a.correspondent_account,
          a.created_at, a.updated_at};
}

// The catalogue shape of a workspace organisation: every requisite, the
// branches and bank accounts converted (absent lists stay absent), no
// source.
inline Org to_org(const WsOrg& w) {
  Org o;
  o.inn = w.inn;
  o.ogrn = w.ogrn;
  o.kpp = w.kpp;
  o.full_name = w.full_name;
  o.short_name = w.short_name;
  o.management_full_name = w.management_full_name;
  o.management_short_name = w.management_short_name;
  o.management_post = w.management_post;
  o.registration_date = w.registration_date;
  o.ogrn_date = w.ogrn_date;
  o.address_full = w.address_full;
  o.actual_address = w.actual_address;
  o.okved = w.okved;
  o.okved_type = w.okved_type;
  o.okpo = w.okpo;
  o.okato = w.okato;
  o.oktmo = w.oktmo;
  o.okogu = w.okogu;
  o.okfs = w.okfs;
  o.branch_count = w.branch_count;
  if (w.branches) {
    o.branches.emplace();
    for (const auto& b : *w.branches) o.branches->push_back(to_org_branch(b));
  }
  if (w.bank_accounts) {
    o.bank_accounts.emplace();
    for (const auto& a : *w.bank_accounts) o.bank_accounts->push_back(to_org_bank_account(a));
  }
  o.phones = w.phones;
  o.emails = w.emails;
  o.created_at = w.created_at;
  o.updated_at = w.updated_at;
  return o;
}

using PaginatedWsOrgs = Paginated<WsOrg>;
using PaginatedWsBranches = PaginatedWithLimit<WsOrgBranch>;
using PaginatedWsBankAccounts = PaginatedWithLimit<WsOrgBankAccount>;
// The server's deleted count and one error text per INN it kept.
using DeleteWsOrgBatchResult = BatchResult;

// The editable requisites of a workspace organisation and its own fields;
// an absent text is sent as "". The server stores every field it is sent,
// so alias, own flag and notes must carry the values held now.
struct WsOrgUpdate {
  std::string inn;
  std::string full_name;
  std::optional<std::string> short_name;
  std::optional<std::string> management_full_name;
  std::optional<std::string> management_short_name;
  std::optional<std::string> management_post;
  std::optional<std::string> address_full;
  std::optional<std::string> actual_address;
  std::optional<std::string> alias;
  bool is_own = false;
  std::optional<std::string> notes;
  bool operator==(const WsOrgUpdate&) const = default;
};

// A bank account of a workspace organisation as it is created or changed:
// every text sent as given.
struct WsBankAccountInput {
  std::string inn;
  std::string kpp;
  std::string settlement_account;
  std::string bank_name;
  std::string bik;
  std::string correspondent_account;
  bool operator==(const WsBankAccountInput&) const = default;
};

}  // namespace app
