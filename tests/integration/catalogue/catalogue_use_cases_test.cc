// The catalogue families end to end against the stand-in server: each use
// case of the organisations, units, workspace organisations, workspace
// units and products reaches its method with the right token, deadline and
// request, and answers what the reply says. Then the families' own rules:
// which token a workspace family needs, batch results that carry the
// server's count and errors, and the one batch that renews a lapsed sign-in.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/orgs_repository_impl.h"
#include "app/data/repositories/products_repository_impl.h"
#include "app/data/repositories/units_repository_impl.h"
#include "app/data/repositories/ws_orgs_repository_impl.h"
#include "app/data/repositories/ws_units_repository_impl.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/domain/usecases/ws_units_use_cases.h"
#include "tests/integration/account/workspace_family_fixture.h"

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

using test::kConnect;
using test::run;
using test::sent;

// A sample with one base and one additional unit. The factor is the text "2.5", so it can be
// compared exactly with no floating-point rounding.
app::UnitData boxes() {
  app::UnitData d;
  d.base = {"шт", "Штука", "1"};
  d.additional = {{"box", {"box", "Коробка", "2.5"}}};
  d.precision = 3;
  return d;
}

// The same data as boxes() in protobuf text format, without the enclosing "units { }", so that
// each request can wrap it in its own fields. Change the two together, or every case that sends a
// unit will fail.
constexpr const char* kBoxesText =
    R"(base { name: "шт" full_name: "Штука" to_base: "1" }
       additional { key: "box" value { name: "box" full_name: "Коробка" to_base: "2.5" } }
       precision: 3)";

// Puts the five catalogue repositories and their use cases on top of one refreshing client. Each
// use case refers to the repository declared above it, so the repositories have to stay first.
class Catalogue : public test::WorkspaceFamilyFixture {
 protected:
  // Names the token a call is expected to carry, which lets the tables below be grouped by it.
  enum class Bearer { kAccount, kWorkspace };

  // Gives the complete header value, so that it can be compared directly with what the server
  // recorded.
  std::string bearer(Bearer b) const { return "Bearer " + (b == Bearer::kAccount ? account : workspace); }

  app::OrgsRepositoryImpl orgs_repo{authorized, tokens};
  app::UnitsRepositoryImpl units_repo{authorized, tokens};
  // Takes the account's token store although its calls normally carry the workspace token. This is
  // what lets these calls go on outside a workspace, while the two repositories below, built on
  // the workspace store, refuse.
  app::WsOrgsRepositoryImpl ws_orgs_repo{authorized, tokens};
  app::WsUnitsRepositoryImpl ws_units_repo{authorized, ws_tokens};
  app::ProductsRepositoryImpl products_repo{authorized, ws_tokens};
  app::OrgsUseCases orgs{orgs_repo};
  app::UnitsUseCases units{units_repo};
  app::WsOrgsUseCases ws_orgs{ws_orgs_repo};
  app::WsUnitsUseCases ws_units{ws_units_repo};
  app::ProductsUseCases products{products_repo};
};

using test::Op;

