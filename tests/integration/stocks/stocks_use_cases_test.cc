// The workspace stocks family end to end against the stand-in server: each
// use case reaches its method with the workspace token, the default
// deadline and its request (fixed paging, filters and notes only when
// given), and answers what the reply says. Then the family's own rules: the
// account token outside a workspace, nothing sent without a session,
// server failures, and the batch writes that renew a lapsed sign-in
// reported in their errors while partial success passes unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/data/api/grpc_api_client.h"
#include "app/data/errors/api_exception.h"
#include "app/data/repositories/ws_stocks_repository_impl.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "tests/integration/account/workspace_family_fixture.h"

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using test::kConnect;
using test::run;
using test::sent;

// Builds the full gRPC method name, so path("MoveStock") gives
// "/quenlo.WsStocksService/MoveStock". Scripted replies, failures and call counts are all keyed by
// this form, while the tables below hold the bare method name.
std::string path(const std::string& method) {
  return "/quenlo.WsStocksService/" + method;
}

// The use cases are built over the repository, so repo has to be declared before stocks. The
// members of the base fixture that repo takes exist by then, because a base is constructed before
// the members of the derived class.
class Stocks : public test::WorkspaceFamilyFixture {
 protected:
  app::WsStocksRepositoryImpl repo{authorized, tokens};
  app::WsStocksUseCases stocks{repo};
};

// One row of the operations table. The rows are filled by position, so the field order is part of
// every row, and the test turns the bare method name into a full path before running them.
struct Op {
  std::string method;
  std::function<void(const std::string& path)> script;  // a message "ok" when none
  std::function<void()> run;
  test::RequestCheck request;
};

