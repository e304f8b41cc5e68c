// The workspace's unit, organisation and member repositories with scripted
// answers; every call is recorded, and an operation without a script fails.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/domain/repositories/workspace_repository.h"
#include "app/domain/repositories/ws_orgs_repository.h"
#include "app/domain/repositories/ws_units_repository.h"

namespace test {

namespace scripted {
// Coroutine that runs the script inside its own body, so a script that throws fails the task
// instead of throwing out of the repository method. The callable is taken by value because the
// coroutine frame must own it: the caller's temporary may be gone by the time the body runs.
template <typename T>
app::Task<T> answer(std::function<T()> make) {
  co_return make();
}
// Stands in for an operation with no script. Because it is a coroutine, the logic_error goes
// through the task to whoever awaits it, not out of the call that made the task.
template <typename T>
app::Task<T> fail() {
  throw std::logic_error("unscripted call");
  // Never reached, but the co_return is what makes this function a coroutine; without it the throw
  // would leave the call directly. It also requires T to be default constructible.
  co_return T{};
}
// Turns a script and its arguments into a task. T is named by the caller, while F and A are
// deduced. This is a plain function, so whether a script is set is decided when the repository
// method is called, not when the task is awaited.
template <typename T, typename F, typename... A>
app::Task<T> run(const F& f, A... args) {
  // An empty std::function converts to false; calling it instead would raise bad_function_call
  // rather than the "unscripted call" error.
  if (!f) return fail<T>();
  // The closure holds copies of the script and the arguments, since the parameters of this
  // function end with it. Replacing an on_ field afterwards therefore doesn't affect a task that
  // was already returned.
  return answer<T>([f, args...] { return f(args...); });
}
}  // namespace scripted

// Each on_ field is the script for one operation, to be set before that operation is called.
// Operations that have a script field append to calls first and then go through scripted::run, so
// they leave an entry even when the field is empty. The others go straight to scripted::fail and
// leave no entry.
class ScriptedWsUnitsRepository : public app::WsUnitsRepository {
 public:
  // Receives the page and the search but not the limit, which can be checked only through calls.
  std::function<app::PaginatedWsUnits(int page, std::optional<std::string> search)> on_list;
  std::function<std::vector<std::int32_t>()> on_list_ids;
  std::function<app::BatchResult(std::vector<std::int32_t>)> on_delete_batch;
  std::function<std::string(std::string, app::UnitData)> on_create;
  // Entries stand in the order the methods were called, and are added at the call itself, even if
  // the returned task is never awaited.
  std::vector<std::string> calls;

  app::Task<app::PaginatedWsUnits> list_ws_units(int limit, int page,
                                                 std::optional<std::string> search) override {
    // The entry puts page before limit, the reverse of the parameters: list_ws_units(20, 3,
    // std::nullopt) records "list 3 20 -". A search for the text "-" gives the same entry as no
    // search; the script still sees the difference.
    calls.push_back("list " + std::to_string(page) + " " + std::to_string(limit) + " " +
                    search.value_or("-"));
    return scripted::run<app::PaginatedWsUnits>(on_list, page, search);
  }
  app::Task<std::vector<std::int32_t>> list_ws_unit_ids() override {
    calls.push_back("list_ids");
    return scripted::run<std::vector<std::int32_t>>(on_list_ids);
  }
  // Fails without adding to calls, so a test notices this operation only through the failed task.
  app::Task<std::vector<app::WsUnit>> get_ws_unit_batch(std::vector<std::int32_t>) override {
    return scripted::fail<std::vector<app::WsUnit>>();
  }
  app::Task<std::string> create_ws_unit(std::string name, app::UnitData units) override {
    // Only the name is recorded; the unit data has to be checked in on_create.
    calls.push_back("create " + name);
    return scripted::run<std::string>(on_create, name, units);
  }
  app::Task<std::string> create_ws_unit_json(app::SharedBytes) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> update_ws_unit(std::int32_t, std::string, app::UnitData) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> delete_ws_unit(std::int32_t) override { return scripted::fail<std::string>(); }
  app::Task<app::DeleteWsUnitBatchResult> delete_ws_unit_batch(std::vector<std::int32_t> ids) override {
    // Records how many ids came, not which: ids 4, 7 and 9 give "delete_batch 3". An empty list
    // gives "delete_batch 0" and still reaches the script, which gets the ids themselves.
    calls.push_back("delete_batch " + std::to_string(ids.size()));
    return scripted::run<app::BatchResult>(on_delete_batch, ids);
  }
};

// Works like the units repository, with its own calls log. Branch and bank account changes share
// one script through record(), while their listings, and the phone and email operations other than
// create_ws_phone, always fail.
class ScriptedWsOrgsRepository : public app::WsOrgsRepository {
 public:
  std::function<app::PaginatedWsOrgs(int page, std::optional<std::string> search)> on_list;
  std::function<app::WsOrg(std::string)> on_get;
  std::function<app::WsOrg(std::string)> on_copy;
  std::function<std::string(app::WsOrgUpdate)> on_update;
  std::function<std::string(std::string)> on_delete;
  std::function<app::BatchResult(std::vector<std::string>)> on_delete_batch;
  std::function<std::string(std::string, std::string)> on_create_phone;
  // A branch's or bank account's change, named as its call is recorded.
  std::function<std::string(std::string)> on_record;
  std::vector<std::string> calls;