// A table with one row per call: the method's path, the scripted reply, the call with checks of
// its result, and a check of the request. Rows are grouped by the token they must carry. At the
// end the paths covered are compared with the services' own descriptors.
TEST_F(Catalogue, EveryOperationSendsItsRequestWithItsTokenAndMapsTheReply) {
  // For operations that answer only a text. Their rows give nullptr in place of a scripted reply
  // and expect the text "ok". DeleteAnalog also has nullptr, but its result is dropped.
  const auto ok = [](app::Task<std::string> task) { EXPECT_EQ(run(std::move(task)), "ok"); };

  app::Org org;
  org.inn = "7707083893";
  org.ogrn = "1027700132195";
  org.full_name = "Full";
  org.short_name = "Short";
  org.phones = Strings{"+7 495 000"};
  // Given in microseconds, so 1700000000'500000 is half a second past 1700000000. The request must
  // split it into 1700000000 seconds and 500000000 nanoseconds.
  org.registration_date = app::DateTime::local(1700000000'500000LL);
  // The branches and the source are filled in only to show that they are left out: the expected
  // create request has neither.
  org.branches = std::vector<app::OrgBranch>{{"773601002", "Branch", std::nullopt, std::nullopt}};
  org.source = "db";
  // The counterpart for the update: one date is removed and the other set, so the two requests
  // together show that each date is sent only when the record has it.
  app::Org dated_by_ogrn = org;
  dated_by_ogrn.registration_date.reset();
  // Minus 86400 million microseconds is one day before the epoch. It has to arrive as -86400
  // seconds without nanoseconds, which covers times before 1970.
  dated_by_ogrn.ogrn_date = app::DateTime::local(-86'400'000'000LL);
  dated_by_ogrn.branch_count = 2;
  // The date is set but does not appear in the expected text below, so creating or updating an
  // account sends only its four bank fields.
  const app::OrgBankAccount account_record{std::nullopt, "40702810000000000001", "Bank",
                                           "044525225",  "30101810400000000225", app::DateTime::local(1),
                                           std::nullopt};
  const char* account_text = R"(settlement_account: "40702810000000000001" bank_name: "Bank" bik: "044525225"
                                correspondent_account: "30101810400000000225")";
  // Here the organisation's inn and kpp are part of the record itself, while the account above
  // gets its inn as a separate argument.
  const app::WsBankAccountInput ws_account{"7707", "773601001", "40702810000000000001",
                                           "Bank", "044525225", "30101810400000000225"};
  const char* ws_account_text = R"(inn: "7707" kpp: "773601001" settlement_account: "40702810000000000001"
                                   bank_name: "Bank" bik: "044525225" correspondent_account: "30101810400000000225")";
  // The characters "[{}]", used as the content of the JSON imports and of the CSV import alike.
  // The client passes the bytes on unread, so it does not matter that they are not CSV.
  const std::vector<std::uint8_t> bytes = {'[', '{', '}', ']'};
  // The last text is empty and is missing from the expected request below, as an empty string is
  // not written to the message.
  const app::ProductTexts texts{"Болт", "Болт М8", "M8", "A-1", ""};
  // Reused by the create and the update of a product, which add the units or the id around it.
  const char* texts_text = R"(name: "Болт" full_name: "Болт М8" model: "M8" article: "A-1")";

  // The token is stated once per group, so a new row belongs in the group whose token its call
  // must carry.
  const std::vector<std::pair<Bearer, std::vector<Op>>> families = {
      {Bearer::kAccount,
       {
           {"/quenlo.OrgsService/Get",
            scripted<quenlo::OrgResponse>(
                R"(org { inn: "7707083893" kpp: "" short_name: "Short" branch_count: 0 source: "db" })"),
            [&] {
              const app::Org got = run(orgs.get_org("7707083893"));
              EXPECT_EQ(got.short_name, "Short");
              // The reply spells out an empty kpp and a branch count of 0. Both must come back as
              // missing values, so callers need to test for presence and not for "" or 0.
              EXPECT_FALSE(got.kpp);
              EXPECT_FALSE(got.branch_count);
              EXPECT_EQ(got.source, "db");
            },
            sent<quenlo::GetOrgRequest>(R"(inn: "7707083893")")},
           {"/quenlo.OrgsService/ListINNs", scripted<quenlo::ListINNsResponse>(R"(inns: "2" inns: "1")"),
            [&] {
              // The order "2", "1" is unsorted on purpose: the list has to keep the server's
              // order.
              EXPECT_EQ(run(orgs.list_inns()), (Strings{"2", "1"}));
            },
            sent<quenlo::ListINNsRequest>("")},
           {"/quenlo.OrgsService/List",
            scripted<quenlo::OrgsListResponse>(
                R"(orgs { inn: "1" } total: 41 page: 3 limit: 20 total_pages: 3)"),
            [&] {
              const auto page = run(orgs.list_orgs(3, "Рога"));
              EXPECT_EQ(page.items.size(), 1u);
              // 41 organisations at 20 a page make 3 pages, the last one holding a single entry,
              // which is why one item is scripted. All three numbers are compared in one go
              // through a tuple of references.
              EXPECT_EQ(std::tie(page.total, page.page, page.total_pages), std::make_tuple(41, 3, 3));
            },
            sent<quenlo::ListOrgsRequest>(R"(page: 3 limit: 20 search: "Рога")")},
           {"/quenlo.OrgsService/Search",
            scripted<quenlo::SearchOrgsResponse>(
                R"(orgs { inn: "1" source: "db" } orgs { inn: "2" source: "dadata" } total: 2 db_count: 1
                   dadata_count: 1)"),
            [&] {
              // Only the query and the status are passed, so page 1 and limit 20 in the expected
              // request are defaults. Each hit keeps its own source, so a caller can tell stored
              // records from outside ones.
              const auto found = run(orgs.search_orgs("ромашка", {"ACTIVE"}));
              ASSERT_EQ(found.items.size(), 2u);
              EXPECT_EQ(found.items[1].source, "dadata");
            },
            sent<quenlo::SearchOrgsRequest>(R"(query: "ромашка" page: 1 limit: 20 status: "ACTIVE")")},
           // The requisites go under the request's own numbering, without
           // branches or source; a date only when the record has it.
           {"/quenlo.OrgsService/Create", nullptr, [&] { ok(orgs.create_org(org)); },
            sent<quenlo::CreateOrgRequest>(R"(inn: "7707083893" ogrn: "1027700132195" full_name: "Full"
                                             short_name: "Short" phones: "+7 495 000"
                                             registration_date { seconds: 1700000000 nanos: 500000000 })")},
           {"/quenlo.OrgsService/Update", nullptr, [&] { ok(orgs.update_org(dated_by_ogrn)); },
            sent<quenlo::UpdateOrgRequest>(R"(inn: "7707083893" ogrn: "1027700132195" full_name: "Full"
                                             short_name: "Short" phones: "+7 495 000" branch_count: 2
                                             ogrn_date { seconds: -86400 })")},
           {"/quenlo.OrgsService/Delete", nullptr, [&] { ok(orgs.delete_org("7707")); },
            sent<quenlo::DeleteOrgRequest>(R"(inn: "7707")")},
           // A batch answering nothing done with an expired-looking text is
           // a result here, not a reason to renew the token.
           {"/quenlo.OrgsService/DeleteBatch",
            scripted<quenlo::DeleteOrgBatchResponse>(R"(deleted: 0 errors: "token expired")"),
            [&] {
              // The zero count and the error text are both handed over unchanged, so the caller
              // has to look at the errors: the call itself does not fail.
              EXPECT_EQ(run(orgs.delete_org_batch({"1", "2"})), (app::BatchResult{0, {"token expired"}}));
            },
            sent<quenlo::DeleteOrgBatchRequest>(R"(inns: "1" inns: "2")")},
           {"/quenlo.OrgsService/ListBranches",
            scripted<quenlo::ListBranchesResponse>(
                R"(branches { kpp: "773601002" address_full: "" } total: 1 page: 1 limit: 20 total_pages: 1)"),
            [&] {
              // Called with the inn alone, so the request shows the defaults of page 1 and limit
              // 20.
              const auto page = run(orgs.list_branches("7707"));
              ASSERT_EQ(page.items.size(), 1u);
              EXPECT_EQ(page.items[0].kpp, "773601002");
              // An empty address in the reply is treated as no address.
              EXPECT_FALSE(page.items[0].address_full);
            },
            sent<quenlo::ListBranchesRequest>(R"(inn: "7707" page: 1 limit: 20)")},
           {"/quenlo.OrgsService/CreateBranch", nullptr,
            [&] {
              // The branch comes first and the inn second, unlike the delete, which starts with
              // the inn. The date set here is absent from the expected request, so it is not sent.
              ok(orgs.create_branch({"773601002", std::nullopt, app::DateTime::local(5), std::nullopt},
                                    "7707"));
            },
            sent<quenlo::CreateBranchRequest>(R"(inn: "7707" branch { kpp: "773601002" })")},
           {"/quenlo.OrgsService/UpdateBranch", nullptr,
            [&] {
              // With an address given the field is sent, whereas the create above had none and
              // left it out.
              ok(orgs.update_branch({"773601002", "New", std::nullopt, std::nullopt}, "7707"));
            },
            sent<quenlo::UpdateBranchRequest>(
                R"(inn: "7707" branch { kpp: "773601002" address_full: "New" })")},
           {"/quenlo.OrgsService/DeleteBranch", nullptr, [&] { ok(orgs.delete_branch("7707", "773601002")); },
            sent<quenlo::DeleteBranchRequest>(R"(inn: "7707" kpp: "773601002")")},
           {"/quenlo.OrgsService/ListBankAccounts",
            scripted<quenlo::ListBankAccountsResponse>(
                R"(bank_accounts { bik: "044525225" } total: 7 page: 2 limit: 5 total_pages: 2)"),
            [&] {
              // The paging options are named, so limit and page cannot be mixed up. 7 accounts at
              // 5 a page make the 2 pages of the reply.
              const auto page =
                  run(orgs.list_bank_accounts("7707", {.page = 2, .limit = 5, .search = "Сбер"}));
              ASSERT_EQ(page.items.size(), 1u);
              EXPECT_EQ(page.items[0].bik, "044525225");
              EXPECT_EQ(std::tie(page.total, page.page, page.total_pages), std::make_tuple(7, 2, 2));
            },
            sent<quenlo::ListBankAccountsRequest>(R"(inn: "7707" page: 2 limit: 5 search: "Сбер")")},
           {"/quenlo.OrgsService/CreateBankAccount", nullptr,
            [&] { ok(orgs.create_bank_account(account_record, "7707")); },
            sent<quenlo::CreateBankAccountRequest>(std::string(R"(inn: "7707" bank_account { )") +
                                                   account_text + "}")},
           {"/quenlo.OrgsService/UpdateBankAccount", nullptr,
            [&] { ok(orgs.update_bank_account(account_record, "7707")); },
            sent<quenlo::UpdateBankAccountRequest>(std::string(R"(inn: "7707" bank_account { )") +
                                                   account_text + "}")},
           {"/quenlo.OrgsService/DeleteBankAccount", nullptr,
            [&] { ok(orgs.delete_bank_account("7707", "40702810000000000001")); },
            sent<quenlo::DeleteBankAccountRequest>(
                R"(inn: "7707" settlement_account: "40702810000000000001")")},
           {"/quenlo.OrgsService/GetPhones",
            scripted<quenlo::GetPhonesResponse>(R"(phones: "a" phones: "b")"),
            [&] {
              // Phones are plain strings in the reply's order. They have no id of their own, which
              // is why the update further down names a phone by its old text.
              EXPECT_EQ(run(orgs.get_phones("7707")), (Strings{"a", "b"}));
            },
            sent<quenlo::GetPhonesRequest>(R"(inn: "7707")")},
           {"/quenlo.OrgsService/CreatePhone", nullptr, [&] { ok(orgs.create_phone("7707", "+7 1")); },
            sent<quenlo::CreatePhoneRequest>(R"(inn: "7707" phone: "+7 1")")},
           {"/quenlo.OrgsService/UpdatePhone", nullptr,
            [&] { ok(orgs.update_phone("7707", "+7 1", "+7 2")); },
            sent<quenlo::UpdatePhoneRequest>(R"(inn: "7707" old_phone: "+7 1" new_phone: "+7 2")")},
           {"/quenlo.OrgsService/DeletePhone", nullptr, [&] { ok(orgs.delete_phone("7707", "+7 2")); },
            sent<quenlo::DeletePhoneRequest>(R"(inn: "7707" phone: "+7 2")")},
           {"/quenlo.OrgsService/GetEmails", scripted<quenlo::GetEmailsResponse>(R"(emails: "a@b.ru")"),
            [&] { EXPECT_EQ(run(orgs.get_emails("7707")), (Strings{"a@b.ru"})); },
            sent<quenlo::GetEmailsRequest>(R"(inn: "7707")")},
           {"/quenlo.OrgsService/CreateEmail", nullptr, [&] { ok(orgs.create_email("7707", "a@b.ru")); },
            sent<quenlo::CreateEmailRequest>(R"(inn: "7707" email: "a@b.ru")")},
           {"/quenlo.OrgsService/UpdateEmail", nullptr,
            [&] { ok(orgs.update_email("7707", "a@b.ru", "c@d.ru")); },
            sent<quenlo::UpdateEmailRequest>(R"(inn: "7707" old_email: "a@b.ru" new_email: "c@d.ru")")},
           {"/quenlo.OrgsService/DeleteEmail", nullptr, [&] { ok(orgs.delete_email("7707", "c@d.ru")); },
            sent<quenlo::DeleteEmailRequest>(R"(inn: "7707" email: "c@d.ru")")},
           {"/quenlo.OrgsService/FetchCreate", nullptr, [&] { ok(orgs.fetch_create("7707")); },
            sent<quenlo::FetchCreateRequest>(R"(inn: "7707")")},
           {"/quenlo.OrgsService/FetchUpdate", nullptr, [&] { ok(orgs.fetch_update("7707")); },
            sent<quenlo::FetchUpdateRequest>(R"(inn: "7707")")},
           {"/quenlo.OrgsService/FetchUpdateBatch",
            scripted<quenlo::FetchUpdateBatchResponse>(R"(updated: 0 errors: "e1" errors: "e2")"),
            [&] {
              // The result type differs from that of the other batches because the reply counts
              // updates, but the rule is the same: zero updated with two errors is a result, not a
              // failure.
              EXPECT_EQ(run(orgs.fetch_update_batch({"1", "2"})),
                        (app::FetchUpdateBatchResult{0, {"e1", "e2"}}));
            },
            sent<quenlo::FetchUpdateBatchRequest>(R"(inns: "1" inns: "2")")},

           {"/quenlo.UnitsService/ListID", scripted<quenlo::ListUnitIDResponse>(R"(ids: 1 ids: 2 ids: 300)"),
            [&] {
              // The ids are compared as 32-bit integers. 300 does not fit in one byte and so is
              // not a trivial value for the encoding.
              EXPECT_EQ(run(units.list_unit_ids()), (std::vector<std::int32_t>{1, 2, 300}));
            },
            sent<quenlo::ListUnitIDRequest>("")},
           {"/quenlo.UnitsService/List",
            scripted<quenlo::UnitsListResponse>(
                R"(units { id: 5 name: "Штуки" units { base { name: "шт" to_base: "1" } precision: 3 } }
                   total: 1 page: 1 limit: 20 total_pages: 1)"),
            [&] {
              // The limit comes first and the page second, the reverse of list_orgs, which starts
              // with the page.
              const auto page = run(units.list_units(20, 1));
              ASSERT_EQ(page.items.size(), 1u);
              // The factor stays text here as well, so "1" is compared as a string.
              EXPECT_EQ(page.items[0].units.base.to_base, "1");
              EXPECT_EQ(page.items[0].units.precision, 3);
              EXPECT_EQ(page.limit, 20);
            },
            sent<quenlo::ListUnitsRequest>(R"(page: 1 limit: 20)")},
           {"/quenlo.UnitsService/GetBatch",
            scripted<quenlo::GetUnitBatchResponse>(R"(units { id: 2 } units { id: 1 })"),
            [&] {
              // Three ids are asked for and two units come back in another order. The result
              // follows the reply and adds nothing for the id that is missing, so callers must
              // match units by id and not by position.
              const auto got = run(units.get_unit_batch({1, 2, 300}));
              ASSERT_EQ(got.size(), 2u);
              // The request of this row is checked byte by byte. The ids 1 and 2 take one byte
              // each and 300 takes two, which gives the packed length of 4.
              EXPECT_EQ(got[0].id, 2);
            },
            [](const test::CapturedCall& call) {
              // Packed: field 1, length 4, then the three varints.
              EXPECT_EQ(call.request_bytes, std::string("\x0a\x04\x01\x02\xac\x02", 6));
            }},
           {"/quenlo.UnitsService/Create",
            scripted<quenlo::UnitResponse>(R"(unit { id: 9 name: "Коробки" })"),
            [&] {
              // The global create answers with the whole unit, while the workspace create further
              // down answers only a text.
              const app::Unit created = run(units.create_unit("Коробки", boxes()));
              EXPECT_EQ(created.id, 9);
              // The reply has no creation time, so the field has to stay empty and not become the
              // epoch.
              EXPECT_FALSE(created.created_at);
            },
            sent<quenlo::CreateUnitRequest>(std::string(R"(name: "Коробки" units { )") + kBoxesText + "}")},
           {"/quenlo.UnitsService/CreateJSON", nullptr,
            [&] { ok(units.create_units_json(app::SharedBytes::copy_of(bytes))); },
            sent<quenlo::CreateUnitJSONRequest>(R"(data: "[{}]")")},
           {"/quenlo.UnitsService/Update", nullptr, [&] { ok(units.update_unit(9, "Коробки", boxes())); },
            sent<quenlo::UpdateUnitRequest>(std::string(R"(id: 9 name: "Коробки" units { )") + kBoxesText +
                                            "}")},
           {"/quenlo.UnitsService/Delete", nullptr, [&] { ok(units.delete_unit(9)); },
            sent<quenlo::DeleteUnitRequest>("id: 9")},
           {"/quenlo.UnitsService/DeleteBatch",
            scripted<quenlo::DeleteUnitBatchResponse>(R"(deleted: 1 errors: "unit 3 is in use")"),
            [&] {
              // One of two units was deleted. The count and the reason for the other are both
              // kept.
              EXPECT_EQ(run(units.delete_unit_batch({2, 3})), (app::BatchResult{1, {"unit 3 is in use"}}));
            },
            sent<quenlo::DeleteUnitBatchRequest>("ids: 2 ids: 3")},
       }},
      {Bearer::kWorkspace,
       {
           {"/quenlo.WsOrgsService/List",
            scripted<quenlo::ListWsOrgsResponse>(R"(orgs { inn: "1" alias: "A" } total: 21 page: 2 limit: 20
                                                           total_pages: 2)"),
            [&] {
              const auto page = run(ws_orgs.list_ws_orgs(2, "Рога"));
              ASSERT_EQ(page.items.size(), 1u);
              // 21 entries at 20 a page put a single one on page 2, in line with the one
              // organisation scripted.
              EXPECT_EQ(std::tie(page.total, page.page, page.total_pages), std::make_tuple(21, 2, 2));
            },
            sent<quenlo::ListWsOrgsRequest>(R"(page: 2 limit: 20 search: "Рога")")},
           {"/quenlo.WsOrgsService/Get",
            scripted<quenlo::WsOrgResponse>(R"(org { inn: "7707" phones: "p1" phones: "p2" })"),
            [&] {
              // A repeated field must be mapped whole and in order; two values are needed to show
              // that.
              EXPECT_EQ(run(ws_orgs.get_ws_org("7707")).phones, (Strings{"p1", "p2"}));
            },
            sent<quenlo::GetWsOrgRequest>(R"(inn: "7707")")},
           {"/quenlo.WsOrgsService/CopyGlobal",
            scripted<quenlo::WsOrgResponse>(R"(org { id: "copy-1" workspace_id: "ws-1" inn: "7707"
                                                             full_name: "Copy" is_own: true })"),
            [&] {
              const app::WsOrg copy = run(ws_orgs.copy_global_org("7707"));
              EXPECT_EQ(copy.full_name, "Copy");
              // The copy has no branches in the reply, and the result says so with an empty
              // optional, not with an empty list.
              EXPECT_FALSE(copy.branches);
            },
            sent<quenlo::CopyGlobalOrgRequest>(R"(inn: "7707")")},
           // The eight requisites and the own fields as given (none here).
           {"/quenlo.WsOrgsService/Update", nullptr,
            [&] { ok(ws_orgs.update_ws_org({.inn = "7707", .full_name = "F", .actual_address = "Addr"})); },
            sent<quenlo::UpdateWsOrgRequest>(R"(inn: "7707" full_name: "F" actual_address: "Addr")")},
           {"/quenlo.WsOrgsService/Delete", nullptr, [&] { ok(ws_orgs.delete_ws_org("7707")); },
            sent<quenlo::DeleteWsOrgRequest>(R"(inn: "7707")")},
           {"/quenlo.WsOrgsService/DeleteBatch",
            scripted<quenlo::DeleteWsOrgBatchResponse>(R"(deleted: 2 errors: "3 is used")"),
            [&] {
              // Two deleted plus one error account for the three numbers sent.
              EXPECT_EQ(run(ws_orgs.delete_ws_org_batch({"1", "2", "3"})),
                        (app::BatchResult{2, {"3 is used"}}));
            },
            sent<quenlo::DeleteWsOrgBatchRequest>(R"(inns: "1" inns: "2" inns: "3")")},
           {"/quenlo.WsOrgsService/ListBranches",
            scripted<quenlo::ListWsBranchesResponse>(R"(branches { kpp: "1" } total: 1 page: 1 limit: 20
                                                               total_pages: 1)"),
            [&] {
              const auto page = run(ws_orgs.list_ws_branches("7707"));
              ASSERT_EQ(page.items.size(), 1u);
              // The limit is read from the reply; the request got the same 20 as a default, since
              // only the inn was passed.
              EXPECT_EQ(page.limit, 20);
            },
            sent<quenlo::ListWsBranchesRequest>(R"(inn: "7707" page: 1 limit: 20)")},
           {"/quenlo.WsOrgsService/CreateBranch", nullptr,
            [&] { ok(ws_orgs.create_ws_branch("7707", "773601002", "")); },
            sent<quenlo::CreateWsBranchRequest>(R"(inn: "7707" kpp: "773601002")")},
           {"/quenlo.WsOrgsService/UpdateBranch", nullptr,
            [&] { ok(ws_orgs.update_ws_branch("7707", "773601002", "New")); },
            sent<quenlo::UpdateWsBranchRequest>(R"(inn: "7707" kpp: "773601002" address_full: "New")")},
           {"/quenlo.WsOrgsService/DeleteBranch", nullptr,
            [&] { ok(ws_orgs.delete_ws_branch("7707", "773601002")); },
            sent<quenlo::DeleteWsBranchRequest>(R"(inn: "7707" kpp: "773601002")")},
           {"/quenlo.WsOrgsService/ListBankAccounts",
            scripted<quenlo::ListWsBankAccountsResponse>(R"(bank_accounts { bank_name: "Bank" } total: 1
                                                                   page: 3 limit: 10 total_pages: 3)"),
            [&] {
              // No search is given, and the expected request has no search field, unlike the
              // account listing of the global organisations.
              const auto page = run(ws_orgs.list_ws_bank_accounts("7707", {.page = 3, .limit = 10}));
              ASSERT_EQ(page.items.size(), 1u);
              EXPECT_EQ(page.items[0].bank_name, "Bank");
              // Page 3 and limit 10 differ from the defaults, so the check would notice if the
              // options were ignored.
              EXPECT_EQ(std::tie(page.page, page.limit), std::make_tuple(3, 10));
            },
            sent<quenlo::ListWsBankAccountsRequest>(R"(inn: "7707" page: 3 limit: 10)")},
           {"/quenlo.WsOrgsService/CreateBankAccount", nullptr,
            [&] { ok(ws_orgs.create_ws_bank_account(ws_account)); },
            sent<quenlo::CreateWsBankAccountRequest>(ws_account_text)},
           {"/quenlo.WsOrgsService/UpdateBankAccount", nullptr,
            [&] { ok(ws_orgs.update_ws_bank_account(ws_account)); },
            sent<quenlo::UpdateWsBankAccountRequest>(ws_account_text)},
           {"/quenlo.WsOrgsService/DeleteBankAccount", nullptr,
            [&] { ok(ws_orgs.delete_ws_bank_account("7707", "40702810000000000001")); },
            sent<quenlo::DeleteWsBankAccountRequest>(
                R"(inn: "7707" settlement_account: "40702810000000000001")")},
           {"/quenlo.WsOrgsService/GetPhones", scripted<quenlo::GetWsPhonesResponse>(R"(phones: "p")"),
            [&] { EXPECT_EQ(run(ws_orgs.get_ws_phones("7707")), (Strings{"p"})); },
            sent<quenlo::GetWsPhonesRequest>(R"(inn: "7707")")},
           {"/quenlo.WsOrgsService/CreatePhone", nullptr, [&] { ok(ws_orgs.create_ws_phone("7707", "p")); },
            sent<quenlo::CreateWsPhoneRequest>(R"(inn: "7707" phone: "p")")},
           {"/quenlo.WsOrgsService/UpdatePhone", nullptr,
            [&] { ok(ws_orgs.update_ws_phone("7707", "p", "q")); },
            sent<quenlo::UpdateWsPhoneRequest>(R"(inn: "7707" old_phone: "p" new_phone: "q")")},
           {"/quenlo.WsOrgsService/DeletePhone", nullptr, [&] { ok(ws_orgs.delete_ws_phone("7707", "q")); },
            sent<quenlo::DeleteWsPhoneRequest>(R"(inn: "7707" phone: "q")")},
           {"/quenlo.WsOrgsService/GetEmails", scripted<quenlo::GetWsEmailsResponse>(R"(emails: "e")"),
            [&] { EXPECT_EQ(run(ws_orgs.get_ws_emails("7707")), (Strings{"e"})); },
            sent<quenlo::GetWsEmailsRequest>(R"(inn: "7707")")},
           {"/quenlo.WsOrgsService/CreateEmail", nullptr, [&] { ok(ws_orgs.create_ws_email("7707", "e")); },
            sent<quenlo::CreateWsEmailRequest>(R"(inn: "7707" email: "e")")},
           {"/quenlo.WsOrgsService/UpdateEmail", nullptr,
            [&] { ok(ws_orgs.update_ws_email("7707", "e", "f")); },
            sent<quenlo::UpdateWsEmailRequest>(R"(inn: "7707" old_email: "e" new_email: "f")")},
           {"/quenlo.WsOrgsService/DeleteEmail", nullptr, [&] { ok(ws_orgs.delete_ws_email("7707", "f")); },
            sent<quenlo::DeleteWsEmailRequest>(R"(inn: "7707" email: "f")")},

           {"/quenlo.WsUnitsService/List",
            scripted<quenlo::ListWsUnitsResponse>(R"(units { id: 4 workspace_id: "ws-1" source_id: 5 }
                                                            total: 1 page: 1 limit: 20 total_pages: 1)"),
            [&] {
              // The limit comes first here too, as in list_units.
              const auto page = run(ws_units.list_ws_units(20, 1));
              ASSERT_EQ(page.items.size(), 1u);
              // The unit has its own id 4 and a source id 5. The values differ so that a mix-up of
              // the two would show.
              EXPECT_EQ(page.items[0].source_id, 5);
              EXPECT_EQ(page.items[0].workspace_id, "ws-1");
            },
            sent<quenlo::ListWsUnitsRequest>("page: 1 limit: 20")},
           {"/quenlo.WsUnitsService/ListID", scripted<quenlo::ListWsUnitIDResponse>("ids: 4 ids: 3"),
            [&] {
              // Unsorted on purpose, to show that the server's order is kept.
              EXPECT_EQ(run(ws_units.list_ws_unit_ids()), (std::vector<std::int32_t>{4, 3}));
            },
            sent<quenlo::ListWsUnitIDRequest>("")},
           {"/quenlo.WsUnitsService/GetBatch", scripted<quenlo::GetWsUnitBatchResponse>("units { id: 4 }"),
            [&] {
              // An empty list of ids is not short-circuited: the request is sent, with nothing in
              // it, and whatever the server answers is returned.
              const auto got = run(ws_units.get_ws_unit_batch({}));
              ASSERT_EQ(got.size(), 1u);
              // Without a source id in the reply the optional is empty, so it is not confused with
              // an id of 0.
              EXPECT_FALSE(got[0].source_id);
            },
            sent<quenlo::GetWsUnitBatchRequest>("")},
           {"/quenlo.WsUnitsService/Create", nullptr,
            [&] { ok(ws_units.create_ws_unit("Коробки", boxes())); },
            sent<quenlo::CreateWsUnitRequest>(std::string(R"(name: "Коробки" units { )") + kBoxesText + "}")},
           {"/quenlo.WsUnitsService/CreateJSON", nullptr,
            [&] { ok(ws_units.create_ws_unit_json(app::SharedBytes::copy_of(bytes))); },
            sent<quenlo::CreateWsUnitJSONRequest>(R"(data: "[{}]")")},
           {"/quenlo.WsUnitsService/Update", nullptr,
            [&] { ok(ws_units.update_ws_unit(4, "Коробки", boxes())); },
            sent<quenlo::UpdateWsUnitRequest>(std::string(R"(id: 4 name: "Коробки" units { )") + kBoxesText +
                                              "}")},
           {"/quenlo.WsUnitsService/Delete", nullptr, [&] { ok(ws_units.delete_ws_unit(4)); },
            sent<quenlo::DeleteWsUnitRequest>("id: 4")},
           {"/quenlo.WsUnitsService/DeleteBatch",
            scripted<quenlo::DeleteWsUnitBatchResponse>(R"(deleted: 0 errors: "a" errors: "b")"),
            [&] {
              // Nothing was deleted and there are two errors, still an ordinary result for the
              // caller to read.
              EXPECT_EQ(run(ws_units.delete_ws_unit_batch({3, 4})), (app::BatchResult{0, {"a", "b"}}));
            },
            sent<quenlo::DeleteWsUnitBatchRequest>("ids: 3 ids: 4")},

           {"/quenlo.WsProductsService/List",
            scripted<quenlo::ListProductsResponse>(R"(products { id: "p1" is_active: true } total: 1 page: 2
                                                             limit: 20 total_pages: 1)"),
            [&] {
              // The order is limit, page, search, active only. The limit 20 and the page 2 differ,
              // so an exchange would fail both the request and the reply check.
              const auto page = run(products.list_products(20, 2, "болт", true));
              ASSERT_EQ(page.items.size(), 1u);
              EXPECT_TRUE(page.items[0].is_active);
              EXPECT_EQ(std::tie(page.page, page.limit, page.total), std::make_tuple(2, 20, 1));
            },
            sent<quenlo::ListProductsRequest>(R"(page: 2 limit: 20 search: "болт" only_active: true)")},
           {"/quenlo.WsProductsService/ListIDs",
            scripted<quenlo::UUIDArrayResponse>(R"(ids: "p2" ids: "p1")"),
            [&] {
              // Product ids are strings, unlike the numeric ids of units.
              EXPECT_EQ(run(products.list_product_ids()), (Strings{"p2", "p1"}));
            },
            sent<quenlo::ListProductIDsRequest>("")},
           {"/quenlo.WsProductsService/Get",
            scripted<quenlo::ProductResponse>(
                R"(product { id: "p1" name: "Болт" full_name: "" manufacturer { inn: "7707" short_name: "M" } })"),
            [&] {
              const app::Product got = run(products.get_product("p1"));
              // The units are missing from the reply and the full name is an empty string. Both
              // must read as no value, while the nested manufacturer is present and mapped.
              EXPECT_FALSE(got.units);
              EXPECT_FALSE(got.full_name);
              ASSERT_TRUE(got.manufacturer);
              EXPECT_EQ(got.manufacturer->short_name, "M");
            },
            sent<quenlo::GetProductRequest>(R"(id: "p1")")},
           {"/quenlo.WsProductsService/GetBatch",
            scripted<quenlo::GetProductBatchResponse>(R"(products { id: "p2" } products { id: "p1" })"),
            [&] {
              const auto got = run(products.get_product_batch({"p1", "p2"}));
              ASSERT_EQ(got.size(), 2u);
              // The ids were sent as "p1", "p2" and answered the other way round. The result keeps
              // the reply's order.
              EXPECT_EQ(got[0].id, "p2");
            },
            sent<quenlo::GetProductBatchRequest>(R"(ids: "p1" ids: "p2")")},
           {"/quenlo.WsProductsService/Create", scripted<quenlo::CreateProductResponse>(R"(id: "new-1")"),
            [&] { EXPECT_EQ(run(products.create_product(texts, boxes())), "new-1"); },
            sent<quenlo::CreateProductRequest>(std::string(texts_text) + " units { " + kBoxesText + "}")},
           {"/quenlo.WsProductsService/CreateCSV",
            scripted<quenlo::ProductBatchResponse>(R"(count: 2 errors: "line 3")"),
            [&] {
              // The reply reports two rows and an error for one line. Since the error does not
              // speak of an expired token, the batch is returned as it is; the last test covers
              // the case that renews the sign-in.
              EXPECT_EQ(run(products.create_product_csv(bytes)), (app::BatchResult{2, {"line 3"}}));
            },
            sent<quenlo::CreateProductCSVRequest>(R"(data: "[{}]")")},
           {"/quenlo.WsProductsService/Update", nullptr, [&] { ok(products.update_product("p1", texts)); },
            sent<quenlo::UpdateProductRequest>(std::string(R"(id: "p1" )") + texts_text)},
           {"/quenlo.WsProductsService/UpdateUnits", nullptr,
            [&] { ok(products.update_product_units("p1", boxes())); },
            sent<quenlo::UpdateProductUnitsRequest>(std::string(R"(id: "p1" units { )") + kBoxesText + "}")},
           {"/quenlo.WsProductsService/SetActive", nullptr, [&] { ok(products.activate_product("p1")); },
            sent<quenlo::SetActiveProductRequest>(R"(id: "p1" active: true)")},
           {"/quenlo.WsProductsService/SetActive", nullptr, [&] { ok(products.deactivate_product("p1")); },
            sent<quenlo::SetActiveProductRequest>(R"(id: "p1")")},
           {"/quenlo.WsProductsService/SetActiveBatch",
            scripted<quenlo::ProductBatchResponse>(R"(count: 1 errors: "p2")"),
            [&] {
              // Activating and deactivating use the same method and differ only in the flag, so
              // the method has two rows here. The set of covered paths counts it once.
              EXPECT_EQ(run(products.activate_product_batch({"p1", "p2"})), (app::BatchResult{1, {"p2"}}));
            },
            sent<quenlo::SetActiveBatchProductRequest>(R"(ids: "p1" ids: "p2" active: true)")},
           {"/quenlo.WsProductsService/SetActiveBatch", scripted<quenlo::ProductBatchResponse>("count: 2"),
            [&] {
              // The expected request has no flag at all, because false is the default and is not
              // written. An empty error list has to map to an empty vector.
              EXPECT_EQ(run(products.deactivate_product_batch({"p1", "p2"})), (app::BatchResult{2, {}}));
            },
            sent<quenlo::SetActiveBatchProductRequest>(R"(ids: "p1" ids: "p2")")},
           {"/quenlo.WsProductsService/Delete", nullptr, [&] { ok(products.delete_product("p1")); },
            sent<quenlo::DeleteProductRequest>(R"(id: "p1")")},
           {"/quenlo.WsProductsService/DeleteBatch",
            scripted<quenlo::ProductBatchResponse>(R"(count: 3 errors: "p4" errors: "p5")"),
            [&] {
              // Five ids go out, three are counted and two are explained, so nothing is lost
              // between the request and the result.
              EXPECT_EQ(run(products.delete_product_batch({"p1", "p2", "p3", "p4", "p5"})),
                        (app::BatchResult{3, {"p4", "p5"}}));
            },
            sent<quenlo::UUIDArrayRequest>(R"(ids: "p1" ids: "p2" ids: "p3" ids: "p4" ids: "p5")")},
           {"/quenlo.WsProductsService/CreateAnalog",
            scripted<quenlo::ProductAnalogResponse>(
                R"(analog { id: "l1" product_id: "p1" analog_product_id: "p2" ratio: "0.5" note: ""
                            created_at { seconds: 9 } inverted: true })"),
            [&] {
              // The fourth value makes the link work in both directions and is sent as
              // is_bidirectional. The note is not given and must not appear in the request.
              const app::ProductAnalog link =
                  run(products.create_analog({"p1", "p2", "0.5", true, std::nullopt}));
              EXPECT_EQ(link.ratio, "0.5");
              // An empty note in the reply is treated as none, just like a note that was never
              // given.
              EXPECT_FALSE(link.note);
              EXPECT_TRUE(link.inverted);
            },
            sent<quenlo::CreateProductAnalogRequest>(
                R"(product_id: "p1" analog_product_id: "p2" ratio: "0.5" is_bidirectional: true)")},
           {"/quenlo.WsProductsService/ListAnalogs",
            scripted<quenlo::ListProductAnalogsResponse>(R"(analogs { id: "l2" } analogs { id: "l1" })"),
            [&] {
              // Analogs are listed by the product's id, while a link is deleted by its own id, as
              // the next row shows.
              const auto links = run(products.list_analogs("p1"));
              ASSERT_EQ(links.size(), 2u);
              EXPECT_EQ(links[0].id, "l2");
            },
            sent<quenlo::ListProductAnalogsRequest>(R"(product_id: "p1")")},
           {"/quenlo.WsProductsService/DeleteAnalog", nullptr, [&] { run(products.delete_analog("l1")); },
            sent<quenlo::DeleteProductAnalogRequest>(R"(id: "l1")")},
       }},
  };

  // The default deadline everywhere: neither the mail (45 s) nor the file one.
  std::set<std::string> covered;
  std::set<std::string> methods;
  // Each group is run with its header value, and the paths it covered are collected. Being a set,
  // the collection ignores the second row for SetActive and for SetActiveBatch.
  for (const auto& [bearer_kind, ops] : families) covered.merge(run_table(ops, bearer(bearer_kind)));
  for (const char* service : {"quenlo.OrgsService", "quenlo.UnitsService", "quenlo.WsOrgsService",
                              "quenlo.WsUnitsService", "quenlo.WsProductsService"}) {
    // The names come from the protobuf descriptors and not from a list kept by hand, so a method
    // added to one of these services shows up here by itself.
    methods.merge(test::methods_of(service));
  }
  // Works both ways: a service method without a row fails, and so does a row whose path is not in
  // the services.
  EXPECT_EQ(covered, methods);
  // The sum is 80, one term per service in the order of the list above. It also protects the
  // comparison itself, which two empty sets would pass.
  EXPECT_EQ(methods.size(), 27u + 8 + 22 + 8 + 15);
}