TEST_F(Stocks, EveryOperationSendsItsRequestWithTheWorkspaceTokenAndMapsTheReply) {
  // Runs a write to its end and expects the answer "ok", which is the message a row with a null
  // script gets from the server.
  const auto ok = [](app::Task<std::string> task) { EXPECT_EQ(run(std::move(task)), "ok"); };
  // Six bytes, among them a zero and 0xff, which is never valid in UTF-8. A path that handled the
  // file as a C string or as text would shorten or refuse it.
  const std::vector<std::uint8_t> csv = {'a', ';', 'b', '\n', '\0', 0xff};
  // s2 comes before s1 on purpose for the checks: a client that sorted by id or by path would turn
  // the two round and fail them.
  const char* stock_list = R"(stocks { id: "s2" path: "2" inn: "7707" has_children: true }
                              stocks { id: "s1" path: "1" is_blocked: true created_at { seconds: 9 } })";
  // The ASSERT leaves only this lambda, which is enough to keep the indexing below it from running
  // on a list of the wrong size. It also needs a function returning void, as this one does.
  const auto two_stocks = [](const std::vector<app::Stock>& got) {
    ASSERT_EQ(got.size(), 2u);
    // Compares the whole stock at once. What the reply leaves out must read as an empty string or
    // false, and the single true comes from has_children, the only flag the reply sets for s2.
    EXPECT_EQ(got[0], (app::Stock{"s2", "7707", "", "2", false, false, true}));
    EXPECT_TRUE(got[1].is_blocked);
  };

  // The rows capture the test's locals by reference. That holds because the whole table runs
  // before this test returns. A method may have several rows, each with other arguments: 26 rows
  // cover 22 methods.
  const std::vector<Op> ops = {
      {"ListTopLevelStocks", scripted<quenlo::ListStocksArrayResponse>(stock_list),
       [&] { two_stocks(run(stocks.list_top_level_stocks())); }, sent<quenlo::ListTopLevelStocksRequest>("")},
      // A stock without children answers an empty list.
      {"ListNextLevelStocks", scripted<quenlo::ListStocksArrayResponse>(""),
       [&] { EXPECT_TRUE(run(stocks.list_next_level_stocks("s2")).empty()); },
       sent<quenlo::ListNextLevelStocksRequest>(R"(parent_id: "s2")")},
      {"ListStockSubtree", scripted<quenlo::ListStocksArrayResponse>(stock_list),
       [&] { two_stocks(run(stocks.list_stock_subtree("s0"))); },
       sent<quenlo::ListStockSubtreeRequest>(R"(parent_id: "s0")")},
      {"ListProductsPaginated",
       scripted<quenlo::ListStockProductsResponse>(
           R"(products { product_id: "p1" balance: "3.25" } total: 21 page: 2 limit: 20 total_pages: 2)"),
       [&] {
         const auto page = run(stocks.list_products_paginated("s1", 2, 20, "болт"));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].balance, "3.25");
         // The reply has no units for p1, so the field must stay empty and not turn into a default
         // unit.
         EXPECT_FALSE(page.items[0].product_units);
         // Checks the four paging values in one comparison: 21 products at 20 a page make 2 pages,
         // and page 2 holds the one left over.
         EXPECT_EQ(std::tie(page.total, page.page, page.limit, page.total_pages),
                   std::make_tuple(21, 2, 20, 2));
       },
       sent<quenlo::ListStockProductsRequest>(R"(stock_id: "s1" page: 2 limit: 20 search: "болт")")},
      {"GetStockBalances",
       scripted<quenlo::BalanceEntriesResponse>(
           R"(entries { product_id: "p2" balance: "-1" product_units { base { name: "кг" } precision: 3 } }
              entries { product_id: "p1" balance: "0" })"),
       [&] {
         // Entries keep the order of the reply, p2 before p1, and balances stay text, so a
         // negative "-1" passes as it is.
         const auto got = run(stocks.get_stock_balances("s1"));
         ASSERT_EQ(got.size(), 2u);
         EXPECT_EQ(got[0].balance, "-1");
         // Fatal, because the next check dereferences the optional units.
         ASSERT_TRUE(got[0].product_units);
         EXPECT_EQ(got[0].product_units->base.name, "кг");
         EXPECT_EQ(got[1].product_id, "p1");
       },
       sent<quenlo::GetStockBalancesRequest>(R"(stock_id: "s1")")},
      {"CreateStock", nullptr, [&] { ok(stocks.create_stock("7707", "Склад", "2.1", true)); },
       sent<quenlo::CreateStockRequest>(R"(inn: "7707" name: "Склад" path: "2.1" is_provider: true)")},
      {"UpdateStock", nullptr, [&] { ok(stocks.update_stock("s1", "Новый")); },
       sent<quenlo::UpdateStockRequest>(R"(id: "s1" name: "Новый")")},
      {"MoveStock", nullptr, [&] { ok(stocks.move_stock("s1", "s2")); },
       sent<quenlo::MoveStockRequest>(R"(id: "s1" new_parent_id: "s2")")},
      {"DeleteStock", nullptr, [&] { ok(stocks.delete_stock("s1")); },
       sent<quenlo::DeleteStockRequest>(R"(id: "s1")")},
      {"BlockStock", nullptr, [&] { ok(stocks.block_stock("s1")); },
       sent<quenlo::BlockStockRequest>(R"(id: "s1")")},
      {"UnblockStock", nullptr, [&] { ok(stocks.unblock_stock("s1")); },
       sent<quenlo::UnblockStockRequest>(R"(id: "s1")")},
      // A receipt never names a giving stock; without a note and with an
      // empty document list neither is sent.
      {"CreateJournalEntry", nullptr,
       [&] {
         // The values are product, quantity, receiving stock, user, note and document ids. The
         // expected request has neither of the last two: nullopt leaves the note unset, and an
         // empty id list adds nothing to a repeated field.
         ok(stocks.create_journal_entry({"p1", "10.5", "s1", "u1", std::nullopt, Strings{}}));
       },
       sent<quenlo::CreateJournalEntryRequest>(
           R"(product_id: "p1" quantity: "10.5" stock_dt_id: "s1" user_id: "u1")")},
      {"CreateJournalEntry", nullptr,
       [&] {
         // An empty note is still a given note: "" is sent as a set field, unlike the nullopt of
         // the row above. Two document ids become two repeated values in the same order.
         ok(stocks.create_journal_entry({"p1", "1", "s1", "u1", "", Strings{"d1", "d2"}}));
       },
       sent<quenlo::CreateJournalEntryRequest>(
           R"(product_id: "p1" quantity: "1" stock_dt_id: "s1" user_id: "u1" note: ""
              document_ids: "d1" document_ids: "d2")")},
      // Some lines refused is a result, not a failure.
      {"MoveProduct",
       scripted<quenlo::MoveProductResponse>(R"(count: 2 errors: "C: not enough" operation_id: "op-1")"),
       [&] {
         // Two lines and every optional part filled in, so the expected request shows both stocks,
         // the items in their order, the note and the document.
         const app::StockTransfer transfer{"s1", "s2",    {{"A", "5"}, {"B", "1.5"}},
                                           "u1", "в цех", Strings{"d1"}};
         // The count and the refused line come back together. The operation_id of the reply is not
         // part of the result compared here.
         EXPECT_EQ(run(stocks.move_product(transfer)), (app::MoveProductResult{2, {"C: not enough"}}));
       },
       sent<quenlo::MoveProductRequest>(
           R"(from_stock_id: "s1" to_stock_id: "s2"
              items { product_id: "A" quantity: "5" } items { product_id: "B" quantity: "1.5" }
              user_id: "u1" note: "в цех" document_ids: "d1")")},
      // No lines still sends the request.
      {"InventoryStock", scripted<quenlo::InventoryStockResponse>("count: 0"),
       [&] {
         // An empty item list is passed on and not answered locally: the count of 0 has to come
         // from the server's reply, and the errors stay empty.
         EXPECT_EQ(run(stocks.inventory_stock({"s1", {}, "u1", std::nullopt, std::nullopt})),
                   (app::MoveProductResult{0, {}}));
       },
       sent<quenlo::InventoryStockRequest>(R"(stock_id: "s1" user_id: "u1")")},
      {"InventoryStock", scripted<quenlo::InventoryStockResponse>(R"(count: 1 operation_id: "op-2")"),
       [&] {
         // A quantity of "0" is a real line when counting stock. Dropping it as empty would leave
         // the product uncounted, so the expected request still has the item.
         EXPECT_EQ(run(stocks.inventory_stock({"s1", {{"A", "0"}}, "u1", "пересчёт", std::nullopt})),
                   (app::MoveProductResult{1, {}}));
       },
       sent<quenlo::InventoryStockRequest>(
           R"(stock_id: "s1" items { product_id: "A" quantity: "0" } user_id: "u1" note: "пересчёт")")},
      {"StornoJournalEntry",
       scripted<quenlo::StockJournalResponse>(
           R"(entry { id: "e2" product_id: "p1" quantity: "5" stock_kt_id: "s1" storno_id: "e1" user_id: "u1"
                      created_at { seconds: 1700000000 } documents { id: "d1" filename: "act.pdf" } })"),
       [&] {
         // The entry is taken out of its response message. The request names the entry to reverse,
         // the user and one document, and has no note since none was given.
         const app::StockJournal entry =
             run(stocks.storno_journal_entry({"e1", "u1", std::nullopt, Strings{"d1"}}));
         EXPECT_EQ(entry.id, "e2");
         // The reply names only stock_kt_id, so the other side must be an empty optional, not an
         // optional holding "".
         EXPECT_FALSE(entry.stock_dt_id);
         EXPECT_EQ(entry.stock_kt_id, "s1");
         EXPECT_EQ(entry.storno_id, "e1");
         // The argument is in microseconds: 1700000000 seconds times 1,000,000. The digit
         // separator stands where the whole seconds end.
         EXPECT_EQ(entry.created_at, app::DateTime::local(1700000000'000000LL));
         ASSERT_EQ(entry.documents.size(), 1u);
         EXPECT_EQ(entry.documents[0].filename, "act.pdf");
       },
       sent<quenlo::StornoJournalEntryRequest>(R"(entry_id: "e1" user_id: "u1" document_ids: "d1")")},
      {"ListJournalIDs", scripted<quenlo::UUIDArrayResponse>(R"(ids: "e2" ids: "e1")"),
       [&] {
         // The ids come back in the server's order. A sorted list would start with e1.
         EXPECT_EQ(run(stocks.list_journal_ids()), (Strings{"e2", "e1"}));
       },
       sent<quenlo::ListJournalIDsRequest>("")},
      {"DeleteJournalEntry", nullptr, [&] { ok(stocks.delete_journal_entry("e1")); },
       sent<quenlo::DeleteJournalEntryRequest>(R"(id: "e1")")},
      {"DeleteJournalBatch", scripted<quenlo::JournalBatchResponse>(R"(count: 1 errors: "e2: cancelled")"),
       [&] {
         // One of two entries deleted and one refused gives a count of 1 with one error, and the
         // call does not throw.
         EXPECT_EQ(run(stocks.delete_journal_batch({"e1", "e2"})),
                   (app::MoveProductResult{1, {"e2: cancelled"}}));
       },
       sent<quenlo::UUIDArrayRequest>(R"(ids: "e1" ids: "e2")")},
      // The product journal: always the first 100, newest first; an empty
      // product id is not sent.
      {"ListJournal",
       scripted<quenlo::ListJournalResponse>(
           R"(entries { id: "e2" stock_dt_id: "s1" is_inventory: true } entries { id: "e1" }
              total: 300 page: 1 limit: 100 total_pages: 3)"),
       [&] {
         // The designated initialisers leave the other filters unset, and the expected request has
         // no trace of them. An empty product id counts as no filter, while the stock id is sent.
         const app::PaginatedJournal page = run(stocks.list_journal({.product_id = "", .stock_id = "s1"}));
         ASSERT_EQ(page.items.size(), 2u);
         EXPECT_TRUE(page.items[0].is_inventory);
         EXPECT_EQ(page.items[0].stock_dt_id, "s1");
         // The second entry comes with an id alone, so its receiving stock must be empty and not
         // carried over from the entry before it.
         EXPECT_FALSE(page.items[1].stock_dt_id);
       },
       sent<quenlo::ListJournalRequest>(
           R"(page: 1 limit: 100 sort_by: "created_at" sort_order: "desc" stock_id: "s1")")},
      {"ListJournal", scripted<quenlo::ListJournalResponse>(""),
       [&] { EXPECT_TRUE(run(stocks.list_journal({.supply_plan_id = "plan-1"})).items.empty()); },
       sent<quenlo::ListJournalRequest>(
           R"(page: 1 limit: 100 sort_by: "created_at" sort_order: "desc" supply_plan_id: "plan-1")")},
      {"ListJournal", scripted<quenlo::ListJournalResponse>(""), [&] { run(stocks.list_journal()); },
       sent<quenlo::ListJournalRequest>(R"(page: 1 limit: 100 sort_by: "created_at" sort_order: "desc")")},
      // The full journal: 20 rows whatever page; no search sends "".
      {"ListJournalFull",
       scripted<quenlo::ListJournalFullResponse>(
           R"(entries { id: "f1" product_id: "p1" user_id: "u1" user_name: "Иван" stock_dt_path: "1.2"
                        stock_dt_name: "Цех" is_cancelled: true is_inventory: true operation_id: "op-1" }
              total: 61 page: 4 limit: 20 total_pages: 4)"),
       [&] {
         // Only the page number is given. The 20 rows a page and the empty search in the expected
         // request are added on the way to the server.
         const app::PaginatedJournalFull page = run(stocks.list_journal_full(4));
         ASSERT_EQ(page.items.size(), 1u);
         const app::StockJournalFull& row = page.items[0];
         EXPECT_EQ(row.user_name, "Иван");
         EXPECT_EQ(row.stock_dt_name, "Цех");
         // The reply describes only the receiving side, so the name on the other side stays an
         // empty optional.
         EXPECT_FALSE(row.stock_kt_name);
         EXPECT_TRUE(row.is_cancelled);
         EXPECT_TRUE(row.is_inventory);
         EXPECT_EQ(row.operation_id, "op-1");
         // 61 rows at 20 a page fill three pages and leave one row for the fourth, which is the
         // single entry scripted here.
         EXPECT_EQ(std::tie(page.total, page.page, page.total_pages), std::make_tuple(61, 4, 4));
       },
       sent<quenlo::ListJournalFullRequest>(R"(page: 4 limit: 20 search: "")")},
      {"AddProductCSV", scripted<quenlo::InventoryStockResponse>(R"(count: 3 errors: "line 4")"),
       [&] {
         // The request gets its own copy of the bytes, so csv remains as the reference for the
         // comparison below.
         EXPECT_EQ(run(stocks.add_product_csv({app::SharedBytes::copy_of(csv), "s1", "u1", Strings{"d1"}})),
                   (app::MoveProductResult{3, {"line 4"}}));
       },
       [&](const test::CapturedCall& call) {
         // Checked field by field, since the expected data holds bytes that are awkward to write
         // in a text-format message.
         const auto request = call.request<quenlo::StockCSVRequest>();
         EXPECT_EQ(request.stock_id(), "s1");
         EXPECT_EQ(request.user_id(), "u1");
         // The iterator pair takes all six bytes. A string made from a plain char pointer would
         // end at the zero byte.
         EXPECT_EQ(request.data(), std::string(csv.begin(), csv.end()));  // bytes unchanged
         EXPECT_EQ(Strings(request.document_ids().begin(), request.document_ids().end()), Strings{"d1"});
       }},
      {"InventoryCSV", scripted<quenlo::InventoryStockResponse>("count: 2"),
       [&] {
         // The smallest file, one byte, and no document list: the expected request has no
         // document_ids.
         EXPECT_EQ(run(stocks.inventory_csv({{'x'}, "s1", "u1", std::nullopt})),
                   (app::MoveProductResult{2, {}}));
       },
       sent<quenlo::StockCSVRequest>(R"(stock_id: "s1" user_id: "u1" data: "x")")},
  };

  std::vector<test::Op> table;
  // Only the method name changes here, from bare to full path. The script, the action and the
  // check are copied as they are.
  for (const Op& op : ops) table.push_back({path(op.method), op.script, op.run, op.request});
  // The default deadline, a CSV file too.
  const std::set<std::string> covered = run_table(table, "Bearer " + workspace);
  EXPECT_EQ(calls_to(kConnect), 0u);

  // Every method of the service is in the table.
  EXPECT_EQ(covered, test::methods_of("quenlo.WsStocksService"));
  // A fixed number beside the comparison above, which would also hold for two empty sets. A method
  // added to the service needs a row in the table and a new number here.
  EXPECT_EQ(covered.size(), 22u);

  // The network log shows the CSV file as its size only, never its
  // content (base64 in the JSON form), and never a token.
  const std::string log_text = api.log_text();
  // Finding the size, 6 for the six bytes of csv, also shows that the call was logged at all.
  // Without that the two searches below would pass on an empty log.
  EXPECT_NE(log_text.find("\"data\": \"<bytes: 6>\""), std::string::npos);
  // The base64 of csv: "a;b" gives YTti, and the newline, the zero and 0xff give CgD/.
  EXPECT_EQ(log_text.find("YTtiCgD/"), std::string::npos);
  EXPECT_EQ(log_text.find(workspace), std::string::npos);
}

