// The supply-plan family end to end against the stand-in server: each use
// case reaches its method with the active token, the default deadline and
// the request its arguments make (fixed pages, fields left out when not
// given), and answers what the reply says. Then the family's token and
// batch rules.
#include "app/data/errors/api_exception.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "tests/integration/plans/plans_fixture.h"

namespace {

using test::Op;
using test::parse;
using test::run;
using test::sent;
using Strings = std::vector<std::string>;

constexpr const char* kSubstitutionText =
    R"(substitution { id: "x1" plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4.5"
                      reason: "нет в наличии" user_id: "u1" created_at { seconds: 1700000000 } })";

class SupplyPlans : public test::PlansFixture {};

TEST_F(SupplyPlans, EveryOperationSendsItsRequestWithTheWorkspaceTokenAndMapsTheReply) {
  const std::vector<Op> ops = {
      {"/quenlo.WsSupplyPlansService/ListPaginated",
       scripted<quenlo::ListSupplyPlansPaginatedResponse>(
           R"(plans { id: "p1" provider_id: "s1" target_id: "s2" planned_qty: "3" note: "" }
              total: 1200 page: 1 limit: 1000 total_pages: 2)"),
       [&] {
         const app::PaginatedSupplyPlans page = run(plans.list_supply_plans_paginated("s2"));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].provider_id, "s1");
         EXPECT_FALSE(page.items[0].note);
         EXPECT_EQ(page.total, 1200);
       },
       sent<quenlo::ListSupplyPlansPaginatedRequest>(R"(target_id: "s2" page: 1 limit: 1000)")},
      {"/quenlo.WsSupplyPlansService/DeleteBatch",
       scripted<quenlo::SupplyPlanBatchResponse>(R"(count: 1 errors: "p2: not found")"),
       [&] {
         EXPECT_EQ(run(plans.delete_supply_plan_batch({"p1", "p2"})),
                   (app::BatchResult{1, {"p2: not found"}}));
       },
       sent<quenlo::UUIDArrayRequest>(R"(ids: "p1" ids: "p2")")},
      {"/quenlo.WsSupplyPlansService/Create", scripted<quenlo::MessageResponse>(R"(message: "created")"),
       [&] {
         EXPECT_EQ(run(plans.create_supply_plan({"s1", "s2", "pr1", "12.5", "срочно", {"d1", "d2"}})),
                   "created");
       },
       sent<quenlo::CreateSupplyPlanRequest>(
           R"(provider_id: "s1" target_id: "s2" product_id: "pr1" planned_qty: "12.5" note: "срочно"
              document_ids: "d1" document_ids: "d2")")},
      {"/quenlo.WsSupplyPlansService/CreateCSV", scripted<quenlo::SupplyPlanBatchResponse>("count: 0"),
       [&] {
         EXPECT_EQ(run(plans.create_supply_plan_csv({{'a', ';', 'b'}, "s1", "s2", {}})),
                   (app::BatchResult{0, {}}));
       },
       sent<quenlo::CreateSupplyPlanCSVRequest>(R"(provider_id: "s1" target_id: "s2" data: "a;b")")},
      {"/quenlo.WsSupplyPlansService/Update", scripted<quenlo::MessageResponse>(R"(message: "updated")"),
       [&] {
         EXPECT_EQ(run(plans.update_supply_plan({"p1", "s1", "s2", "pr1", "7", std::nullopt})), "updated");
       },
       sent<quenlo::UpdateSupplyPlanRequest>(
           R"(id: "p1" provider_id: "s1" target_id: "s2" product_id: "pr1" planned_qty: "7")")},
      {"/quenlo.WsSupplyPlansService/CreateSubstitution",
       scripted<quenlo::SubstitutionResponse>(kSubstitutionText),
       [&] {
         const app::SupplyPlanSubstitution made =
             run(plans.create_substitution({"p1", "pr2", "2", "4.5", std::nullopt, {}}));
         EXPECT_EQ(made.id, "x1");
         EXPECT_EQ(made.qty_substitute, "4.5");
         EXPECT_EQ(made.reason, "нет в наличии");
         EXPECT_FALSE(made.cancelled_at);
       },
       sent<quenlo::CreateSubstitutionRequest>(
           R"(plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4.5")")},
      {"/quenlo.WsSupplyPlansService/ListSubstitutions",
       scripted<quenlo::ListSubstitutionsPaginatedResponse>(
           R"(substitutions { substitution { id: "x1" } substitute_product_name: "Винт" user_name: "Иван" }
              total: 1)"),
       [&] {
         const app::PaginatedSubstitutions page = run(plans.list_substitutions("p1"));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].substitution.id, "x1");
         EXPECT_EQ(page.items[0].substitute_product_name, "Винт");
         EXPECT_EQ(page.items[0].user_name, "Иван");
       },
       sent<quenlo::ListSubstitutionsPaginatedRequest>(
           R"(page: 1 limit: 100 plan_id: "p1" include_cancelled: true)")},
      {"/quenlo.WsSupplyPlansService/CancelSubstitution",
       scripted<quenlo::SubstitutionResponse>(
           R"(substitution { id: "x1" cancelled_at { seconds: 1700003600 } })"),
       [&] {
         const app::SupplyPlanSubstitution cancelled = run(plans.cancel_substitution("x1"));
         EXPECT_EQ(cancelled.cancelled_at, app::DateTime::local(1700003600'000000LL));
       },
       sent<quenlo::CancelSubstitutionRequest>(R"(id: "x1")")},
  };
  const std::set<std::string> covered = run_table(ops, "Bearer " + workspace);
  EXPECT_EQ(covered, test::methods_of("quenlo.WsSupplyPlansService"));
  EXPECT_EQ(covered.size(), 8u);
}

