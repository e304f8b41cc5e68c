// The billing family without a server: what the wire models read and
// write, the entities built straight from billing replies, the derived
// flags of a plan's revisions, invoice payment state and the reader of the
// plan-revisions answer.
#include <gtest/gtest.h>

#include "app/data/mappers/billing_json.h"
#include "app/data/mappers/billing_mappers.h"
#include "quenlo/billing.pb.h"

namespace {

using app::DateTime;

// Builds protobuf replies by hand and checks what the app makes of them. Plans, subscriptions and
// the policy pass from message to model, and from there to JSON or an entity, while invoices,
// payments and plan changes are read straight into entities. The thread through the tests is
// presence: a field that was sent empty or zero must stay distinct from one that was not sent,
// wherever the target can express it. Times differ by path: the models and the admin card give
// local times, the direct invoice and plan-change readers give UTC ones.
google::protobuf::Timestamp ts(long long seconds, int nanos = 0) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  t.set_nanos(nanos);
  return t;
}

// DateTime counts microseconds, so seconds from a message are multiplied by this.
constexpr long long kSecond = 1'000'000;

TEST(BillingModels, APlanReadsItsOptionalTermsOnlyWhenSent) {
  quenlo::BillingPlan bare;
  bare.set_id("p1");
  bare.set_name("Team");
  bare.set_price("1990.00");
  bare.set_is_active(true);
  bare.set_revision_count(2);
  const auto model = app::BillingPlanModel::from_proto(bare);
  EXPECT_FALSE(model.period_days);
  EXPECT_FALSE(model.max_members);
  EXPECT_FALSE(model.effective_at);
  // The whole text is compared, which also fixes the key order. Unset optional terms have no key,
  // while the empty description and the false flags are written.
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"p1","name":"Team","description":"","price":"1990.00","is_active":true,)"
            R"("revision_count":2,"expandable":false,"superseded":false,"awaiting_effective":false,)"
            R"("purchasable":false})");

  // Starts from the bare plan, so what differs below comes from the fields set here.
  quenlo::BillingPlan full = bare;
  full.set_period_days(0);  // a period sent as 0 stays 0
  full.set_max_members(5);
  *full.mutable_created_at() = ts(10);
  *full.mutable_effective_at() = ts(20, 3000);
  full.set_purchasable(true);
  const app::BillingPlan plan = app::to_domain(app::BillingPlanModel::from_proto(full));
  // Zero is a value of its own here, unlike the missing period of the bare plan.
  EXPECT_EQ(plan.period_days, 0);
  EXPECT_EQ(plan.max_members, 5);
  EXPECT_EQ(plan.created_at, DateTime::local(10 * kSecond));
  // 3000 nanoseconds become 3 microseconds on top of the 20 seconds.
  EXPECT_EQ(plan.effective_at, DateTime::local(20 * kSecond + 3));
  EXPECT_FALSE(plan.updated_at);
  EXPECT_TRUE(plan.purchasable);
  EXPECT_EQ(plan.price, "1990.00");
  EXPECT_EQ(plan.revision_count, 2);
}

TEST(BillingModels, ASubscriptionLeavesOutWhatTheServerDidNotSend) {
  quenlo::Subscription bare;
  bare.set_id("s1");
  bare.set_workspace_id("ws-1");
  bare.set_plan_id("p1");
  bare.set_status("active");
  const auto model = app::BillingSubscriptionModel::from_proto(bare);
  // auto_renew is written although it was not set; the missing times, author and pending plan have
  // no keys.
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"s1","workspace_id":"ws-1","plan_id":"p1","status":"active","auto_renew":false})");
  EXPECT_FALSE(app::to_domain(model).pending_plan_id);

  quenlo::Subscription full = bare;
  *full.mutable_expires_at() = ts(100);
  full.set_created_by("u1");
  full.set_created_by_email("");  // sent, though empty
  full.set_pending_plan_id("p2");
  *full.mutable_pending_effective_at() = ts(200);
  const app::BillingSubscription s = app::to_domain(app::BillingSubscriptionModel::from_proto(full));
  EXPECT_EQ(s.plan_id, "p1");
  EXPECT_EQ(s.status, "active");
  EXPECT_EQ(s.expires_at, DateTime::local(100 * kSecond));
  // An empty email that was sent stays present and empty, so it is not the same as an unknown
  // author.
  EXPECT_EQ(s.created_by_email, "");
  EXPECT_EQ(s.pending_plan_id, "p2");
  EXPECT_EQ(s.pending_effective_at, DateTime::local(200 * kSecond));
  EXPECT_FALSE(s.auto_renew);
}