// A large import's request is made and serialised on a worker: the main
// loop turns between the booking's start and the request's log entry, which
// is written once the request is ready to go.
TEST_F(Stocks, ALargeCsvImportIsPreparedWhileTheMainLoopTurns) {
  reply<quenlo::InventoryStockResponse>(path("AddProductCSV"), "count: 1");
  // A plain client in place of the fixture's authorized one, writing to the same log whose sink is
  // watched below.
  app::GrpcApiClient client(api.config(), log);
  app::WsStocksRepositoryImpl direct(client, tokens);
  std::optional<test::MainLoopTicks> ticks;
  int ticks_at_log = -1;
  // Keeps the number of main loop turns at the first log entry that names the method. Entries
  // before the ticks start are ignored, later ones leave the number alone, and -1 means that no
  // such entry was seen.
  sink.on_append = [&](const std::string& entry) {
    if (ticks && ticks_at_log < 0 && entry.find("AddProductCSV") != std::string::npos)
      ticks_at_log = ticks->count();
  };
  // 32 MiB, 33,554,432 bytes, so that preparing the request takes long enough for the main loop to
  // turn meanwhile.
  std::vector<std::uint8_t> csv(32u * 1024 * 1024, 'a');
  // Started right before the call, so that turns made while the file was being filled are not
  // counted.
  ticks.emplace();
  const auto result = run(direct.add_product_csv({std::move(csv), "s1", "u1", std::nullopt}));
  EXPECT_EQ(result.count, 1);
  // Fails for 0, when the loop stood still until the entry was written, and for -1, when the entry
  // never came.
  EXPECT_GT(ticks_at_log, 0) << "the request was made on the UI thread";
  EXPECT_EQ(last_call_to(path("AddProductCSV")).request<quenlo::StockCSVRequest>().data().size(),
            32u * 1024 * 1024);
}