// Goes through three behaviours without a workspace token: repositories that refuse, the workspace
// organisations that use the account token instead, and the client itself, where the fallback
// differs by method.
TEST_F(Catalogue, WorkspaceFamiliesNeedTheWorkspaceTokenWhileWorkspaceOrganisationsFallBack) {
  ws_tokens.clear();
  // Reads and writes of both families, among them the CSV import, which has special handling for
  // lapsed sign-ins and must still refuse when there is no token at all.
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { run(products.get_product("p1")); },
           [&] { run(products.create_product_csv({'a'})); },
           [&] { run(ws_units.list_ws_units(20, 1)); },
           [&] { run(ws_units.delete_ws_unit(4)); },
       }) {
    try {
      attempt();
      ADD_FAILURE() << "no failure";
    } catch (const app::SessionStateError& e) {
      // One side is made a std::string so that the texts are compared and not the addresses of two
      // character pointers.
      EXPECT_EQ(e.what(), std::string(app::kWorkspaceUnauthorizedMessage));
    }
  }
  // The refusal comes before the network: none of the four attempts reached the server.
  EXPECT_EQ(server.call_count(), 0u);

  // The workspace organisations need only the account; outside a workspace
  // the call carries the account token.
  reply<quenlo::WsOrgResponse>("/quenlo.WsOrgsService/Get", R"(org { inn: "7707" })");
  EXPECT_EQ(run(ws_orgs.get_ws_org("7707")).inn, "7707");
  // The account is still signed in, so the header falls back to its token where the table test saw
  // the workspace's.
  EXPECT_EQ(server.last_call().authorization(), bearer(Bearer::kAccount));

  // Below the repositories: a single workspace-unit delete never falls back
  // to the account token, the other workspace-unit calls do.
  EXPECT_THROW(run(authorized.delete_ws_unit("", 4)), app::SessionStateError);
  // Still the one call made by get_ws_org, so the refused delete was not sent.
  EXPECT_EQ(server.call_count(), 1u);
  reply<quenlo::ListWsUnitsResponse>("/quenlo.WsUnitsService/List", "total: 0");
  // The empty first argument is the token. The same empty token that made the delete fail is
  // replaced by the account's here, so the repository's own check is what keeps such a listing
  // from going out under the account.
  run(authorized.list_ws_units("", 20, 1, std::nullopt));
  EXPECT_EQ(server.last_call().authorization(), bearer(Bearer::kAccount));
}