TEST(BillingModels, PolicyAndListForms) {
  quenlo::BillingPolicy sent;
  sent.set_default_plan_id("p1");
  sent.set_beta_enabled(true);
  sent.set_beta_plan_id("");
  const auto policy = app::BillingPolicyModel::from_proto(sent);
  EXPECT_EQ(policy.beta_plan_id, "") << "read because it was sent";
  EXPECT_FALSE(policy.beta_period_days);
  // The model keeps the empty beta plan id, but the JSON leaves it out.
  EXPECT_EQ(policy.to_json().dump(), R"({"default_plan_id":"p1","beta_enabled":true})");
  const app::BillingPolicy entity{"p1", true, "p9", 14};
  // Entity to model and back must lose nothing, since the policy is written as well as read.
  EXPECT_EQ(app::to_domain(app::to_model(entity)), entity);
  EXPECT_EQ(app::to_model(entity).to_json().dump(),
            R"({"default_plan_id":"p1","beta_enabled":true,"beta_plan_id":"p9","beta_period_days":14})");

  quenlo::ListPlansResponse plans;
  plans.add_plans()->set_id("p1");
  plans.set_total(41);
  plans.set_page(3);
  plans.set_limit(20);
  plans.set_total_pages(3);
  const auto dto = app::ListPlansResponseDto::from_proto(plans);
  // The page count is taken from the reply, not worked out from the total and the limit.
  EXPECT_EQ(dto.to_json()["total_pages"], 3);
  EXPECT_EQ(dto.to_json()["plans"][0]["id"], "p1");
  quenlo::ListSubscriptionsResponse subscriptions;
  // The list itself is written even when empty; counters that were not sent get no keys.
  EXPECT_EQ(app::ListSubscriptionsResponseDto::from_proto(subscriptions).to_json().dump(),
            R"({"subscriptions":[]})");
}

TEST(BillingReaders, InvoicesAndPaymentsKeepSetTimesAsUtcInstants) {
  quenlo::Invoice invoice;
  invoice.set_id("i1");
  invoice.set_number("2026-001");
  invoice.set_kind("change");
  invoice.set_status("issued");
  invoice.set_amount("990.00");
  invoice.set_unused_amount("10.50");
  invoice.set_currency("RUB");
  *invoice.mutable_due_at() = ts(1797180189, 123456789);
  *invoice.mutable_created_at() = ts(0);  // set, though zero: the epoch
  *invoice.mutable_paid_at() = ts(5);
  const app::BillingInvoice i = app::invoice_from_proto(invoice);
  // 123456789 nanoseconds are cut to 123456 microseconds; the remaining 789 nanoseconds are
  // dropped, not rounded.
  EXPECT_EQ(i.due_at, DateTime::in_utc(1797180189 * kSecond + 123456));
  // A set timestamp of zero is a real instant, while apply_at, which was not set, stays absent.
  EXPECT_EQ(i.created_at, DateTime::in_utc(0));
  EXPECT_FALSE(i.apply_at);
  // The four texts are joined to compare them at once. Amounts stay decimal texts, so "10.50"
  // keeps its last zero.
  EXPECT_EQ(i.amount + "|" + i.unused_amount + "|" + i.currency + "|" + i.kind, "990.00|10.50|RUB|change");

  quenlo::Payment payment;
  payment.set_id("pay-1");
  payment.set_type("refund");
  payment.set_direction(-1);
  payment.set_amount("5.00");
  const app::BillingPayment p = app::payment_from_proto(payment);
  // The sign survives the reading, so a refund is told from a charge by direction too.
  EXPECT_EQ(p.direction, -1);
  EXPECT_FALSE(p.description);
  EXPECT_FALSE(p.created_at);
  payment.set_description("");
  // Once sent, an empty description is present, unlike the absent one just above.
  EXPECT_EQ(app::payment_from_proto(payment).description, "");
}