TEST_F(Stocks, OutsideAWorkspaceTheCallsCarryTheAccountTokenAndWithoutASessionNothingIsSent) {
  // Drops only the workspace pair. The account pair is still there, and its token is the one the
  // next call must carry.
  ws_tokens.clear();
  reply<quenlo::ListStocksArrayResponse>(path("ListTopLevelStocks"), R"(stocks { id: "s1" })");
  EXPECT_EQ(run(stocks.list_top_level_stocks()).size(), 1u);
  EXPECT_EQ(server.last_call().authorization(), "Bearer " + account);

  run(tokens.clear());
  // Taken after the successful call above, so the comparison at the end counts only the three
  // attempts.
  const std::size_t before = server.call_count();
  // A plain read, a batch write and a paged read. The batch write matters because it has a renewal
  // step of its own, which must not send anything either.
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { run(stocks.list_top_level_stocks()); },
           [&] {
             run(stocks.move_product({"s1", "s2", {{"A", "1"}}, "u1", std::nullopt, std::nullopt}));
           },
           [&] { run(stocks.list_journal_full(1, "x")); },
       }) {
    try {
      attempt();
      // Reached only when the attempt returned normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const app::SessionStateError& e) {
      // One side is made a std::string so that the texts are compared and not two char pointers.
      EXPECT_EQ(e.what(), std::string(app::kUnauthorizedMessage));
    }
  }
  EXPECT_EQ(server.call_count(), before);
}