// The account is needed by the global families and by the workspace organisations, so all three
// must refuse once it is gone, each with the account's message and not the workspace's.
TEST_F(Catalogue, WithoutAnAccountSessionNothingIsSent) {
  // Clearing the account store is a task and has to be run, unlike the plain clear() of the
  // workspace store in the test above.
  run(tokens.clear());
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { run(orgs.list_orgs(1)); },
           [&] { run(units.delete_unit_batch({1})); },
           [&] { run(ws_orgs.list_ws_orgs(1)); },
       }) {
    try {
      attempt();
      ADD_FAILURE() << "no failure";
    } catch (const app::SessionStateError& e) {
      // Compared as text for the same reason as above; the constant differs from the workspace
      // one, so this also shows which session was found missing.
      EXPECT_EQ(e.what(), std::string(app::kUnauthorizedMessage));
    }
  }
  // An empty token given straight to the gRPC client fails there.
  try {
    // Bypasses the repositories and the refreshing layer. The plain client reports a missing token
    // as an ApiException with status 401, not as a session error, so callers at this level need a
    // different handler.
    run(api.client().get_org("", "7707"));
    ADD_FAILURE() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.http_status, 401);
  }
  // Covers the direct call as well: the 401 was produced by the client and did not come from the
  // server.
  EXPECT_EQ(server.call_count(), 0u);
}