TEST(BillingReaders, PlanChangesPreviewsNumbersAndCards) {
  quenlo::PlanChangeResponse none;
  none.set_kind("immediate");
  // The kind alone leaves no trace: without a subscription or an invoice the result equals a
  // default one.
  EXPECT_EQ(app::plan_change_from_proto(none), app::PlanChangeResult{});
  quenlo::PlanChangeResponse both;
  both.mutable_subscription()->set_plan_id("p2");
  *both.mutable_subscription()->mutable_expires_at() = ts(100);
  both.mutable_invoice()->set_id("i1");
  const auto change = app::plan_change_from_proto(both);
  // Both parts are optional and are dereferenced below, so the test stops here if either is
  // missing.
  ASSERT_TRUE(change.subscription && change.invoice);
  // The same field read through BillingSubscriptionModel comes out as a local time; this reader
  // gives UTC.
  EXPECT_EQ(change.subscription->expires_at, DateTime::in_utc(100 * kSecond));
  EXPECT_FALSE(change.subscription->pending_plan_id);
  EXPECT_EQ(change.invoice->id, "i1");

  quenlo::RefundStatementPreviewResponse preview;
  preview.set_required(true);
  preview.set_text("statement");
  // An expected amount that was not set reads as "0.00".
  EXPECT_EQ(app::refund_statement_preview_from_proto(preview),
            (app::RefundStatementPreview{true, "statement", "0.00"}));
  preview.set_expected_amount("12.30");
  EXPECT_EQ(app::refund_statement_preview_from_proto(preview).expected_amount, "12.30");

  quenlo::MyBillingNumbersResponse numbers;
  numbers.set_user_no(77);
  auto* w = numbers.add_workspaces();
  w->set_id("ws-1");
  w->set_name("not kept");
  w->set_public_no(9'000'000'001LL);
  // The workspace number is above 4294967295, the largest 32-bit value, so a narrower field would
  // cut it. The name is not carried over.
  EXPECT_EQ(app::billing_numbers_from_proto(numbers), (app::BillingNumbers{77, {{"ws-1", 9'000'000'001LL}}}));

  // No plan, subscription or control part is set, so the reader has to cope with whole messages
  // missing.
  quenlo::AdminBillingCard bare;
  bare.set_user_public_no(1);
  bare.set_workspace_public_no(2);
  bare.set_workspace_id("ws-1");
  bare.set_billing_blocked(true);
  const app::AdminBillingCard empty = app::admin_card_from_proto(bare);
  EXPECT_FALSE(empty.plan_name);
  EXPECT_FALSE(empty.subscription_expires_at);
  EXPECT_EQ(empty.block_reason, "");
  // The fallback is "0" here, not the "0.00" of the refund preview.
  EXPECT_EQ(empty.frozen_amount, "0");
  EXPECT_FALSE(empty.frozen_refunded);

  quenlo::AdminBillingCard full = bare;
  full.mutable_plan()->set_name("Team");
  full.mutable_subscription()->set_pending_plan_id("p3");
  *full.mutable_subscription()->mutable_expires_at() = ts(100);
  full.mutable_control()->set_block_reason("hold");
  full.mutable_control()->set_frozen_amount("100.00");
  full.mutable_control()->set_frozen_refunded(true);
  // Two payments of different types, so that both the joined form and the order can be checked.
  for (const auto& [type, amount] : {std::pair{"charge", "10.00"}, std::pair{"refund", "2.50"}}) {
    auto* payment = full.add_payments();
    payment->set_type(type);
    payment->set_amount(amount);
  }
  const app::AdminBillingCard card = app::admin_card_from_proto(full);
  EXPECT_EQ(card.plan_name, "Team");
  // The admin card gives local times, unlike the plan-change reader above.
  EXPECT_EQ(card.subscription_expires_at, DateTime::local(100 * kSecond));
  EXPECT_EQ(card.pending_plan_id, "p3");
  EXPECT_EQ(card.block_reason + "|" + card.frozen_amount, "hold|100.00");
  EXPECT_TRUE(card.frozen_refunded);
  // Each payment is reduced to its type and amount with a space between, in the order received.
  EXPECT_EQ(card.payments, (std::vector<std::string>{"charge 10.00", "refund 2.50"}));
}

TEST(BillingEntities, AnInvoiceAwaitsPaymentByItsStatus) {
  // Case does not matter, so "PeNdInG" counts, but spaces do: "issued " is not recognised. An
  // invoice without an id never awaits payment, even when issued.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"i1", "issued", true}, {"i1", "PeNdInG", true},  {"i1", "UNPAID", true}, {"i1", "paid", false},
      {"i1", "", false},      {"i1", "issued ", false}, {"", "issued", false},
  };
  for (const auto& [id, status, awaits] : cases) {
    app::BillingInvoice invoice;
    invoice.id = id;
    invoice.status = status;
    EXPECT_EQ(invoice.awaits_payment(), awaits) << id << "/" << status;
  }
  // These texts go over the wire, so renaming an enumerator must not change them.
  EXPECT_EQ(app::refund_statement_action_wire_text(app::RefundStatementAction::workspace_delete),
            "workspace_delete");
  EXPECT_EQ(app::refund_statement_action_wire_text(app::RefundStatementAction::plan_change), "plan_change");
  EXPECT_EQ(app::refund_statement_action_wire_text(app::RefundStatementAction::ownership_transfer),
            "ownership_transfer");
}

// Both times are seconds since the epoch. The id comes from the creation time, so revisions
// created in the same second would share it.
app::PlanRevision revision(long long created, long long effective) {
  app::PlanRevision r;
  r.id = "r" + std::to_string(created);
  r.effective_at = DateTime::in_utc(effective * kSecond);
  r.created_at = DateTime::in_utc(created * kSecond);
  return r;
}

TEST(BillingEntities, RevisionFlags) {
  // Fixed, so that no row depends on the clock. In the rows, effective times up to 1000 are in
  // effect and 1001 is still to come.
  const DateTime now = DateTime::in_utc(1000 * kSecond);
  app::BillingPlan plan;
  plan.created_at = DateTime::local(100 * kSecond);
  struct Case {
    const char* name;
    std::vector<app::PlanRevision> revisions;
    app::PlanRevisionFlags flags;
    // Defaults to false so that only the last row has to name it.
    bool plan_without_date = false;
  };
  // The plan was created at second 100. A revision created at 102 still counts as the plan's
  // initial terms, one at 103 is already a change. With a change at 900 the second flag is set,
  // with one at 1001 it is not. The third flag marks initial terms that are not yet in effect. The
  // date is when the initial terms apply, or the plan's own creation time when no revision matches
  // it, and nothing when that is unknown too.
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"initial, in effect", {revision(102, 500)}, {false, false, false, DateTime::in_utc(500 * kSecond)}},
      {"initial, pending", {revision(101, 2000)}, {true, false, true, DateTime::in_utc(2000 * kSecond)}},
      {"initial and a later change in effect",
       {revision(100, 100), revision(300, 900)},
       {true, true, false, DateTime::in_utc(100 * kSecond)}},
      {"initial and a change still to come",
       {revision(100, 100), revision(300, 1001)},
       {true, false, false, DateTime::in_utc(100 * kSecond)}},
      {"first created 3 s after the plan",
       {revision(103, 500)},
       {true, true, false, DateTime::local(100 * kSecond)}},
      {"effective exactly now counts",
       {revision(100, 1000)},
       {false, false, false, DateTime::in_utc(1000 * kSecond)}},
      {"plan without a creation time", {revision(100, 500)}, {true, true, false, std::nullopt}, true},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so clearing the date in one does not reach the others.
    app::BillingPlan p = plan;
    if (c.plan_without_date) p.created_at.reset();
    EXPECT_EQ(app::revision_flags_for(p, c.revisions, now), c.flags) << c.name;
    // The list is all or nothing: with changes it holds every revision, the initial one included,
    // otherwise it is empty.
    EXPECT_EQ(app::tariff_changes(p, c.revisions, now),
              c.flags.has_changes ? c.revisions : std::vector<app::PlanRevision>{})
        << c.name;
  }
}

TEST(BillingJson, PlanRevisionsAreReadLeniently) {
  using app::WireJson;
  // A bare array, a missing "items" key, "items" that is no list, and null all give an empty list
  // instead of an error.
  for (const char* shape : {R"([{"id":"r1"}])", R"({"other":[]})", R"({"items":"r1"})", "null"}) {
    EXPECT_TRUE(app::plan_revisions_from_payload(WireJson::parse(shape)).empty()) << shape;
  }
  const auto revisions = app::plan_revisions_from_payload(
      WireJson::parse(R"({"items":[{"id":"r1","period_days":"30","max_members":30.7},{"id":null},7,)"
                      R"({"id":"r2","period_days":"abc","created_at":"2026-12-13T16:43:09Z"}]})"));
  // Four items go in and two come out: the one with a null id and the bare 7 are skipped without
  // losing their neighbours.
  ASSERT_EQ(revisions.size(), 2u);
  // The text "30" is read as a number, and 30.7 below is cut to 30.
  EXPECT_EQ(revisions[0].period_days, 30);
  EXPECT_EQ(revisions[0].max_members, 30);
  EXPECT_EQ(revisions[0].effective_at.micros, 0) << "no effective time: the epoch, in effect";
  EXPECT_FALSE(revisions[0].created_at);
  // A text that is no number leaves the period absent instead of dropping the revision.
  EXPECT_FALSE(revisions[1].period_days);
  EXPECT_EQ(revisions[1].created_at, DateTime::in_utc(1797180189 * kSecond));
}

}  // namespace
