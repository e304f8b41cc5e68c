// The billing use cases over the repository and the refreshing client,
// against the stand-in gRPC and HTTPS servers: every operation's method or
// endpoint, the account token, the request fields (those sent only when
// given among them) and the mapped reply.
#include "app/domain/usecases/billing_use_cases.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/billing_repository_impl.h"
#include "app/data/tokens/session_state_error.h"
#include "quenlo/billing.pb.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/stand_in_https_server.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::run_task;

std::string path_of(const std::string& method) {
  return "/quenlo.BillingService/" + method;
}

// 2026-12-13T16:43:09Z.
app::DateTime sample_date() {
  // The argument counts microseconds since the epoch, which is why the second 1797180189 is
  // followed by six zeros. The update test reads the same 1797180189 back as the seconds of a
  // protobuf timestamp.
  return app::DateTime::in_utc(1797180189'000'000LL);
}

// Wires the real client, repository and use cases to two local servers, one for gRPC and one for
// HTTPS. The members build on one another in the order they are declared: servers and directory,
// configuration, plain client, refreshing client, repository, use cases. Moving a member above
// something it reads would use that object before it is constructed.
class BillingUseCasesTest : public test::AccountFixture {
 protected:
  BillingUseCasesTest() {
    // Runs after every member is built, so the clients already exist when the tokens are saved.
    // The calls still carry these tokens because the refreshing client gets at the stores through
    // callbacks and is not handed a fixed token.
    sign_in({account, "refresh-1"});
    // A workspace entered changes nothing: billing always goes with the
    // account token.
    ws_tokens.save({"workspace-token", "ws-refresh"});
  }

  // The gRPC stand-in for the calls, the HTTPS stand-in as the REST base.
  app::ServerConfig both_servers() {
    app::ServerConfig config = test::point_client_at(server.endpoint(), dir);
    config.rest_base_url = app::rest_base_url("127.0.0.1", https.port(), "/api/");
    return config;
  }
  // The reply text carries the method's own name, so an answer scripted for another method cannot
  // pass: ActivatePlan has to give back "done: ActivatePlan".
  void reply_message(const std::string& method) {
    quenlo::MessageResponse reply;
    reply.set_message("done: " + method);
    server.reply(path_of(method), reply);
  }
  test::CapturedCall last_call_of(const std::string& method) const { return last_call_to(path_of(method)); }
  // The request of the last call to `method`, which carried the account
  // token within the default deadline.
  template <typename Request>
  Request sent(const std::string& method) const {
    // The checks here are EXPECTs, so a wrong token or deadline is reported with the method's name
    // and the request is still returned for the caller's field checks. A call without any deadline
    // counts as 0 ms and fails the lower bound.
    const auto call = last_call_of(method);
    EXPECT_EQ(call.authorization(), "Bearer " + account) << method;
    // 20 s; gRPC rounds the timeout it sends up a little.
    EXPECT_GT(call.deadline_left.value_or(0ms), 15s) << method;
    EXPECT_LT(call.deadline_left.value_or(0ms), 25s) << method;
    return call.request<Request>();
  }
  // Needs at least one recorded request, since back() on an empty sequence is undefined. Use it
  // only after a call that went over HTTPS.
  const test::CapturedHttpRequest& last_https() const { return https.requests().back(); }

  // Valid for an hour, far longer than the tests' calls take, so the token expected in the header
  // stays the one saved at sign-in.
  const std::string account = token_expiring_in(3600, "account");
  test::StandInHttpsServer https;
  test::TempDir dir;
  // Reads the ports and the directory of the members above it, so it has to stay below `https` and
  // `dir`.
  app::ServerConfig config = both_servers();
  app::GrpcApiClient base{config, log};
  // The callbacks cover both token stores, so the workspace token is within the client's reach.
  // That billing calls still carry the account token is therefore a real result of these tests and
  // not a consequence of the wiring.
  app::RefreshingApiClient authorized{base, log, app::token_callbacks(tokens, &ws_tokens), clock};
  app::BillingRepositoryImpl repository{authorized, tokens};
  app::BillingUseCases billing{repository};
};

