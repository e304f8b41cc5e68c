// The report family end to end against the stand-in server: each report
// reaches its method with the workspace token, the default deadline and the
// request its arguments make (the period as the request's date range at the
// request's own tag), and answers the shaped report. Then the family's
// token rules: a report needs a workspace, and a refused workspace token
// reconnects once.
#include "app/data/errors/api_exception.h"
#include "quenlo/ws_reports.pb.h"
#include "tests/integration/plans/plans_fixture.h"

namespace {

using test::Op;
using test::run;
using test::sent;

// Runs the report use cases against scripted replies written in protobuf text format, and compares
// the shaped report and the captured request with what is expected. The table gives each service
// method its reply, its call and its request check, and the covered set is then matched with the
// service's own method list, so a method without a row fails the test. The other two tests take
// tokens away or let the server refuse, and judge the outcome by exceptions, call counts and
// bearers. The period below is shared by many rows, whose expected requests repeat its dates as
// text, so both must change together.
const app::ReportPeriod kMarch{"2026-03-01", "2026-03-31"};
// A fragment to be placed inside an entries block. The unit name sits two levels down, in the base
// unit.
constexpr const char* kProduct = R"(product { product_name: "Болт" unit { base { name: "шт" } } })";

// Adds nothing to the fixture; it gives the tests below their suite name.
class Reports : public test::PlansFixture {};

// Rows are independent of one another: each brings its own reply, and no row changes the tokens
// the next one uses.
TEST_F(Reports, EveryReportSendsItsRequestWithTheWorkspaceTokenAndShapesTheReply) {
  // A std::string so that it can be joined to literals with +, which two plain character pointers
  // don't allow.
  const std::string entry = kProduct;
  const std::vector<Op> ops = {
      {"/quenlo.WsReportsService/GetSupplyFulfillment",
       scripted<quenlo::SupplyFulfillmentResponse>("entries { " + entry + R"( fulfillment_pct: "50%" })"),
       [&] {
         const auto report = run(reports.get_supply_fulfillment("s1"));
         // Quantities and percentages stay text on the whole way. Here and below, at(0) throws on
         // an empty report, so a lost entry fails the test instead of reading out of bounds.
         EXPECT_EQ(report.entries.at(0).fulfillment_pct, "50%");
         // The shaped product finds its unit name in the nested base unit of the reply.
         EXPECT_EQ(report.entries.at(0).product.unit_name(), "шт");
       },
       sent<quenlo::ReportSupplyFulfillmentRequest>(R"(stock_id: "s1")")},
      {"/quenlo.WsReportsService/GetOverSupply",
       scripted<quenlo::SupplyFulfillmentResponse>(R"(entries { diff_qty: "2" })"),
       [&] { EXPECT_EQ(run(reports.get_over_supply("s1")).entries.at(0).diff_qty, "2"); },
       sent<quenlo::ReportOverSupplyRequest>(R"(stock_id: "s1")")},
      {"/quenlo.WsReportsService/GetMultiStockBalance",
       scripted<quenlo::ReportMultiStockBalanceResponse>(
           R"(entries { balance: "5" } entries { balance: "6" } stock_ids_with_entries: "s2")"),
       [&] {
         // The ids are out of order on purpose; the request check expects them as given, "s2"
         // before "s1".
         const auto report = run(reports.get_multi_stock_balance({"s2", "s1"}));
         ASSERT_EQ(report.entries.size(), 2u);
         EXPECT_EQ(report.entries[1].balance, "6");
       },
       sent<quenlo::ReportMultiStockBalanceRequest>(R"(stock_ids: "s2" stock_ids: "s1")")},
      {"/quenlo.WsReportsService/GetSupplyStatement",
       scripted<quenlo::SupplyStatementResponse>(
           R"(entries { need_qty: "3" } stock_ids_with_entries: "s2" stock_ids_with_entries: "s1")"),
       [&] {
         // Takes the stock ids, a map from id to name, and then the id and name of the supplying
         // stock. The names aren't sent: the request holds ids alone.
         const auto report =
             run(reports.get_supply_statement({"s1", "s2"}, {{"s1", "Склад 1"}}, "s0", "Главный склад"));
         EXPECT_EQ(report.entries.at(0).need_qty, "3");
         // The reply has no such name, so this one comes from the caller's argument.
         EXPECT_EQ(report.supply_stock_name, "Главный склад");
         // The server lists "s2" and "s1" as having entries, but the map names just "s1", so "s2"
         // is left out instead of appearing as a blank or an id.
         EXPECT_EQ(report.stock_names_with_entries, (std::vector<std::string>{"Склад 1"}));
       },
       sent<quenlo::ReportSupplyStatementRequest>(
           R"(supply_stock_id: "s0" stock_ids: "s1" stock_ids: "s2")")},
      {"/quenlo.WsReportsService/GetOrgBalance",
       scripted<quenlo::ReportStockBalanceResponse>(R"(entries { balance: "1.5" } stock_name: "Орг")"),
       [&] { EXPECT_EQ(run(reports.get_org_balance("7707083893")).entries.at(0).balance, "1.5"); },
       sent<quenlo::ReportOrgBalanceRequest>(R"(inn: "7707083893")")},
      {"/quenlo.WsReportsService/GetTurnover",
       scripted<quenlo::TurnoverResponse>(R"(entries { opening_balance: "1" incoming: "2" outgoing: "1"
                                                       closing_balance: "2" })"),
       [&] {
         const auto report = run(reports.get_turnover(kMarch, "s1"));
         // The fields after the empty product are opening, incoming, outgoing and closing: 1 plus
         // 2 minus 1 gives 2. The closing value is taken from the reply.
         EXPECT_EQ(report.entries.at(0), (app::TurnoverEntry{{}, "1", "2", "1", "2"}));
       },
       sent<quenlo::ReportTurnoverRequest>(
           R"(stock_id: "s1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetProductCard",
       scripted<quenlo::ProductCardResponse>(R"(entries { quantity: "4" is_incoming: true user_name: "Иван" }
                                                product { product_name: "Болт" })"),
       [&] {
         const auto report = run(reports.get_product_card(kMarch, "s1", "pr1"));
         EXPECT_EQ(report.product.product_name, "Болт");
         // This reply carries a name and no email, so the name is shown; compare the inventory
         // report below.
         EXPECT_EQ(report.entries.at(0).user, "Иван");
       },
       sent<quenlo::ReportProductCardRequest>(
           R"(stock_id: "s1" product_id: "pr1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetProductMovements",
       scripted<quenlo::ProductCardResponse>(R"(product { product_name: "Болт" })"),
       [&] {
         const auto report = run(reports.get_product_movements(kMarch, "pr1"));
         // Without movements the report is still usable, since the product comes beside the
         // entries and not inside them.
         EXPECT_TRUE(report.entries.empty());
         EXPECT_EQ(report.product.product_name, "Болт");
       },
       sent<quenlo::ReportProductMovementsRequest>(
           R"(product_id: "pr1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetStockTransfers",
       scripted<quenlo::StockTransfersResponse>(R"(entries { source_stock_name: "А" dest_stock_name: "Б" })"),
       [&] {
         // Source first, destination second; the ids are named so that a swap shows in the
         // request.
         const auto report = run(reports.get_stock_transfers(kMarch, "from", "to"));
         EXPECT_EQ(report.entries.at(0).source_stock_name, "А");
       },
       sent<quenlo::ReportStockTransfersRequest>(
           R"(source_stock_id: "from" dest_stock_id: "to" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetIncoming",
       scripted<quenlo::StockTransfersResponse>(R"(entries { quantity: "1" })"),
       [&] { EXPECT_EQ(run(reports.get_incoming(kMarch, "s1")).entries.at(0).quantity, "1"); },
       sent<quenlo::ReportIncomingRequest>(
           R"(stock_id: "s1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetOutgoing",
       scripted<quenlo::StockTransfersResponse>(R"(entries { quantity: "2" })"),
       [&] { EXPECT_EQ(run(reports.get_outgoing(kMarch, "s1")).entries.at(0).quantity, "2"); },
       sent<quenlo::ReportOutgoingRequest>(
           R"(stock_id: "s1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetSettlementByProvider",
       scripted<quenlo::SettlementResponse>(R"(entries { provider_name: "П" })"),
       [&] { EXPECT_EQ(run(reports.get_settlement_by_provider("s1")).entries.at(0).provider_name, "П"); },
       sent<quenlo::ReportSettlementProviderRequest>(R"(provider_id: "s1")")},
      {"/quenlo.WsReportsService/GetSettlementByTarget",
       scripted<quenlo::SettlementResponse>(R"(entries { target_name: "Ц" })"),
       [&] { EXPECT_EQ(run(reports.get_settlement_by_target("s2")).entries.at(0).target_name, "Ц"); },
       sent<quenlo::ReportSettlementTargetRequest>(R"(target_id: "s2")")},
      {"/quenlo.WsReportsService/GetSettlementSummary", scripted<quenlo::SettlementResponse>(""),
       [&] { EXPECT_TRUE(run(reports.get_settlement_summary()).entries.empty()); },
       [](const test::CapturedCall& call) { EXPECT_TRUE(call.request_bytes.empty()); }},
      {"/quenlo.WsReportsService/GetOrganizationDebts",
       scripted<quenlo::OrganizationDebtsResponse>(R"(entries { debtor_path: "1.2" debt_qty: "3" })"),
       [&] {
         // The target comes before the creditor, and both are plain strings that the compiler
         // can't tell apart.
         EXPECT_EQ(run(reports.get_organization_debts("tgt", "cred")).entries.at(0).debtor_path, "1.2");
       },
       sent<quenlo::ReportOrganizationDebtsRequest>(R"(target_id: "tgt" creditor_id: "cred")")},
      {"/quenlo.WsReportsService/GetInventoryReport",
       scripted<quenlo::InventoryReportResponse>(
           R"(entries { user_name: "Иван" user_email: "i@x.ru" date { seconds: 1704067200 } })"),
       [&] {
         const auto report = run(reports.get_inventory_report(kMarch, "s1"));
         // The reply has both a name and an email, and the email is the one shown.
         EXPECT_EQ(report.entries.at(0).user, "i@x.ru");
         // The reply counts seconds and DateTime counts microseconds, hence the six added zeros.
         // The value is midnight UTC on 1 January 2024.
         EXPECT_EQ(report.entries.at(0).date, app::DateTime::in_utc(1704067200'000000LL));
       },
       sent<quenlo::ReportInventoryRequest>(
           R"(stock_id: "s1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetStornoReport",
       scripted<quenlo::StornoReportResponse>(R"(entries { original_user: "Иван" })"),
       [&] { EXPECT_EQ(run(reports.get_storno_report(kMarch)).entries.at(0).original_user, "Иван"); },
       [](const test::CapturedCall& call) {
         // The period at tag 1 and nothing else: 0x0a, the range's length,
         // the range.
         quenlo::DateRange range;
         range.set_date_from("2026-03-01");
         range.set_date_to("2026-03-31");
         const std::string period = range.SerializeAsString();
         // 0x0a is field 1 with the length-delimited wire type: 1 shifted left by 3, plus 2. One
         // byte is enough for the length because the two ten-character dates with their tags stay
         // far below 128 bytes. Comparing the raw bytes also rules out extra fields.
         EXPECT_EQ(call.request_bytes, std::string("\x0a") + static_cast<char>(period.size()) + period);
       }},
      {"/quenlo.WsReportsService/GetUserActivity",
       scripted<quenlo::UserActivityResponse>(R"(entries { user_name: "Иван" operation_count: 3 })"),
       [&] { EXPECT_EQ(run(reports.get_user_activity(kMarch)).entries.at(0).operation_count, 3); },
       sent<quenlo::ReportUserActivityRequest>(
           R"(period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
      {"/quenlo.WsReportsService/GetAbcAnalysis",
       scripted<quenlo::AbcAnalysisResponse>(R"(entries { category: "A" } stock_name: "Склад")"),
       [&] { EXPECT_EQ(run(reports.get_abc_analysis(kMarch, "s1")).entries.at(0).category, "A"); },
       sent<quenlo::ReportAbcAnalysisRequest>(
           R"(stock_id: "s1" period { date_from: "2026-03-01" date_to: "2026-03-31" })")},
  };
  // The workspace token is expected here, not the account's.
  const std::set<std::string> covered = run_table(ops, "Bearer " + workspace);
  EXPECT_EQ(covered, test::methods_of("quenlo.WsReportsService"));
  // A fixed count beside the comparison above, so a method that vanished from the service and the
  // table together is noticed too.
  EXPECT_EQ(covered.size(), 19u);
}

// Takes the tokens away in two steps, the workspace first and then the account, and expects a
// failure before the network both times.
TEST_F(Reports, AReportNeedsAWorkspaceAndAnAccount) {
  // The account stays signed in here, so the missing workspace is enough to stop a report.
  ws_tokens.clear();
  EXPECT_THROW(run(reports.get_settlement_summary()), app::SessionStateError);
  EXPECT_THROW(run(reports.get_user_activity(kMarch)), app::SessionStateError);
  EXPECT_EQ(server.call_count(), 0u);

  run(tokens.clear());
  // Written out because EXPECT_THROW checks the type and not the message.
  try {
    run(reports.get_org_balance("7707"));
    // Without this, a call that returned normally would pass the test.
    ADD_FAILURE() << "no failure";
  } catch (const app::SessionStateError& e) {
    // With the account gone as well, the failure carries the unauthorized message. The std::string
    // makes this a comparison of text and not of pointers.
    EXPECT_EQ(e.what(), std::string(app::kUnauthorizedMessage));
  }
  EXPECT_EQ(server.call_count(), 0u);
}

// A refused workspace token must lead to a new connect and one repeat, and other failures must
// lead to neither.
TEST_F(Reports, ARefusedWorkspaceTokenReconnectsOnceAndAsksAgain) {
  // Marked differently from the fixture's workspace token, so that the two attempts can be told
  // apart by their bearers.
  const std::string fresh = token_expiring_in(3600, "ws-fresh");
  const char* turnover = "/quenlo.WsReportsService/GetTurnover";
  server.fail(turnover, grpc::StatusCode::UNAUTHENTICATED, "token expired");
  reply_connect(fresh);
  // Changes the scripted answer once the new workspace token is saved, which falls between the two
  // attempts. Without it the repeat would meet the same refusal.
  on_save_ws = [&] { reply<quenlo::TurnoverResponse>(turnover, R"(entries { incoming: "9" })"); };

  EXPECT_EQ(run(reports.get_turnover(kMarch, "s1")).entries.at(0).incoming, "9");
  // Shows the order as well as the number: the old token first, then the fresh one.
  EXPECT_EQ(bearers_of(turnover), (std::vector<std::string>{"Bearer " + workspace, "Bearer " + fresh}));
  EXPECT_EQ(calls_to(test::kConnect), 1u);
  // The account token was not the one refused, so it isn't refreshed.
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);

  // A failure that is not about the session reaches the caller unchanged.
  server.fail(turnover, grpc::StatusCode::UNAVAILABLE, "down");
  try {
    run(reports.get_turnover(kMarch, "s1"));
    ADD_FAILURE() << "no failure";
  } catch (const app::ApiException& e) {
    // The gRPC status UNAVAILABLE is reported to callers as HTTP status 503.
    EXPECT_EQ(e.http_status, 503);
  }
  // Still the one connect from the first half, so this failure caused no reconnect.
  EXPECT_EQ(calls_to(test::kConnect), 1u);
}

}  // namespace