  // Here page comes before limit, unlike in list_ws_units, but the entry has the same layout:
  // list_ws_orgs(2, 50, "abc") records "list 2 50 abc".
  app::Task<app::PaginatedWsOrgs> list_ws_orgs(int page, int limit,
                                               std::optional<std::string> search) override {
    calls.push_back("list " + std::to_string(page) + " " + std::to_string(limit) + " " +
                    search.value_or("-"));
    return scripted::run<app::PaginatedWsOrgs>(on_list, page, search);
  }
  app::Task<app::WsOrg> get_ws_org(std::string inn) override {
    calls.push_back("get " + inn);
    return scripted::run<app::WsOrg>(on_get, inn);
  }
  app::Task<app::WsOrg> copy_global_org(std::string inn) override {
    calls.push_back("copy " + inn);
    return scripted::run<app::WsOrg>(on_copy, inn);
  }
  app::Task<std::string> update_ws_org(app::WsOrgUpdate update) override {
    // Only the inn goes into the entry; the other contents of the update are visible to on_update
    // alone.
    calls.push_back("update " + update.inn);
    return scripted::run<std::string>(on_update, update);
  }
  app::Task<std::string> delete_ws_org(std::string inn) override {
    calls.push_back("delete " + inn);
    return scripted::run<std::string>(on_delete, inn);
  }
  app::Task<app::DeleteWsOrgBatchResult> delete_ws_org_batch(std::vector<std::string> inns) override {
    calls.push_back("delete_batch " + std::to_string(inns.size()));
    return scripted::run<app::BatchResult>(on_delete_batch, inns);
  }
  app::Task<app::PaginatedWsBranches> list_ws_branches(std::string, app::PageQuery) override {
    return scripted::fail<app::PaginatedWsBranches>();
  }
  // The arguments are dropped, as in the other methods that use record(), so neither calls nor
  // on_record can tell which branch was meant.
  app::Task<std::string> create_ws_branch(std::string, std::string, std::string) override {
    return record("create_branch");
  }
  app::Task<std::string> update_ws_branch(std::string, std::string, std::string) override {
    return record("update_branch");
  }
  app::Task<std::string> delete_ws_branch(std::string, std::string) override {
    return record("delete_branch");
  }
  app::Task<app::PaginatedWsBankAccounts> list_ws_bank_accounts(std::string, app::PageQuery) override {
    return scripted::fail<app::PaginatedWsBankAccounts>();
  }
  app::Task<std::string> create_ws_bank_account(app::WsBankAccountInput) override {
    return record("create_bank_account");
  }
  app::Task<std::string> update_ws_bank_account(app::WsBankAccountInput) override {
    return record("update_bank_account");
  }
  app::Task<std::string> delete_ws_bank_account(std::string, std::string) override {
    return record("delete_bank_account");
  }
  app::Task<std::vector<std::string>> get_ws_phones(std::string) override {
    return scripted::fail<std::vector<std::string>>();
  }
  app::Task<std::string> create_ws_phone(std::string inn, std::string phone) override {
    // Both values are recorded, separated by spaces: inn "77" and phone "123" give "create_phone
    // 77 123".
    calls.push_back("create_phone " + inn + " " + phone);
    return scripted::run<std::string>(on_create_phone, inn, phone);
  }
  app::Task<std::string> update_ws_phone(std::string, std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> delete_ws_phone(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::vector<std::string>> get_ws_emails(std::string) override {
    return scripted::fail<std::vector<std::string>>();
  }
  app::Task<std::string> create_ws_email(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> update_ws_email(std::string, std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> delete_ws_email(std::string, std::string) override {
    return scripted::fail<std::string>();
  }

 private:
  // Passes the same text to the log and to on_record, so one script can answer differently per
  // operation, for example by throwing only for "delete_branch". With on_record unset, the entry
  // is still added and the task fails.
  app::Task<std::string> record(std::string what) {
    calls.push_back(what);
    return scripted::run<std::string>(on_record, what);
  }
};

// Only the members listing is scripted.
class ScriptedMembersRepository : public app::WorkspaceRepository {
 public:
  // The page is a plain number here, already defaulted by list_members, so a script can't tell a
  // missing page from page 1. The page size isn't passed.
  std::function<app::PaginatedMembers(std::string workspace, std::int64_t page,
                                      std::optional<std::string> search)>
      on_list_members;
  std::vector<std::string> calls;

  app::Task<app::PaginatedMembers> list_members(std::int64_t page_size, std::string workspace_id,
                                                std::optional<std::int64_t> page,
                                                std::optional<std::string> search) override {
    // A missing page counts as 1 in the entry and in the script call below, and the two must stay
    // alike. list_members(50, "ws1", std::nullopt, "ann") records "members ws1 1 50 ann".
    calls.push_back("members " + workspace_id + " " + std::to_string(page.value_or(1)) + " " +
                    std::to_string(page_size) + " " + search.value_or("-"));
    return scripted::run<app::PaginatedMembers>(on_list_members, workspace_id, page.value_or(1), search);
  }
  // From here down, each operation fails when its task is awaited and adds nothing to calls. To
  // script one, give it an on_ field, record the call and return scripted::run, as list_members
  // does.
  app::Task<app::TokenPair> connect(std::string) override { return scripted::fail<app::TokenPair>(); }
  app::Task<app::TokenPair> create_and_connect(std::string, std::string) override {
    return scripted::fail<app::TokenPair>();
  }
  app::Task<app::TokenPair> connect_by_invite(std::string) override {
    return scripted::fail<app::TokenPair>();
  }
  app::Task<std::string> disconnect() override { return scripted::fail<std::string>(); }
  app::Task<std::string> add_member_by_email(std::int64_t, std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> update_member_acl(std::string, std::int64_t, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> transfer_ownership(std::string, bool, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> remove_member(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> update_workspace(std::string, std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> activate_workspace(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> de_activate_workspace(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> set_delete_workspace(bool, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> un_delete_workspace(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<std::string> delete_workspace(std::string) override { return scripted::fail<std::string>(); }
  app::Task<app::PaginatedWorkspaceDetails> list_workspaces_paginated(std::int64_t, std::int64_t,
                                                                      std::optional<std::string>) override {
    return scripted::fail<app::PaginatedWorkspaceDetails>();
  }
  app::Task<app::PaginatedWorkspaceDetails> list_workspaces_paginated_root(
      std::int64_t, std::int64_t, std::optional<std::string>) override {
    return scripted::fail<app::PaginatedWorkspaceDetails>();
  }
  app::Task<std::vector<std::string>> list_all_workspace_ids() override {
    return scripted::fail<std::vector<std::string>>();
  }
  app::Task<std::string> create_invite(std::int64_t, std::optional<std::string>, std::optional<int>,
                                       std::string) override {
    return scripted::fail<std::string>();
  }
  app::Task<app::PaginatedInvites> list_invites(std::int64_t, std::optional<std::string>,
                                                std::string) override {
    return scripted::fail<app::PaginatedInvites>();
  }
  app::Task<std::vector<app::WorkspaceAuditEvent>> list_activity_journal(std::int64_t, std::string) override {
    return scripted::fail<std::vector<app::WorkspaceAuditEvent>>();
  }
  app::Task<std::string> deactivate_invite(std::string, std::string) override {
    return scripted::fail<std::string>();
  }
};

}  // namespace test