TEST_F(Stocks, ServerFailuresReachTheCallerAsApiExceptions) {
  server.fail(path("DeleteStock"), grpc::StatusCode::FAILED_PRECONDITION, "stock has children");
  try {
    run(stocks.delete_stock("s1"));
    ADD_FAILURE() << "no failure";
  } catch (const app::ApiException& e) {
    // 9 is the number of FAILED_PRECONDITION among the gRPC status codes, so the server's own
    // status reaches the caller.
    EXPECT_EQ(e.grpc_status, 9);
  }

  // A reversal answered without its entry has still been made: the reply
  // reads as an empty entry, which nobody uses.
  reply<quenlo::StockJournalResponse>(path("StornoJournalEntry"), "");
  EXPECT_NO_THROW(run(stocks.storno_journal_entry({"e1", "u1", std::nullopt, std::nullopt})));

  // A batch whose every line failed for another reason is a result.
  reply<quenlo::JournalBatchResponse>(path("DeleteJournalBatch"), R"(count: 0 errors: "e1: not found")");
  // Nothing done and an error is also the shape of a lapsed sign-in. Only the text tells the two
  // apart, so this one must come back without a reconnect.
  EXPECT_EQ(run(stocks.delete_journal_batch({"e1"})), (app::MoveProductResult{0, {"e1: not found"}}));
  EXPECT_EQ(calls_to(kConnect), 0u);
}