// Each case scripts its reply, runs the call and then inspects the request. The first table covers
// operations that answer a text, the second those that answer a count with errors.
TEST_F(BillingUseCasesTest, OperationsAnsweringAMessageOrABatch) {
  // `run` only builds the task when invoked, so the reply can be scripted first. `check` is kept
  // apart because each method has its own request type, which a shared loop could not name.
  struct Case {
    std::string method;
    std::function<app::Task<std::string>()> run;
    std::function<void()> check;
  };
  auto& b = billing;
  const std::vector<Case> messages = {
      {"SetPlanPurchasable", [&] { return b.set_plan_purchasable("p1", true); },
       [&] {
         const auto r = sent<quenlo::SetPlanPurchasableRequest>("SetPlanPurchasable");
         EXPECT_EQ(r.id(), "p1");
         EXPECT_TRUE(r.purchasable());
       }},
      {"DeletePlanRevision", [&] { return b.delete_plan_revision("p1", "r2"); },
       [&] {
         const auto r = sent<quenlo::DeletePlanRevisionRequest>("DeletePlanRevision");
         // Joining the two ids lets one comparison catch a swap: exchanged arguments would read
         // "r2|p1".
         EXPECT_EQ(r.plan_id() + "|" + r.revision_id(), "p1|r2");
       }},
      {"ActivatePlan", [&] { return b.activate_plan("p1"); },
       [&] { EXPECT_EQ(sent<quenlo::ActivatePlanRequest>("ActivatePlan").id(), "p1"); }},
      {"DeActivatePlan", [&] { return b.de_activate_plan("p1"); },
       [&] { EXPECT_EQ(sent<quenlo::DeActivatePlanRequest>("DeActivatePlan").id(), "p1"); }},
      {"DeletePlan", [&] { return b.delete_plan("p1"); },
       [&] { EXPECT_EQ(sent<quenlo::DeletePlanRequest>("DeletePlan").id(), "p1"); }},
  };
  for (const auto& c : messages) {
    SCOPED_TRACE(c.method);
    // Has to come before the call, which would otherwise find no answer scripted for its method.
    reply_message(c.method);
    EXPECT_EQ(run_task(c.run()), "done: " + c.method);
    // Looks at the last call to the method, so it is meaningful only after the task has run to its
    // end.
    c.check();
  }

  using BatchCall = std::function<app::Task<app::BatchResult>(std::vector<std::string>)>;
  // The batch operations share one signature, so the table needs just the method's name and a way
  // to call it. The ids are taken by value and moved on into the use case.
  const std::vector<std::pair<std::string, BatchCall>> batches = {
      {"ActivatePlanBatch",
       [&](std::vector<std::string> ids) { return b.activate_plan_batch(std::move(ids)); }},
      {"DeActivatePlanBatch",
       [&](std::vector<std::string> ids) { return b.de_activate_plan_batch(std::move(ids)); }},
      {"DeletePlanBatch", [&](std::vector<std::string> ids) { return b.delete_plan_batch(std::move(ids)); }},
  };
  for (const auto& [method, run] : batches) {
    SCOPED_TRACE(method);
    quenlo::BatchResponse reply;
    // Two ids go out while the reply counts one and explains the other. The result has to keep
    // both parts as they are: an error in the list does not turn the call into an exception.
    reply.set_count(1);
    reply.add_errors("p2: in use");
    server.reply(path_of(method), reply);
    EXPECT_EQ(run_task(run({"p1", "p2"})), (app::BatchResult{1, {"p2: in use"}}))
        << "partial success reported";
    const auto r = sent<quenlo::UUIDArrayRequest>(method);
    EXPECT_EQ(std::vector<std::string>(r.ids().begin(), r.ids().end()),
              (std::vector<std::string>{"p1", "p2"}));
  }
}