TEST_F(SupplyPlans, FieldsNotGivenStayUnsetAndAnEmptyPlanIdListsEverySubstitution) {
  reply<quenlo::MessageResponse>("/quenlo.WsSupplyPlansService/Create", R"(message: "ok")");
  run(plans.create_supply_plan({"s1", "s2", "pr1", "1", std::nullopt, {}}));
  const auto created = server.last_call().request<quenlo::CreateSupplyPlanRequest>();
  EXPECT_FALSE(created.has_note());
  EXPECT_EQ(created.document_ids_size(), 0);

  // An empty note that was given is sent as given.
  reply<quenlo::MessageResponse>("/quenlo.WsSupplyPlansService/Update", R"(message: "ok")");
  run(plans.update_supply_plan({"p1", "s1", "s2", "pr1", "1", ""}));
  EXPECT_TRUE(server.last_call().request<quenlo::UpdateSupplyPlanRequest>().has_note());
  run(plans.update_supply_plan({"p1", "s1", "s2", "pr1", "1", std::nullopt}));
  EXPECT_FALSE(server.last_call().request<quenlo::UpdateSupplyPlanRequest>().has_note());

  reply<quenlo::SubstitutionResponse>("/quenlo.WsSupplyPlansService/CreateSubstitution", kSubstitutionText);
  run(plans.create_substitution({"p1", "pr2", "2", "4.5", "брак", {"d9"}}));
  EXPECT_EQ(server.last_call().request<quenlo::CreateSubstitutionRequest>().ShortDebugString(),
            parse<quenlo::CreateSubstitutionRequest>(
                R"(plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4.5"
                   reason: "брак" document_ids: "d9")")
                .ShortDebugString());

  reply<quenlo::ListSubstitutionsPaginatedResponse>("/quenlo.WsSupplyPlansService/ListSubstitutions", "");
  EXPECT_TRUE(run(plans.list_substitutions("")).items.empty());
  sent<quenlo::ListSubstitutionsPaginatedRequest>("page: 1 limit: 100 include_cancelled: true")(
      server.last_call());
}

TEST_F(SupplyPlans, OnlyTheCsvImportRenewsALapsedSessionReportedInItsBatch) {
  const std::string fresh = token_expiring_in(3600, "ws-fresh");
  const char* csv = "/quenlo.WsSupplyPlansService/CreateCSV";
  reply<quenlo::SupplyPlanBatchResponse>(csv, R"(count: 0 errors: "invalid token")");
  reply_connect(fresh);
  on_save_ws = [&] { reply<quenlo::SupplyPlanBatchResponse>(csv, R"(count: 2 errors: "row 3: bad qty")"); };

  EXPECT_EQ(run(plans.create_supply_plan_csv({{'x'}, "s1", "s2", {"d1"}})),
            (app::BatchResult{2, {"row 3: bad qty"}}));
  EXPECT_EQ(bearers_of(csv), (Strings{"Bearer " + workspace, "Bearer " + fresh}));
  EXPECT_EQ(calls_to(test::kConnect), 1u);
  EXPECT_EQ(server.calls().back().request<quenlo::CreateSupplyPlanCSVRequest>().document_ids(0), "d1");

  // The batch delete hands the same answer back as it is.
  const char* remove = "/quenlo.WsSupplyPlansService/DeleteBatch";
  reply<quenlo::SupplyPlanBatchResponse>(remove, R"(count: 0 errors: "invalid token")");
  EXPECT_EQ(run(plans.delete_supply_plan_batch({"p1"})), (app::BatchResult{0, {"invalid token"}}));
  EXPECT_EQ(calls_to(remove), 1u);
  EXPECT_EQ(calls_to(test::kConnect), 1u);
}

TEST_F(SupplyPlans, OutsideAWorkspaceTheAccountTokenGoesAndWithoutASessionNothingDoes) {
  ws_tokens.clear();
  reply<quenlo::ListSupplyPlansPaginatedResponse>("/quenlo.WsSupplyPlansService/ListPaginated", "total: 0");
  EXPECT_TRUE(run(plans.list_supply_plans_paginated("s2")).items.empty());
  EXPECT_EQ(server.last_call().authorization(), "Bearer " + account);

  run(tokens.clear());
  const std::size_t before = server.call_count();
  try {
    run(plans.cancel_substitution("x1"));
    ADD_FAILURE() << "no failure";
  } catch (const app::SessionStateError& e) {
    EXPECT_EQ(e.what(), std::string(app::kUnauthorizedMessage));
  }
  EXPECT_EQ(server.call_count(), before);
}

TEST_F(SupplyPlans, AServerRefusalReachesTheCallerAsItsError) {
  server.fail_with_error_info(
      "/quenlo.WsSupplyPlansService/CancelSubstitution", grpc::StatusCode::NOT_FOUND, "not found",
      test::StandInGrpcServer::error_info("40401", {{"http", "404"}, {"message_ru", "Замена не найдена"}}));
  try {
    run(plans.cancel_substitution("x404"));
    ADD_FAILURE() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.http_status, 404);
    EXPECT_EQ(e.code, 40401);
    EXPECT_EQ(e.grpc_status, 5);
  }
  EXPECT_EQ(calls_to(test::kConnect), 0u);
}

}  // namespace
