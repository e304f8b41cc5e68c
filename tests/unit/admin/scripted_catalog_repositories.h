// Organisation and unit repositories whose answers the test scripts; every
// call is recorded, and an operation without a script fails.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/domain/repositories/orgs_repository.h"
#include "app/domain/repositories/units_repository.h"

namespace test {

// Stands in for the organisation and unit repositories: a call that has a script is written down
// at once, then answered by the function the test assigned. The arguments are captured by copy in
// a closure, which this coroutine holds by value in its frame and runs in its body, so a script's
// exception arises inside the task. The closures also capture the repository's address, so it must
// outlive its tasks. Operations with no script member throw from a coroutine of their own and
// leave no line in the calls.
template <typename T>
app::Task<T> answer(std::function<T()> make) {
  co_return make();
}

// Scripts are looked up when the task's body runs, not when the operation is called. The calls
// vector keeps the order in which operations were asked for, which need not be the order in which
// they finish.
class ScriptedOrgsRepository : public app::OrgsRepository {
 public:
  // The limit is not passed to the script; a test that cares about it checks the recorded line.
  std::function<app::PaginatedOrgs(int page, std::optional<std::string> search)> on_list;
  std::function<std::vector<std::string>()> on_list_inns;
  std::function<app::BatchResult(std::vector<std::string>)> on_delete_batch;
  std::function<std::string(std::string)> on_fetch_create;
  std::function<app::FetchUpdateBatchResult(std::vector<std::string>)> on_fetch_update_batch;
  std::function<std::vector<std::string>(std::string)> on_get_phones;
  std::function<std::vector<std::string>(std::string)> on_get_emails;
  std::function<std::string(app::Org)> on_update;
  std::function<app::Org(std::string)> on_get_org;
  std::vector<std::string> calls;

  app::Task<app::PaginatedOrgs> list_orgs(int page, int limit, std::optional<std::string> search) override {
    // Page 2 with a limit of 20 and no search is written as "list 2 20 -". A search for the text
    // "-" would leave the same line.
    calls.push_back("list " + std::to_string(page) + " " + std::to_string(limit) + " " +
                    search.value_or("-"));
    // need runs inside the closure, so a missing script fails in the task and not in the plain
    // call, after the call has been recorded.
    return answer<app::PaginatedOrgs>([this, page, search] { return need(on_list, "list")(page, search); });
  }
  app::Task<std::vector<std::string>> list_inns() override {
    calls.push_back("list_inns");
    return answer<std::vector<std::string>>([this] { return need(on_list_inns, "list_inns")(); });
  }
  app::Task<app::DeleteOrgBatchResult> delete_org_batch(std::vector<std::string> inns) override {
    // Only the number of ids is recorded; the script receives the ids themselves, so a test that
    // checks which ones were sent does it there.
    calls.push_back("delete_batch " + std::to_string(inns.size()));
    return answer<app::BatchResult>([this, inns] { return need(on_delete_batch, "delete_batch")(inns); });
  }
  app::Task<std::string> fetch_create(std::string inn) override {
    calls.push_back("fetch_create " + inn);
    return answer<std::string>([this, inn] { return need(on_fetch_create, "fetch_create")(inn); });
  }
  app::Task<std::vector<std::string>> get_phones(std::string inn) override {
    calls.push_back("get_phones " + inn);
    return answer<std::vector<std::string>>([this, inn] { return need(on_get_phones, "get_phones")(inn); });
  }
  app::Task<std::vector<std::string>> get_emails(std::string inn) override {
    calls.push_back("get_emails " + inn);
    return answer<std::vector<std::string>>([this, inn] { return need(on_get_emails, "get_emails")(inn); });
  }
  app::Task<std::string> update_org(app::Org org) override {
    // The line carries just the inn; the script gets the whole organisation, so changed fields are
    // checked there.
    calls.push_back("update " + org.inn);
    return answer<std::string>([this, org] { return need(on_update, "update")(org); });
  }

