/*
 * Describes the fields of the bank account and branch forms, checks what was typed and builds the
 * records to save. The steps are tied together by the field names, so a name changed in
 * requisite_form_fields must also change in check_requisite_entry and in the record builders. The
 * builders refuse nothing, so the check has to come first.
 */
#include "app/controller/apps/admin/requisite_list.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// A missing field reads as empty, just like a blank one, and the first entry of a repeated name
// wins.
std::string value_of(const std::vector<std::pair<std::string, std::string>>& values,
                     const std::string& name) {
  for (const auto& [field, value] : values) {
    if (field == name) return text::trim(value);
  }
  return {};
}

std::optional<std::string> present(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Counts bytes, which equals the number of characters for fields that hold digits only.
bool length_is(const std::string& text, std::size_t length) {
  return text.size() == length;
}

}  // namespace

// Editing locks the field the record is found by: the settlement account of a bank account, the
// KPP of a branch.
std::vector<RequisiteField> requisite_form_fields(RequisiteKind kind, bool editing) {
  if (kind == RequisiteKind::bank_account) {
    return {
        {"settlement_account", "admin_org_settlement_account", true, true, 20, editing},
        {"bank_name", "admin_org_bank_name", false, false, 0, false},
        {"bik", "admin_org_bik", false, true, 9, false},
        {"correspondent_account", "admin_org_correspondent_account", false, true, 20, false},
        {"kpp", "admin_org_kpp", false, true, 9, false},
    };
  }
  return {
      {"kpp", "admin_org_kpp", true, true, 9, editing},
      {"address_full", "admin_org_full_address", false, false, 0, false},
  };
}

std::optional<std::string> check_requisite_entry(
    RequisiteKind kind, bool editing, const std::vector<std::pair<std::string, std::string>>& values) {
  if (kind == RequisiteKind::branch) {
    if (editing && !length_is(value_of(values, "kpp"), 9)) return "admin_branch_kpp_invalid";
    return std::nullopt;
  }
  if (!length_is(value_of(values, "settlement_account"), 20)) return "admin_bank_account_settlement_invalid";
  // From here on the fields are optional: a blank BIK passes, one of 8 digits is refused. The
  // first failing field decides the answer.
  const std::string bik = value_of(values, "bik");
  if (!bik.empty() && !length_is(bik, 9)) return "admin_bank_account_bik_invalid";
  const std::string corr = value_of(values, "correspondent_account");
  if (!corr.empty() && !length_is(corr, 20)) return "admin_bank_account_correspondent_invalid";
  const std::string kpp = value_of(values, "kpp");
  if (!kpp.empty() && !length_is(kpp, 9)) return "admin_branch_kpp_invalid";
  return std::nullopt;
}

// Blank optional fields become none rather than an empty string; the settlement account is stored
// as it is.
OrgBankAccount bank_account_from(const std::vector<std::pair<std::string, std::string>>& values) {
  OrgBankAccount account;
  account.settlement_account = value_of(values, "settlement_account");
  account.kpp = present(value_of(values, "kpp"));
  account.bank_name = present(value_of(values, "bank_name"));
  account.bik = present(value_of(values, "bik"));
  account.correspondent_account = present(value_of(values, "correspondent_account"));
  return account;
}

OrgBranch branch_from(const std::vector<std::pair<std::string, std::string>>& values) {
  OrgBranch branch;
  branch.kpp = value_of(values, "kpp");
  branch.address_full = present(value_of(values, "address_full"));
  return branch;
}

}  // namespace app