// A batch can succeed as a call and still report an expired token among its errors. The CSV import
// treats that as a lapsed sign-in, renews the workspace token and sends the file again; the delete
// batch shown for comparison does not.
TEST_F(Catalogue, OnlyTheCsvImportRenewsALapsedSignInReportedInItsBatch) {
  // Has its own label so that it differs from the first workspace token; the header check below
  // can then tell the two attempts apart.
  const std::string fresh = token_expiring_in(3600, "ws-fresh");
  const char* csv = "/quenlo.WsProductsService/CreateCSV";
  reply<quenlo::ProductBatchResponse>(csv, R"(count: 0 errors: "token expired")");
  // The renewal of a workspace token goes through this method, which answers with a new access and
  // refresh token.
  reply<quenlo::TokenPairResponse>(kConnect,
                                   "access_token: \"" + fresh + "\" refresh_token: \"ws-refresh-2\"");
  // Swaps the scripted reply at the moment the new pair is saved, which lies between the two
  // attempts. Without it the repeated call would get the expired answer again.
  on_save_ws = [&] { reply<quenlo::ProductBatchResponse>(csv, "count: 5"); };

  // The caller sees only the outcome of the second attempt; the first answer with its error is not
  // merged into it.
  EXPECT_EQ(run(products.create_product_csv({'n', 'a', 'm', 'e'})), (app::BatchResult{5, {}}));
  // Exactly two calls in this order: the old token first, then the fresh one. A third entry would
  // mean that the import was repeated more than once.
  EXPECT_EQ(bearers_of(csv), (Strings{"Bearer " + workspace, "Bearer " + fresh}));
  EXPECT_EQ(calls_to(kConnect), 1u);
  // The last recorded call is the repeated import. It has to carry the whole file again, so the
  // bytes must outlive the first attempt.
  EXPECT_EQ(server.calls().back().request<quenlo::CreateProductCSVRequest>().data(), "name");

  // The other product batches hand the same answer to their caller.
  const char* remove = "/quenlo.WsProductsService/DeleteBatch";
  // The same answer as the one that set off the renewal above, so the different outcome is due to
  // the method alone.
  reply<quenlo::ProductBatchResponse>(remove, R"(count: 0 errors: "token expired")");
  EXPECT_EQ(run(products.delete_product_batch({"p1"})), (app::BatchResult{0, {"token expired"}}));
  // One call means no repeat, and the connect count below stays at the 1 left by the import.
  EXPECT_EQ(calls_to(remove), 1u);
  EXPECT_EQ(calls_to(kConnect), 1u);
  // The account's own refresh was not used at any point: its token is still valid, and only the
  // workspace token was replaced.
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
}

}  // namespace