  app::Task<app::Org> get_org(std::string inn) override {
    calls.push_back("get_org " + inn);
    return answer<app::Org>([this, inn] { return need(on_get_org, "get_org")(inn); });
  }
  // From here on, the operations that go through fail have no script. To script one, give it a
  // function member, record the call and answer through need, as the operations above do.
  app::Task<app::SearchOrgsResult> search_orgs(std::string, std::vector<std::string>) override {
    return fail<app::SearchOrgsResult>("search_orgs");
  }
  app::Task<std::string> create_org(app::Org) override { return fail<std::string>("create_org"); }
  app::Task<std::string> delete_org(std::string) override { return fail<std::string>("delete_org"); }
  app::Task<app::PaginatedBranches> list_branches(std::string, app::PageQuery) override {
    return fail<app::PaginatedBranches>("list_branches");
  }
  app::Task<std::string> create_branch(app::OrgBranch, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> update_branch(app::OrgBranch, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> delete_branch(std::string, std::string) override { return fail<std::string>("x"); }
  app::Task<app::PaginatedBankAccounts> list_bank_accounts(std::string, app::PageQuery) override {
    return fail<app::PaginatedBankAccounts>("list_bank_accounts");
  }
  app::Task<std::string> create_bank_account(app::OrgBankAccount, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> update_bank_account(app::OrgBankAccount, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> delete_bank_account(std::string, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> create_phone(std::string, std::string) override { return fail<std::string>("x"); }
  app::Task<std::string> update_phone(std::string, std::string, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> delete_phone(std::string, std::string) override { return fail<std::string>("x"); }
  app::Task<std::string> create_email(std::string, std::string) override { return fail<std::string>("x"); }
  app::Task<std::string> update_email(std::string, std::string, std::string) override {
    return fail<std::string>("x");
  }
  app::Task<std::string> delete_email(std::string, std::string) override { return fail<std::string>("x"); }
  app::Task<std::string> fetch_update(std::string) override { return fail<std::string>("fetch_update"); }
  app::Task<app::FetchUpdateBatchResult> fetch_update_batch(std::vector<std::string> inns) override {
    calls.push_back("fetch_update_batch " + std::to_string(inns.size()));
    // The closure copies the list because the caller's argument is gone once this function
    // returns, possibly before the body runs.
    return answer<app::FetchUpdateBatchResult>(
        [this, inns] { return need(on_fetch_update_batch, "fetch_update_batch")(inns); });
  }

 private:
  // Returns a reference to the member itself, so the script is called in place without a copy. An
  // empty function becomes a logic_error naming the operation, which tells more than the
  // bad_function_call that calling it would throw.
  template <typename F>
  static F& need(F& f, const char* what) {
    if (!f) throw std::logic_error(std::string("unscripted call: ") + what);
    return f;
  }
  // The co_return is never reached, but it makes this function a coroutine: the throw then happens
  // in the coroutine's body and goes to its promise. The text is taken by value so that it lives
  // in the frame.
  template <typename T>
  static app::Task<T> fail(std::string what) {
    throw std::logic_error("unscripted call: " + what);
    co_return T{};
  }
};

// Works like the organisations' double, but calls its scripts directly: an empty one throws
// std::bad_function_call inside the task, without the operation's name.
class ScriptedUnitsRepository : public app::UnitsRepository {
 public:
  std::function<app::PaginatedUnits(int page, std::optional<std::string> search)> on_list;
  std::function<std::vector<std::int32_t>()> on_list_ids;
  std::function<app::BatchResult(std::vector<std::int32_t>)> on_delete_batch;
  std::function<std::string()> on_import;
  std::vector<std::string> calls;
  app::SharedBytes imported;  // the file of the last import

  // The limit comes before the page here, the reverse of list_orgs. Both are ints, so a swap would
  // compile; the recorded line and the script keep page first in both classes.
  app::Task<app::PaginatedUnits> list_units(int limit, int page, std::optional<std::string> search) override {
    calls.push_back("list " + std::to_string(page) + " " + std::to_string(limit) + " " +
                    search.value_or("-"));
    return answer<app::PaginatedUnits>([this, page, search] { return on_list(page, search); });
  }
  app::Task<std::vector<std::int32_t>> list_unit_ids() override {
    calls.push_back("list_ids");
    return answer<std::vector<std::int32_t>>([this] { return on_list_ids(); });
  }
  app::Task<app::DeleteUnitBatchResult> delete_unit_batch(std::vector<std::int32_t> ids) override {
    calls.push_back("delete_batch " + std::to_string(ids.size()));
    return answer<app::BatchResult>([this, ids] { return on_delete_batch(ids); });
  }
  app::Task<std::vector<app::Unit>> get_unit_batch(std::vector<std::int32_t>) override {
    return fail<std::vector<app::Unit>>();
  }
  app::Task<app::Unit> create_unit(std::string, app::UnitData) override { return fail<app::Unit>(); }
  app::Task<std::string> create_units_json(app::SharedBytes data) override {
    // The size is read before the data is moved into the member below; after the move it could no
    // longer be relied on.
    calls.push_back("import " + std::to_string(data.size()));
    // Stored at the call, before the script runs, so the bytes can be checked even when the import
    // fails. A second import replaces them.
    imported = std::move(data);
    return answer<std::string>([this] { return on_import(); });
  }
  app::Task<std::string> update_unit(std::int32_t, std::string, app::UnitData) override {
    return fail<std::string>();
  }
  app::Task<std::string> delete_unit(std::int32_t) override { return fail<std::string>(); }

 private:
  // A coroutine because of its co_return, so that the throw happens in the task's body; unlike the
  // organisations' version it does not name the operation.
  template <typename T>
  static app::Task<T> fail() {
    throw std::logic_error("unscripted call");
    co_return T{};
  }
};

}  // namespace test