// A batch write answered with nothing done and an expired-session text is
// repeated once after a reconnect; with lines done the same text is a
// per-line error and the result passes unchanged.
TEST_F(Stocks, BatchWritesRenewALapsedSignInReportedInTheirErrors) {
  // Has its own marker, so the authorization check below can tell it from the token the fixture
  // started with.
  const std::string fresh = token_expiring_in(3600, "ws-fresh");
  reply<quenlo::TokenPairResponse>(kConnect,
                                   "access_token: \"" + fresh + "\" refresh_token: \"ws-refresh-2\"");

  // The script takes the reply as text because each method has its own response type. All three
  // types have count and errors, so the same text fits each of them.
  struct Case {
    std::string method;
    std::function<void(const std::string& reply_text)> script;
    std::function<app::MoveProductResult()> run;
  };
  const std::vector<Case> cases = {
      {"MoveProduct",
       [&](const std::string& text) { reply<quenlo::MoveProductResponse>(path("MoveProduct"), text); },
       [&] {
         return run(stocks.move_product({"s1", "s2", {{"A", "5"}}, "u1", std::nullopt, std::nullopt}));
       }},
      {"AddProductCSV",
       [&](const std::string& text) { reply<quenlo::InventoryStockResponse>(path("AddProductCSV"), text); },
       [&] {
         return run(stocks.add_product_csv({{'a'}, "s1", "u1", std::nullopt}));
       }},
      {"DeleteJournalBatch",
       [&](const std::string& text) {
         reply<quenlo::JournalBatchResponse>(path("DeleteJournalBatch"), text);
       },
       [&] { return run(stocks.delete_journal_batch({"e1"})); }},
  };

  // Counts over the whole test, as calls_to does: the three cases must bring it to 1, 2 and 3.
  std::size_t connects = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::size_t before = calls_to(path(c.method));
    c.script(R"(count: 0 errors: "invalid token")");
    // Swaps the reply when the renewed pair is saved, which falls between the refused call and its
    // repeat. Set earlier, the first call would already succeed; never set, the repeat would be
    // refused as well.
    on_save_ws = [&] { c.script("count: 5"); };
    EXPECT_EQ(c.run(), (app::MoveProductResult{5, {}}));
    // Removed so that no later save can replace the replies scripted after this point.
    on_save_ws = nullptr;
    // Two calls, the refused one and its repeat. More would mean that the write is tried again
    // without a limit.
    EXPECT_EQ(calls_to(path(c.method)), before + 2);
    // From the second case on the stored token is already the fresh one, and a reconnect is still
    // expected: the error text in the reply sets it off.
    EXPECT_EQ(calls_to(kConnect), ++connects);
    EXPECT_EQ(server.last_call().authorization(), "Bearer " + fresh);

    // The same text with two lines done. Repeating the write now would apply those lines a second
    // time, so the result has to pass as it is.
    c.script(R"(count: 2 errors: "invalid token")");
    EXPECT_EQ(c.run(), (app::MoveProductResult{2, {"invalid token"}}));
    EXPECT_EQ(calls_to(kConnect), connects);
  }
  // Renewal goes through the workspace connect alone and leaves the account's refresh call unused.
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
}

}  // namespace