// Covers optional fields in both directions: a value not given must be absent from the request, a
// given zero must be present, and a field missing from a reply must come back empty.
TEST_F(BillingUseCasesTest, PlansAndThePolicySendOnlyWhatIsGiven) {
  // The beta flag and the beta plan are left out of the reply on purpose. They have to map to
  // false and to no value, while the period of 14 days comes through.
  quenlo::BillingPolicyResponse policy;
  policy.mutable_policy()->set_default_plan_id("p1");
  policy.mutable_policy()->set_beta_period_days(14);
  server.reply(path_of("GetBillingPolicy"), policy);
  server.reply(path_of("SaveBillingPolicy"), policy);
  EXPECT_EQ(run_task(billing.get_billing_policy()), (app::BillingPolicy{"p1", false, std::nullopt, 14}));
  // Reading the policy takes no parameters, so the serialized request is zero bytes long.
  EXPECT_TRUE(last_call_of("GetBillingPolicy").request_bytes.empty());

  // No period is passed in, yet 14 is expected back. The result is thus read from the reply and is
  // not an echo of the argument.
  EXPECT_EQ(run_task(billing.save_billing_policy({"p1", true, "", std::nullopt})).beta_period_days, 14)
      << "the policy as the server stored it";
  auto saved = sent<quenlo::SaveBillingPolicyRequest>("SaveBillingPolicy");
  EXPECT_EQ(saved.default_plan_id(), "p1");
  EXPECT_TRUE(saved.beta_enabled());
  // Absence is tested with has_, because reading an unset number gives 0 and could not be told
  // from a given 0. The second save below passes that 0 and must be seen as present.
  EXPECT_FALSE(saved.has_beta_period_days());
  EXPECT_EQ(saved.beta_plan_id(), "");
  run_task(billing.save_billing_policy({"p1", false, "p9", 0}));
  saved = sent<quenlo::SaveBillingPolicyRequest>("SaveBillingPolicy");
  EXPECT_EQ(saved.beta_plan_id(), "p9");
  EXPECT_TRUE(saved.has_beta_period_days()) << "a period of 0 is given";

  quenlo::PlanResponse plan;
  plan.mutable_plan()->set_id("p1");
  plan.mutable_plan()->set_price("1990.00");
  server.reply(path_of("GetPlan"), plan);
  const app::BillingPlan got = run_task(billing.get_plan("p1"));
  // The price is text from end to end, so the trailing zeros of "1990.00" survive. The period is
  // missing from the reply and has to be an empty optional, not 0.
  EXPECT_EQ(got.price, "1990.00");
  EXPECT_FALSE(got.period_days);
  EXPECT_EQ(sent<quenlo::GetPlanRequest>("GetPlan").id(), "p1");

  // The numbers fit together, as 21 plans at 20 a page make 2 pages. The reply claims page 2
  // although the call below asks for page 1, which proves that the page in the result is the
  // server's.
  quenlo::ListPlansResponse plans;
  plans.add_plans()->set_id("p1");
  plans.set_total(21);
  plans.set_page(2);
  plans.set_limit(20);
  plans.set_total_pages(2);
  server.reply(path_of("ListPlans"), plans);
  // The first argument is the limit; the page is left to its default, which the request below
  // shows to be 1.
  const app::PaginatedBillingPlans page = run_task(billing.list_plans(20));
  EXPECT_EQ(page.items.at(0).id, "p1");
  EXPECT_EQ(page.total, 21);
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.total_pages, 2);
  auto list = sent<quenlo::ListPlansRequest>("ListPlans");
  EXPECT_EQ(list.page(), 1);
  EXPECT_EQ(list.limit(), 20);
  // The concatenation is empty only if each of the four strings is, so one check shows that no
  // filter or sorting was sent.
  EXPECT_EQ(list.search() + list.workspace_id() + list.sort_by() + list.sort_order(), "");
  // The order is limit, page, search, workspace. The values 50 and 3 differ, so swapping the two
  // numbers would be noticed.
  run_task(billing.list_plans(50, 3, "team", "ws-1"));
  list = sent<quenlo::ListPlansRequest>("ListPlans");
  EXPECT_EQ(list.page(), 3);
  EXPECT_EQ(list.limit(), 50);
  EXPECT_EQ(list.search() + "|" + list.workspace_id(), "team|ws-1");

  reply_message("CreatePlan");
  // The trailing {} means no effective time, and that sends the plan over gRPC. A draft with an
  // effective time goes to the HTTPS endpoint, as a later test shows.
  EXPECT_EQ(run_task(billing.create_plan({"Team", "For teams", "1990.00", std::nullopt, std::nullopt, {}})),
            "done: CreatePlan");
  auto created = sent<quenlo::CreatePlanRequest>("CreatePlan");
  EXPECT_EQ(created.name() + "|" + created.description() + "|" + created.price(), "Team|For teams|1990.00");
  EXPECT_FALSE(created.has_period_days());
  EXPECT_FALSE(created.has_max_members());
  // A member limit of 0 is a given value and must be sent, unlike the missing limit of the call
  // before.
  run_task(billing.create_plan({"Team", "", "1.00", 30, 0, {}}));
  created = sent<quenlo::CreatePlanRequest>("CreatePlan");
  EXPECT_EQ(created.period_days(), 30);
  EXPECT_TRUE(created.has_max_members());
  // The count is taken first to show that the failure happens before anything is sent. 1LL << 40
  // is 1099511627776, and cutting it to 32 bits would leave 0, a quite different period that would
  // look valid.
  const auto before = server.call_count();
  EXPECT_THROW(run_task(billing.create_plan({"Team", "", "1.00", 1LL << 40, std::nullopt, {}})),
               std::invalid_argument);
  EXPECT_EQ(server.call_count(), before) << "a period beyond the protocol's range is not cut";

  reply_message("UpdatePlanRevision");
  run_task(billing.update_plan_revision({"p1", "r2", "2490.00", std::nullopt, 10, sample_date()}));
  auto revision = sent<quenlo::UpdatePlanRevisionRequest>("UpdatePlanRevision");
  EXPECT_EQ(revision.plan_id() + "|" + revision.revision_id() + "|" + revision.price(), "p1|r2|2490.00");
  EXPECT_FALSE(revision.has_period_days());
  EXPECT_EQ(revision.max_members(), 10);
  EXPECT_EQ(revision.effective_at().seconds(), 1797180189);
  // The epoch itself has zero seconds, so only the presence of the timestamp message tells it from
  // a time left out. That is why has_effective_at is checked before the value.
  run_task(billing.update_plan_revision({"p1", "r2", "1", 7, std::nullopt, app::DateTime::in_utc(0)}));
  revision = sent<quenlo::UpdatePlanRevisionRequest>("UpdatePlanRevision");
  EXPECT_TRUE(revision.has_effective_at()) << "always sent, even empty";
  EXPECT_EQ(revision.effective_at().seconds(), 0);
  EXPECT_EQ(revision.period_days(), 7);
}

// Walks through the workspace's own billing and then the administrator's operations, scripting one
// reply at a time. The arguments are often in another order than the request's fields, so the
// joined comparisons also guard against swapped strings.
TEST_F(BillingUseCasesTest, WorkspaceBillingAndTheAdministratorsCards) {
  quenlo::ListSubscriptionsResponse subscriptions;
  subscriptions.add_subscriptions()->set_plan_id("p1");
  subscriptions.add_subscriptions()->set_plan_id("p2");
  server.reply(path_of("ListSubscriptions"), subscriptions);
  const app::SubscriptionsList list = run_task(billing.list_subscriptions("ws-1"));
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].plan_id, "p2");
  EXPECT_EQ(sent<quenlo::ListSubscriptionsRequest>("ListSubscriptions").workspace_id(), "ws-1");

  quenlo::PlanChangeResponse change;
  change.mutable_invoice()->set_id("i1");
  // The status is written with a capital letter here, and the invoice must still count as awaiting
  // payment.
  change.mutable_invoice()->set_status("Issued");
  server.reply(path_of("ChangePlan"), change);
  const app::PlanChangeResult result = run_task(billing.change_plan("p2", true, "ws-1"));
  // The reply holds an invoice only. The missing subscription has to stay empty and not become a
  // default record.
  EXPECT_FALSE(result.subscription);
  ASSERT_TRUE(result.invoice);
  EXPECT_TRUE(result.invoice->awaits_payment());
  const auto changed = sent<quenlo::ChangePlanRequest>("ChangePlan");
  // The closing bar with nothing after it shows that the promo code was left empty.
  EXPECT_EQ(changed.workspace_id() + "|" + changed.plan_id() + "|" + changed.promo_code(), "ws-1|p2|");
  EXPECT_TRUE(changed.refund_statement_accepted());

  quenlo::RefundStatementPreviewResponse preview;
  // Only the flag is set. The expected preview shows what the mapping does with the rest: a
  // missing text becomes "" and a missing amount becomes "0.00".
  preview.set_required(true);
  server.reply(path_of("PreviewRefundStatement"), preview);
  EXPECT_EQ(run_task(billing.preview_refund_statement(app::RefundStatementAction::ownership_transfer,
                                                      "  new@example.org \n", std::nullopt, "ws-1")),
            (app::RefundStatementPreview{true, "", "0.00"}));
  auto asked = sent<quenlo::RefundStatementPreviewRequest>("PreviewRefundStatement");
  EXPECT_EQ(
      asked.workspace_id() + "|" + asked.action() + "|" + asked.plan_id() + "|" + asked.new_owner_email(),
      "ws-1|ownership_transfer||new@example.org");
  run_task(
      billing.preview_refund_statement(app::RefundStatementAction::plan_change, std::nullopt, "p2", "ws-1"));
  asked = sent<quenlo::RefundStatementPreviewRequest>("PreviewRefundStatement");
  EXPECT_EQ(asked.action() + "|" + asked.plan_id() + "|" + asked.new_owner_email(), "plan_change|p2|");

  quenlo::InvoiceResponse paid;
  paid.mutable_invoice()->set_id("i1");
  paid.mutable_invoice()->set_status("paid");
  server.reply(path_of("PayInvoice"), paid);
  EXPECT_FALSE(run_task(billing.pay_invoice("i1")).awaits_payment());
  EXPECT_EQ(sent<quenlo::InvoiceIdRequest>("PayInvoice").id(), "i1");

  quenlo::ListInvoicesResponse invoices;
  // The newer-looking id comes first so that the check below would notice any sorting: the list
  // keeps the server's order.
  for (const char* id : {"i2", "i1"}) invoices.add_invoices()->set_id(id);
  server.reply(path_of("ListInvoices"), invoices);
  const auto invoice_list = run_task(billing.list_invoices("ws-1"));
  ASSERT_EQ(invoice_list.size(), 2u);
  EXPECT_EQ(invoice_list[0].id, "i2");
  EXPECT_EQ(sent<quenlo::WorkspaceScopedRequest>("ListInvoices").workspace_id(), "ws-1");
  quenlo::ListPaymentsResponse payments;
  payments.add_payments()->set_amount("10.00");
  server.reply(path_of("ListPayments"), payments);
  EXPECT_EQ(run_task(billing.list_payments("ws-1")).at(0).amount, "10.00");
  EXPECT_EQ(sent<quenlo::WorkspaceScopedRequest>("ListPayments").workspace_id(), "ws-1");

  quenlo::AdminPlanChangeResponse assigned;
  assigned.set_refund_amount("120.50");
  server.reply(path_of("AdminSetPlan"), assigned);
  // Of the whole reply only the refund amount is handed back, as the text the server sent.
  EXPECT_EQ(run_task(billing.admin_set_plan("p2", "none", "ws-1")), "120.50");
  const auto set_plan = sent<quenlo::AdminSetPlanRequest>("AdminSetPlan");
  EXPECT_EQ(set_plan.workspace_id() + "|" + set_plan.plan_id() + "|" + set_plan.refund_mode(),
            "ws-1|p2|none");

  quenlo::MyBillingNumbersResponse numbers;
  numbers.set_user_no(7);
  server.reply(path_of("MyBillingNumbers"), numbers);
  EXPECT_EQ(run_task(billing.my_billing_numbers({"ws-2", "ws-1"})).user_no, 7);
  const auto numbered = sent<quenlo::MyBillingNumbersRequest>("MyBillingNumbers");
  EXPECT_EQ(std::vector<std::string>(numbered.workspace_ids().begin(), numbered.workspace_ids().end()),
            (std::vector<std::string>{"ws-2", "ws-1"}));

  // An empty reply gives an empty result. The two numbers that were not given travel as 0, so on
  // the wire 0 means that the number is not part of the lookup.
  server.reply(path_of("LookupAdminBilling"), quenlo::LookupAdminBillingResponse{});
  EXPECT_TRUE(run_task(billing.lookup_admin_billing(std::nullopt, std::nullopt)).empty());
  auto lookup = sent<quenlo::LookupAdminBillingRequest>("LookupAdminBilling");
  EXPECT_EQ(lookup.user_no(), 0);
  EXPECT_EQ(lookup.workspace_no(), 0);
  // 9000000001 is above 4294967295, the largest unsigned 32-bit value, so a narrower type anywhere
  // on the way would change it.
  run_task(billing.lookup_admin_billing(std::nullopt, 9'000'000'001LL));
  lookup = sent<quenlo::LookupAdminBillingRequest>("LookupAdminBilling");
  EXPECT_EQ(lookup.user_no(), 0);
  EXPECT_EQ(lookup.workspace_no(), 9'000'000'001LL);

  quenlo::AdminBillingCardResponse card;
  card.mutable_card()->set_workspace_id("ws-1");
  // The reason sits in a nested control message of the reply but is read directly from the card in
  // the result, so this value checks the flattening.
  card.mutable_card()->mutable_control()->set_block_reason("hold");
  for (const std::string method : {"AdminHoldWorkspace", "AdminRefundFrozen", "AdminReleaseHold"}) {
    server.reply(path_of(method), card);
  }
  // The comment comes before the workspace in the call. The joined check "ws-1|unpaid" would show
  // the two strings exchanged.
  EXPECT_EQ(run_task(billing.admin_hold_workspace("unpaid", "ws-1")).block_reason, "hold");
  const auto hold = sent<quenlo::AdminHoldWorkspaceRequest>("AdminHoldWorkspace");
  EXPECT_EQ(hold.workspace_id() + "|" + hold.comment(), "ws-1|unpaid");
  EXPECT_EQ(run_task(billing.admin_refund_frozen("ws-1")).workspace_id, "ws-1");
  EXPECT_EQ(sent<quenlo::AdminWorkspaceActionRequest>("AdminRefundFrozen").workspace_id(), "ws-1");
  EXPECT_EQ(run_task(billing.admin_release_hold("ws-1")).workspace_id, "ws-1");
  EXPECT_EQ(sent<quenlo::AdminWorkspaceActionRequest>("AdminReleaseHold").workspace_id(), "ws-1");
}

// Runs the operations that go over HTTPS. Each must make exactly one request with the expected
// verb and path, and none may touch the gRPC server.
TEST_F(BillingUseCasesTest, SideChannelOperationsReachTheirEndpointsWithTheAccountToken) {
  // `run` makes its own checks of the result, because the replies map to different types. The loop
  // below checks what the cases have in common.
  struct Case {
    std::string method;
    std::string path;
    json reply;
    std::function<void()> run;
  };
  const json promo = {{"id", "c/1"},
                      {"code", "SPRING"},
                      {"valid_from", "2026-12-13T16:43:09Z"},
                      {"valid_until", "2027-01-13T16:43:09Z"}};
  // With nlohmann's initializer lists, pairs that start with a string form an object, while the
  // single string in braces becomes an array of one element. The errors are therefore a list, as
  // the mapping expects.
  const json batch = {{"count", 2}, {"errors", {"c9: gone"}}};
  const json message = {{"message", "ok"}};
  const app::BatchResult batch_result{2, {"c9: gone"}};
  const std::vector<std::string> ids = {"c1", "c2"};
  const app::PlanTerms terms{"Team", "For teams", "2490.00", 30, std::nullopt, sample_date()};
  auto& b = billing;
  const std::vector<Case> cases = {
      {"POST", "/api/v1/billing/plans/create", message,
       [&] {
         app::PlanDraft draft{"Team", "For teams", "1990.00", std::nullopt, 5, sample_date()};
         EXPECT_EQ(run_task(b.create_plan(draft)), "ok");
         // The date is sent as UTC text with milliseconds: second 1797180189 becomes
         // "2026-12-13T16:43:09.000Z", with three zeros even though there is no fraction.
         EXPECT_EQ(json::parse(last_https().body)["effective_at"], "2026-12-13T16:43:09.000Z");
       }},
      {"PUT", "/api/v1/billing/plans/update/p 1", message,
       [&] { EXPECT_EQ(run_task(b.update_plan("p 1", terms)), "ok"); }},
      {"GET",
       "/api/v1/billing/plans/p1/revisions",
       {{"items", {{{"id", "r1"}, {"price", "1.00"}}}}},
       [&] { EXPECT_EQ(run_task(b.list_plan_revisions("p1")).at(0).price, "1.00"); }},
      {"GET",
       "/api/v1/billing/promo",
       {{"items", {promo}}, {"total", 1}},
       [&] {
         EXPECT_EQ(run_task(b.list_promos(2, "spring")).items.at(0).code, "SPRING");
         // The limit was not passed, so 20 is the default. The query is compared as a whole, which
         // also fixes the order of its parameters.
         EXPECT_EQ(last_https().query, "page=2&limit=20&search=spring");
       }},
      {"POST", "/api/v1/billing/promo", promo,
       [&] {
         EXPECT_EQ(run_task(b.create_promo({"SPRING", 15, "mail", sample_date(), sample_date()})).id, "c/1");
       }},
      {"PUT", "/api/v1/billing/promo/c/1", promo,
       [&] {
         EXPECT_EQ(run_task(b.update_promo({"c/1", 15, true, "mail", sample_date(), sample_date()})).id,
                   "c/1");
       }},
      {"PUT", "/api/v1/billing/promo/activate/c1", message,
       [&] { EXPECT_EQ(run_task(b.activate_promo("c1")), "ok"); }},
      {"PUT", "/api/v1/billing/promo/deactivate/c1", message,
       [&] { EXPECT_EQ(run_task(b.deactivate_promo("c1")), "ok"); }},
      {"DELETE", "/api/v1/billing/promo/delete/c1", message,
       [&] { EXPECT_EQ(run_task(b.delete_promo("c1")), "ok"); }},
      {"PUT", "/api/v1/billing/promo/activate/batch", batch,
       [&] { EXPECT_EQ(run_task(b.activate_promo_batch(ids)), batch_result); }},
      {"PUT", "/api/v1/billing/promo/deactivate/batch", batch,
       [&] { EXPECT_EQ(run_task(b.deactivate_promo_batch(ids)), batch_result); }},
      {"DELETE", "/api/v1/billing/promo/delete/batch", batch,
       [&] { EXPECT_EQ(run_task(b.delete_promo_batch(ids)), batch_result); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    // The reply is bound to the verb and the path together. A batch path such as "activate/batch"
    // is therefore scripted separately from "activate/c1".
    https.reply_json(c.method, c.path, 200, c.reply);
    const auto requests = https.requests().size();
    c.run();
    // Stops the test if the count is wrong, since the checks that follow would otherwise describe
    // the request of an earlier case.
    ASSERT_EQ(https.requests().size(), requests + 1);
    EXPECT_EQ(last_https().method, c.method);
    EXPECT_EQ(last_https().path, c.path);
    EXPECT_EQ(last_https().authorization(), "Bearer " + account);
  }
  EXPECT_EQ(server.call_count(), 0u) << "a plan with an effective time is created over HTTPS only";
  EXPECT_EQ(sink.count("CreatePlan"), 0u);

  // An id that cannot name a path fails before anything is sent.
  const auto sent_so_far = https.requests().size();
  // In a URL path ".." is a step to the parent, so using it as an id would name another endpoint.
  // It is refused as an invalid argument and the request count stays the same.
  EXPECT_THROW(run_task(billing.activate_promo("..")), std::invalid_argument);
  EXPECT_EQ(https.requests().size(), sent_so_far);
}

TEST_F(BillingUseCasesTest, WithoutAnAccountPairNothingIsSent) {
  // Only the account pair is removed; the workspace pair saved by the constructor is still there.
  // Billing must fail all the same and not fall back to it.
  run_task(tokens.clear());
  // One plain gRPC call, one HTTPS call and one gRPC batch, so the check for a session is proven
  // on both transports.
  const std::vector<std::function<void()>> calls = {
      [&] { run_task(billing.get_plan("p1")); },
      [&] { run_task(billing.list_promos(1)); },
      [&] { run_task(billing.delete_plan_batch({"p1"})); },
  };
  for (const auto& call : calls) {
    // Caught by hand because the message is checked as well as the type. If nothing is thrown,
    // ADD_FAILURE keeps the case from passing silently.
    try {
      call();
      ADD_FAILURE() << "no account pair";
    } catch (const app::SessionStateError& e) {
      EXPECT_STREQ(e.what(), "Необходима авторизация");
    }
  }
  EXPECT_EQ(server.call_count(), 0u);
  EXPECT_TRUE(https.requests().empty());
}

}  // namespace
